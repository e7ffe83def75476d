#pragma once

#include "Demarrage.h"
#include "L10n.h"
#include "ServicesFenetres.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class AppSettings;
class ChoixRubrique;
class GestionnairesAdresses;
class MisesAJourIlvaren;

// The settings view's rules and state: the login item as last read, the rows' effects, the own
// updates' card and every text, in the interface language. Its QML view lays it out.
class ModeleReglages : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ModeleReglages)
    QML_UNCREATABLE("Made by the settings window")

    Q_PROPERTY(Ilvaren::ChoixRubrique *choix READ choix CONSTANT)
    Q_PROPERTY(bool session READ session NOTIFY sessionChanged)
    // Empty while opening at login is not refused.
    Q_PROPERTY(QString messageRefus READ messageRefus NOTIFY refusChanged)
    Q_PROPERTY(bool boutonRefus READ boutonRefus NOTIFY refusChanged)
    Q_PROPERTY(int frequence READ frequence NOTIFY frequenceChanged)
    // The language picker's entry: see choixAffiche.
    Q_PROPERTY(QString langue READ langue NOTIFY langueChanged)
    // Titles, labels and choices in the interface language (see textes(Language)).
    Q_PROPERTY(QVariantMap textes READ textes NOTIFY langueChanged)
    Q_PROPERTY(QStringList lignesInternet READ lignesInternet NOTIFY langueChanged)
    Q_PROPERTY(QString version READ version NOTIFY langueChanged)
    // The own updates' card, computed again at each change of the updater.
    Q_PROPERTY(bool misesAJourActives READ misesAJourActives NOTIFY misesAJourChanged)
    Q_PROPERTY(bool verificationAuto READ verificationAuto NOTIFY misesAJourChanged)
    Q_PROPERTY(bool peutVerifier READ peutVerifier NOTIFY misesAJourChanged)
    Q_PROPERTY(QString derniereVerification READ derniereVerification NOTIFY misesAJourChanged)

public:
    struct Liaison {
        std::function<int()> lire;
        std::function<void(int)> ecrire;
    };

    // Over the application's settings, store and own updater; `gestionnaires` tells whether
    // System Settings can be opened, `infos` is the application's information dictionary.
    ModeleReglages(ChoixRubrique &choix, AppSettings &reglages, Tessolin::VaviVaVidStore &store, MisesAJourIlvaren &misesAJour,
                 GestionnairesAdresses &gestionnaires, std::optional<QVariantMap> infos,
                 std::function<void()> auChangementDeLangue, ServicesFenetres services, QObject *parent = nullptr);
    ~ModeleReglages() override;

    // The check period: the setting, and the store's period, which follows each choice.
    static Liaison liaisonFrequence(AppSettings &reglages, Tessolin::VaviVaVidStore &store);
    // Why opening at login is off: the last refusal, corrected by the login item's status when it
    // is known (approval awaited, or no longer awaited).
    static std::optional<RefusOuverture> refus(std::optional<RefusOuverture> dernier,
                                               const std::function<std::optional<StatutOuverture>()> &statut);
    static QString messageRefus(RefusOuverture refus, Language langue);
    // Whether the refusal's message has the button that opens System Settings (where the
    // desktop can open its pages).
    static bool boutonRefus(RefusOuverture refus) { return refus != RefusOuverture::horsApplications; }
    // { general, misesAJour, internet (card titles), session, dock, notifications, frequence,
    //   langue (row titles), verificationAuto, rechercher, pasVerifie, inactives,
    //   ouvrirReglagesSysteme, choixFrequence: [{ valeur, texte }], choixLangue: [{ valeur, texte }] }
    static QVariantMap textes(Language langue);
    static QString texteFrequence(int heures, Language langue);
    static QString texteDerniereVerification(const QDateTime &date, Language langue);
    // The picker's entry for a stored language choice: one of the four languages' exact names
    // stands for itself; any other text ("it", "", "FR") follows the Mac's languages as "auto"
    // does, so it shows as "auto".
    static QString choixAffiche(const QString &choix);

    ChoixRubrique *choix() const noexcept { return m_choix; }
    bool session() const noexcept { return m_session; }
    QString messageRefus() const;
    bool boutonRefus() const;
    int frequence() const;
    QString langue() const;
    QVariantMap textes() const;
    QStringList lignesInternet() const;
    QString version() const;
    bool misesAJourActives() const;
    bool verificationAuto() const;
    bool peutVerifier() const;
    QString derniereVerification() const;

    Q_INVOKABLE void basculerSession(bool actif);
    Q_INVOKABLE void basculerDock(bool montrer);
    Q_INVOKABLE void basculerNotifications(bool actives);
    Q_INVOKABLE void choisirFrequence(int heures);
    Q_INVOKABLE void choisirLangue(const QString &choix);
    Q_INVOKABLE void basculerVerificationAuto(bool actives);
    Q_INVOKABLE void rechercherMaintenant();
    // The refusal's button.
    Q_INVOKABLE void ouvrirReglagesOuverture();
    // Reads the login item again: whether it is on, and why not.
    Q_INVOKABLE void relireSession();

Q_SIGNALS:
    void sessionChanged();
    void refusChanged();
    void frequenceChanged();
    void langueChanged();
    void misesAJourChanged();

private:
    void poserSession(bool session, std::optional<RefusOuverture> refus);
    // The services' login item, which always records its refusals somewhere.
    Demarrage::Contexte contexteDemarrage();

    ChoixRubrique *m_choix;
    AppSettings &m_reglages;
    Tessolin::VaviVaVidStore &m_store;
    MisesAJourIlvaren *m_misesAJour;
    GestionnairesAdresses &m_gestionnaires;
    std::optional<QVariantMap> m_infos;
    std::function<void()> m_auChangementDeLangue;
    ServicesFenetres m_services;
    // The reason of the last refused change of the login item, when the services keep none.
    std::optional<RefusOuverture> m_dernierRefus;
    bool m_session = false;
    std::optional<RefusOuverture> m_refus;
};

} // namespace Ilvaren
