#pragma once

#include "ControleurMisesAJour.h"
#include "L10n.h"
#include "ModeLancement.h"
#include "Notifications.h"
#include "Reglages.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace Ilvaren {

class ActionsApplication;
class AppSettings;

// A find of the updater's schedule becomes a notification, withdrawn once the user looks at the
// update or its session ends.
class DelegueSparkle : public DeleguePiloteMisesAJour
{
public:
    // `centre`: the centre each call sends through, none for nowhere.
    DelegueSparkle(const AppSettings &reglages, std::function<CentreNotifications *()> centre);

    std::function<CentreNotifications *()> centre;

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    void standardUserDriverWillHandleShowingUpdate(bool montreeParLePilote, const MiseAJourIlvaren &miseAJour,
                                                   bool demandeeParLUtilisateur) override;
    void standardUserDriverDidReceiveUserAttention(const MiseAJourIlvaren &miseAJour) override;
    void standardUserDriverWillFinishUpdateSession() override;

private:
    void retirer() const;

    const AppSettings &m_reglages;
};

namespace RappelsMisesAJour {

// Posts "ilvaren.miseAJour" about `version`, unless the user asked for the check (the updater's
// window shows it then) or notifications are off.
void vaMontrer(const QString &version, bool demandeeParLUtilisateur, const AppSettings &reglages,
               CentreNotifications *centre);

// The notification's title and body in a language.
TexteNotification texte(const QString &version, Language langue);

} // namespace RappelsMisesAJour

// Whether this copy updates itself, and its updater once started. `revision` grows with every
// change of the updater, so whatever shows its state is computed again.
class MisesAJourIlvaren : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
    // Null while the application's own updates are off.
    Q_PROPERTY(Ilvaren::ControleurMisesAJour *controleur READ controleur NOTIFY revisionChanged)

public:
    using Fabrique = std::function<std::unique_ptr<ControleurMisesAJour>(const QVariantMap &infos,
                                                                         DeleguePiloteMisesAJour *delegue)>;

    // Never started by itself. Its reminders go through `centre` in the language of `reglages`;
    // `fabrique` makes the updater when it starts; each check the user asked for is shown by
    // `application`.
    MisesAJourIlvaren(const AppSettings &reglages, std::function<CentreNotifications *()> centre, Fabrique fabrique,
                      ActionsApplication &application, QObject *parent = nullptr);
    ~MisesAJourIlvaren() override;

    // The real updater, which reads its appcast through the network client that `reseau` gives
    // when it starts and keeps its two keys in `reglages`.
    static Fabrique fabriqueReelle(std::function<std::shared_ptr<Tessolin::ReseauVaviVaVid>()> reseau,
                                   QSettings &reglages);

    // True when the information dictionary holds a public key of exactly 32 bytes (base64, white
    // space around it allowed) and an "https://" feed address, in a run that may update the
    // application (not a test run, no separate data folder).
    static bool disponible(const std::optional<QVariantMap> &infos, ModeLancement mode);

    // Starts the updater once, if this copy may update itself: with the application's own
    // information and how the run was started.
    void demarrer(const std::optional<QVariantMap> &infos, ModeLancement mode);

    // The own-update check request: a check now, shown whatever it finds. Nothing without an
    // updater.
    void verifierMaintenant();

    ControleurMisesAJour *controleur() const noexcept { return m_controleur.get(); }
    DelegueSparkle delegueSparkle;
    // Makes the updater from the information dictionary; tests replace it.
    Fabrique fabrique;

    int revision() const noexcept { return m_revision; }
    void setRevision(int revision);

Q_SIGNALS:
    void revisionChanged();

private:
    void augmenterRevision() { setRevision(m_revision + 1); }

    ActionsApplication &m_application;
    std::unique_ptr<ControleurMisesAJour> m_controleur;
    QList<QMetaObject::Connection> m_observations;
    int m_revision = 0;
};

} // namespace Ilvaren
