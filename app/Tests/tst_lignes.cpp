// The texts and rules of an application row, as tables: the engine types' display texts, the
// result line and the cells.
#include "LigneApp.h"
#include "ResultatLigne.h"

#include "Impression.h"
#include "StoreDeTest.h"
#include "TextesLongs.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::AppDuMac;
using Tessolin::EtatAuto;
using Tessolin::FamilleApp;
using Tessolin::Gestionnaire;
using Tessolin::ResultatAction;
using Tessolin::StatutApp;
using Tessolin::VersionProposee;
using Tessolin::Tests::DescriptionApp;

namespace {

using Cas = ResultatAction::Cas;

struct Quatre {
    QString fr;
    QString en;
    QString es;
    QString de;

    // Returns a reference into this object, so the result must be used while the Quatre lives;
    // parLangue passes it straight on to its callback. A Quatre built with {} holds four
    // default-constructed strings, so such rows expect an empty text in each language.
    const QString &dans(Language langue) const { return choisir(langue, fr, en, es, de); }
};

// One row per language, named "<name> <language>".
template <class Ajouter> void parLangue(const char *nom, const Quatre &textes, Ajouter ajouter)
{
    // Adds one row per entry of toutesLesLangues and lets the callback stream that row's values.
    // The callback must stream them in the order the calling _data function declared its columns,
    // or QFETCH reads the wrong column. The function is written Ilvaren::nom because the parameter
    // nom hides the function's unqualified name here.
    for (const Language langue : toutesLesLangues)
        ajouter(QTest::newRow(qPrintable(QString::fromUtf8(nom) + u' ' + Ilvaren::nom(langue))), langue,
            textes.dans(langue));
}

// Builds a test application named "Exemple" through Tessolin::Tests::appDeTest. By default it has
// no manager, storeNonGere is false and appIPhone is false, so callers only spell out the flags a
// case depends on. Rows such as "inconnue hors App Store" pass both flags to see which help text
// wins.
AppDuMac app(FamilleApp famille, std::optional<Gestionnaire> gestionnaire = std::nullopt, bool storeNonGere = false,
    bool appIPhone = false)
{
    DescriptionApp d;
    d.nom = u"Exemple"_s;
    d.famille = famille;
    d.gestionnaire = gestionnaire;
    d.storeNonGere = storeNonGere;
    d.appIPhone = appIPhone;
    return Tessolin::Tests::appDeTest(d);
}

// matin and ceSoir fall on the same day and demain on the next. Against ceSoir a check made at
// matin is shown by its time alone, and against demain by date and time. texteDuResultat also
// relies on matin and ceSoir sharing a day.
const QDateTime matin(QDate(2025, 3, 4), QTime(9, 5));
const QDateTime ceSoir = QDateTime(QDate(2025, 3, 4), QTime(23, 0));
const QDateTime demain = QDateTime(QDate(2025, 3, 5), QTime(8, 0));

} // namespace

// Lets QTest columns and QFETCH hold these optional types; without the declarations addColumn and
// QFETCH do not compile for them.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<Gestionnaire>)

class TestLignes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds one row per family and language: seven families times four languages gives 28 rows.
    // Brand names stay the same in every language, and only the generic families are translated.
    void titresDesFamilles_data()
    {
        // The three columns are declared in the order the lambda below streams famille, langue,
        // and then the text.
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        const QList<std::pair<FamilleApp, Quatre>> titres {
            {FamilleApp::appStore, {u"Mac App Store"_s, u"Mac App Store"_s, u"Mac App Store"_s, u"Mac App Store"_s}},
            {FamilleApp::homebrew, {u"Homebrew"_s, u"Homebrew"_s, u"Homebrew"_s, u"Homebrew"_s}},
            {FamilleApp::sparkle,
                {u"L'app (Sparkle)"_s, u"The app (Sparkle)"_s, u"La app (Sparkle)"_s, u"Die App (Sparkle)"_s}},
            {FamilleApp::microsoft,
                {u"Microsoft AutoUpdate"_s, u"Microsoft AutoUpdate"_s, u"Microsoft AutoUpdate"_s,
                    u"Microsoft AutoUpdate"_s}},
            {FamilleApp::electron,
                {u"L'app (Electron)"_s, u"The app (Electron)"_s, u"La app (Electron)"_s, u"Die App (Electron)"_s}},
            {FamilleApp::gereeAilleurs,
                {u"Gérée ailleurs"_s, u"Managed elsewhere"_s, u"Gestión externa"_s, u"Anderswo verwaltet"_s}},
            {FamilleApp::autre, {u"Autre"_s, u"Other"_s, u"Otra"_s, u"Andere"_s}},
        };
        // The lambda captures the structured bindings by reference. That is sound because
        // parLangue calls it before the loop moves on. The qPrintable temporary lives until the
        // end of the full expression, so the row-name pointer stays valid for the whole parLangue
        // call.
        for (const auto &[famille, textes] : titres) {
            parLangue(qPrintable(Tessolin::nom(famille)), textes,
                [&](QTestData &ligne, Language langue, const QString &t) { ligne << famille << langue << t; });
        }
    }

    // Checks the plain family title. It also checks that an application of any family other than
    // gereeAilleurs keeps that title even when it is given the Setapp manager, so a manager
    // changes the title only for gereeAilleurs.
    void titresDesFamilles()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        QCOMPARE(titre(famille, langue), attendu);
        // An application of the family, not managed elsewhere, is titled by its family.
        if (famille != FamilleApp::gereeAilleurs)
            QCOMPARE(titreFamille(app(famille, Gestionnaire::setapp), langue), attendu);
    }

    // Covers the title of a gereeAilleurs application for each manager. No manager and
    // Gestionnaire::lApp both read as "the app itself", while Creative Cloud and Setapp show their
    // own names, unchanged across languages.
    void titresDesGestionnaires_data()
    {
        QTest::addColumn<std::optional<Gestionnaire>>("gestionnaire");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        const Quatre elleMeme {u"L'app elle-même"_s, u"The app itself"_s, u"La propia app"_s, u"Die App selbst"_s};
        // Returns a callback that captures the manager by value, so each parLangue call below
        // streams its own manager into all four of its rows.
        const auto ajouter = [](std::optional<Gestionnaire> gestionnaire) {
            return [gestionnaire](
                       QTestData &ligne, Language langue, const QString &t) { ligne << gestionnaire << langue << t; };
        };
        parLangue("sans gestionnaire", elleMeme, ajouter(std::nullopt));
        parLangue("elle-même", elleMeme, ajouter(Gestionnaire::lApp));
        parLangue("Creative Cloud",
            {u"Adobe Creative Cloud"_s, u"Adobe Creative Cloud"_s, u"Adobe Creative Cloud"_s,
                u"Adobe Creative Cloud"_s},
            ajouter(Gestionnaire::creativeCloud));
        parLangue("Setapp", {u"Setapp"_s, u"Setapp"_s, u"Setapp"_s, u"Setapp"_s}, ajouter(Gestionnaire::setapp));
    }

    // Every row uses the gereeAilleurs family, because only that family lets the manager decide
    // the title.
    void titresDesGestionnaires()
    {
        QFETCH(std::optional<Gestionnaire>, gestionnaire);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        QCOMPARE(titreFamille(app(FamilleApp::gereeAilleurs, gestionnaire), langue), attendu);
    }

    // Builds five situations in four languages, 20 rows in all: never checked, a first check
    // running, a later check running, last check earlier today, and last check on an earlier day.
    void texteVerification_data()
    {
        QTest::addColumn<bool>("enCours");
        QTest::addColumn<std::optional<QDateTime>>("derniere");
        QTest::addColumn<QDateTime>("maintenant");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        const auto ajouter = [](bool enCours, std::optional<QDateTime> derniere, QDateTime maintenant) {
            return [=](QTestData &ligne, Language langue, const QString &t) {
                ligne << enCours << derniere << maintenant << langue << t;
            };
        };
        parLangue("jamais",
            {u"Pas encore vérifié"_s, u"Not checked yet"_s, u"Aún sin comprobar"_s, u"Noch nicht geprüft"_s},
            ajouter(false, std::nullopt, ceSoir));
        const Quatre enCours {u"Vérification…"_s, u"Checking…"_s, u"Comprobando…"_s, u"Wird geprüft …"_s};
        // While a check runs, the text is "Checking…" whether or not an earlier check exists; the
        // "autre en cours" row passes matin to show the earlier time is then hidden.
        parLangue("première en cours", enCours, ajouter(true, std::nullopt, ceSoir));
        parLangue("autre en cours", enCours, ajouter(true, matin, ceSoir));
        // The last check falls on the same day as maintenant, so only the time is shown. English
        // uses a 12-hour clock with AM and the other languages a 24-hour clock, with a leading
        // zero in French and German but not in Spanish.
        parLangue("aujourd'hui",
            {u"Dernière vérification : 09:05"_s, u"Last check: 9:05 AM"_s, u"Última comprobación: 9:05"_s,
                u"Zuletzt geprüft: 09:05"_s},
            ajouter(false, matin, ceSoir));
        // maintenant is the next day, so the date is added to the time, in each language's own
        // order and separator, for example "Mar 4, 2025 at 9:05 AM" in English.
        parLangue("un autre jour",
            {u"Dernière vérification : 4 mars 2025 à 09:05"_s, u"Last check: Mar 4, 2025 at 9:05 AM"_s,
                u"Última comprobación: 4 mar 2025, 9:05"_s, u"Zuletzt geprüft: 04.03.2025, 09:05"_s},
            ajouter(false, matin, demain));
    }

    void texteVerification()
    {
        QFETCH(bool, enCours);
        QFETCH(std::optional<QDateTime>, derniere);
        QFETCH(QDateTime, maintenant);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        // The free function is called as Ilvaren::texteVerification because this slot's own name
        // would otherwise hide it.
        QCOMPARE(Ilvaren::texteVerification(enCours, derniere, langue, maintenant), attendu);
        // The hero card waits with the same text until a check has completed once; then it has
        // none, even while a later check runs.
        const auto attente = attentePhare(enCours, derniere, langue, maintenant);
        if (derniere)
            QVERIFY(!attente);
        else
            QCOMPARE(attente, std::optional<QString>(attendu));
    }

    // Each row pairs a ResultatAction with the application it acted on, because several messages
    // take the tool's name or the wording from the application's family and manager.
    void texteDuResultat_data()
    {
        QTest::addColumn<ResultatAction>("resultat");
        QTest::addColumn<AppDuMac>("application");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        // Streams the same result and application into the four language rows. Its references are
        // only used inside the immediate parLangue call.
        const auto cas
            = [](const char *nom, const ResultatAction &resultat, const AppDuMac &application, const Quatre &textes) {
                  parLangue(nom, textes, [&](QTestData &ligne, Language langue, const QString &t) {
                      ligne << resultat << application << langue << t;
                  });
              };
        const AppDuMac brew = app(FamilleApp::homebrew);
        const AppDuMac microsoft = app(FamilleApp::microsoft);
        cas("fait", ResultatAction::fait(), brew, {u"Mis à jour"_s, u"Updated"_s, u"Actualizada"_s, u"Aktualisiert"_s});
        // The message for an opened application depends on the family. The App Store, Sparkle,
        // Microsoft and Electron each have their own instruction, and for gereeAilleurs it depends
        // on the manager.
        cas("ouvert appStore", ResultatAction::ouvert(), app(FamilleApp::appStore),
            {u"Mac App Store ouvert : cliquez « Mettre à jour » sur la page de l'app"_s,
                u"Mac App Store opened: click “Update” on the app's page"_s,
                u"Mac App Store abierta: pulse «Actualizar» en la página de la app"_s,
                u"Mac App Store geöffnet: auf der App-Seite „Aktualisieren“ klicken"_s});
        cas("ouvert sparkle", ResultatAction::ouvert(), app(FamilleApp::sparkle),
            {u"App ouverte : si rien ne s'affiche, menu de l'app › Rechercher les mises à jour"_s,
                u"App opened: if nothing shows up, app menu › Check for Updates"_s,
                u"App abierta: si no aparece nada, menú de la app › Buscar actualizaciones"_s,
                u"App geöffnet: falls nichts erscheint, App-Menü › Nach Updates suchen"_s});
        cas("ouvert microsoft", ResultatAction::ouvert(), microsoft,
            {u"Microsoft AutoUpdate ouvert : la mise à jour se fait là"_s,
                u"Microsoft AutoUpdate opened: update from there"_s,
                u"Microsoft AutoUpdate abierto: actualice desde allí"_s,
                u"Microsoft AutoUpdate geöffnet: dort aktualisieren"_s});
        cas("ouvert electron", ResultatAction::ouvert(), app(FamilleApp::electron),
            {u"App ouverte : elle se met à jour seule, ou par son menu"_s,
                u"App opened: it updates itself, or from its menu"_s,
                u"App abierta: se actualiza sola o desde su menú"_s,
                u"App geöffnet: Sie aktualisiert sich selbst oder über ihr Menü"_s});
        // Setapp and Creative Cloud are named in the message like Microsoft AutoUpdate, with the
        // same "update from there" tail.
        cas("ouvert Setapp", ResultatAction::ouvert(), app(FamilleApp::gereeAilleurs, Gestionnaire::setapp),
            {u"Setapp ouvert : la mise à jour se fait là"_s, u"Setapp opened: update from there"_s,
                u"Setapp abierto: actualice desde allí"_s, u"Setapp geöffnet: dort aktualisieren"_s});
        cas("ouvert Creative Cloud", ResultatAction::ouvert(),
            app(FamilleApp::gereeAilleurs, Gestionnaire::creativeCloud),
            {u"Adobe Creative Cloud ouvert : la mise à jour se fait là"_s,
                u"Adobe Creative Cloud opened: update from there"_s,
                u"Adobe Creative Cloud abierto: actualice desde allí"_s,
                u"Adobe Creative Cloud geöffnet: dort aktualisieren"_s});
        // Homebrew, autre, a gereeAilleurs app managed by itself and one with no manager all fall
        // back to this one text.
        const Quatre propreOutil {u"App ouverte : utilisez son propre outil de mise à jour"_s,
            u"App opened: use its own updater"_s, u"App abierta: use su propia herramienta de actualización"_s,
            u"App geöffnet: das eigene Update-Werkzeug verwenden"_s};
        cas("ouvert homebrew", ResultatAction::ouvert(), brew, propreOutil);
        cas("ouvert autre", ResultatAction::ouvert(), app(FamilleApp::autre), propreOutil);
        cas("ouvert gérée par elle-même", ResultatAction::ouvert(), app(FamilleApp::gereeAilleurs, Gestionnaire::lApp),
            propreOutil);
        cas("ouvert gérée sans gestionnaire", ResultatAction::ouvert(), app(FamilleApp::gereeAilleurs), propreOutil);
        const Quatre devant {u"L'app est devant : menu de l'app › Rechercher les mises à jour"_s,
            u"The app is in front: app menu › Check for Updates"_s,
            u"La app está delante: menú de la app › Buscar actualizaciones"_s,
            u"Die App ist im Vordergrund: App-Menü › Nach Updates suchen"_s};
        // For appOuverte, Sparkle and Electron share the "app is in front" text, while Homebrew
        // asks the user to quit the app and try again.
        cas("appOuverte sparkle", ResultatAction::appOuverte(), app(FamilleApp::sparkle), devant);
        cas("appOuverte electron", ResultatAction::appOuverte(), app(FamilleApp::electron), devant);
        cas("appOuverte homebrew", ResultatAction::appOuverte(), brew,
            {u"L'app, ou une app liée, est ouverte : quittez-la, puis recommencez"_s,
                u"The app, or a related app, is open: quit it, then try again"_s,
                u"La app, o una app relacionada, está abierta: ciérrela y vuelva a intentarlo"_s,
                u"Die App oder eine zugehörige App ist geöffnet: beenden und erneut versuchen"_s});
        const QString commande = u"brew upgrade --cask --greedy firefox"_s;
        // The command carried by the result is appended verbatim after the localized lead-in, so
        // the user can run exactly what is shown.
        cas("motDePasse", ResultatAction::motDePasse(commande), brew,
            {u"Homebrew demande le mot de passe administrateur, à lancer dans le Terminal : "_s + commande,
                u"Homebrew needs the administrator password; run in Terminal: "_s + commande,
                u"Homebrew pide la contraseña de administrador; ejecute en Terminal: "_s + commande,
                u"Homebrew braucht das Administratorpasswort; im Terminal ausführen: "_s + commande});
        // A failure with an empty detail shows only the word for "failed". A non-empty detail
        // follows a colon, which French writes as " : " with a space before it. Spanish uses
        // "Error" as this word, which gives "Error: Error: boom".
        const Quatre echec {u"Échec"_s, u"Failed"_s, u"Error"_s, u"Fehlgeschlagen"_s};
        cas("echec vide", ResultatAction::echec(QString()), brew, echec);
        cas("echecReseau vide", ResultatAction::echecReseau(QString()), brew, echec);
        cas("echec", ResultatAction::echec(u"Error: boom"_s), brew,
            {u"Échec : Error: boom"_s, u"Failed: Error: boom"_s, u"Error: Error: boom"_s,
                u"Fehlgeschlagen: Error: boom"_s});
        // A text of spaces is a text.
        cas("echecReseau espaces", ResultatAction::echecReseau(u"  "_s), brew,
            {u"Échec :   "_s, u"Failed:   "_s, u"Error:   "_s, u"Fehlgeschlagen:   "_s});
        // A placeholder in the tool's words is only text.
        cas("echec %1", ResultatAction::echec(u"%1 %2"_s), brew,
            {u"Échec : %1 %2"_s, u"Failed: %1 %2"_s, u"Error: %1 %2"_s, u"Fehlgeschlagen: %1 %2"_s});
        // These failures carry a fixed localized reason after the same prefix. Spanish reverses
        // the order, giving "no se encuentra …".
        cas("brewIntrouvable", ResultatAction::brewIntrouvable(), brew,
            {u"Échec : Homebrew (brew) est introuvable"_s, u"Failed: Homebrew (brew) not found"_s,
                u"Error: no se encuentra Homebrew (brew)"_s, u"Fehlgeschlagen: Homebrew (brew) nicht gefunden"_s});
        cas("microsoftIntrouvable", ResultatAction::microsoftIntrouvable(), microsoft,
            {u"Échec : Microsoft AutoUpdate est introuvable"_s, u"Failed: Microsoft AutoUpdate not found"_s,
                u"Error: no se encuentra Microsoft AutoUpdate"_s,
                u"Fehlgeschlagen: Microsoft AutoUpdate nicht gefunden"_s});
        cas("delaiDepasse", ResultatAction::delaiDepasse(), brew,
            {u"Échec : délai dépassé"_s, u"Failed: timed out"_s, u"Error: tiempo agotado"_s,
                u"Fehlgeschlagen: Zeitüberschreitung"_s});
        // For Microsoft the detail "Warning: nothing" does not appear in the message. For Homebrew
        // an empty detail ends the text after "installed nothing", and a non-empty one follows a
        // colon. The tool's name comes from the application's family.
        cas("rienInstalle microsoft", ResultatAction::rienInstalle(u"Warning: nothing"_s), microsoft,
            {u"Microsoft AutoUpdate n'a rien installé"_s, u"Microsoft AutoUpdate installed nothing"_s,
                u"Microsoft AutoUpdate no instaló nada"_s, u"Microsoft AutoUpdate hat nichts installiert"_s});
        cas("rienInstalle vide", ResultatAction::rienInstalle(QString()), brew,
            {u"Homebrew n'a rien installé"_s, u"Homebrew installed nothing"_s, u"Homebrew no instaló nada"_s,
                u"Homebrew hat nichts installiert"_s});
        cas("rienInstalle", ResultatAction::rienInstalle(u"Warning: x"_s), brew,
            {u"Homebrew n'a rien installé : Warning: x"_s, u"Homebrew installed nothing: Warning: x"_s,
                u"Homebrew no instaló nada: Warning: x"_s, u"Homebrew hat nichts installiert: Warning: x"_s});
        cas("gestionDesApps", ResultatAction::gestionDesApps(), brew,
            {u"macOS refuse la modification de cette app : autorisez Ilvaren dans Réglages Système › Confidentialité et sécurité › Gestion des apps, puis recommencez"_s,
                u"macOS refused to modify this app: allow Ilvaren in System Settings › Privacy & Security › App Management, then try again"_s,
                u"macOS rechazó modificar esta app: autorice a Ilvaren en Ajustes del Sistema › Privacidad y seguridad › Gestión de apps y vuelva a intentarlo"_s,
                u"macOS hat die Änderung dieser App verweigert: Ilvaren in Systemeinstellungen › Datenschutz & Sicherheit › App-Verwaltung erlauben, dann erneut versuchen"_s});
        cas("occupe", ResultatAction::occupe(), brew,
            {u"Une mise à jour est déjà en cours"_s, u"An update is already running"_s,
                u"Ya hay una actualización en curso"_s, u"Ein Update läuft bereits"_s});
    }

    // texteDate is expected to append " · " and admHeureOuDate for matin, with today taken as the
    // local date of ceSoir. Because both times share a day, the suffix is the short time form.
    void texteDuResultat()
    {
        QFETCH(ResultatAction, resultat);
        QFETCH(AppDuMac, application);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        const QString message = ResultatLigne::texte(resultat, application, langue);
        QCOMPARE(message, attendu);
        // The visible line ends with " · " and the date; the help is the message alone.
        QCOMPARE(ResultatLigne::texteDate(message, matin, langue, ceSoir.toLocalTime().date()),
            message + u" · "_s + admHeureOuDate(matin, langue, ceSoir));
    }

    // Ton and BoutonResultat are stored as int columns and compared as int. Only motDePasse offers
    // Copier and only gestionDesApps offers OuvrirReglages. Hard failures share the triangle with
    // Erreur, while rienInstalle uses the triangle with Alerte.
    void formeDuResultat_data()
    {
        QTest::addColumn<Cas>("cas");
        QTest::addColumn<QString>("symbole");
        QTest::addColumn<int>("ton");
        QTest::addColumn<int>("bouton");
        const QString triangle = u"exclamationmark.triangle.fill"_s;
        QTest::newRow("fait") << Cas::fait << u"checkmark.circle.fill"_s << int(Ton::Ok) << int(BoutonResultat::Aucun);
        QTest::newRow("ouvert") << Cas::ouvert << u"arrow.up.forward.app"_s << int(Ton::Accent)
                                << int(BoutonResultat::Aucun);
        QTest::newRow("appOuverte") << Cas::appOuverte << u"arrow.up.forward.app"_s << int(Ton::Accent)
                                    << int(BoutonResultat::Aucun);
        QTest::newRow("motDePasse") << Cas::motDePasse << u"terminal"_s << int(Ton::Alerte)
                                    << int(BoutonResultat::Copier);
        QTest::newRow("echec") << Cas::echec << triangle << int(Ton::Erreur) << int(BoutonResultat::Aucun);
        QTest::newRow("echecReseau") << Cas::echecReseau << triangle << int(Ton::Erreur) << int(BoutonResultat::Aucun);
        QTest::newRow("brewIntrouvable") << Cas::brewIntrouvable << triangle << int(Ton::Erreur)
                                         << int(BoutonResultat::Aucun);
        QTest::newRow("microsoftIntrouvable")
            << Cas::microsoftIntrouvable << triangle << int(Ton::Erreur) << int(BoutonResultat::Aucun);
        QTest::newRow("delaiDepasse") << Cas::delaiDepasse << triangle << int(Ton::Erreur)
                                      << int(BoutonResultat::Aucun);
        QTest::newRow("rienInstalle") << Cas::rienInstalle << triangle << int(Ton::Alerte)
                                      << int(BoutonResultat::Aucun);
        QTest::newRow("gestionDesApps") << Cas::gestionDesApps << u"lock.shield"_s << int(Ton::Alerte)
                                        << int(BoutonResultat::OuvrirReglages);
        QTest::newRow("occupe") << Cas::occupe << u"hourglass"_s << int(Ton::Alerte) << int(BoutonResultat::Aucun);
    }

    void formeDuResultat()
    {
        QFETCH(Cas, cas);
        QFETCH(QString, symbole);
        QFETCH(int, ton);
        QFETCH(int, bouton);
        QCOMPARE(ResultatLigne::symbole(cas), symbole);
        QCOMPARE(int(ResultatLigne::ton(cas)), ton);
        QCOMPARE(int(ResultatLigne::bouton(cas)), bouton);
    }

    // Each button value is stored as an int and cast back to BoutonResultat::Valeur in the test.
    // The "aucun" rows use {}, so Aucun is expected to have an empty label in every language.
    void textesDesBoutons_data()
    {
        QTest::addColumn<int>("bouton");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        parLangue("copier", {u"Copier"_s, u"Copy"_s, u"Copiar"_s, u"Kopieren"_s},
            [](QTestData &l, Language langue, const QString &t) { l << int(BoutonResultat::Copier) << langue << t; });
        parLangue("réglages",
            {u"Ouvrir les réglages"_s, u"Open settings"_s, u"Abrir ajustes"_s, u"Einstellungen öffnen"_s},
            [](QTestData &l, Language langue, const QString &t) {
                l << int(BoutonResultat::OuvrirReglages) << langue << t;
            });
        parLangue("aucun", {},
            [](QTestData &l, Language langue, const QString &t) { l << int(BoutonResultat::Aucun) << langue << t; });
    }

    void textesDesBoutons()
    {
        QFETCH(int, bouton);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        QCOMPARE(ResultatLigne::texteBouton(BoutonResultat::Valeur(bouton), langue), attendu);
    }

    // The pause text is checked directly in each of the four languages, with no data table.
    void textePause()
    {
        QCOMPARE(ResultatLigne::textePause(Language::fr), u"Auto en pause jusqu'à la prochaine version"_s);
        QCOMPARE(ResultatLigne::textePause(Language::en), u"Auto paused until the next version"_s);
        QCOMPARE(ResultatLigne::textePause(Language::es), u"Auto en pausa hasta la próxima versión"_s);
        QCOMPARE(ResultatLigne::textePause(Language::de), u"Auto pausiert bis zur nächsten Version"_s);
    }

    void commandeCopiable_data()
    {
        QTest::addColumn<ResultatAction>("resultat");
        QTest::addColumn<bool>("copiable");
        const auto mdp = [](const QString &texte) { return ResultatAction::motDePasse(texte); };
        QTest::newRow("upgrade") << mdp(u"brew upgrade --cask --greedy firefox"_s) << true;
        QTest::newRow("token riche") << mdp(u"brew upgrade --cask --greedy font-fira-code@nerd_1.2+x"_s) << true;
        QTest::newRow("autre cas") << ResultatAction::echec(u"brew upgrade --cask --greedy firefox"_s) << false;
        QTest::newRow("vide") << mdp(QString()) << false;
        QTest::newRow("sans token") << mdp(u"brew upgrade --cask --greedy "_s) << false;
        QTest::newRow("option") << mdp(u"brew upgrade --cask --greedy --force"_s) << false;
        QTest::newRow("chemin") << mdp(u"brew upgrade --cask --greedy ../x.rb"_s) << false;
        QTest::newRow("suite de commandes") << mdp(u"brew upgrade --cask --greedy firefox; rm -rf ~"_s) << false;
        QTest::newRow("substitution") << mdp(u"brew upgrade --cask --greedy $(id)"_s) << false;
        QTest::newRow("fin de ligne") << mdp(u"brew upgrade --cask --greedy firefox\n"_s) << false;
        QTest::newRow("deux tokens") << mdp(u"brew upgrade --cask --greedy firefox chrome"_s) << false;
        QTest::newRow("majuscules") << mdp(u"brew upgrade --cask --greedy Firefox"_s) << false;
        QTest::newRow("sudo") << mdp(u"sudo brew upgrade --cask --greedy firefox"_s) << false;
        QTest::newRow("autre commande") << mdp(u"brew install --cask firefox"_s) << false;
        QTest::newRow("espace en tête") << mdp(u" brew upgrade --cask --greedy firefox"_s) << false;
    }

    // commandeCopiable, copier and the clipboard's contents must agree for each row.
    void commandeCopiable()
    {
        QFETCH(ResultatAction, resultat);
        QFETCH(bool, copiable);
        // Seeds the clipboard with a known text, so a refused copy can be seen to leave it
        // untouched. An accepted copy replaces it with resultat.texte(), the bare command.
        QGuiApplication::clipboard()->setText(u"avant"_s);
        QCOMPARE(ResultatLigne::commandeCopiable(resultat).has_value(), copiable);
        QCOMPARE(ResultatLigne::copier(resultat), copiable);
        QCOMPARE(QGuiApplication::clipboard()->text(), copiable ? resultat.texte() : u"avant"_s);
    }

    // The command takes the clipboard's place, whatever it held in which forms.
    void copierRemplaceLePressePapiers()
    {
        // QClipboard::setMimeData takes ownership of avant, so it is not deleted here. The HTML,
        // plain-text and custom formats all have to disappear once the command is copied.
        auto *avant = new QMimeData;
        avant->setHtml(u"<b>riche</b>"_s);
        avant->setText(u"riche"_s);
        avant->setData(u"application/x-exemple"_s, "octets");
        QGuiApplication::clipboard()->setMimeData(avant);
        QVERIFY(ResultatLigne::copier(ResultatAction::motDePasse(u"brew upgrade --cask --greedy iterm2"_s)));
        // The pointer is read after copier, so it refers to the new clipboard contents. The checks
        // show the copy leaves a single plain-text entry rather than merging with what was there.
        const QMimeData *apres = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(apres->text(), u"brew upgrade --cask --greedy iterm2"_s);
        QVERIFY(!apres->hasHtml());
        QVERIFY(!apres->hasFormat(u"application/x-exemple"_s));
    }

    // A result laid out on narrow lines as a Text item wraps it breaks its lines at spaces
    // only: never inside "--cask", a path or an address; only a word wider than a whole line is
    // broken. What is drawn reads as the text.
    void sansCoupureDansLesMots_data()
    {
        // The Homebrew password message is laid out in each language at four widths, and a long
        // curl failure with a URL at three widths. Single rows cover a German compound,
        // surrogate-pair emoji with a combining accent, embedded line feeds and an empty text.
        QTest::addColumn<QString>("texte");
        QTest::addColumn<qreal>("largeur");
        const QString commande = u"brew upgrade --cask --greedy parallels-desktop@pro-edition"_s;
        for (const Language langue : toutesLesLangues) {
            const QString message =
                ResultatLigne::texte(ResultatAction::motDePasse(commande), app(FamilleApp::homebrew), langue);
            for (const qreal largeur : {60.0, 90.0, 140.0, 230.0})
                QTest::addRow("password %s %g", qPrintable(nom(langue)), largeur) << message << largeur;
        }
        const QString curl = u"Failed: curl: (22) The requested URL returned error: 404 "
                             "https://formulae.brew.sh/api/cask/adobe-photoshop-lightroom-classic.json"_s;
        for (const qreal largeur : {90.0, 140.0, 230.0})
            QTest::addRow("curl %g", largeur) << curl << largeur;
        QTest::newRow("german compound") << u"App geöffnet: das eigene Update-Werkzeug verwenden"_s << 70.0;
        // The emoji are surrogate pairs and "e" is followed by a combining acute accent, so any
        // character inserted here must not split either.
        QTest::newRow("emoji and accents") << u"Échec : \U0001F600-\U0001F600/é\u0301-x"_s << 30.0;
        QTest::newRow("line feeds") << u"un-deux\ntrois/quatre"_s << 40.0;
        QTest::newRow("empty") << QString() << 40.0;
    }

    void sansCoupureDansLesMots()
    {
        QFETCH(QString, texte);
        QFETCH(qreal, largeur);
        // Removing every U+2060 character from the result must give back the input exactly, so the
        // function only inserts that character. isValidUtf16 then shows no insertion lands inside
        // a surrogate pair.
        const QString tenu = ResultatLigne::sansCoupureDansLesMots(texte);
        QCOMPARE(QString(tenu).remove(QChar(0x2060)), texte);
        QVERIFY(tenu.isValidUtf16());
        // The layout uses a 10-pixel font, so at widths such as 30 or 60 the long words are wider
        // than a line. motsCoupesEnFinDeLigne must then report no word broken at a line end.
        QFont police;
        police.setPixelSize(10);
        QCOMPARE(Ilvaren::Tests::motsCoupesEnFinDeLigne(tenu, police, largeur), QStringList());
    }

    // One VersionProposee whose display text is "3.1 (312)" is shared by the rows that have an
    // offered version. Each row gives the expected cell text, tone, boldness and help for a status
    // and language.
    void nouvelleVersion_data()
    {
        QTest::addColumn<AppDuMac>("application");
        QTest::addColumn<StatutApp>("statut");
        QTest::addColumn<std::optional<VersionProposee>>("proposee");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("ton");
        QTest::addColumn<bool>("grasse");
        QTest::addColumn<QString>("aide");
        const AppDuMac brew = app(FamilleApp::homebrew);
        const VersionProposee p {u"312"_s, u"3.1 (312)"_s, std::nullopt};
        // An up-to-date application shows a plain word with the Ok tone and has no help.
        QTest::newRow("à jour") << brew << StatutApp::aJour << std::optional(p) << Language::en << u"Up to date"_s
                                << int(Ton::Ok) << false << QString();
        QTest::newRow("à jour de") << brew << StatutApp::aJour << std::optional(p) << Language::de << u"Aktuell"_s
                                   << int(Ton::Ok) << false << QString();
        // An update shows the offered version bold in the Accent tone, and repeats it as help.
        QTest::newRow("mise à jour") << brew << StatutApp::miseAJour << std::optional(p) << Language::en
                                     << u"3.1 (312)"_s << int(Ton::Accent) << true << u"3.1 (312)"_s;
        QTest::newRow("inconnue") << brew << StatutApp::inconnue << std::optional<VersionProposee>() << Language::fr
                                  << u"Version inconnue"_s << int(Ton::Secondaire) << false << u"Version inconnue"_s;
        // This row sets both storeNonGere and appIPhone, yet expects the store-account help, so
        // storeNonGere is checked before the iPhone case.
        QTest::newRow("inconnue hors App Store")
            << app(FamilleApp::appStore, std::nullopt, true, true) << StatutApp::inconnue
            << std::optional<VersionProposee>() << Language::en << u"Unknown version"_s << int(Ton::Secondaire) << false
            << u"This account's App Store does not offer updates for this copy."_s;
        QTest::newRow("inconnue iPhone")
            << app(FamilleApp::appStore, std::nullopt, false, true) << StatutApp::inconnue
            << std::optional<VersionProposee>() << Language::de << u"Version unbekannt"_s << int(Ton::Secondaire)
            << false
            << u"iPhone-/iPad-App: Apple gibt nicht an, ob die neue Version auf dem Mac angeboten wird. Siehe „Updates“ im App Store."_s;
        // A skipped version shows the offered text followed by the localized word for skipped, in
        // the Secondaire tone.
        QTest::newRow("ignorée") << brew << StatutApp::ignoree << std::optional(p) << Language::es
                                 << u"3.1 (312) omitida"_s << int(Ton::Secondaire) << false << u"3.1 (312) omitida"_s;
        QTest::newRow("ignorée sans proposition")
            << brew << StatutApp::ignoree << std::optional<VersionProposee>() << Language::en << u" skipped"_s
            << int(Ton::Secondaire) << false << u" skipped"_s;
        // The cell reads only "Managed elsewhere". The help adds the manager's title in
        // parentheses, which is "Die App selbst" when there is no manager.
        QTest::newRow("gérée par Setapp")
            << app(FamilleApp::gereeAilleurs, Gestionnaire::setapp) << StatutApp::gereeAilleurs
            << std::optional<VersionProposee>() << Language::en << u"Managed elsewhere"_s << int(Ton::Secondaire)
            << false << u"Managed elsewhere (Setapp)"_s;
        QTest::newRow("gérée par elle-même de")
            << app(FamilleApp::gereeAilleurs) << StatutApp::gereeAilleurs << std::optional<VersionProposee>()
            << Language::de << u"Anderswo verwaltet"_s << int(Ton::Secondaire) << false
            << u"Anderswo verwaltet (Die App selbst)"_s;
    }

    void nouvelleVersion()
    {
        QFETCH(AppDuMac, application);
        QFETCH(StatutApp, statut);
        QFETCH(std::optional<VersionProposee>, proposee);
        QFETCH(Language, langue);
        QFETCH(QString, texte);
        QFETCH(int, ton);
        QFETCH(bool, grasse);
        QFETCH(QString, aide);
        // The installed side of this pair is "3.1 (310)" and differs from application.version(),
        // so the check below can tell which one VersionsApp::installee returned.
        const Tessolin::FormatVersions::Paire versions {u"3.1 (310)"_s, u"3.1 (312)"_s};
        const NouvelleVersion::Cellule cellule
            = NouvelleVersion::cellule(application, statut, versions, proposee, langue);
        QCOMPARE(cellule.texte, texte);
        QCOMPARE(int(cellule.ton), ton);
        QCOMPARE(cellule.grasse, grasse);
        QCOMPARE(cellule.aide, aide);
        // The installed side follows the pair only while an update is shown.
        QCOMPARE(VersionsApp::installee(application, statut, versions),
            statut == StatutApp::miseAJour ? versions.installee : application.version());
    }

    // While an action runs, every status from allCases gives Progression. Otherwise miseAJour
    // gives MettreAJour, ignoree gives NePlusIgnorer, gereeAilleurs gives Ouvrir, and aJour and
    // inconnue give nothing.
    void formeDeLAction_data()
    {
        QTest::addColumn<bool>("enCours");
        QTest::addColumn<StatutApp>("statut");
        QTest::addColumn<int>("forme");
        for (const StatutApp statut : Tessolin::allCases<StatutApp>())
            QTest::newRow(qPrintable(u"en cours "_s + Tessolin::nom(statut)))
                << true << statut << int(FormeAction::Progression);
        QTest::newRow("miseAJour") << false << StatutApp::miseAJour << int(FormeAction::MettreAJour);
        QTest::newRow("ignoree") << false << StatutApp::ignoree << int(FormeAction::NePlusIgnorer);
        QTest::newRow("gereeAilleurs") << false << StatutApp::gereeAilleurs << int(FormeAction::Ouvrir);
        QTest::newRow("aJour") << false << StatutApp::aJour << int(FormeAction::Rien);
        QTest::newRow("inconnue") << false << StatutApp::inconnue << int(FormeAction::Rien);
    }

    void formeDeLAction()
    {
        QFETCH(bool, enCours);
        QFETCH(StatutApp, statut);
        QFETCH(int, forme);
        QCOMPARE(int(BoutonMettreAJour::forme(enCours, statut)), forme);
    }

    // For each family, a free Update button is active with no help. When busy, only Homebrew and
    // Microsoft make it inactive with the help "An update is already running", and the other
    // families keep it active.
    void boutonActifSelonLOccupation_data()
    {
        QTest::addColumn<int>("forme");
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("occupe");
        QTest::addColumn<bool>("actif");
        QTest::addColumn<QString>("aide");
        const QString dejaEnCours = u"An update is already running"_s;
        for (const FamilleApp famille : Tessolin::allCases<FamilleApp>()) {
            const bool attend = famille == FamilleApp::homebrew || famille == FamilleApp::microsoft;
            // Row names are built as temporary QByteArrays, and constData stays valid until
            // newRow's full expression ends.
            const QByteArray nom = Tessolin::nom(famille).toUtf8();
            QTest::newRow((nom + " libre").constData())
                << int(FormeAction::MettreAJour) << famille << false << true << QString();
            QTest::newRow((nom + " occupé").constData())
                << int(FormeAction::MettreAJour) << famille << true << !attend << (attend ? dejaEnCours : QString());
        }
        // Only the Update button waits.
        QTest::newRow("ne plus ignorer occupé")
            << int(FormeAction::NePlusIgnorer) << FamilleApp::homebrew << true << true << QString();
        QTest::newRow("progression occupé")
            << int(FormeAction::Progression) << FamilleApp::microsoft << true << true << QString();
    }

    void boutonActifSelonLOccupation()
    {
        QFETCH(int, forme);
        QFETCH(FamilleApp, famille);
        QFETCH(bool, occupe);
        QFETCH(bool, actif);
        QFETCH(QString, aide);
        const auto f = FormeAction::Valeur(forme);
        QCOMPARE(BoutonMettreAJour::actif(f, famille, occupe), actif);
        // aide receives the computed actif, so the busy help text appears only when the button is
        // actually inactive.
        QCOMPARE(BoutonMettreAJour::aide(f, actif, app(famille), Language::en), aide);
    }

    // Unlike the other tables, each row stores the text already computed by the function under
    // test next to the expected one. The slot below only compares the two strings, so a mismatch
    // is reported under the row's name.
    void textesDeLAction_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        const QList<std::pair<FormeAction::Valeur, Quatre>> formes {
            {FormeAction::Progression,
                {u"Mise à jour…"_s, u"Updating…"_s, u"Actualizando…"_s, u"Wird aktualisiert …"_s}},
            {FormeAction::MettreAJour, {u"Mettre à jour"_s, u"Update"_s, u"Actualizar"_s, u"Aktualisieren"_s}},
            {FormeAction::NePlusIgnorer,
                {u"Ne plus ignorer"_s, u"Stop skipping"_s, u"Dejar de omitir"_s, u"Wieder anzeigen"_s}},
            {FormeAction::Ouvrir, {u"Ouvrir"_s, u"Open"_s, u"Abrir"_s, u"Öffnen"_s}},
            {FormeAction::Rien, {}},
        };
        for (const auto &[forme, textes] : formes) {
            // QMetaEnum::fromType needs FormeAction::Valeur to be registered with Qt's meta-object
            // system, and the enum key becomes the row name. The Rien entry uses {}, so that form
            // expects an empty label.
            parLangue(QMetaEnum::fromType<FormeAction::Valeur>().valueToKey(forme), textes,
                [forme](QTestData &l, Language langue, const QString &t) {
                    l << BoutonMettreAJour::texte(forme, langue) << t;
                });
        }
        // All four applications are gereeAilleurs. The Ouvrir help reads "open the app: it updates
        // itself" for lApp and for no manager, and names Setapp or Adobe Creative Cloud otherwise.
        const AppDuMac elle = app(FamilleApp::gereeAilleurs, Gestionnaire::lApp);
        const AppDuMac sans = app(FamilleApp::gereeAilleurs);
        const AppDuMac setapp = app(FamilleApp::gereeAilleurs, Gestionnaire::setapp);
        const AppDuMac adobe = app(FamilleApp::gereeAilleurs, Gestionnaire::creativeCloud);
        const Quatre elleMeme {u"Ouvrir l'app : elle se met à jour elle-même"_s, u"Open the app: it updates itself"_s,
            u"Abrir la app: se actualiza sola"_s, u"App öffnen: Sie aktualisiert sich selbst"_s};
        const auto aideOuvrir = [](const AppDuMac &a) {
            return [a](QTestData &l, Language langue, const QString &t) {
                l << BoutonMettreAJour::aide(FormeAction::Ouvrir, true, a, langue) << t;
            };
        };
        parLangue("ouvrir elle-même", elleMeme, aideOuvrir(elle));
        parLangue("ouvrir sans gestionnaire", elleMeme, aideOuvrir(sans));
        parLangue("ouvrir Setapp", {u"Ouvrir Setapp"_s, u"Open Setapp"_s, u"Abrir Setapp"_s, u"Setapp öffnen"_s},
            aideOuvrir(setapp));
        parLangue("ouvrir Creative Cloud",
            {u"Ouvrir Adobe Creative Cloud"_s, u"Open Adobe Creative Cloud"_s, u"Abrir Adobe Creative Cloud"_s,
                u"Adobe Creative Cloud öffnen"_s},
            aideOuvrir(adobe));
        parLangue("ignorer",
            {u"Ignorer cette version"_s, u"Skip this version"_s, u"Omitir esta versión"_s,
                u"Diese Version überspringen"_s},
            [](QTestData &l, Language langue, const QString &t) { l << BoutonMettreAJour::texteIgnorer(langue) << t; });
        // A reader tells three rows' controls apart by the application's name they carry.
        parLangue("plus d'actions",
            {u"Plus d'actions pour Alpha"_s, u"More actions for Alpha"_s, u"Más acciones para Alpha"_s,
                u"Weitere Aktionen für Alpha"_s},
            [](QTestData &l, Language langue, const QString &t) {
                l << BoutonMettreAJour::libellePlusDActions(u"Alpha"_s, langue) << t;
            });
        // The application's name goes where each language puts the object, as in German "Alpha
        // aktualisieren". Progression and Rien expect an empty accessible name.
        const QList<std::pair<FormeAction::Valeur, Quatre>> nomsAccessibles {
            {FormeAction::MettreAJour,
                {u"Mettre à jour Alpha"_s, u"Update Alpha"_s, u"Actualizar Alpha"_s, u"Alpha aktualisieren"_s}},
            {FormeAction::NePlusIgnorer,
                {u"Ne plus ignorer Alpha"_s, u"Stop skipping Alpha"_s, u"Dejar de omitir Alpha"_s,
                    u"Alpha wieder anzeigen"_s}},
            {FormeAction::Ouvrir, {u"Ouvrir Alpha"_s, u"Open Alpha"_s, u"Abrir Alpha"_s, u"Alpha öffnen"_s}},
            {FormeAction::Progression, {}},
            {FormeAction::Rien, {}},
        };
        for (const auto &[forme, textes] : nomsAccessibles) {
            parLangue((QByteArray("nom ") + QMetaEnum::fromType<FormeAction::Valeur>().valueToKey(forme)).constData(),
                textes, [forme](QTestData &l, Language langue, const QString &t) {
                    l << BoutonMettreAJour::nomAccessible(forme, u"Alpha"_s, langue) << t;
                });
        }
        // A name that looks like a placeholder stays as it is.
        QTest::newRow("nom %1") << BoutonMettreAJour::nomAccessible(FormeAction::MettreAJour, u"%1 %2"_s, Language::de)
                                << u"%1 %2 aktualisieren"_s;
        // The Auto switch's accessible name carries the application's name, while its help and the
        // "set in the app" text take only the language.
        parLangue("nom auto", {u"Auto pour Alpha"_s, u"Auto for Alpha"_s, u"Auto para Alpha"_s, u"Auto für Alpha"_s},
            [](QTestData &l, Language langue, const QString &t) {
                l << InterrupteurAuto::nomAccessible(u"Alpha"_s, langue) << t;
            });
        parLangue("aide auto",
            {u"L'app se met à jour seule"_s, u"The app updates itself"_s, u"La app se actualiza sola"_s,
                u"Die App aktualisiert sich selbst"_s},
            [](QTestData &l, Language langue, const QString &t) { l << InterrupteurAuto::aide(langue) << t; });
        parLangue("réglé dans l'app",
            {u"Réglé dans l'app"_s, u"Set in the app"_s, u"Se ajusta en la app"_s, u"In der App eingestellt"_s},
            [](QTestData &l, Language langue, const QString &t) {
                l << InterrupteurAuto::texteReglageDansLApp(langue) << t;
            });
    }

    void textesDeLAction()
    {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(texte, attendu);
    }

    // Both actif and inactif show the switch, regleDansLApp shows the "set in the app" form and
    // indisponible shows nothing. The title "Auto" takes no language, so it reads the same in all
    // four.
    void formeDeLAuto()
    {
        QCOMPARE(InterrupteurAuto::forme(EtatAuto::actif), FormeAuto::Interrupteur);
        QCOMPARE(InterrupteurAuto::forme(EtatAuto::inactif), FormeAuto::Interrupteur);
        QCOMPARE(InterrupteurAuto::forme(EtatAuto::regleDansLApp), FormeAuto::ReglageDansLApp);
        QCOMPARE(InterrupteurAuto::forme(EtatAuto::indisponible), FormeAuto::Rien);
        QCOMPARE(InterrupteurAuto::titre(), u"Auto"_s);
    }

    // Sparkle and Electron share the lApp tint, and gereeAilleurs and autre share the ailleurs
    // tint. The App Store, Homebrew and Microsoft each have their own.
    void teintesEtCles()
    {
        QCOMPARE(teinteFamille(FamilleApp::appStore), Laque::Teinte::appStore);
        QCOMPARE(teinteFamille(FamilleApp::homebrew), Laque::Teinte::homebrew);
        QCOMPARE(teinteFamille(FamilleApp::sparkle), Laque::Teinte::lApp);
        QCOMPARE(teinteFamille(FamilleApp::microsoft), Laque::Teinte::microsoft);
        QCOMPARE(teinteFamille(FamilleApp::electron), Laque::Teinte::lApp);
        QCOMPARE(teinteFamille(FamilleApp::gereeAilleurs), Laque::Teinte::ailleurs);
        QCOMPARE(teinteFamille(FamilleApp::autre), Laque::Teinte::ailleurs);
        // Sorted ascending: actif, inactif, set in the app, unavailable; updates first, up to date last.
        QStringList autos;
        // Each sort key is a single digit in a string, so sorting the strings gives the same order
        // as the numbers, in the allCases order of EtatAuto.
        for (const EtatAuto etat : Tessolin::allCases<EtatAuto>())
            autos.append(cleTriAuto(etat));
        QCOMPARE(autos, (QStringList {u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
        // The action keys put updates first (0), then unknown (1), skipped (2), managed elsewhere
        // (3) and up to date last (4).
        QCOMPARE(cleTriAction(StatutApp::miseAJour), u"0"_s);
        QCOMPARE(cleTriAction(StatutApp::inconnue), u"1"_s);
        QCOMPARE(cleTriAction(StatutApp::ignoree), u"2"_s);
        QCOMPARE(cleTriAction(StatutApp::gereeAilleurs), u"3"_s);
        QCOMPARE(cleTriAction(StatutApp::aJour), u"4"_s);
    }
};

// QTEST_MAIN provides main() and creates the application object, which the clipboard tests need.
// Because the Q_OBJECT class is defined in this .cpp, its moc output is included at the end.
QTEST_MAIN(TestLignes)
#include "tst_lignes.moc"
