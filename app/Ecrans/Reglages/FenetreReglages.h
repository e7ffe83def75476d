#pragma once

#include "FabriqueFenetres.h"
#include "L10n.h"
#include "ModeLancement.h"
#include "ServicesFenetres.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <QtQml/qqml.h>

#include <functional>
#include <memory>
#include <optional>

class QGuiApplication;
class QQuickWindow;

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class ActionsApplication;
class AppSettings;
class GestionnairesAdresses;
class MisesAJourIlvaren;
class ModeleReglages;

// The sections the settings window scrolls to; their names are the cases'.
enum class RubriqueReglages { general, misesAJour };

QString nom(RubriqueReglages rubrique);
// Exactly "general" or "misesAJour".
std::optional<RubriqueReglages> rubriqueDepuisNom(QStringView texte);

// Tells the settings view where to scroll and when to read the login item again. The three
// counters only grow.
class ChoixRubrique : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cible READ nomCible NOTIFY cibleChanged)
    // Grows with each request to scroll to `cible`.
    Q_PROPERTY(int jeton READ jeton NOTIFY jetonChanged)
    // Openings of the window.
    Q_PROPERTY(int ouvertures READ ouvertures NOTIFY ouverturesChanged)
    // Returns to the application while the window is in use.
    Q_PROPERTY(int relectures READ relectures NOTIFY relecturesChanged)

public:
    using QObject::QObject;

    RubriqueReglages cible() const noexcept { return m_cible; }
    QString nomCible() const { return nom(m_cible); }
    int jeton() const noexcept { return m_jeton; }
    int ouvertures() const noexcept { return m_ouvertures; }
    int relectures() const noexcept { return m_relectures; }

    // Selects the section, and asks for a scroll there even when it is already selected.
    void aller(RubriqueReglages rubrique);
    void compterOuverture();
    void compterRelecture();

Q_SIGNALS:
    void cibleChanged();
    void jetonChanged();
    void ouverturesChanged();
    void relecturesChanged();

private:
    RubriqueReglages m_cible = RubriqueReglages::general;
    int m_jeton = 0;
    int m_ouvertures = 0;
    int m_relectures = 0;
};

// Read by the settings view through its model.
struct ChoixRubriqueQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::ChoixRubrique)
    QML_ANONYMOUS
};

// The settings window: made on the first show, kept, retitled and scrolled at each show. From a
// show until it closes, each return to the application reads the login item again.
class FenetreReglages : public QObject
{
    Q_OBJECT

public:
    // Over the application's settings, store and own updater; the window is one of `fenetres`,
    // the view reads `services`, whose mode may show nothing. `application` is told of each choice
    // of language.
    FenetreReglages(AppSettings &reglages, Tessolin::VaviVaVidStore &store, MisesAJourIlvaren &misesAJour,
                    GestionnairesAdresses &gestionnaires, std::optional<QVariantMap> infos, ServicesFenetres services,
                    FabriqueFenetres &fenetres, ActionsApplication &application, QObject *parent = nullptr);
    ~FenetreReglages() override;

    ChoixRubrique choix;

    QQuickWindow *fenetre() const noexcept { return m_fenetre.get(); }
    ModeleReglages *vue() const noexcept { return m_vue.get(); }
    // Whether returns to the application are followed now.
    bool suitLeRetour() const noexcept { return static_cast<bool>(m_retour); }

    static QString titre(Language langue);

    // Nothing in a run that shows nothing on screen.
    void montrer(RubriqueReglages rubrique);
    void preparer(RubriqueReglages rubrique);
    // The application becoming active (one of its windows activated) counts a re-reading. Nothing
    // in a run that shows nothing on screen, or when already followed.
    void suivreLeRetour(QGuiApplication *centre, ModeLancement mode);
    void windowWillClose();

private:
    void langueChoisie();

    AppSettings &m_reglages;
    Tessolin::VaviVaVidStore &m_store;
    MisesAJourIlvaren &m_misesAJour;
    GestionnairesAdresses &m_gestionnaires;
    std::optional<QVariantMap> m_infos;
    ServicesFenetres m_services;
    FabriqueFenetres &m_fenetres;
    ActionsApplication &m_application;
    std::unique_ptr<ModeleReglages> m_vue;
    std::unique_ptr<QQuickWindow> m_fenetre;
    QMetaObject::Connection m_retour;
    QPointer<QGuiApplication> m_centreRetour;
};

} // namespace Ilvaren
