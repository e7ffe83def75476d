/*
 * Serves the settings view: it reads and writes the application settings, the login item, the Dock
 * policy, notifications and the updater, and it supplies every localized label. Only two values
 * are held here, the login item's state and its refusal. relireSession refreshes both whenever
 * ChoixRubrique counts an opening or a return, and poserSession emits only on changes. The other
 * properties are computed when read and announced by forwarding signals from the settings, the
 * updater and the address handlers. Static helpers hold the pure logic, such as how a refusal is
 * carried over and how texts are worded, apart from any instance.
 */
#include "ModeleReglages.h"

#include "FenetreReglages.h"
#include "LiensVaviVaVid.h"
#include "MisesAJourIlvaren.h"
#include "Reglages.h"
#include "InfosBundle.h"
#include "ReglagesActions.h"

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// Each choice offered to the view is a map holding the stored "valeur" and the shown "texte".
QVariantMap entree(const QVariant &valeur, const QString &texte)
{
    return {{u"valeur"_s, valeur}, {u"texte"_s, texte}};
}

} // namespace

ModeleReglages::ModeleReglages(ChoixRubrique &choix, AppSettings &reglages, Tessolin::VaviVaVidStore &store,
                           MisesAJourIlvaren &misesAJour, GestionnairesAdresses &gestionnaires,
                           std::optional<QVariantMap> infos, std::function<void()> auChangementDeLangue,
                           ServicesFenetres services, QObject *parent)
    : QObject(parent)
    , m_choix(&choix)
    , m_reglages(reglages)
    , m_store(store)
    , m_misesAJour(&misesAJour)
    , m_gestionnaires(gestionnaires)
    , m_infos(std::move(infos))
    , m_auChangementDeLangue(std::move(auChangementDeLangue))
    , m_services(std::move(services))
{
    // contexteDemarrage fills in this model's own m_dernierRefus when the services give no slot.
    // This is what lets the constructor, basculerSession and relireSession dereference
    // dernierRefus.
    const Demarrage::Contexte demarrage = contexteDemarrage();
    m_session = Demarrage::lireReel(demarrage);
    // The initial refusal follows the same rule as relireSession, but it sets the members directly
    // without emitting signals.
    m_refus = refus(*demarrage.dernierRefus, [&demarrage] { return Demarrage::statutReel(demarrage); });

    // Both counters lead to a re-read, so the login item is refreshed when the window opens and
    // when the user comes back to the application.
    connect(m_choix, &ChoixRubrique::ouverturesChanged, this, &ModeleReglages::relireSession);
    connect(m_choix, &ChoixRubrique::relecturesChanged, this, &ModeleReglages::relireSession);
    connect(&m_reglages, &AppSettings::frequenceHeuresChanged, this, &ModeleReglages::frequenceChanged);
    connect(&m_reglages, &AppSettings::languageChoiceChanged, this, &ModeleReglages::langueChanged);
    // The message of a refusal and the last check's date are texts of the language too.
    connect(&m_reglages, &AppSettings::languageChanged, this, &ModeleReglages::refusChanged);
    connect(&m_reglages, &AppSettings::languageChanged, this, &ModeleReglages::misesAJourChanged);
    connect(m_misesAJour, &MisesAJourIlvaren::revisionChanged, this, &ModeleReglages::misesAJourChanged);
    // The button opens a System Settings page: it shows once the desktop is known to have a handler.
    connect(&m_gestionnaires, &GestionnairesAdresses::reponsesChanged, this, &ModeleReglages::refusChanged);
}

Demarrage::Contexte ModeleReglages::contexteDemarrage()
{
    Demarrage::Contexte contexte = m_services.demarrage();
    if (!contexte.dernierRefus)
        contexte.dernierRefus = &m_dernierRefus;
    return contexte;
}

bool ModeleReglages::boutonRefus() const
{
    // The button needs three things at once: a refusal, a refusal of a kind that calls for the
    // button, and a known handler for System Settings pages.
    return m_refus && boutonRefus(*m_refus) && LiensVaviVaVid::reglagesOuvrables(m_gestionnaires);
}

ModeleReglages::~ModeleReglages() = default;

// Pairs reading and writing the frequency, so that a choice also resets the store's interval. The
// store is held through a QPointer, so once it is gone a write only changes the setting.
ModeleReglages::Liaison ModeleReglages::liaisonFrequence(AppSettings &reglages, Tessolin::VaviVaVidStore &store)
{
    return {
        [&reglages] { return reglages.frequenceHeures(); },
        [&reglages, store = QPointer(&store)](int heures) {
            reglages.setFrequenceHeures(heures);
            if (store)
                store->setIntervalleVerification(reglages.frequenceHeures() * 3600.0);
        },
    };
}

std::optional<RefusOuverture> ModeleReglages::refus(std::optional<RefusOuverture> dernier,
                                                  const std::function<std::optional<StatutOuverture>()> &statut)
{
    // A refusal for being outside Applications stands as it is, and the status is not read at all.
    if (dernier == RefusOuverture::horsApplications)
        return dernier;
    const std::optional<StatutOuverture> lu = statut();
    // An unreadable status keeps the last refusal unchanged.
    if (!lu)
        return dernier;
    // A status that needs approval becomes accordAttendu, whatever refusal was recorded before.
    if (*lu == StatutOuverture::accordRequis)
        return RefusOuverture::accordAttendu;
    // Any other readable status clears a pending approval but keeps the other refusals. A recorded
    // accordAttendu gives nullopt, while systeme stays systeme.
    return dernier == RefusOuverture::accordAttendu ? std::nullopt : dernier;
}

QString ModeleReglages::messageRefus(RefusOuverture refus, Language langue)
{
    switch (refus) {
    case RefusOuverture::systeme:
        return choisir(langue, u"macOS a refusé : réglez-le dans Réglages Système › Général › Ouverture."_s,
                       u"macOS refused: set it in System Settings › General › Login Items."_s,
                       u"macOS lo rechazó: ajústelo en Ajustes del Sistema › General › Ítems de inicio."_s,
                       u"macOS hat abgelehnt: bitte in Systemeinstellungen › Allgemein › Anmeldeobjekte einstellen."_s);
    case RefusOuverture::accordAttendu:
        return choisir(langue, u"macOS attend votre accord dans Réglages Système › Général › Ouverture."_s,
                       u"macOS is waiting for your approval in System Settings › General › Login Items."_s,
                       u"macOS espera su autorización en Ajustes del Sistema › General › Ítems de inicio."_s,
                       u"macOS wartet auf Ihre Zustimmung unter Systemeinstellungen › Allgemein › Anmeldeobjekte."_s);
    case RefusOuverture::horsApplications:
        break;
    }
    // horsApplications reaches the shared message here by breaking out of the switch.
    return choisir(langue,
                   u"Ilvaren doit être dans le dossier Applications pour s'ouvrir au démarrage. Glissez-la dans "
                   "Applications, puis ouvrez-la de là."_s,
                   u"Ilvaren must be in the Applications folder to open at login. Drag it to Applications, then "
                   "open it from there."_s,
                   u"Ilvaren debe estar en la carpeta Aplicaciones para abrirse al iniciar sesión. Arrástrela a "
                   "Aplicaciones y ábrala desde allí."_s,
                   u"Ilvaren muss im Ordner „Programme“ liegen, um sich bei der Anmeldung zu öffnen. Ziehen Sie es "
                   "in „Programme“ und öffnen Sie es dort."_s);
}

QString ModeleReglages::texteFrequence(int heures, Language langue)
{
    // Only exactly one hour takes the singular. Six hours gives "Every 6 hours".
    if (heures == 1)
        return choisir(langue, u"Toutes les heures"_s, u"Every hour"_s, u"Cada hora"_s, u"Jede Stunde"_s);
    return choisir(langue, u"Toutes les %1 heures"_s, u"Every %1 hours"_s, u"Cada %1 horas"_s, u"Alle %1 Stunden"_s)
        .arg(heures);
}

QString ModeleReglages::texteDerniereVerification(const QDateTime &date, Language langue)
{
    // An invalid date reads as never checked. This includes the case with no updater controller,
    // where derniereVerification passes an empty QDateTime.
    if (!date.isValid())
        return choisir(langue, u"Pas encore vérifié"_s, u"Not checked yet"_s, u"Aún sin comprobar"_s,
                       u"Noch nicht geprüft"_s);
    return choisir(langue, u"Dernière vérification : %1"_s, u"Last check: %1"_s, u"Última comprobación: %1"_s,
                   u"Zuletzt geprüft: %1"_s)
        .arg(admFormatted(date, langue));
}

QVariantMap ModeleReglages::textes(Language langue)
{
    QVariantList frequences;
    // One entry per value of AppSettings::frequencesHeures, each valued in hours and labeled in
    // the current language.
    for (const int heures : AppSettings::frequencesHeures)
        frequences.append(entree(heures, texteFrequence(heures, langue)));
    // Apart from "auto", each language is named in its own language and is not translated.
    const QVariantList langues{
        entree(u"auto"_s, choisir(langue, u"Celle du Mac"_s, u"Same as the Mac"_s, u"La del Mac"_s, u"Wie der Mac"_s)),
        entree(u"fr"_s, u"Français"_s),
        entree(u"en"_s, u"English"_s),
        entree(u"es"_s, u"Español"_s),
        entree(u"de"_s, u"Deutsch"_s),
    };
    // The keys are the names the view looks the texts up by; the two choice lists sit alongside
    // the labels.
    return {
        {u"general"_s, choisir(langue, u"Général"_s, u"General"_s, u"General"_s, u"Allgemein"_s)},
        {u"misesAJour"_s, choisir(langue, u"Mises à jour d'Ilvaren"_s, u"Ilvaren updates"_s,
                                  u"Actualizaciones de Ilvaren"_s, u"Ilvaren-Updates"_s)},
        {u"internet"_s, choisir(langue, u"Ce qui part sur Internet"_s, u"What goes online"_s,
                                u"Lo que sale a Internet"_s, u"Was ins Internet geht"_s)},
        {u"session"_s, choisir(langue, u"Ouvrir à l'ouverture de session"_s, u"Open at login"_s,
                               u"Abrir al iniciar sesión"_s, u"Bei der Anmeldung öffnen"_s)},
        {u"dock"_s, choisir(langue, u"Afficher dans le Dock"_s, u"Show in Dock"_s, u"Mostrar en el Dock"_s,
                            u"Im Dock anzeigen"_s)},
        {u"notifications"_s,
         choisir(langue, u"Prévenir quand une nouvelle version est disponible"_s,
                 u"Notify me when a new version is available"_s, u"Avisar cuando haya una nueva versión"_s,
                 u"Benachrichtigen, wenn eine neue Version verfügbar ist"_s)},
        {u"frequence"_s, choisir(langue, u"Vérifier les mises à jour"_s, u"Check for updates"_s,
                                 u"Buscar actualizaciones"_s, u"Nach Updates suchen"_s)},
        {u"langue"_s, choisir(langue, u"Langue"_s, u"Language"_s, u"Idioma"_s, u"Sprache"_s)},
        {u"verificationAuto"_s, choisir(langue, u"Vérifier automatiquement"_s, u"Check automatically"_s,
                                        u"Comprobar automáticamente"_s, u"Automatisch prüfen"_s)},
        {u"rechercher"_s,
         choisir(langue, u"Rechercher maintenant"_s, u"Check now"_s, u"Buscar ahora"_s, u"Jetzt suchen"_s)},
        {u"inactives"_s,
         choisir(langue, u"Les mises à jour d'Ilvaren ne sont pas actives dans cette copie."_s,
                 u"Ilvaren updates are not active in this copy."_s,
                 u"Las actualizaciones de Ilvaren no están activas en esta copia."_s,
                 u"Ilvaren-Updates sind in dieser Kopie nicht aktiv."_s)},
        {u"ouvrirReglagesSysteme"_s, choisir(langue, u"Ouvrir Réglages Système"_s, u"Open System Settings"_s,
                                             u"Abrir Ajustes del Sistema"_s, u"Systemeinstellungen öffnen"_s)},
        {u"choixFrequence"_s, frequences},
        {u"choixLangue"_s, langues},
    };
}

QString ModeleReglages::messageRefus() const
{
    return m_refus ? messageRefus(*m_refus, m_reglages.language()) : QString();
}

int ModeleReglages::frequence() const
{
    return liaisonFrequence(m_reglages, m_store).lire();
}

QString ModeleReglages::choixAffiche(const QString &choix)
{
    // A stored choice that languageDepuisNom does not recognize is shown as "auto", so the shown
    // value is one of the offered entries.
    return languageDepuisNom(choix) ? choix : u"auto"_s;
}

QString ModeleReglages::langue() const
{
    return choixAffiche(m_reglages.languageChoice());
}

QVariantMap ModeleReglages::textes() const
{
    return textes(m_reglages.language());
}

QStringList ModeleReglages::lignesInternet() const
{
    QStringList lignes;
    for (const LString &ligne : ReglagesActions::lignesInternet(m_infos))
        lignes.append(choisir(m_reglages.language(), ligne));
    return lignes;
}

QString ModeleReglages::version() const
{
    return InfosBundle::version(m_infos, m_reglages.language());
}

bool ModeleReglages::misesAJourActives() const
{
    // Updates count as active only while the updater has a controller. Every update action below
    // does nothing without one.
    return m_misesAJour->controleur() != nullptr;
}

bool ModeleReglages::verificationAuto() const
{
    const ControleurMisesAJour *const controleur = m_misesAJour->controleur();
    return controleur && controleur->automaticallyChecksForUpdates();
}

bool ModeleReglages::peutVerifier() const
{
    const ControleurMisesAJour *const controleur = m_misesAJour->controleur();
    return controleur && controleur->canCheckForUpdates();
}

QString ModeleReglages::derniereVerification() const
{
    const ControleurMisesAJour *const controleur = m_misesAJour->controleur();
    return texteDerniereVerification(controleur ? controleur->lastUpdateCheckDate() : QDateTime(),
                                     m_reglages.language());
}

void ModeleReglages::basculerSession(bool actif)
{
    // After regler, the real state is read back rather than taking `actif` for granted. The
    // refusal is taken as regler left it in dernierRefus, without the status check that
    // relireSession applies.
    const Demarrage::Contexte demarrage = contexteDemarrage();
    Demarrage::regler(actif, demarrage);
    poserSession(Demarrage::lireReel(demarrage), *demarrage.dernierRefus);
}

void ModeleReglages::basculerDock(bool montrer)
{
    m_reglages.setMontrerDansLeDock(montrer);
    // The Dock policy depends on both the user's choice and whether the welcome window is open.
    m_services.poserPolitique(Dock::regle(m_services.accueilOuvert(), montrer));
}

void ModeleReglages::basculerNotifications(bool actives)
{
    ReglagesActions::poserNotifications(actives, m_reglages, m_store, m_services.centre, m_services.mode);
}

void ModeleReglages::choisirFrequence(int heures)
{
    liaisonFrequence(m_reglages, m_store).ecrire(heures);
}

void ModeleReglages::choisirLangue(const QString &choix)
{
    m_reglages.setLanguageChoice(choix);
    // The choice is stored before the callback runs, so the window's retitling reads the new
    // language.
    if (m_auChangementDeLangue)
        m_auChangementDeLangue();
}

void ModeleReglages::basculerVerificationAuto(bool actives)
{
    if (ControleurMisesAJour *const controleur = m_misesAJour->controleur()) {
        controleur->setAutomaticallyChecksForUpdates(actives);
        // The revision bump reaches the view through the constructor's connection to
        // misesAJourChanged, which re-reads the properties that depend on the controller.
        m_misesAJour->setRevision(m_misesAJour->revision() + 1);
    }
}

void ModeleReglages::rechercherMaintenant()
{
    if (ControleurMisesAJour *const controleur = m_misesAJour->controleur()) {
        controleur->checkForUpdates();
        m_misesAJour->setRevision(m_misesAJour->revision() + 1);
    }
}

void ModeleReglages::ouvrirReglagesOuverture()
{
    // In a run that does not open addresses, the button does nothing.
    if (!m_services.mode.ouvreLesAdresses())
        return;
    m_services.ouvrirReglagesSysteme(u"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"_s);
}

void ModeleReglages::relireSession()
{
    // A handler of System Settings pages may have come or gone meanwhile, like the login item.
    m_gestionnaires.relire();
    // The handlers are re-read first, so the refusal and the button are judged against the current
    // ones.
    const Demarrage::Contexte demarrage = contexteDemarrage();
    poserSession(Demarrage::lireReel(demarrage),
                 refus(*demarrage.dernierRefus, [&demarrage] { return Demarrage::statutReel(demarrage); }));
}

void ModeleReglages::poserSession(bool session, std::optional<RefusOuverture> refus)
{
    // Each value is compared and signalled separately, so a re-read that finds nothing new emits
    // nothing.
    if (session != m_session) {
        m_session = session;
        Q_EMIT sessionChanged();
    }
    if (refus != m_refus) {
        m_refus = refus;
        Q_EMIT refusChanged();
    }
}

} // namespace Ilvaren
