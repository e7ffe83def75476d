/*
 * Runs the first-launch welcome window and applies what its "Get started" choice sets up.
 * PremierLancement::textes gathers every string of the page in one language, keyed by name. The
 * QML page also receives this controller as its "controleur" property. montrer() builds the window
 * once through preparer(), which stores the continuation and sets the Dock policy with the window
 * open. terminer() saves the choices through Accueil::terminer, closes the window or marks it
 * closed, then runs the continuation. windowWillClose() sets the Dock policy again with the window
 * closed.
 */
#include "FenetreAccueil.h"

#include "FenetreEcran.h"
#include "Notifications.h"
#include "Reglages.h"

#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace Accueil {

// The settings are written first, whatever follows. The login item is touched only when `session`
// is true, so an unchecked box leaves any earlier login setting as it was.
void terminer(bool session, bool notifications, AppSettings &reglages, Tessolin::VaviVaVidStore &store,
              const ServicesFenetres &services)
{
    reglages.setNotifications(notifications);
    reglages.setPremierLancementFait(true);
    if (session)
        Demarrage::regler(true, services.demarrage());

    CentreNotifications *const centre = services.centre;
    // Hands the announcements a getter for the centre pointer captured here, which may be null.
    const auto vers = [centre] { return centre; };
    // Case choice: when notifications are wanted, a centre exists, and the mode joins
    // notifications, announcements are connected only once the authorization request calls back.
    // In every other case, including notifications turned off, the code falls through and connects
    // them at once.
    if (notifications && centre && services.mode.joindLesNotifications()) {
        centre->demanderAutorisation(
            [reglages = QPointer<AppSettings>(&reglages), cible = QPointer<Tessolin::VaviVaVidStore>(&store), vers] {
                if (reglages && cible)
                    Annonces::brancher(*cible, *reglages, vers);
            });
        // Without this return the announcements would be connected a second time, right away,
        // below.
        return;
    }
    Annonces::brancher(store, reglages, vers);
}

} // namespace Accueil

namespace PremierLancement {

// Each LString lists French, English, Spanish and German, in that order, the same order choisir
// takes them in the title calls below.
QList<LString> lignesFait()
{
    return {
        {u"Elle lit la liste de vos apps et cherche la dernière version de chacune."_s,
         u"It reads the list of your apps and looks up the latest version of each."_s,
         u"Lee la lista de sus apps y busca la última versión de cada una."_s,
         u"Es liest die Liste Ihrer Apps und sucht für jede die neueste Version."_s},
        {u"Elle met à jour une app, ou toutes, quand vous le demandez."_s,
         u"It updates one app, or all of them, when you ask."_s, u"Actualiza una app, o todas, cuando usted lo pide."_s,
         u"Es aktualisiert eine App oder alle, wenn Sie es verlangen."_s},
        {u"Elle met à jour seule les apps que vous placez en « Auto »."_s,
         u"It updates on its own the apps you set to “Auto”."_s,
         u"Actualiza sola las apps que usted pone en «Auto»."_s,
         u"Es aktualisiert von selbst die Apps, die Sie auf „Auto“ stellen."_s},
    };
}

QList<LString> lignesJamais()
{
    return {
        {u"Elle ne met jamais à jour une app ouverte."_s, u"It never updates an app that is open."_s,
         u"Nunca actualiza una app abierta."_s, u"Es aktualisiert nie eine geöffnete App."_s},
        {u"Elle n'installe rien sans votre accord, hors des apps en « Auto »."_s,
         u"It installs nothing without your consent, except apps set to “Auto”."_s,
         u"No instala nada sin su acuerdo, salvo las apps en «Auto»."_s,
         u"Es installiert nichts ohne Ihre Zustimmung, außer bei Apps auf „Auto“."_s},
        {u"Pas de compte à créer, pas de statistiques d'usage."_s, u"No account to create, no usage statistics."_s,
         u"Sin cuenta que crear, sin estadísticas de uso."_s, u"Kein Konto nötig, keine Nutzungsstatistiken."_s},
    };
}

// The keys are the names the page looks up. "fait" and "jamais" are string lists with one entry
// per line, in the order of lignesFait() and lignesJamais().
QVariantMap textes(Language langue)
{
    const auto dans = [langue](const QList<LString> &lignes) {
        QStringList textes;
        for (const LString &ligne : lignes)
            textes.append(choisir(langue, ligne));
        return textes;
    };
    return {
        {u"titre"_s, choisir(langue, u"Bienvenue dans Ilvaren"_s, u"Welcome to Ilvaren"_s, u"Bienvenido a Ilvaren"_s,
                             u"Willkommen bei Ilvaren"_s)},
        {u"sousTitre"_s,
         choisir(langue, u"Toutes les apps de votre Mac à jour, depuis la barre des menus."_s,
                 u"Every app on your Mac up to date, from the menu bar."_s,
                 u"Todas las apps de su Mac al día, desde la barra de menús."_s,
                 u"Alle Apps auf Ihrem Mac aktuell, aus der Menüleiste."_s)},
        {u"titreFait"_s, choisir(langue, u"Ce qu'Ilvaren fait"_s, u"What Ilvaren does"_s, u"Lo que hace Ilvaren"_s,
                                 u"Was Ilvaren tut"_s)},
        {u"titreJamais"_s, choisir(langue, u"Ce qu'Ilvaren ne fait jamais"_s, u"What Ilvaren never does"_s,
                                   u"Lo que Ilvaren nunca hace"_s, u"Was Ilvaren nie tut"_s)},
        {u"indice"_s,
         choisir(langue,
                 u"Si macOS signale qu'Ilvaren a été empêchée de modifier une app, autorisez Ilvaren dans Réglages "
                 "Système › Confidentialité et sécurité › Gestion des apps."_s,
                 u"If macOS says Ilvaren was prevented from modifying an app, allow Ilvaren in System Settings › "
                 "Privacy & Security › App Management."_s,
                 u"Si macOS avisa de que se impidió a Ilvaren modificar una app, autorice a Ilvaren en Ajustes del "
                 "Sistema › Privacidad y seguridad › Gestión de apps."_s,
                 u"Wenn macOS meldet, dass Ilvaren daran gehindert wurde, eine App zu ändern, erlauben Sie Ilvaren "
                 "unter Systemeinstellungen › Datenschutz & Sicherheit › App-Verwaltung."_s)},
        {u"caseSession"_s, choisir(langue, u"Ouvrir à l'ouverture de session"_s, u"Open at login"_s,
                                   u"Abrir al iniciar sesión"_s, u"Bei der Anmeldung öffnen"_s)},
        {u"caseNotifications"_s,
         choisir(langue, u"Prévenir quand une nouvelle version est disponible"_s,
                 u"Notify me when a new version is available"_s, u"Avisar cuando haya una nueva versión"_s,
                 u"Benachrichtigen, wenn eine neue Version verfügbar ist"_s)},
        {u"commencer"_s, choisir(langue, u"Commencer"_s, u"Get started"_s, u"Empezar"_s, u"Loslegen"_s)},
        {u"fait"_s, dans(lignesFait())},
        {u"jamais"_s, dans(lignesJamais())},
    };
}

} // namespace PremierLancement

// apres starts as a function that does nothing, so terminer() can call it even when no
// continuation was ever given. The store is checked before use in terminer().
FenetreAccueil::FenetreAccueil(AppSettings &reglages, Tessolin::VaviVaVidStore &store, FabriqueFenetres &fenetres,
                               ServicesFenetres services, QObject *parent)
    : QObject(parent)
    , reglages(reglages)
    , store(&store)
    , apres([] {})
    , services(std::move(services))
    , m_fenetres(fenetres)
{
}

FenetreAccueil::~FenetreAccueil() = default;

void FenetreAccueil::montrer(std::function<void()> suite)
{
    // suite is captured by reference, so it stays valid only while montrer() is still running;
    // preparer() moves it out.
    FenetreEcran::montrer(services.mode, [this, &suite]() -> QWindow * {
        preparer(std::move(suite));
        return m_fenetre.get();
    });
}

void FenetreAccueil::preparer(std::function<void()> suite)
{
    // An empty suite keeps the continuation stored before, so a second show without one does not
    // drop the first.
    if (suite)
        apres = std::move(suite);
    if (!m_fenetre) {
        m_fenetre = m_fenetres.construire(
            {
                .contenu = QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Fenetres/PremierLancement.qml"_s),
                .proprietes = {{u"controleur"_s, QVariant::fromValue<QObject *>(this)}},
                .taille = QSize(520, 540),
                .titre = u"Ilvaren"_s,
                .miniaturisable = false,
            },
            [accueil = QPointer(this)] {
                if (accueil)
                    accueil->windowWillClose();
            });
    }
    // The policy is set again on every prepare, with the window counted as open and the user's
    // Dock setting passed alongside.
    m_ouverte = true;
    services.poserPolitique(Dock::regle(m_ouverte, reglages.montrerDansLeDock()));
}

void FenetreAccueil::terminer(bool session, bool notifications)
{
    if (store)
        Accueil::terminer(session, notifications, reglages, *store, services);
    // Closing a shown window runs windowWillClose; one never shown is only marked closed.
    if (m_fenetre && m_fenetre->isVisible())
        m_fenetre->close();
    else
        windowWillClose();
    // apres is not cleared here, so each call to terminer() runs it again.
    if (apres)
        apres();
}

void FenetreAccueil::windowWillClose()
{
    // Uses the same rule as preparer(), now with the window counted as closed. This is reached
    // both from the window's close callback and directly from terminer() for a window that was
    // never shown.
    m_ouverte = false;
    services.poserPolitique(Dock::regle(m_ouverte, reglages.montrerDansLeDock()));
}

} // namespace Ilvaren
