/*
 * Checks the rules behind the welcome, settings, about and update windows without needing them on
 * screen, along with their texts in the four languages. Banc gathers a private AppSettings, a test
 * store, a Composition built on that store, and a scripted login item and notification centre. Its
 * services() wraps these in the callbacks a window or model calls, so each test can read back the
 * registrations, the Dock policies set, the refusal recorded and the System Settings pages
 * requested. The text tests run through lignesDeTextes, which makes one row per key and language.
 * When the launch mode is a test mode the windows create nothing; a few tests switch to the normal
 * mode to get real windows.
 */
#include "CentreFactice.h"
#include "GestionnaireReglages.h"
#include "MisesAJourIlvaren.h"
#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "FenetreMiseAJour.h"
#include "FenetreReglages.h"
#include "InfosBundle.h"
#include "Magasin.h"
#include "MaisonDeTest.h"
#include "PremierPlan.h"
#include "Reglages.h"
#include "ReglagesActions.h"
#include "ModeleReglages.h"

#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Ilvaren::Tests::CentreFactice;

// Registered so that these enums, optionals and maps can be QTest data columns.
Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(Ilvaren::RefusOuverture)
Q_DECLARE_METATYPE(std::optional<Ilvaren::RefusOuverture>)
Q_DECLARE_METATYPE(std::optional<Ilvaren::StatutOuverture>)
Q_DECLARE_METATYPE(std::optional<QVariantMap>)
Q_DECLARE_METATYPE(Ilvaren::Activation::Politique)

namespace {

// The login item as a test scripts it: its status, and what a registration turns it into.
class ServiceScripte : public ServiceOuverture
{
public:
    // The status that status() reports until enregistrer or desenregistrer changes it.
    StatutOuverture statut = StatutOuverture::nonEnregistre;
    // The status a successful registration leaves behind. Setting it to accordRequis scripts a
    // registration that still waits for approval.
    StatutOuverture apresEnregistrement = StatutOuverture::active;
    // When set, enregistrer throws ErreurOuverture and leaves the status unchanged.
    bool refuser = false;
    // Counts attempts, refused ones included, because the increment comes before the throw.
    int enregistrements = 0;

    StatutOuverture status() const override { return statut; }
    void enregistrer() override
    {
        ++enregistrements;
        if (refuser)
            throw ErreurOuverture(u"refusé"_s);
        statut = apresEnregistrement;
    }
    void desenregistrer() override { statut = StatutOuverture::nonEnregistre; }
};

// Settings of their own, a store of the test run, the services of a composition of their own, and
// the outside as the test scripts it.
struct Banc {
    // Members are initialized in declaration order, so the folder must come before the settings
    // that use its path.
    QTemporaryDir dossier;
    AppSettings reglages{std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat)};
    // The store must come before maison, since the composition's options are built from
    // store.get().
    std::unique_ptr<Tessolin::VaviVaVidStore> store = Magasin::fabriquerPourTests();
    Composition maison{Tests::optionsDeTest(store.get())};
    ServiceScripte service;
    CentreFactice centre;
    // Reported to the start-up context; when true, the login item is refused as outside the
    // Applications folder.
    bool horsApplications = false;
    // The start-up context receives a pointer to this, and the code under test records its last
    // refusal here.
    std::optional<RefusOuverture> dernierRefus;
    bool accueilOuvert = false;
    // Each Dock policy set, in order, through poserPolitique.
    QList<Activation::Politique> politiques;
    // The System Settings pages opened, as their texts.
    QStringList pages;

    // The three accessors each reach the composition's shared objects through preparerCommuns.
    MisesAJourIlvaren &misesAJour() { return maison.preparerCommuns().misesAJour; }
    GestionnairesAdresses &gestionnaires() { return maison.preparerCommuns().gestionnaires; }
    FabriqueFenetres &fenetres() { return maison.preparerCommuns().fenetres; }

    // The callbacks capture this, so the Banc must outlive the returned ServicesFenetres.
    // avecCentre false leaves no notification centre, and sousTest sets the test launch mode.
    ServicesFenetres services(bool avecCentre = true, bool sousTest = false)
    {
        ServicesFenetres services;
        // The context is built anew at each call, so a change to horsApplications after a model is
        // made is seen by the next toggle.
        services.demarrage = [this] {
            return Demarrage::Contexte{ModeLancement::normal(), horsApplications, &service, [](const QString &) {},
                                       &dernierRefus};
        };
        services.poserPolitique = [this](Activation::Politique politique) { politiques.append(politique); };
        services.accueilOuvert = [this] { return accueilOuvert; };
        services.ouvrirReglagesSysteme = [this](const QString &adresse) { pages.append(adresse); };
        services.centre = avecCentre ? &centre : nullptr;
        services.mode = ModeLancement(sousTest, false);
        return services;
    }

    // True while the store has a handler for update announcements; it is the bool conversion of
    // the std::function.
    bool annonce() const { return static_cast<bool>(store->annoncer); }
};

// Builds a bundle info dictionary holding only the valid arguments. Leaving flux at its default
// gives a dictionary without a feed key, and an invalid court or build tests the missing-key
// cases.
QVariantMap infos(const QVariant &court, const QVariant &build, const QVariant &flux = {})
{
    QVariantMap dictionnaire;
    if (court.isValid())
        dictionnaire.insert(u"CFBundleShortVersionString"_s, court);
    if (build.isValid())
        dictionnaire.insert(u"CFBundleVersion"_s, build);
    if (flux.isValid())
        dictionnaire.insert(u"SUFeedURL"_s, flux);
    return dictionnaire;
}

// Rows "key/language" of a table of four-language texts.
void lignesDeTextes(const QList<std::pair<QString, LString>> &textes)
{
    QTest::addColumn<Language>("langue");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("attendu");
    for (const auto &[cle, texte] : textes) {
        for (const Language langue : toutesLesLangues)
            QTest::addRow("%s/%s", qPrintable(cle), qPrintable(nom(langue))) << langue << cle << choisir(langue, texte);
    }
}

} // namespace

class TestReglesFenetres : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Finishing the first launch, whatever was chosen.
    void terminerAccueil_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<bool>("avecCentre");
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("horsApplications");
        QTest::addColumn<bool>("refusSysteme");
        QTest::addColumn<int>("enregistrements");
        QTest::addColumn<std::optional<RefusOuverture>>("refus");
        QTest::addColumn<int>("demandes");

        const std::optional<RefusOuverture> aucun;
        // Registration happens only when the session box is ticked and the application is in the
        // Applications folder. A permission request is made only when notifications are ticked, a
        // centre exists and the run is not a test.
        QTest::newRow("tout coché") << true << true << true << false << false << false << 1 << aucun << 1;
        QTest::newRow("rien coché") << false << false << true << false << false << false << 0 << aucun << 0;
        QTest::newRow("session seule") << true << false << true << false << false << false << 1 << aucun << 0;
        QTest::newRow("notifications seules") << false << true << true << false << false << false << 0 << aucun << 1;
        QTest::newRow("pas de serveur de notifications")
            << false << true << false << false << false << false << 0 << aucun << 0;
        QTest::newRow("sous test") << false << true << true << true << false << false << 0 << aucun << 0;
        // Outside the Applications folder the login item is not even tried, so no registration is
        // counted, but the notification request still goes out.
        QTest::newRow("hors du dossier Applications")
            << true << true << true << false << true << false << 0 << std::optional(RefusOuverture::horsApplications)
            << 1;
        // The registration is tried once, throws, and leaves a system refusal.
        QTest::newRow("refus du système") << true << false << true << false << false << true << 1
                                          << std::optional(RefusOuverture::systeme) << 0;
    }

    void terminerAccueil()
    {
        QFETCH(bool, session);
        QFETCH(bool, notifications);
        QFETCH(bool, avecCentre);
        QFETCH(bool, sousTest);
        QFETCH(bool, horsApplications);
        QFETCH(bool, refusSysteme);
        QFETCH(int, enregistrements);
        QFETCH(std::optional<RefusOuverture>, refus);
        QFETCH(int, demandes);

        Banc banc;
        banc.horsApplications = horsApplications;
        banc.service.refuser = refusSysteme;
        // The scripted centre is set to hold its answer until repondre, which lets the test look
        // between the request and the answer.
        banc.centre.retenirAccord = true;
        // A no-op handler is installed first, so the checks can tell a handler that was left in
        // place from one connected later.
        banc.store->annoncer = [](const Tessolin::AnnonceMiseAJour &) {};
        // Notifications are set to the opposite of the choice, so terminer has to store the
        // choice.
        banc.reglages.setNotifications(!notifications);

        Accueil::terminer(session, notifications, banc.reglages, *banc.store, banc.services(avecCentre, sousTest));
        QCOMPARE(banc.reglages.notifications(), notifications);
        QVERIFY(banc.reglages.premierLancementFait());
        QCOMPARE(banc.service.enregistrements, enregistrements);
        QCOMPARE(banc.dernierRefus, refus);
        QCOMPARE(banc.centre.demandes, demandes);
        // Announcements are connected once the permission request has answered, and only then.
        if (demandes > 0) {
            // The request is still unanswered, so nothing has touched the earlier handler yet.
            QVERIFY(banc.annonce()); // still the handler from before
            // Cleared, so that only a connection made in response to the answer can set it again.
            banc.store->annoncer = nullptr;
            banc.centre.repondre();
        }
        // Without a request, terminer has already settled things: with notifications off no
        // handler is left, and with them on one is.
        QCOMPARE(banc.annonce(), notifications);
    }

    // While the welcome window is open the Dock icon shows; closing it, finished or not, gives the
    // setting back the say. In a test run nothing is shown.
    void politiqueDeLAccueil_data()
    {
        QTest::addColumn<bool>("dock");
        QTest::addColumn<bool>("finir");
        QTest::addColumn<Activation::Politique>("apres");

        QTest::newRow("Dock caché, fermée") << false << false << Activation::Politique::accessoire;
        QTest::newRow("Dock caché, finie") << false << true << Activation::Politique::accessoire;
        QTest::newRow("Dock montré, fermée") << true << false << Activation::Politique::reguliere;
    }

    void politiqueDeLAccueil()
    {
        QFETCH(bool, dock);
        QFETCH(bool, finir);
        QFETCH(Activation::Politique, apres);

        Banc banc;
        banc.reglages.setMontrerDansLeDock(dock);
        // Under test mode, so montrer does nothing and only preparer opens the window's state.
        FenetreAccueil accueil(banc.reglages, *banc.store, banc.fenetres(), banc.services(true, true));
        int suites = 0;

        // Nothing is created under test, and no Dock policy is set.
        accueil.montrer([&suites] { ++suites; });
        QVERIFY(!accueil.fenetre());
        QVERIFY(!accueil.ouverte());
        QVERIFY(banc.politiques.isEmpty());

        // Each preparer call sets the regular policy while the window is open, so two calls give
        // two entries.
        accueil.preparer([&suites] { ++suites; });
        accueil.preparer();
        QVERIFY(accueil.ouverte());
        QCOMPARE(banc.politiques, (QList{Activation::Politique::reguliere, Activation::Politique::reguliere}));
        // Finishing with nothing ticked and closing the window are the two ways out, and both must
        // give the setting back control.
        if (finir)
            accueil.terminer(false, false);
        else
            accueil.windowWillClose();
        QVERIFY(!accueil.ouverte());
        // The last policy follows the Dock setting: accessory when the icon is hidden, regular
        // when it is shown.
        QCOMPARE(banc.politiques.last(), apres);
        // After finishing, one continuation has run, even though montrer and the first preparer
        // were each given one. Closing without finishing runs none.
        QCOMPARE(suites, finir ? 1 : 0);
        // Only finishing marks the first launch as done; a plain close leaves it to be offered
        // again.
        QCOMPARE(banc.reglages.premierLancementFait(), finir);
    }

    void textesAccueil_data()
    {
        lignesDeTextes({
            {u"titre"_s, {u"Bienvenue dans Ilvaren"_s, u"Welcome to Ilvaren"_s, u"Bienvenido a Ilvaren"_s,
                          u"Willkommen bei Ilvaren"_s}},
            {u"sousTitre"_s,
             {u"Toutes les apps de votre Mac à jour, depuis la barre des menus."_s,
              u"Every app on your Mac up to date, from the menu bar."_s,
              u"Todas las apps de su Mac al día, desde la barra de menús."_s,
              u"Alle Apps auf Ihrem Mac aktuell, aus der Menüleiste."_s}},
            {u"titreFait"_s,
             {u"Ce qu'Ilvaren fait"_s, u"What Ilvaren does"_s, u"Lo que hace Ilvaren"_s, u"Was Ilvaren tut"_s}},
            {u"titreJamais"_s,
             {u"Ce qu'Ilvaren ne fait jamais"_s, u"What Ilvaren never does"_s, u"Lo que Ilvaren nunca hace"_s,
              u"Was Ilvaren nie tut"_s}},
            {u"caseSession"_s, {u"Ouvrir à l'ouverture de session"_s, u"Open at login"_s,
                                u"Abrir al iniciar sesión"_s, u"Bei der Anmeldung öffnen"_s}},
            {u"caseNotifications"_s,
             {u"Prévenir quand une nouvelle version est disponible"_s, u"Notify me when a new version is available"_s,
              u"Avisar cuando haya una nueva versión"_s, u"Benachrichtigen, wenn eine neue Version verfügbar ist"_s}},
            {u"commencer"_s, {u"Commencer"_s, u"Get started"_s, u"Empezar"_s, u"Loslegen"_s}},
            {u"indice"_s,
             {u"Si macOS signale qu'Ilvaren a été empêchée de modifier une app, autorisez Ilvaren dans Réglages "
              "Système › Confidentialité et sécurité › Gestion des apps."_s,
              u"If macOS says Ilvaren was prevented from modifying an app, allow Ilvaren in System Settings › "
              "Privacy & Security › App Management."_s,
              u"Si macOS avisa de que se impidió a Ilvaren modificar una app, autorice a Ilvaren en Ajustes del "
              "Sistema › Privacidad y seguridad › Gestión de apps."_s,
              u"Wenn macOS meldet, dass Ilvaren daran gehindert wurde, eine App zu ändern, erlauben Sie Ilvaren "
              "unter Systemeinstellungen › Datenschutz & Sicherheit › App-Verwaltung."_s}},
            {u"fait/2"_s,
             {u"Elle met à jour seule les apps que vous placez en « Auto »."_s,
              u"It updates on its own the apps you set to “Auto”."_s,
              u"Actualiza sola las apps que usted pone en «Auto»."_s,
              u"Es aktualisiert von selbst die Apps, die Sie auf „Auto“ stellen."_s}},
            {u"jamais/1"_s,
             {u"Elle n'installe rien sans votre accord, hors des apps en « Auto »."_s,
              u"It installs nothing without your consent, except apps set to “Auto”."_s,
              u"No instala nada sin su acuerdo, salvo las apps en «Auto»."_s,
              u"Es installiert nichts ohne Ihre Zustimmung, außer bei Apps auf „Auto“."_s}},
        });
    }

    void textesAccueil()
    {
        QFETCH(Language, langue);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        // The welcome texts are a map: plain keys hold one string, and "fait" and "jamais" hold
        // lists.
        const QVariantMap textes = PremierLancement::textes(langue);
        const QStringList parties = cle.split(u'/');
        const QVariant valeur = textes.value(parties.first());
        // For "key/n", the number after the slash indexes the list. A missing index gives an empty
        // string, which then fails the comparison.
        QCOMPARE(parties.size() == 1 ? valeur.toString() : valeur.toStringList().value(parties.last().toInt()),
                 attendu);
        // Both lists hold exactly three lines in every language.
        QCOMPARE(textes.value(u"fait"_s).toStringList().size(), 3);
        QCOMPARE(textes.value(u"jamais"_s).toStringList().size(), 3);
    }

    void textesReglages_data()
    {
        lignesDeTextes({
            {u"general"_s, {u"Général"_s, u"General"_s, u"General"_s, u"Allgemein"_s}},
            {u"misesAJour"_s, {u"Mises à jour d'Ilvaren"_s, u"Ilvaren updates"_s, u"Actualizaciones de Ilvaren"_s,
                               u"Ilvaren-Updates"_s}},
            {u"internet"_s, {u"Ce qui part sur Internet"_s, u"What goes online"_s, u"Lo que sale a Internet"_s,
                             u"Was ins Internet geht"_s}},
            {u"session"_s, {u"Ouvrir à l'ouverture de session"_s, u"Open at login"_s, u"Abrir al iniciar sesión"_s,
                            u"Bei der Anmeldung öffnen"_s}},
            {u"dock"_s,
             {u"Afficher dans le Dock"_s, u"Show in Dock"_s, u"Mostrar en el Dock"_s, u"Im Dock anzeigen"_s}},
            {u"notifications"_s,
             {u"Prévenir quand une nouvelle version est disponible"_s, u"Notify me when a new version is available"_s,
              u"Avisar cuando haya una nueva versión"_s, u"Benachrichtigen, wenn eine neue Version verfügbar ist"_s}},
            {u"frequence"_s, {u"Vérifier les mises à jour"_s, u"Check for updates"_s, u"Buscar actualizaciones"_s,
                              u"Nach Updates suchen"_s}},
            {u"langue"_s, {u"Langue"_s, u"Language"_s, u"Idioma"_s, u"Sprache"_s}},
            {u"verificationAuto"_s, {u"Vérifier automatiquement"_s, u"Check automatically"_s,
                                     u"Comprobar automáticamente"_s, u"Automatisch prüfen"_s}},
            {u"rechercher"_s, {u"Rechercher maintenant"_s, u"Check now"_s, u"Buscar ahora"_s, u"Jetzt suchen"_s}},
            {u"inactives"_s,
             {u"Les mises à jour d'Ilvaren ne sont pas actives dans cette copie."_s,
              u"Ilvaren updates are not active in this copy."_s,
              u"Las actualizaciones de Ilvaren no están activas en esta copia."_s,
              u"Ilvaren-Updates sind in dieser Kopie nicht aktiv."_s}},
            {u"ouvrirReglagesSysteme"_s, {u"Ouvrir Réglages Système"_s, u"Open System Settings"_s,
                                          u"Abrir Ajustes del Sistema"_s, u"Systemeinstellungen öffnen"_s}},
            {u"choixFrequence/0"_s, {u"Toutes les heures"_s, u"Every hour"_s, u"Cada hora"_s, u"Jede Stunde"_s}},
            {u"choixFrequence/1"_s,
             {u"Toutes les 3 heures"_s, u"Every 3 hours"_s, u"Cada 3 horas"_s, u"Alle 3 Stunden"_s}},
            {u"choixFrequence/4"_s,
             {u"Toutes les 24 heures"_s, u"Every 24 hours"_s, u"Cada 24 horas"_s, u"Alle 24 Stunden"_s}},
            {u"choixLangue/0"_s, {u"Celle du Mac"_s, u"Same as the Mac"_s, u"La del Mac"_s, u"Wie der Mac"_s}},
            {u"choixLangue/2"_s, {u"English"_s, u"English"_s, u"English"_s, u"English"_s}},
            {u"choixLangue/4"_s, {u"Deutsch"_s, u"Deutsch"_s, u"Deutsch"_s, u"Deutsch"_s}},
            {u"titre"_s, {u"Réglages"_s, u"Settings"_s, u"Ajustes"_s, u"Einstellungen"_s}},
        });
    }

    void textesReglages()
    {
        QFETCH(Language, langue);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        // The window title comes from FenetreReglages, not from the model's text map.
        if (cle == u"titre") {
            QCOMPARE(FenetreReglages::titre(langue), attendu);
            return;
        }
        const QVariantMap textes = ModeleReglages::textes(langue);
        const QStringList parties = cle.split(u'/');
        if (parties.size() == 1) {
            QCOMPARE(textes.value(cle).toString(), attendu);
            return;
        }
        // Picker entries are maps with "texte" and "valeur". With frequencies 1, 3, 6, 12 and 24,
        // index 4 is the 24-hour entry; in the language list, index 2 is English.
        const QVariantList choix = textes.value(parties.first()).toList();
        QCOMPARE(choix.value(parties.last().toInt()).toMap().value(u"texte"_s).toString(), attendu);
    }

    // The pickers' values, in order.
    void valeursDesChoix()
    {
        // The values do not depend on the language, so a single language is enough here.
        const QVariantMap textes = ModeleReglages::textes(Language::de);
        QVariantList frequences;
        for (const QVariant &choix : textes.value(u"choixFrequence"_s).toList())
            frequences.append(choix.toMap().value(u"valeur"_s));
        // The order is the order shown in the frequency picker.
        QCOMPARE(frequences, (QVariantList{1, 3, 6, 12, 24}));
        QStringList langues;
        for (const QVariant &choix : textes.value(u"choixLangue"_s).toList())
            langues.append(choix.toMap().value(u"valeur"_s).toString());
        QCOMPARE(langues, (QStringList{u"auto"_s, u"fr"_s, u"en"_s, u"es"_s, u"de"_s}));
    }

    void derniereVerification_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("debut");

        QTest::newRow("fr sans date") << Language::fr << false << u"Pas encore vérifié"_s;
        QTest::newRow("en sans date") << Language::en << false << u"Not checked yet"_s;
        QTest::newRow("es sans date") << Language::es << false << u"Aún sin comprobar"_s;
        QTest::newRow("de sans date") << Language::de << false << u"Noch nicht geprüft"_s;
        QTest::newRow("fr") << Language::fr << true << u"Dernière vérification : "_s;
        QTest::newRow("en") << Language::en << true << u"Last check: "_s;
        QTest::newRow("es") << Language::es << true << u"Última comprobación: "_s;
        QTest::newRow("de") << Language::de << true << u"Zuletzt geprüft: "_s;
    }

    void derniereVerification()
    {
        QFETCH(Language, langue);
        QFETCH(bool, date);
        QFETCH(QString, debut);
        // A fixed UTC moment keeps the expected text reproducible.
        const QDateTime moment(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
        // An invalid QDateTime stands for "never checked", which gives the bare phrase without a
        // date.
        const QString texte = ModeleReglages::texteDerniereVerification(date ? moment : QDateTime(), langue);
        // With a date, the text is the prefix followed by admFormatted's rendering of the moment
        // in that language.
        QCOMPARE(texte, date ? debut + admFormatted(moment, langue) : debut);
    }

    void messagesDeRefus_data()
    {
        QTest::addColumn<RefusOuverture>("refus");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("bouton");

        const QList<std::tuple<RefusOuverture, LString, bool>> messages{
            {RefusOuverture::systeme,
             {u"macOS a refusé : réglez-le dans Réglages Système › Général › Ouverture."_s,
              u"macOS refused: set it in System Settings › General › Login Items."_s,
              u"macOS lo rechazó: ajústelo en Ajustes del Sistema › General › Ítems de inicio."_s,
              u"macOS hat abgelehnt: bitte in Systemeinstellungen › Allgemein › Anmeldeobjekte einstellen."_s},
             true},
            {RefusOuverture::accordAttendu,
             {u"macOS attend votre accord dans Réglages Système › Général › Ouverture."_s,
              u"macOS is waiting for your approval in System Settings › General › Login Items."_s,
              u"macOS espera su autorización en Ajustes del Sistema › General › Ítems de inicio."_s,
              u"macOS wartet auf Ihre Zustimmung unter Systemeinstellungen › Allgemein › Anmeldeobjekte."_s},
             true},
            {RefusOuverture::horsApplications,
             {u"Ilvaren doit être dans le dossier Applications pour s'ouvrir au démarrage. Glissez-la dans "
              "Applications, puis ouvrez-la de là."_s,
              u"Ilvaren must be in the Applications folder to open at login. Drag it to Applications, then open it "
              "from there."_s,
              u"Ilvaren debe estar en la carpeta Aplicaciones para abrirse al iniciar sesión. Arrástrela a "
              "Aplicaciones y ábrala desde allí."_s,
              u"Ilvaren muss im Ordner „Programme“ liegen, um sich bei der Anmeldung zu öffnen. Ziehen Sie es in "
              "„Programme“ und öffnen Sie es dort."_s},
             false},
        };
        // Rows are named by the refusal's integer value and the language name.
        for (const auto &[refus, message, bouton] : messages) {
            for (const Language langue : toutesLesLangues)
                QTest::addRow("%d/%s", static_cast<int>(refus), qPrintable(nom(langue)))
                    << refus << langue << choisir(langue, message) << bouton;
        }
    }

    void messagesDeRefus()
    {
        QFETCH(RefusOuverture, refus);
        QFETCH(Language, langue);
        QFETCH(QString, message);
        QFETCH(bool, bouton);
        QCOMPARE(ModeleReglages::messageRefus(refus, langue), message);
        // The button to open System Settings is offered for the two refusals settled there, not
        // for the one that asks the user to move the application.
        QCOMPARE(ModeleReglages::boutonRefus(refus), bouton);
    }

    // The last refusal, corrected by the login item's status when it is known.
    void regleDeRefus_data()
    {
        QTest::addColumn<std::optional<RefusOuverture>>("dernier");
        QTest::addColumn<std::optional<StatutOuverture>>("statut");
        QTest::addColumn<std::optional<RefusOuverture>>("attendu");
        QTest::addColumn<bool>("statutLu");

        const std::optional<RefusOuverture> aucun;
        const auto systeme = std::optional(RefusOuverture::systeme);
        const auto attente = std::optional(RefusOuverture::accordAttendu);
        const auto hors = std::optional(RefusOuverture::horsApplications);
        const auto requis = std::optional(StatutOuverture::accordRequis);
        const auto active = std::optional(StatutOuverture::active);
        const std::optional<StatutOuverture> inconnu;

        // A status of approval required always gives the waiting refusal, whatever was recorded
        // before, even nothing.
        QTest::newRow("rien, approbation requise") << aucun << requis << attente << true;
        QTest::newRow("système, approbation requise") << systeme << requis << attente << true;
        // Once the item is active, the waiting refusal clears, but a system refusal stays.
        QTest::newRow("attente, puis approuvé") << attente << active << aucun << true;
        QTest::newRow("système, actif") << systeme << active << systeme << true;
        // An unknown status leaves the recorded refusal as it is.
        QTest::newRow("attente, statut inconnu") << attente << inconnu << attente << true;
        // The Applications-folder refusal is returned without calling the status reader at all.
        QTest::newRow("hors Applications, sans lire le statut") << hors << requis << hors << false;
    }

    void regleDeRefus()
    {
        QFETCH(std::optional<RefusOuverture>, dernier);
        QFETCH(std::optional<StatutOuverture>, statut);
        QFETCH(std::optional<RefusOuverture>, attendu);
        QFETCH(bool, statutLu);
        bool lu = false;
        // The status is passed as a callback, so the test can tell whether it was read; lu records
        // the call.
        QCOMPARE(ModeleReglages::refus(dernier,
                                     [&] {
                                         lu = true;
                                         return statut;
                                     }),
                 attendu);
        QCOMPARE(lu, statutLu);
    }

    // The switch asks the login item, and shows what it answered and why it refused; a return to
    // the application (or a new opening) reads it again.
    void interrupteurDeSession()
    {
        Banc banc;
        // With a handler for System Settings registered, the refusal can offer its button.
        QVERIFY(Tests::poserGestionnaireReglages(banc.gestionnaires(), true));
        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, {}, banc.services());
        QVERIFY(!vue.session());
        QVERIFY(vue.messageRefus().isEmpty());

        // The registration succeeds, but macOS then waits for approval, so the switch stays off
        // and shows the waiting message with its button.
        banc.service.apresEnregistrement = StatutOuverture::accordRequis;
        vue.basculerSession(true);
        QCOMPARE(vue.messageRefus(), ModeleReglages::messageRefus(RefusOuverture::accordAttendu, banc.reglages.language()));
        QVERIFY(vue.boutonRefus());
        QVERIFY(!vue.session());

        // Where the desktop cannot open System Settings, the message stays without its button.
        QSignalSpy boutons(&vue, &ModeleReglages::refusChanged);
        // Removing the handler drops the button but keeps the message, and signals the change
        // once.
        QVERIFY(Tests::poserGestionnaireReglages(banc.gestionnaires(), false));
        QVERIFY(!vue.boutonRefus());
        QVERIFY(!vue.messageRefus().isEmpty());
        QCOMPARE(boutons.size(), 1);
        QVERIFY(Tests::poserGestionnaireReglages(banc.gestionnaires(), true));
        QVERIFY(vue.boutonRefus());

        // Approved in System Settings meanwhile.
        banc.service.statut = StatutOuverture::active;
        QSignalSpy refus(&vue, &ModeleReglages::refusChanged);
        // A re-read, as on a return to the application, finds the item active. It clears the
        // refusal, turns the switch on and signals once.
        choix.compterRelecture();
        QCOMPARE(refus.size(), 1);
        QVERIFY(vue.messageRefus().isEmpty());
        QVERIFY(vue.session());

        vue.basculerSession(false);
        QVERIFY(!vue.session());
        banc.horsApplications = true;
        // Outside the Applications folder the toggle is refused before registering, so the count
        // stays at the single registration from the first toggle.
        vue.basculerSession(true);
        QVERIFY(!vue.boutonRefus());
        QCOMPARE(vue.messageRefus(), ModeleReglages::messageRefus(RefusOuverture::horsApplications,
                                                               banc.reglages.language()));
        QCOMPARE(banc.service.enregistrements, 1);

        banc.service.refuser = true;
        banc.horsApplications = false;
        // The registration throws, which records a system refusal.
        vue.basculerSession(true);
        QCOMPARE(vue.messageRefus(), ModeleReglages::messageRefus(RefusOuverture::systeme, banc.reglages.language()));
        // A new opening reads the status again. It is not "approval required", so the system
        // refusal stays.
        choix.compterOuverture();
        QCOMPARE(vue.messageRefus(), ModeleReglages::messageRefus(RefusOuverture::systeme, banc.reglages.language()));
    }

    // The Dock switch stores the setting, then applies the rule, in which the open welcome window
    // keeps the icon.
    void interrupteurDuDock_data()
    {
        QTest::addColumn<bool>("montrer");
        QTest::addColumn<bool>("accueilOuvert");
        QTest::addColumn<Activation::Politique>("politique");

        QTest::newRow("montré") << true << false << Activation::Politique::reguliere;
        QTest::newRow("caché") << false << false << Activation::Politique::accessoire;
        QTest::newRow("caché, accueil ouvert") << false << true << Activation::Politique::reguliere;
    }

    void interrupteurDuDock()
    {
        QFETCH(bool, montrer);
        QFETCH(bool, accueilOuvert);
        QFETCH(Activation::Politique, politique);
        Banc banc;
        // The setting starts from the opposite value, so the switch must change it and notify
        // exactly once.
        banc.reglages.setMontrerDansLeDock(!montrer);
        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, {}, banc.services());
        // Set after the model is built; the callback reads it when the switch is used.
        banc.accueilOuvert = accueilOuvert;
        QSignalSpy dock(&banc.reglages, &AppSettings::montrerDansLeDockChanged);
        vue.basculerDock(montrer);
        QCOMPARE(banc.reglages.montrerDansLeDock(), montrer);
        QCOMPARE(dock.size(), 1);
        // Exactly one policy is set. An open welcome window keeps the regular policy even when the
        // icon is being hidden.
        QCOMPARE(banc.politiques, QList{politique});
    }

    // The store's period follows the setting.
    void liaisonFrequence_data()
    {
        QTest::addColumn<int>("heures");
        QTest::addColumn<double>("secondes");
        QTest::newRow("1 h") << 1 << 3600.0;
        QTest::newRow("3 h") << 3 << 10800.0;
        QTest::newRow("24 h") << 24 << 86400.0;
    }

    void liaisonFrequence()
    {
        QFETCH(int, heures);
        QFETCH(double, secondes);
        Banc banc;
        const auto liaison = ModeleReglages::liaisonFrequence(banc.reglages, *banc.store);
        // The link reads 6 from a fresh settings file.
        QCOMPARE(liaison.lire(), 6);
        liaison.ecrire(heures);
        QCOMPARE(liaison.lire(), heures);
        QCOMPARE(banc.reglages.frequenceHeures(), heures);
        // The store takes seconds: hours × 3600, so 3 h gives 10800.
        QCOMPARE(banc.store->intervalleVerification(), secondes);

        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, {}, banc.services());
        vue.choisirFrequence(12);
        QCOMPARE(vue.frequence(), 12);
        // Through the model, 12 h gives 12 × 3600 = 43200 s.
        QCOMPARE(banc.store->intervalleVerification(), 43200.0);
    }

    // The notifications switch connects the store's announcements once the first launch is done;
    // switched on outside a test run it asks for permission first.
    void interrupteurDesNotifications_data()
    {
        QTest::addColumn<bool>("actives");
        QTest::addColumn<bool>("premierLancementFait");
        QTest::addColumn<bool>("avecCentre");
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<int>("demandes");
        QTest::addColumn<bool>("annonce");

        // A permission request is made only when turning on, with a centre, outside a test run.
        // The announcements are connected only when the first launch is done and notifications are
        // on.
        QTest::newRow("allumées") << true << true << true << false << 1 << true;
        QTest::newRow("éteintes") << false << true << true << false << 0 << false;
        QTest::newRow("allumées sans centre") << true << true << false << false << 0 << true;
        QTest::newRow("allumées sous test") << true << true << true << true << 0 << true;
        // Before the welcome is finished, a request is still made, but its answer does not connect
        // the announcements.
        QTest::newRow("allumées avant la fin de l'accueil") << true << false << true << false << 1 << false;
        // Turning off before the welcome is finished leaves the existing handler in place.
        QTest::newRow("éteintes avant la fin de l'accueil") << false << false << true << false << 0 << true;
    }

    void interrupteurDesNotifications()
    {
        QFETCH(bool, actives);
        QFETCH(bool, premierLancementFait);
        QFETCH(bool, avecCentre);
        QFETCH(bool, sousTest);
        QFETCH(int, demandes);
        QFETCH(bool, annonce);

        Banc banc;
        banc.reglages.setPremierLancementFait(premierLancementFait);
        // Starts from the opposite value, so the switch always stores a change and notifies once.
        banc.reglages.setNotifications(!actives);
        banc.store->annoncer = [](const Tessolin::AnnonceMiseAJour &) {};
        // The answer is held back so the test can clear the handler before it arrives.
        banc.centre.retenirAccord = true;
        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, {}, banc.services(avecCentre, sousTest));
        QSignalSpy notifications(&banc.reglages, &AppSettings::notificationsChanged);

        vue.basculerNotifications(actives);
        QCOMPARE(banc.reglages.notifications(), actives);
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(banc.centre.demandes, demandes);
        if (demandes > 0) {
            // Cleared, so that a handler present afterwards must come from the answer.
            banc.store->annoncer = nullptr;
            banc.centre.repondre();
        }
        QCOMPARE(banc.annonce(), annonce);
    }

    // The refusal's button opens the Login Items page of System Settings, outside a test run.
    void reglagesOuverture_data()
    {
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<QStringList>("pages");
        // The Login Items pane of System Settings, opened through the services callback.
        const QString page = u"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"_s;
        QTest::newRow("hors test") << false << QStringList{page};
        QTest::newRow("sous test") << true << QStringList();
    }

    void reglagesOuverture()
    {
        QFETCH(bool, sousTest);
        Banc banc;
        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, {}, banc.services(true, sousTest));
        vue.ouvrirReglagesOuverture();
        // Under test the request is dropped; outside it, exactly one page is recorded.
        QTEST(banc.pages, "pages");
    }

    // Choosing a language, the same one included, runs the language-change action.
    void choixDeLaLangue()
    {
        Banc banc;
        ChoixRubrique choix;
        int changements = 0;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt, [&changements] { ++changements; }, banc.services());
        QSignalSpy langue(&vue, &ModeleReglages::langueChanged);
        vue.choisirLangue(u"de"_s);
        vue.choisirLangue(u"de"_s);
        // The language-change action runs at each choice, the repeated one included.
        QCOMPARE(changements, 2);
        // The language property changes only on the first choice, so it notifies once.
        QCOMPARE(langue.size(), 1);
        // After the choice the model's texts are the German ones.
        QCOMPARE(vue.textes().value(u"general"_s).toString(), u"Allgemein"_s);
        QCOMPARE(banc.reglages.languageChoice(), u"de"_s);
    }

    // A stored choice that is none of the four languages' exact names follows the Mac, as "auto"
    // does: the picker shows "Same as the Mac" in the interface language, never an empty label.
    void choixDeLangueAffiche_data()
    {
        QTest::addColumn<QString>("stocke");
        QTest::addColumn<QString>("affiche");
        // Only the exact lowercase language names and "auto" are shown as stored; every other
        // stored text shows as "auto".
        QTest::newRow("auto") << u"auto"_s << u"auto"_s;
        for (const Language langue : toutesLesLangues)
            QTest::newRow(qPrintable(nom(langue))) << nom(langue) << nom(langue);
        QTest::newRow("another language") << u"it"_s << u"auto"_s;
        QTest::newRow("empty") << QString() << u"auto"_s;
        QTest::newRow("upper case") << u"FR"_s << u"auto"_s;
        QTest::newRow("region") << u"fr-FR"_s << u"auto"_s;
        QTest::newRow("space") << u" de"_s << u"auto"_s;
        QTest::newRow("Auto") << u"Auto"_s << u"auto"_s;
    }

    void choixDeLangueAffiche()
    {
        QFETCH(QString, stocke);
        QFETCH(QString, affiche);
        Banc banc;
        banc.reglages.setLanguageChoice(stocke);
        ChoixRubrique choix;
        ModeleReglages vue(choix, banc.reglages, *banc.store, banc.misesAJour(), banc.gestionnaires(), std::nullopt,
                           {}, banc.services());
        QCOMPARE(ModeleReglages::choixAffiche(stocke), affiche);
        QCOMPARE(vue.langue(), affiche);
        // The expected label for each picker value, listed in the order French, English, Spanish,
        // German. QStringList(4, …) repeats a language's own name in all four interfaces.
        const QHash<QString, QStringList> noms{
            {u"auto"_s, {u"Celle du Mac"_s, u"Same as the Mac"_s, u"La del Mac"_s, u"Wie der Mac"_s}},
            {u"fr"_s, QStringList(4, u"Français"_s)},
            {u"en"_s, QStringList(4, u"English"_s)},
            {u"es"_s, QStringList(4, u"Español"_s)},
            {u"de"_s, QStringList(4, u"Deutsch"_s)},
        };
        for (const Language langue : toutesLesLangues) {
            QStringList textes;
            // Collects the label of each entry whose value is the shown choice.
            for (const QVariant &entree : ModeleReglages::textes(langue).value(u"choixLangue"_s).toList()) {
                if (entree.toMap().value(u"valeur"_s) == affiche)
                    textes.append(entree.toMap().value(u"texte"_s).toString());
            }
            // Exactly one entry must match, so the picker never shows an empty label. The label is
            // indexed by the Language's integer value, read in the table's order.
            QCOMPARE(textes, QStringList{noms.value(affiche).at(static_cast<int>(langue))});
        }
    }

    // Without the application's own updater the card says so; nothing can be checked.
    void carteSansMisesAJour()
    {
        Banc banc;
        ChoixRubrique choix;
        // Built with empty updater arguments, so the card has no updater to work with.
        MisesAJourIlvaren misesAJour(banc.reglages, {}, {}, banc.maison.application());
        ModeleReglages vue(choix, banc.reglages, *banc.store, misesAJour, banc.gestionnaires(), std::nullopt, {}, banc.services());
        QVERIFY(!vue.misesAJourActives());
        QVERIFY(!vue.peutVerifier());
        vue.rechercherMaintenant();
        vue.basculerVerificationAuto(true);
        // The revision stays at 0, so neither the check request nor the toggle reached the
        // updater.
        QCOMPARE(misesAJour.revision(), 0);
    }

    void rubriques()
    {
        QCOMPARE(nom(RubriqueReglages::general), u"general"_s);
        QCOMPARE(nom(RubriqueReglages::misesAJour), u"misesAJour"_s);
        QCOMPARE(rubriqueDepuisNom(u"misesAJour"), RubriqueReglages::misesAJour);
        QCOMPARE(rubriqueDepuisNom(u"general"), RubriqueReglages::general);
        // Names are matched exactly: a different case, an empty name, or a text key such as
        // "internet" gives no section.
        for (const QStringView autre : {u"General", u"", u"misesajour", u"internet"})
            QCOMPARE(rubriqueDepuisNom(autre), std::nullopt);
    }

    // A scroll is asked at each choice, even of the section already chosen.
    void choixDeRubrique()
    {
        ChoixRubrique choix;
        QSignalSpy cible(&choix, &ChoixRubrique::cibleChanged);
        QSignalSpy jeton(&choix, &ChoixRubrique::jetonChanged);
        // The initial section is general.
        QCOMPARE(choix.cible(), RubriqueReglages::general);
        choix.aller(RubriqueReglages::general);
        choix.aller(RubriqueReglages::misesAJour);
        choix.aller(RubriqueReglages::misesAJour);
        QCOMPARE(choix.nomCible(), u"misesAJour"_s);
        // The target changes once, from general to misesAJour; choosing the section already chosen
        // does not signal it again.
        QCOMPARE(cible.size(), 1);
        // The token goes up at every call, repeats included, and each step is signalled; three
        // calls take it from 0 to 3.
        QCOMPARE(jeton.size(), 3);
        QCOMPARE(choix.jeton(), 3);
        QCOMPARE(choix.ouvertures(), 0);
        QCOMPARE(choix.relectures(), 0);
    }

    // Under a test run nothing is made and nothing counted: the windows of a composition of a test run.
    void montrerSousTest()
    {
        // A composition of a test run gives windows in the test launch mode.
        Composition maison(Tests::optionsDeTest());
        Composition::StoreEtFenetres &ecrans = maison.preparerStoreEtFenetres();
        FenetreReglages &reglages = ecrans.reglages;
        reglages.montrer(RubriqueReglages::misesAJour);
        QVERIFY(!reglages.fenetre());
        // Neither the opening count nor the token moves, so showing has no effect at all.
        QCOMPARE(reglages.choix.ouvertures(), 0);
        QCOMPARE(reglages.choix.jeton(), 0);
        QVERIFY(!reglages.suitLeRetour());
        // In test mode the window refuses to follow the application's state.
        reglages.suivreLeRetour(qGuiApp, ModeLancement::deTest());
        QVERIFY(!reglages.suitLeRetour());

        FenetreAPropos &aPropos = ecrans.aPropos;
        aPropos.montrer();
        QVERIFY(!aPropos.fenetre());
        FenetreMiseAJour &miseAJour = ecrans.miseAJourIlvaren;
        miseAJour.montrer({});
        QVERIFY(!miseAJour.fenetre());
    }

    // Outside a test run each shows its window, made at the first show, and brings it forward.
    void montrerHorsTest()
    {
        Composition maison(Tests::optionsDeTest());
        Composition::StoreEtFenetres &ecrans = maison.preparerStoreEtFenetres();
        const Language langue = maison.communs()->reglages.language();
        // The count of calls that bring the application forward, taken before, so each show can be
        // checked to add one.
        const int auPremierPlan = PremierPlan::appelsAuSysteme();

        FenetreAPropos &aPropos = ecrans.aPropos;
        // Switched to the normal mode on this one window, so montrer actually creates and shows
        // it.
        aPropos.mode = ModeLancement::normal();
        aPropos.montrer();
        QVERIFY(aPropos.fenetre());
        // Waits until the window is on screen before its title is checked.
        QVERIFY(QTest::qWaitForWindowExposed(aPropos.fenetre()));
        QCOMPARE(aPropos.fenetre()->title(), FenetreAPropos::titre(langue));
        QCOMPARE(PremierPlan::appelsAuSysteme(), auPremierPlan + 1);

        FenetreMiseAJour &miseAJour = ecrans.miseAJourIlvaren;
        miseAJour.mode = ModeLancement::normal();
        // A failed check, with no update attached.
        const IssueVerification echec{IssueVerification::Cas::echec, std::nullopt};
        miseAJour.montrer(echec);
        QVERIFY(miseAJour.fenetre());
        QVERIFY(QTest::qWaitForWindowExposed(miseAJour.fenetre()));
        // The window keeps the outcome it was shown with, and its title comes from that outcome's
        // texts.
        QCOMPARE(miseAJour.issue(), echec);
        QCOMPARE(miseAJour.fenetre()->title(), FenetreMiseAJour::textes(echec, langue).value(u"titre"_s).toString());
        QCOMPARE(PremierPlan::appelsAuSysteme(), auPremierPlan + 2);
    }

    // From a show until the window closes, each return to the application counts a re-reading.
    void suivreLeRetour()
    {
        Composition maison(Tests::optionsDeTest());
        FenetreReglages &reglages = maison.preparerStoreEtFenetres().reglages;
        reglages.suivreLeRetour(qGuiApp, ModeLancement::normal());
        // Asking twice must not follow twice: one activation counts a single re-reading.
        reglages.suivreLeRetour(qGuiApp, ModeLancement::normal());
        QVERIFY(reglages.suitLeRetour());
        // Becoming inactive does not count; only the return to active does.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(reglages.choix.relectures(), 1);
        // Closing stops the following, so the later activation counts nothing.
        reglages.windowWillClose();
        QVERIFY(!reglages.suitLeRetour());
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(reglages.choix.relectures(), 1);
    }

    void version_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("dictionnaire");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");

        // Both version keys as text give "Version short (build)", with the word localized only in
        // Spanish.
        const auto complet = std::optional(infos(u"1.2"_s, u"120"_s));
        QTest::newRow("fr") << complet << Language::fr << u"Version 1.2 (120)"_s;
        QTest::newRow("en") << complet << Language::en << u"Version 1.2 (120)"_s;
        QTest::newRow("es") << complet << Language::es << u"Versión 1.2 (120)"_s;
        QTest::newRow("de") << complet << Language::de << u"Version 1.2 (120)"_s;
        // A missing dictionary, missing keys, or values that are not strings, such as a number and
        // a list here, give "?" in each place.
        QTest::newRow("sans dictionnaire") << std::optional<QVariantMap>() << Language::es << u"Versión ? (?)"_s;
        QTest::newRow("sans clés") << std::optional(QVariantMap()) << Language::fr << u"Version ? (?)"_s;
        QTest::newRow("pas des textes") << std::optional(infos(12, QStringList{u"1"_s})) << Language::en
                                        << u"Version ? (?)"_s;
    }

    void version()
    {
        QFETCH(std::optional<QVariantMap>, dictionnaire);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        QCOMPARE(InfosBundle::version(dictionnaire, langue), attendu);
    }

    // The line on the application's own updates names their feed's host, and is left out when
    // the build has none.
    void lignesInternet_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("dictionnaire");
        QTest::addColumn<QStringList>("dernieres"); // fr, en, es, de; empty: one line only

        QTest::newRow("sans flux") << std::optional(infos(u"1.2"_s, u"120"_s)) << QStringList();
        QTest::newRow("sans dictionnaire") << std::optional<QVariantMap>() << QStringList();
        QTest::newRow("flux vide") << std::optional(infos(u"1.2"_s, u"120"_s, u""_s)) << QStringList();
        QTest::newRow("avec flux")
            << std::optional(infos(u"1.2"_s, u"120"_s, u"https://maj.ilvaren.exemple/appcast.xml"_s))
            << QStringList{u"Pour Ilvaren elle-même : ses propres mises à jour, depuis maj.ilvaren.exemple."_s,
                           u"For Ilvaren itself: its own updates, from maj.ilvaren.exemple."_s,
                           u"Para la propia Ilvaren: sus actualizaciones, desde maj.ilvaren.exemple."_s,
                           u"Für Ilvaren selbst: seine eigenen Updates von maj.ilvaren.exemple."_s};
    }

    void lignesInternet()
    {
        QFETCH(std::optional<QVariantMap>, dictionnaire);
        QFETCH(QStringList, dernieres);
        const QList<LString> lignes = ReglagesActions::lignesInternet(dictionnaire);
        // The line about the user's apps is always there; the second line is added only when the
        // feed address is present and not empty.
        QCOMPARE(lignes.size(), dernieres.isEmpty() ? 1 : 2);
        // Checks only the fixed start and end of the first line, in two languages.
        QVERIFY(lignes.first().fr.startsWith(u"Pour vos apps : leurs identifiants"_s));
        QVERIFY(lignes.first().de.endsWith(u"(brew analytics)."_s));
        // The second line names the feed's host only, without its path.
        if (!dernieres.isEmpty())
            QCOMPARE((QStringList{lignes[1].fr, lignes[1].en, lignes[1].es, lignes[1].de}), dernieres);
        // The default build has no feed address.
        QCOMPARE(ReglagesActions::lignesInternet(InfosBundle::principales()).size(), 1);
    }

    void textesAPropos_data()
    {
        lignesDeTextes({
            {u"titre"_s,
             {u"À propos d'Ilvaren"_s, u"About Ilvaren"_s, u"Acerca de Ilvaren"_s, u"Über Ilvaren"_s}},
            {u"description"_s,
             {u"Les mises à jour de vos apps, depuis la barre des menus."_s, u"Your apps' updates, from the menu bar."_s,
              u"Las actualizaciones de sus apps, desde la barra de menús."_s,
              u"Die Updates Ihrer Apps, direkt aus der Menüleiste."_s}},
        });
    }

    void textesAPropos()
    {
        QFETCH(Language, langue);
        QFETCH(QString, cle);
        QFETCH(QString, attendu);
        QCOMPARE(cle == u"titre" ? FenetreAPropos::titre(langue) : FenetreAPropos::description(langue), attendu);
    }

    void textesMiseAJour_data()
    {
        QTest::addColumn<int>("cas");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("bouton");

        const int trouvee = static_cast<int>(IssueVerification::Cas::trouvee);
        const int aJour = static_cast<int>(IssueVerification::Cas::aJour);
        const int echec = static_cast<int>(IssueVerification::Cas::echec);
        QTest::newRow("trouvée fr") << trouvee << Language::fr << u"Ilvaren 2.1 est disponible."_s << true;
        QTest::newRow("trouvée de") << trouvee << Language::de << u"Ilvaren 2.1 ist verfügbar."_s << true;
        QTest::newRow("à jour en") << aJour << Language::en << u"Ilvaren is up to date."_s << false;
        QTest::newRow("à jour es") << aJour << Language::es << u"Ilvaren está al día."_s << false;
        QTest::newRow("échec fr") << echec << Language::fr
                                  << u"Impossible de vérifier les mises à jour d'Ilvaren pour le moment."_s << false;
        QTest::newRow("échec de") << echec << Language::de << u"Ilvaren-Updates können gerade nicht geprüft werden."_s
                                  << false;
    }

    void textesMiseAJour()
    {
        QFETCH(int, cas);
        QFETCH(Language, langue);
        QFETCH(QString, message);
        QFETCH(bool, bouton);
        // The case comes through the data column as an int and is cast back to the enum.
        IssueVerification issue{static_cast<IssueVerification::Cas>(cas), std::nullopt};
        // Only the found case carries an update; its version text "2.1" is what the message
        // quotes.
        if (issue.cas == IssueVerification::Cas::trouvee)
            issue.miseAJour = MiseAJourIlvaren{u"210"_s, u"2.1"_s, QUrl(u"https://x.test/"_s)};
        const QVariantMap textes = FenetreMiseAJour::textes(issue, langue);
        QCOMPARE(textes.value(u"message"_s).toString(), message);
        // The update button has text only in the found case.
        QCOMPARE(!textes.value(u"bouton"_s).toString().isEmpty(), bouton);
    }
};

// Creates the application object that the window tests and qGuiApp need, then runs the slots in
// declaration order.
QTEST_MAIN(TestReglesFenetres)
#include "tst_reglesfenetres.moc"
