/*
 * Qt Test cases for ActionsMiseAJour. Each case builds a Banc, whose hooks replace every outside
 * effect (brew, the Microsoft tool, preferences, opening, bringing to front, finding applications,
 * listing running ones and re-reading a bundle's version) with fakes that record what they are
 * asked. It then runs an action and reads its result through finir(...).valeur. Cases check that
 * result, the calls recorded, and the journal file with the time stamp at the start of each line
 * removed. Data-driven cases pair a _data function that adds rows with a case of the same name
 * that fetches them.
 */
#include "Actions/ActionsMiseAJour.h"
#include "Finir.h"
#include "Impression.h"
#include "ExecuteursFactices.h"
#include "StockageFactice.h"
#include "SupportTests.h"
#include "Plateforme/Environnement.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::finir;
using Tessolin::Tests::StockageFactice;
using Version = ActionsMiseAJour::Version;
using Plateforme::AppEnCours;

// Declared so these types can be stored in QTest columns and read back with QFETCH.
Q_DECLARE_METATYPE(SortieCommande)
Q_DECLARE_METATYPE(std::optional<ResultatAction>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<Version>)
Q_DECLARE_METATYPE(std::optional<VersionProposee>)
Q_DECLARE_METATYPE(std::optional<Gestionnaire>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(QList<AppEnCours>)

namespace {

using Issue = SortieCommande::Issue;

// One bundle path and identifier are shared by every record built here and by the
// running-application fake, so a "running" Banc always matches the app under test.
const QString chemin = u"/Applications/Machin.app"_s;
const QString identifiant = u"com.exemple.machin"_s;
// The command texts exactly as the journal writes them; journal comparisons are built from them.
const QString commandeBrew = u"brew upgrade --cask --greedy machin"_s;
const QString commandeMicrosoft = u"msupdate --install --apps MSWD2019"_s;

// Defaults to version 1.9, build 190. A re-read returning these same values counts as "nothing
// moved" in the upgrade rows.
AppDuMac uneApp(FamilleApp famille, std::optional<QString> cask = {}, const QString &version = u"1.9"_s,
                const QString &build = u"190"_s)
{
    return AppDuMac({.chemin = chemin,
                     .nom = u"Machin"_s,
                     .identifiant = identifiant,
                     .version = version,
                     .build = build,
                     .famille = famille,
                     .cask = std::move(cask)});
}

// A Microsoft record at version 16.79, build 16.79.23111019; passing nullopt gives a record
// without a Microsoft identifier.
AppDuMac appMicrosoft(std::optional<QString> id = u"MSWD2019"_s)
{
    AppDuMac app = uneApp(FamilleApp::microsoft, std::nullopt, u"16.79"_s, u"16.79.23111019"_s);
    app.setMicrosoftID(std::move(id));
    return app;
}

// The proposed version is used as both version and build, with no store item number; no version
// gives no proposition.
std::optional<VersionProposee> proposition(const std::optional<QString> &version)
{
    if (!version)
        return std::nullopt;
    return VersionProposee{*version, *version, std::nullopt};
}


// Actions whose every outside effect is a fake that records what it is asked.
struct Banc {
    // What journalAvant holds tells whether the journal line was written before the opening
    // happened.
    struct Ouverture {
        QString adresse;
        QString journalAvant; // what the journal held at the moment of opening
        bool operator==(const Ouverture &) const = default;
    };

    // Holds the journal and the Containers folder, and is removed with the Banc.
    QTemporaryDir dossier;
    std::shared_ptr<Tests::BrewFactice> brew = std::make_shared<Tests::BrewFactice>();
    std::shared_ptr<Tests::MicrosoftFactice> microsoft = std::make_shared<Tests::MicrosoftFactice>();
    std::shared_ptr<StockageFactice> stockage = std::make_shared<StockageFactice>();
    QList<Ouverture> ouvertures;
    QStringList devant;
    QStringList cherches;
    QHash<QString, QString> appsConnues;
    // When true, releverEnCours reports Machin as running under pid 42.
    bool enCours = false;
    int releves = 0;
    // What versionInstallee answers; unset, it means the bundle could not be re-read. relectures
    // counts the re-reads.
    std::optional<Version> relue;
    int relectures = 0;
    ActionsMiseAJour actions;

    // The hooks capture this, so copying is deleted: a copy would keep hooks that write into the
    // original's fields.
    Banc()
    {
        actions.brew = brew;
        actions.microsoft = microsoft;
        actions.journal = JournalVaviVaVid{dossier.filePath(u"journal.log"_s)};
        actions.sparkle = ReglageSparkle(stockage, dossier.filePath(u"Containers"_s));
        // Snapshots the journal as it stands at the moment of opening.
        actions.ouvrir = [this](const QString &adresse) { ouvertures.append({adresse, journal()}); };
        actions.releverEnCours = [this] {
            ++releves;
            return enCours ? Plateforme::ReleveEnCours({{42, chemin, identifiant}}) : Plateforme::ReleveEnCours();
        };
        actions.mettreDevant = [this](const AppEnCours &app) { devant.append(app.cheminBundle); };
        // Records each identifier looked up and answers only from appsConnues.
        actions.trouverApp = [this](const QString &id) -> std::optional<QString> {
            cherches.append(id);
            const auto it = appsConnues.constFind(id);
            return it == appsConnues.cend() ? std::nullopt : std::optional(*it);
        };
        actions.versionInstallee = [this](const AppDuMac &) {
            ++relectures;
            return relue;
        };
    }
    Banc(const Banc &) = delete;
    Banc &operator=(const Banc &) = delete;

    // The journal's entries without their dates.
    QString journal() const
    {
        QFile f(actions.journal.fichier);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // With MultilineOption, ^ matches at the start of every line, so "YYYY-MM-DD hh:mm:ss
        // Store …" becomes "Store …" on each line.
        static const QRegularExpression date(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} "_s,
                                             QRegularExpression::MultilineOption);
        return QString::fromUtf8(f.readAll()).remove(date);
    }

    // Tells "nothing was written" apart from an empty journal; cases use it to show that an action
    // logged nothing.
    bool journalExiste() const { return QFile::exists(actions.journal.fichier); }

    QList<Ouverture> ouverture(const QString &adresse, const QString &journalAvant) const
    {
        return {{adresse, journalAvant}};
    }
};

// The address expected when a bundle path is opened, built the same way the code under test builds
// it.
QList<Banc::Ouverture> ouvertureFichier(const QString &fichier, const QString &journalAvant)
{
    return {{Plateforme::adresseFichier(fichier), journalAvant}};
}

} // namespace

class TestActionsMiseAJour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valeursParDefaut()
    {
        ActionsMiseAJour actions;
        // The journal lies in the temporary folder, which must sit under the test root, so the
        // process's TMPDIR was redirected there.
        QCOMPARE(actions.journal.fichier, QDir(QDir::tempPath()).filePath(u"Tessolin-journal.log"_s));
        QVERIFY(actions.journal.fichier.startsWith(Tests::racineTemporaire()));
        QCOMPARE(actions.sparkle.conteneurs, ReglageSparkle::conteneursParDefaut());
        QVERIFY(std::dynamic_pointer_cast<StockageCFPreferences>(actions.sparkle.stockage));
        QVERIFY(std::dynamic_pointer_cast<BrewReel>(actions.brew));
        QVERIFY(std::dynamic_pointer_cast<MicrosoftReel>(actions.microsoft));
        QCOMPARE(ActionsMiseAJour::pageMisesAJourStore(), u"macappstore://showUpdatesPage"_s);
        // Uses the real listing of running applications; the made-up bundle path must not be found
        // among them.
        const auto enCours = finir(actions.relever()).valeur;
        QVERIFY(enCours);
        QVERIFY(!ActionsMiseAJour::applicationOuverte(uneApp(FamilleApp::electron), *enCours));
    }

    // Under a test run the real means do nothing: no tool runs, nothing is opened or activated,
    // and the journal still tells what would have happened.
    void sousTestRienNeSort()
    {
        QVERIFY(Plateforme::sousTest());
        ActionsMiseAJour actions;
        // The default re-reading would look into the application folders.
        actions.versionInstallee = [](const AppDuMac &) { return std::optional<Version>(); };
        // Removed first so that the read below sees only what these calls wrote.
        QFile::remove(actions.journal.fichier);
        const int ouverts = Plateforme::appelsOuvrir();
        const int actives = Plateforme::appelsActiver();

        // Under a test run, an Electron app reports "opened" although nothing is opened; the
        // counters checked below stay unchanged.
        QCOMPARE(finir(actions.mettreAJour(uneApp(FamilleApp::electron), std::nullopt)).valeur, ResultatAction::ouvert());
        actions.mettreDevant(AppEnCours{1, chemin, identifiant});
        // Under a test run, the real tools are reported as absent.
        QCOMPARE(finir(actions.upgrade(uneApp(FamilleApp::homebrew), u"machin"_s, std::nullopt)).valeur,
                 ResultatAction::brewIntrouvable());
        QCOMPARE(finir(actions.installerMicrosoft(appMicrosoft(), u"MSWD2019"_s, std::nullopt)).valeur,
                 ResultatAction::microsoftIntrouvable());

        QCOMPARE(Plateforme::appelsOuvrir(), ouverts);
        QCOMPARE(Plateforme::appelsActiver(), actives);
        QFile f(actions.journal.fichier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // contains, not equality: other lines may come before or after.
        QVERIFY(f.readAll().contains("Electron com.exemple.machin : app lancée\n"));
    }

    void appStore_data()
    {
        QTest::addColumn<std::optional<VersionProposee>>("proposee");
        QTest::addColumn<QString>("hote");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");

        QTest::newRow("sans proposition") << std::optional<VersionProposee>() << u"apps.apple.com"_s << QString()
                                          << std::optional(ResultatAction::echec(QString()));
        QTest::newRow("sans numéro") << std::optional(VersionProposee{u"2.0"_s, u"2.0"_s, std::nullopt})
                                     << u"apps.apple.com"_s << QString()
                                     << std::optional(ResultatAction::echec(QString()));
        QTest::newRow("numéro") << std::optional(VersionProposee{u"2.0"_s, u"2.0"_s, 497799835})
                                << u"apps.apple.com"_s << u"macappstore://apps.apple.com/app/id497799835"_s
                                << std::optional(ResultatAction::ouvert());
        QTest::newRow("hôte en capitales")
            << std::optional(VersionProposee{u"2.0"_s, u"2.0"_s, 7}) << u"Apps.Apple.com"_s
            << u"macappstore://Apps.Apple.com/app/id7"_s << std::optional(ResultatAction::ouvert());
        QTest::newRow("autre hôte") << std::optional(VersionProposee{u"2.0"_s, u"2.0"_s, 1}) << u"127.0.0.1:8443"_s
                                    << u"macappstore://127.0.0.1:8443/app/id1"_s
                                    << std::optional(ResultatAction::ouvert());
        QTest::newRow("adresse invalide") << std::optional(VersionProposee{u"2.0"_s, u"2.0"_s, 1}) << u"exa mple"_s
                                          << QString() << std::optional(ResultatAction::echec(QString()));
    }

    void appStore()
    {
        QFETCH(std::optional<VersionProposee>, proposee);
        QFETCH(QString, hote);
        QFETCH(QString, adresse);
        QFETCH(std::optional<ResultatAction>, attendu);

        Banc banc;
        banc.enCours = true; // the page opens even while the application runs
        banc.actions.hotes.webAppStore = hote;
        QCOMPARE(finir(banc.actions.mettreAJour(uneApp(FamilleApp::appStore), proposee)).valeur, *attendu);
        // An empty expected address marks a failure: nothing is opened and no journal file is
        // made.
        if (adresse.isEmpty()) {
            QVERIFY(banc.ouvertures.isEmpty());
            QVERIFY(!banc.journalExiste());
        } else {
            const QString ligne = u"Store com.exemple.machin : page ouverte\n"_s;
            // journalAvant equals the line, so the journal was written before the page was opened.
            QCOMPARE(banc.ouvertures, banc.ouverture(adresse, ligne));
            QCOMPARE(banc.journal(), ligne);
        }
    }

    void homebrewSansCommande_data()
    {
        QTest::addColumn<std::optional<QString>>("cask");
        QTest::addColumn<bool>("enCours");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");
        // Rows: no cask, or one that looks like an option, fails; a running application gives
        // appOuverte. In every row brew is never run.
        QTest::newRow("sans cask") << std::optional<QString>() << false
                                   << std::optional(ResultatAction::echec(QString()));
        QTest::newRow("ouverte") << std::optional(u"machin"_s) << true << std::optional(ResultatAction::appOuverte());
        QTest::newRow("cask douteux") << std::optional(u"--force"_s) << false
                                      << std::optional(ResultatAction::echec(QString()));
    }

    void homebrewSansCommande()
    {
        QFETCH(std::optional<QString>, cask);
        QFETCH(bool, enCours);
        QFETCH(std::optional<ResultatAction>, attendu);

        Banc banc;
        banc.enCours = enCours;
        QCOMPARE(finir(banc.actions.mettreAJour(uneApp(FamilleApp::homebrew, cask), std::nullopt)).valeur, *attendu);
        QVERIFY(banc.brew->appels.isEmpty());
        // Even a running homebrew app is not brought to the front.
        QVERIFY(banc.devant.isEmpty());
        QVERIFY(banc.ouvertures.isEmpty());
        QVERIFY(!banc.journalExiste());
    }

    void homebrewLanceLaMiseAJour()
    {
        Banc banc;
        banc.brew->parDefaut = {0, u"==> Upgrading 1 outdated package\n"_s, Issue::normale};
        // The re-read version equals the proposed 2.0, so the result is fait.
        banc.relue = Version{u"2.0"_s, u"200"_s};
        QCOMPARE(finir(banc.actions.mettreAJour(uneApp(FamilleApp::homebrew, u"machin"_s), proposition(u"2.0"_s))).valeur,
                 ResultatAction::fait());
        QCOMPARE(banc.brew->appels, (QList<QStringList>{{u"upgrade"_s, u"--cask"_s, u"--greedy"_s, u"machin"_s}}));
        // The journal holds the "lancé" line, then "code 0", then the output indented by two
        // spaces, then a newline. The output's own trailing newline stays, which leaves the blank
        // line after "package".
        QCOMPARE(banc.journal(), commandeBrew + u" : lancé\n"_s + commandeBrew
                                     + u" : code 0\n  ==> Upgrading 1 outdated package\n\n"_s);
    }

    void upgrade_data()
    {
        QTest::addColumn<SortieCommande>("sortie");
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<std::optional<Version>>("relue");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");

        const std::optional<QString> sansProposition;
        const std::optional<Version> rien;
        const auto echec = [](int code, const QString &texte) { return SortieCommande{code, texte, Issue::normale}; };
        const auto succes = [](const QString &texte) { return SortieCommande{0, texte, Issue::normale}; };
        const auto version = [](const QString &v, const QString &b) { return std::optional(Version{v, b}); };
        const auto r = [](const ResultatAction &resultat) { return std::optional(resultat); };
        const QString avertissement = u"==> Upgrading machin\nWarning: Not upgrading machin, the latest version is "
                                      u"already installed\nWarning: second\n"_s;
        const QString premierAvertissement = u"Warning: Not upgrading machin, the latest version is already installed"_s;

        // Rows by group: tool missing or timed out; password prompts from sudo in any case or in
        // French; App Management refusals; network failures; other failures, which give the last
        // non-blank line trimmed; then exits with code 0, where the re-read version decides
        // between fait and rienInstalle.
        QTest::newRow("introuvable") << SortieCommande{-1, QString(), Issue::introuvable} << sansProposition << rien
                                     << r(ResultatAction::brewIntrouvable());
        QTest::newRow("délai dépassé")
            << SortieCommande{-1, u"sudo: a terminal is required to read the password\n[Tessolin] délai dépassé : x"_s,
                              Issue::delaiDepasse}
            << sansProposition << rien << r(ResultatAction::delaiDepasse());

        QTest::newRow("terminal requis")
            << echec(1, u"==> Upgrading machin\nsudo: a terminal is required to read the password; either use the -S "
                        u"option to read from standard input or configure an askpass helper\nError: Failure"_s)
            << sansProposition << rien << r(ResultatAction::motDePasse(commandeBrew));
        QTest::newRow("terminal requis en capitales") << echec(1, u"SUDO: A TERMINAL IS REQUIRED TO READ\n"_s)
                                                      << sansProposition << rien
                                                      << r(ResultatAction::motDePasse(commandeBrew));
        QTest::newRow("mot de passe en français") << echec(1, u"[sudo] Mot de passe de moi :"_s) << sansProposition
                                                  << rien << r(ResultatAction::motDePasse(commandeBrew));
        // "Password:" without sudo is an ordinary failure, which reports the last line "Error:
        // fin".
        QTest::newRow("password sans sudo") << echec(1, u"Password: wrong\nError: fin"_s) << sansProposition << rien
                                            << r(ResultatAction::echec(u"Error: fin"_s));
        // When both a sudo password and App Management show up, the password reading wins.
        QTest::newRow("mot de passe avant gestion des apps")
            << echec(1, u"sudo: password required\nApp Management"_s) << sansProposition << rien
            << r(ResultatAction::motDePasse(commandeBrew));

        QTest::newRow("gestion des apps") << echec(1, u"Error: blocked by App Management\n"_s) << sansProposition
                                          << rien << r(ResultatAction::gestionDesApps());
        // "Operation Not Permitted" on a path under /Applications counts as App Management; the
        // other row, on a Caskroom path, is a plain failure with the whole line.
        QTest::newRow("opération non permise dans Applications")
            << echec(1, u"Error: Operation Not Permitted @ rb_sysopen - /Applications/Machin.app/Contents/Info.plist"_s)
            << sansProposition << rien << r(ResultatAction::gestionDesApps());
        QTest::newRow("opération non permise ailleurs")
            << echec(1, u"Error: Operation not permitted @ dir_s_mkdir - /usr/local/Caskroom/machin"_s)
            << sansProposition << rien
            << r(ResultatAction::echec(u"Error: Operation not permitted @ dir_s_mkdir - /usr/local/Caskroom/machin"_s));

        // Trailing blank lines and spaces are dropped, so the reported text is the 404 line
        // without its spaces.
        QTest::newRow("téléchargement échoué")
            << echec(1, u"==> Downloading\nError: Download Failed on Cask 'machin' with message: 404  \n  \n\t\n"_s)
            << sansProposition << rien
            << r(ResultatAction::echecReseau(u"Error: Download Failed on Cask 'machin' with message: 404"_s));
        const QString ressource = u"Error: Failed to download resource \"machin\""_s;
        QTest::newRow("failed to download") << echec(1, ressource) << sansProposition << rien
                                            << r(ResultatAction::echecReseau(ressource));
        // The curl line marks the failure as a network one, but the reported text is still the
        // last line, trimmed to "Error: boom".
        QTest::newRow("curl") << echec(1, u"curl: (6) Could not resolve host: example.com\n\tError: boom  "_s)
                              << sansProposition << rien << r(ResultatAction::echecReseau(u"Error: boom"_s));
        const QString dejaLa = u"Error: It seems there is already an App at '/Applications/Machin.app'."_s;
        QTest::newRow("échec") << echec(1, dejaLa + u'\n') << sansProposition << rien
                               << r(ResultatAction::echec(dejaLa));
        // A silent exit with code 127 fails with an empty text.
        QTest::newRow("échec muet") << echec(127, QString()) << sansProposition << rien
                                    << r(ResultatAction::echec(QString()));

        // Re-read 1.9 is below the proposed 2.0, so nothing was installed; the text is the first
        // line starting with "Warning:", not the second.
        QTest::newRow("proposé 2.0, relu 1.9") << succes(avertissement) << std::optional(u"2.0"_s)
                                              << version(u"1.9"_s, u"190"_s)
                                              << r(ResultatAction::rienInstalle(premierAvertissement));
        QTest::newRow("avertissement en retrait") << succes(u"==> x\n \tWarning: x  \n"_s) << std::optional(u"2.0"_s)
                                                 << version(u"1.9"_s, u"190"_s)
                                                 << r(ResultatAction::rienInstalle(u"Warning: x"_s));
        // Only "Warning:" with that exact case counts, so these lines give an empty text.
        QTest::newRow("avertissement d'une autre casse")
            << succes(u"warning: x\nWARNING: y\n"_s) << std::optional(u"2.0"_s) << version(u"1.9"_s, u"190"_s)
            << r(ResultatAction::rienInstalle(QString()));
        // Once the re-read reaches the proposition, warnings in the output do not stop fait.
        QTest::newRow("proposé 2.0, relu 2.0") << succes(avertissement) << std::optional(u"2.0"_s)
                                              << version(u"2.0"_s, u"190"_s) << r(ResultatAction::fait());
        QTest::newRow("proposé 2.0, relu 2.1") << succes(QString()) << std::optional(u"2.0"_s)
                                              << version(u"2.1"_s, u"210"_s) << r(ResultatAction::fait());
        QTest::newRow("relecture impossible") << succes(avertissement) << std::optional(u"2.0"_s) << rien
                                              << r(ResultatAction::rienInstalle(premierAvertissement));
        // Without a proposition, fait needs the version or the build to differ from the record's
        // 1.9/190.
        QTest::newRow("sans proposition, rien n'a bougé") << succes(QString()) << sansProposition
                                                          << version(u"1.9"_s, u"190"_s)
                                                          << r(ResultatAction::rienInstalle(QString()));
        QTest::newRow("sans proposition, build changé") << succes(QString()) << sansProposition
                                                        << version(u"1.9"_s, u"191"_s) << r(ResultatAction::fait());
        QTest::newRow("sans proposition, version changée") << succes(QString()) << sansProposition
                                                           << version(u"2.0"_s, u"190"_s) << r(ResultatAction::fait());
        // A proposition that cannot be compared falls back to the same rule as having no
        // proposition.
        QTest::newRow("proposition incomparable, rien n'a bougé")
            << succes(QString()) << std::optional(u"2024.01"_s) << version(u"1.9"_s, u"190"_s)
            << r(ResultatAction::rienInstalle(QString()));
        QTest::newRow("proposition incomparable, build changé") << succes(QString()) << std::optional(u"2024.01"_s)
                                                                << version(u"1.9"_s, u"191"_s)
                                                                << r(ResultatAction::fait());
        // The catalogue's version may carry one more number than the bundle's: the build decides.
        QTest::newRow("build à la version du catalogue") << succes(QString()) << std::optional(u"2.0.1"_s)
                                                         << version(u"2.0"_s, u"2.0.1"_s) << r(ResultatAction::fait());
        // Build 2.0.0 is below the catalogue's 2.0.1, so nothing counts as installed.
        QTest::newRow("build en deçà du catalogue") << succes(QString()) << std::optional(u"2.0.1"_s)
                                                    << version(u"2.0"_s, u"2.0.0"_s)
                                                    << r(ResultatAction::rienInstalle(QString()));
    }

    void upgrade()
    {
        QFETCH(SortieCommande, sortie);
        QFETCH(std::optional<QString>, proposee);
        QFETCH(std::optional<Version>, relue);
        QFETCH(std::optional<ResultatAction>, attendu);

        Banc banc;
        banc.brew->parDefaut = sortie;
        banc.relue = relue;
        // The cask is passed as its own argument; the record given here has no cask of its own.
        const std::optional<ResultatAction> resultat =
            finir(banc.actions.upgrade(uneApp(FamilleApp::homebrew), u"machin"_s, proposition(proposee))).valeur;
        QCOMPARE(resultat, *attendu);
        QCOMPARE(banc.brew->appels, (QList<QStringList>{{u"upgrade"_s, u"--cask"_s, u"--greedy"_s, u"machin"_s}}));
        const bool termineSansErreur = sortie.issue == Issue::normale && sortie.code == 0;
        // The bundle is re-read only after a normal exit with code 0.
        QCOMPARE(banc.relectures, termineSansErreur ? 1 : 0);
        // The journal always ends with the "code" line followed by the indented output, for
        // failures too; a timed-out run logs code -1.
        QCOMPARE(banc.journal(), commandeBrew + u" : lancé\n"_s + commandeBrew + u" : code "_s
                                     + QString::number(sortie.code) + u'\n' + JournalVaviVaVid::indenter(sortie.texte)
                                     + u'\n');
    }

    // A tool may print one endless line: the result keeps only its beginning.
    void texteDuResultatBorne()
    {
        Banc banc;
        // The failing line is twice the cap; the result keeps its first texteResultatMax
        // characters.
        const QString ligne = u"Error: "_s + QString(2 * ActionsMiseAJour::texteResultatMax, u'x');
        banc.brew->parDefaut = {1, u"début\n"_s + ligne + u'\n', Issue::normale};
        QCOMPARE(finir(banc.actions.upgrade(uneApp(FamilleApp::homebrew), u"machin"_s, std::nullopt)).valeur,
                 ResultatAction::echec(ligne.first(ActionsMiseAJour::texteResultatMax)));

        // A character outside the basic plane is never cut in half.
        const QString avertissement =
            u"Warning: "_s + QString(ActionsMiseAJour::texteResultatMax - 10, u'w') + u"\U0001F600 fin"_s;
        banc.brew->parDefaut = {0, avertissement, Issue::normale};
        // Equal to the record's own version and build, so with no proposition nothing moved and
        // the warning is reported.
        banc.relue = Version{u"1.9"_s, u"190"_s};
        QCOMPARE(finir(banc.actions.upgrade(uneApp(FamilleApp::homebrew), u"machin"_s, std::nullopt)).valeur,
                 ResultatAction::rienInstalle(avertissement.first(ActionsMiseAJour::texteResultatMax - 1)));
    }

    void sortieJournalisee_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("journalise");
        // The journal keeps the last 4000 UTF-16 units of the output: 4001 units lose their first
        // one.
        const QString a3999(3999, u'a');
        const QString smiley = u"\U0001F600"_s;
        QTest::newRow("courte") << u"bref"_s << u"bref"_s;
        QTest::newRow("4000") << u'b' + a3999 << u'b' + a3999;
        QTest::newRow("4001") << u"cb"_s + a3999 << u'b' + a3999;
        // 'c', the two-unit emoji and 3999 'a' make 4002 units. The last 4000 would begin with the
        // emoji's second half, so that half is dropped as well, leaving only the 3999 'a'.
        QTest::newRow("paire coupée") << u'c' + smiley + a3999 << a3999;
        // 'c', the emoji and 3998 'a' make 4001 units, so the last 4000 begin with the whole
        // emoji.
        QTest::newRow("paire entière") << u'c' + smiley + a3999.first(3998) << smiley + a3999.first(3998);
    }

    void sortieJournalisee()
    {
        QFETCH(QString, texte);
        QFETCH(QString, journalise);
        Banc banc;
        banc.brew->parDefaut = {0, texte, Issue::normale};
        // Only checks that some result came back; the journal text is what matters here.
        QVERIFY(finir(banc.actions.upgrade(uneApp(FamilleApp::homebrew), u"machin"_s, std::nullopt)).valeur);
        QCOMPARE(banc.journal(),
                 commandeBrew + u" : lancé\n"_s + commandeBrew + u" : code 0\n  "_s + journalise + u'\n');
    }

    void installerMicrosoft_data()
    {
        QTest::addColumn<SortieCommande>("sortie");
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<std::optional<Version>>("relue");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");

        const std::optional<QString> sansProposition;
        // inchangee is the Microsoft record's own version and build; nouvelle reaches the proposed
        // build.
        const std::optional<QString> propose = u"16.80.23121017"_s;
        const std::optional<Version> rien;
        const std::optional<Version> inchangee = Version{u"16.79"_s, u"16.79.23111019"_s};
        const std::optional<Version> nouvelle = Version{u"16.80"_s, u"16.80.23121017"_s};
        const auto sortie = [](int code, const QString &texte) { return SortieCommande{code, texte, Issue::normale}; };
        const auto r = [](const ResultatAction &resultat) { return std::optional(resultat); };
        const QString termine = u"Installing MSWD2019\n Done.  \n\n"_s;

        QTest::newRow("introuvable") << SortieCommande{-1, QString(), Issue::introuvable} << propose << inchangee
                                     << r(ResultatAction::microsoftIntrouvable());
        QTest::newRow("délai dépassé") << SortieCommande{-1, u"download failed"_s, Issue::delaiDepasse} << propose
                                       << inchangee << r(ResultatAction::delaiDepasse());
        // "Download failed" marks a network failure; the text reported is the last line, "Error
        // 7".
        QTest::newRow("téléchargement échoué") << sortie(1, u"Download failed: x\nError 7\n"_s) << propose
                                               << inchangee << r(ResultatAction::echecReseau(u"Error 7"_s));
        // This tool has no password or App Management reading.
        QTest::newRow("pas de lecture du mot de passe")
            << sortie(1, u"sudo: a terminal is required to read the password"_s) << propose << inchangee
            << r(ResultatAction::echec(u"sudo: a terminal is required to read the password"_s));
        QTest::newRow("pas de lecture de la gestion des apps")
            << sortie(1, u"App Management refused"_s) << propose << inchangee
            << r(ResultatAction::echec(u"App Management refused"_s));
        // On success, the reported text is the last non-blank line trimmed ("Done."), not a
        // Warning line as with brew.
        QTest::newRow("build égal à la proposition") << sortie(0, termine) << propose << nouvelle
                                                     << r(ResultatAction::fait());
        QTest::newRow("build en deçà") << sortie(0, termine) << propose << inchangee
                                       << r(ResultatAction::rienInstalle(u"Done."_s));
        QTest::newRow("relecture impossible") << sortie(0, termine) << propose << rien
                                              << r(ResultatAction::rienInstalle(u"Done."_s));
        QTest::newRow("sans proposition, rien n'a bougé") << sortie(0, termine) << sansProposition << inchangee
                                                          << r(ResultatAction::rienInstalle(u"Done."_s));
        // Without a proposition, a build that differs from the one before counts as fait.
        QTest::newRow("sans proposition, build changé")
            << sortie(0, termine) << sansProposition
            << std::optional(Version{u"16.79"_s, u"16.79.23111020"_s}) << r(ResultatAction::fait());
        QTest::newRow("proposition incomparable, rien n'a bougé")
            << sortie(0, termine) << std::optional(u"2024.1"_s) << inchangee
            << r(ResultatAction::rienInstalle(u"Done."_s));
        // An incomparable proposition with a changed build still gives fait, even with empty
        // output.
        QTest::newRow("proposition incomparable, build changé") << sortie(0, QString()) << std::optional(u"2024.1"_s)
                                                                << nouvelle << r(ResultatAction::fait());
    }

    void installerMicrosoft()
    {
        QFETCH(SortieCommande, sortie);
        QFETCH(std::optional<QString>, proposee);
        QFETCH(std::optional<Version>, relue);
        QFETCH(std::optional<ResultatAction>, attendu);

        Banc banc;
        banc.microsoft->parDefaut = sortie;
        banc.relue = relue;
        QCOMPARE(finir(banc.actions.installerMicrosoft(appMicrosoft(), u"MSWD2019"_s, proposition(proposee))).valeur,
                 *attendu);
        // The tool is run exactly once, with the identifier as its only argument.
        QCOMPARE(banc.microsoft->appels, QStringList{u"MSWD2019"_s});
        // The bundle is read again whatever the outcome.
        QCOMPARE(banc.relectures, 1);
    }

    void journalDeMicrosoft_data()
    {
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<std::optional<Version>>("relue");
        QTest::addColumn<QString>("fin");
        // The last journal line gives the re-read build or "illisible", the build before, and the
        // proposed build or "inconnu".
        QTest::newRow("relu et proposé") << std::optional(u"16.80.1"_s)
                                         << std::optional(Version{u"16.80"_s, u"16.80.1"_s})
                                         << u"build relu aussitôt : 16.80.1 (avant : 16.79.23111019, proposé : 16.80.1)"_s;
        QTest::newRow("illisible") << std::optional(u"16.80.1"_s) << std::optional<Version>()
                                   << u"build relu aussitôt : illisible (avant : 16.79.23111019, proposé : 16.80.1)"_s;
        QTest::newRow("inconnu") << std::optional<QString>() << std::optional(Version{u"16.80"_s, u"16.80.1"_s})
                                 << u"build relu aussitôt : 16.80.1 (avant : 16.79.23111019, proposé : inconnu)"_s;
    }

    void journalDeMicrosoft()
    {
        QFETCH(std::optional<QString>, proposee);
        QFETCH(std::optional<Version>, relue);
        QFETCH(QString, fin);

        Banc banc;
        // CRLF in the output becomes separate indented lines, "  ligne 1" and "  ligne 2".
        banc.microsoft->parDefaut = {2, u"ligne 1\r\nligne 2"_s, Issue::normale};
        banc.relue = relue;
        QVERIFY(finir(banc.actions.installerMicrosoft(appMicrosoft(), u"MSWD2019"_s, proposition(proposee))).valeur);
        // The elapsed time varies, so it is matched as \d+\.\d between escaped literal parts;
        // anchoredPattern requires the whole journal to match.
        const QString attendu = QRegularExpression::escape(commandeMicrosoft + u" : lancé\n"_s + commandeMicrosoft
                                                           + u" : code 2\n  ligne 1\n  ligne 2\n"_s + commandeMicrosoft
                                                           + u" : a rendu la main après "_s)
            + u"\\d+\\.\\d"_s + QRegularExpression::escape(u" s ; "_s + fin + u'\n');
        const QString journal = banc.journal();
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(attendu)).match(journal).hasMatch(),
                 qPrintable(journal));
    }

    void texteSecondes_data()
    {
        QTest::addColumn<double>("secondes");
        QTest::addColumn<QString>("texte");
        // One decimal, rounded half away from the middle, with a dot and no thousands separator,
        // even though a French default locale is set.
        QTest::newRow("zéro") << 0.0 << u"0.0"_s;
        QTest::newRow("arrondi vers le bas") << 0.04 << u"0.0"_s;
        QTest::newRow("arrondi vers le haut") << 0.96 << u"1.0"_s;
        QTest::newRow("une décimale") << 12.34 << u"12.3"_s;
        QTest::newRow("sans séparateur de milliers") << 1799.97 << u"1800.0"_s;
    }

    void texteSecondes()
    {
        QFETCH(double, secondes);
        QFETCH(QString, texte);
        // The previous default is restored before comparing, because a failing QCOMPARE returns at
        // once and would leave French as the default for later cases.
        const QLocale avant;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QString obtenu = ActionsMiseAJour::texteSecondes(secondes);
        QLocale::setDefault(avant);
        QCOMPARE(obtenu, texte);
    }

    // Sparkle and Electron applications are opened, or brought to the front when they run.
    void ouvertOuDevant_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("enCours");
        QTest::addColumn<QString>("ligne");
        const QString sparkle = u"Sparkle com.exemple.machin : vérification demandée, app ouverte\n"_s;
        const QString electron = u"Electron com.exemple.machin : app lancée\n"_s;
        QTest::newRow("Sparkle fermée") << FamilleApp::sparkle << false << sparkle;
        QTest::newRow("Sparkle ouverte") << FamilleApp::sparkle << true << sparkle;
        QTest::newRow("Electron fermée") << FamilleApp::electron << false << electron;
        QTest::newRow("Electron ouverte") << FamilleApp::electron << true << electron;
    }

    void ouvertOuDevant()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(bool, enCours);
        QFETCH(QString, ligne);

        Banc banc;
        banc.enCours = enCours;
        // Whether the app runs decides between bringing it to the front and opening it.
        const std::optional<ResultatAction> resultat = finir(banc.actions.mettreAJour(uneApp(famille), std::nullopt)).valeur;
        // Running: only brought to the front, with no preference write, no opening and no journal.
        if (enCours) {
            QCOMPARE(resultat, ResultatAction::appOuverte());
            QCOMPARE(banc.devant, QStringList{chemin});
            QVERIFY(banc.stockage->ecritures.isEmpty());
            QVERIFY(banc.ouvertures.isEmpty());
            QVERIFY(!banc.journalExiste());
            return;
        }
        QCOMPARE(resultat, ResultatAction::ouvert());
        QVERIFY(banc.devant.isEmpty());
        // Closed: the bundle is opened as a file address after the journal line was written.
        QCOMPARE(banc.ouvertures, ouvertureFichier(chemin, ligne));
        QCOMPARE(banc.journal(), ligne);
        QList<StockageFactice::Ecriture> ecritures;
        // A Sparkle app also gets SULastCheckTime set to the epoch, in its own identifier's
        // domain; Electron gets no write.
        if (famille == FamilleApp::sparkle)
            ecritures.append({u"SULastCheckTime"_s, QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), identifiant});
        QCOMPARE(banc.stockage->ecritures, ecritures);
    }

    void familleMicrosoft_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<bool>("enCours");
        QTest::addColumn<bool>("disponible");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");
        QTest::addColumn<int>("installations");
        // Rows: no identifier fails without installing; a closed app runs the tool once, and with
        // relue left unset the re-read fails, so nothing counts as installed; an open app gets
        // Microsoft AutoUpdate opened; an open app without the tool reports the tool missing.
        QTest::newRow("sans identifiant") << std::optional<QString>() << false << true
                                          << std::optional(ResultatAction::echec(QString())) << 0;
        QTest::newRow("fermée") << std::optional(u"MSWD2019"_s) << false << true
                                << std::optional(ResultatAction::rienInstalle(QString())) << 1;
        QTest::newRow("ouverte") << std::optional(u"MSWD2019"_s) << true << true
                                 << std::optional(ResultatAction::ouvert()) << 0;
        QTest::newRow("ouverte, outil absent") << std::optional(u"MSWD2019"_s) << true << false
                                               << std::optional(ResultatAction::microsoftIntrouvable()) << 0;
    }

    void familleMicrosoft()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(bool, enCours);
        QFETCH(bool, disponible);
        QFETCH(std::optional<ResultatAction>, attendu);
        QFETCH(int, installations);

        Banc banc;
        banc.enCours = enCours;
        banc.microsoft->estDisponible = disponible;
        QCOMPARE(finir(banc.actions.mettreAJour(appMicrosoft(id), proposition(u"16.80"_s))).valeur, *attendu);
        QCOMPARE(banc.microsoft->appels.size(), installations);
        QVERIFY(banc.devant.isEmpty());
        if (*attendu == ResultatAction::ouvert()) {
            const QString ligne = u"Microsoft com.exemple.machin : app ouverte, Microsoft AutoUpdate ouvert\n"_s;
            // The executor's own application, not the usual place.
            QCOMPARE(banc.ouvertures, ouvertureFichier(banc.microsoft->autoUpdate(), ligne));
            QCOMPARE(banc.journal(), ligne);
        } else {
            QVERIFY(banc.ouvertures.isEmpty());
            // A journal file exists only when the tool was run.
            QCOMPARE(banc.journalExiste(), installations > 0);
        }
    }

    void gereeAilleurs_data()
    {
        QTest::addColumn<std::optional<Gestionnaire>>("gestionnaire");
        QTest::addColumn<QString>("gestionnaireInstalle");
        QTest::addColumn<QStringList>("cherches");
        QTest::addColumn<QString>("ouvert");
        QTest::addColumn<QString>("ligne");

        const QString cc = u"/Applications/Utilities/Adobe Creative Cloud/ACC/Creative Cloud.app"_s;
        // Creative Cloud and Setapp are looked up by their bundle identifier and opened when
        // found; otherwise the app itself is opened. The journal line names the opened bundle's
        // file name.
        QTest::newRow("Creative Cloud") << std::optional(Gestionnaire::creativeCloud) << cc
                                        << QStringList{u"com.adobe.acc.AdobeCreativeCloud"_s} << cc
                                        << u"Machin : gérée ailleurs, Creative Cloud.app ouvert\n"_s;
        QTest::newRow("Creative Cloud absent") << std::optional(Gestionnaire::creativeCloud) << QString()
                                               << QStringList{u"com.adobe.acc.AdobeCreativeCloud"_s} << chemin
                                               << u"Machin : gérée ailleurs, Machin.app ouvert\n"_s;
        // The lookup's trailing slash is kept in the opened path, while the journal still says
        // "Setapp.app".
        QTest::newRow("Setapp") << std::optional(Gestionnaire::setapp) << u"/Applications/Setapp.app/"_s
                                << QStringList{u"com.setapp.DesktopClient"_s} << u"/Applications/Setapp.app/"_s
                                << u"Machin : gérée ailleurs, Setapp.app ouvert\n"_s;
        // An app that manages itself, or one with no manager, opens itself without any lookup.
        QTest::newRow("l'app elle-même") << std::optional(Gestionnaire::lApp) << QString() << QStringList() << chemin
                                         << u"Machin : gérée ailleurs, Machin.app ouvert\n"_s;
        QTest::newRow("sans gestionnaire") << std::optional<Gestionnaire>() << QString() << QStringList() << chemin
                                           << u"Machin : gérée ailleurs, Machin.app ouvert\n"_s;
    }

    void gereeAilleurs()
    {
        QFETCH(std::optional<Gestionnaire>, gestionnaire);
        QFETCH(QString, gestionnaireInstalle);
        QFETCH(QStringList, cherches);
        QFETCH(QString, ouvert);
        QFETCH(QString, ligne);

        Banc banc;
        banc.enCours = true; // whether it runs is not looked at
        // Makes the manager "installed" under the identifier it is looked up by; with an empty
        // path it stays unknown.
        if (!gestionnaireInstalle.isEmpty() && !cherches.isEmpty())
            banc.appsConnues.insert(cherches.first(), gestionnaireInstalle);
        AppDuMac app = uneApp(FamilleApp::gereeAilleurs);
        app.gestionnaire = gestionnaire;
        QCOMPARE(finir(banc.actions.mettreAJour(app, std::nullopt)).valeur, ResultatAction::ouvert());
        QCOMPARE(banc.cherches, cherches);
        QCOMPARE(banc.ouvertures, ouvertureFichier(ouvert, ligne));
        QCOMPARE(banc.journal(), ligne);
    }

    void autre()
    {
        Banc banc;
        banc.enCours = true;
        // Any other app is opened even while it runs, and nothing is logged.
        QCOMPARE(finir(banc.actions.mettreAJour(uneApp(FamilleApp::autre), std::nullopt)).valeur, ResultatAction::ouvert());
        QCOMPARE(banc.ouvertures, ouvertureFichier(chemin, QString()));
        QVERIFY(!banc.journalExiste());
    }

    void ouvrirMisesAJourStore()
    {
        Banc banc;
        banc.actions.ouvrirMisesAJourStore();
        const QString ligne = u"Store : page Mises à jour ouverte\n"_s;
        // The updates page opens after its journal line is written.
        QCOMPARE(banc.ouvertures, banc.ouverture(u"macappstore://showUpdatesPage"_s, ligne));
        QCOMPARE(banc.journal(), ligne);
    }

    void lectureDeLaSortie_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("derniere");
        QTest::addColumn<QString>("avertissement");

        const QList<std::pair<const char *, QString>> fins{
            {"LF", u"\n"_s},          {"CR", u"\r"_s},          {"CR LF", u"\r\n"_s},
            {"VT", u"\v"_s},          {"FF", u"\f"_s},          {"NEL", u"\u0085"_s},
            {"LS", u"\u2028"_s},      {"PS", u"\u2029"_s},
        };
        // Each line break below ends a line: "Note", "Warning: a", "b" and an empty tail give the
        // last line "b" and the warning "Warning: a".
        for (const auto &[nom, fin] : fins) {
            QTest::addRow("coupure %s", nom) << u"Note"_s + fin + u"Warning: a"_s + fin + u"b"_s + fin + fin
                                             << u"b"_s << u"Warning: a"_s;
        }
        QTest::newRow("vide") << QString() << QString() << QString();
        QTest::newRow("blancs seulement") << u" \n\t\r\n  "_s << QString() << QString();
        QTest::newRow("lignes blanches à la fin") << u"a  \n \t \n\t\n"_s << u"a"_s << QString();
        // Only spaces and tabs are trimmed; the no-break spaces in the next row stay.
        QTest::newRow("espaces et tabulations retirés") << u" \t x y\t \n"_s << u"x y"_s << QString();
        QTest::newRow("autres blancs gardés") << u"a\n\u00a0b\u00a0"_s << u"\u00a0b\u00a0"_s << QString();
        // A warning counts only with the exact case "Warning:" at the start of a trimmed line, so
        // only "Warning:z" qualifies.
        QTest::newRow("casse de Warning") << u"warning: x\nWARNING: y\n\t Warning:z \nfin"_s << u"fin"_s
                                          << u"Warning:z"_s;
        QTest::newRow("Warning au milieu d'une ligne") << u"voir Warning: y"_s << u"voir Warning: y"_s << QString();
        QTest::newRow("premier Warning") << u"Warning: 1\nWarning: 2"_s << u"Warning: 2"_s << u"Warning: 1"_s;
    }

    void lectureDeLaSortie()
    {
        QFETCH(QString, texte);
        QFETCH(QString, derniere);
        QFETCH(QString, avertissement);
        QCOMPARE(ActionsMiseAJour::derniereLigne(texte), derniere);
        QCOMPARE(ActionsMiseAJour::ligneAvertissement(texte), avertissement);
    }

    void applicationOuverte_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<AppEnCours>>("enCours");
        QTest::addColumn<std::optional<qint64>>("trouvee");

        const std::optional<qint64> aucune;
        // A running app matches by identifier or by bundle path. The first match in list order
        // wins, an empty identifier matches only by path, and both comparisons are case-sensitive.
        QTest::newRow("aucune") << identifiant << QList<AppEnCours>() << aucune;
        QTest::newRow("par identifiant") << identifiant
                                         << QList<AppEnCours>{{1, u"/Ailleurs/Autre.app"_s, u"autre"_s},
                                                              {2, u"/Ailleurs/Copie.app"_s, identifiant}}
                                         << std::optional<qint64>(2);
        QTest::newRow("par chemin") << identifiant << QList<AppEnCours>{{3, chemin, u"autre"_s}}
                                    << std::optional<qint64>(3);
        QTest::newRow("la première dans l'ordre, par chemin")
            << identifiant << QList<AppEnCours>{{4, chemin, QString()}, {5, u"/Ailleurs/Copie.app"_s, identifiant}}
            << std::optional<qint64>(4);
        QTest::newRow("la première dans l'ordre, par identifiant")
            << identifiant << QList<AppEnCours>{{6, u"/Ailleurs/Copie.app"_s, identifiant}, {7, chemin, QString()}}
            << std::optional<qint64>(6);
        QTest::newRow("identifiant vide") << QString() << QList<AppEnCours>{{8, u"/Ailleurs/Autre.app"_s, QString()}}
                                          << aucune;
        QTest::newRow("identifiant vide, par chemin")
            << QString() << QList<AppEnCours>{{8, u"/Ailleurs/Autre.app"_s, QString()}, {9, chemin, QString()}}
            << std::optional<qint64>(9);
        QTest::newRow("casse différente") << identifiant
                                          << QList<AppEnCours>{{10, u"/Ailleurs/Autre.app"_s, identifiant.toUpper()},
                                                               {11, chemin.toLower(), QString()}}
                                          << aucune;
    }

    void applicationOuverte()
    {
        QFETCH(QString, id);
        QFETCH(QList<AppEnCours>, enCours);
        QFETCH(std::optional<qint64>, trouvee);
        const AppDuMac app({.chemin = chemin, .nom = u"Machin"_s, .identifiant = id, .famille = FamilleApp::electron});
        const auto ouverte = ActionsMiseAJour::applicationOuverte(app, Plateforme::ReleveEnCours(enCours));
        QCOMPARE(ouverte.has_value(), trouvee.has_value());
        if (ouverte)
            QCOMPARE(ouverte->pid, *trouvee);
    }

    void tokenCask_data()
    {
        QTest::addColumn<QString>("cask");
        QTest::addColumn<bool>("accepte");
        // The accepted rows use lowercase ASCII letters, digits and the characters - @ + _ . only.
        for (const QString &bon : {u"machin"_s, u"visual-studio-code"_s, u"python@3.12"_s, u"c++"_s, u"a_b.c"_s,
                                   u"0ad"_s}) {
            QTest::addRow("accepté %s", qPrintable(bon)) << bon << true;
        }
        // Refused rows: empty, a leading dash, uppercase, whitespace, shell or path characters, a
        // NUL, non-ASCII letters, ".", "..", an inner "..", and a ".rb" name.
        const QList<std::pair<const char *, QString>> douteux{
            {"vide", QString()},
            {"tiret", u"-"_s},
            {"option longue", u"--force"_s},
            {"option courte", u"-v"_s},
            {"majuscule", u"Machin"_s},
            {"espace", u"machin truc"_s},
            {"point-virgule", u"machin;rm"_s},
            {"remontée", u"../machin"_s},
            {"barre", u"machin/truc"_s},
            {"saut de ligne", u"machin\n"_s},
            {"nul", QStringView(u"ma\0chin", 7).toString()},
            {"accent", u"machïn"_s},
            {"pleine chasse", u"\uff4dachin"_s},
            {"dollar", u"$machin"_s},
            {"point", u"."_s},
            {"point point", u".."_s},
            {"deux points dedans", u"machin..truc"_s},
            {"fichier ruby", u"machin.rb"_s},
        };
        for (const auto &[nom, cask] : douteux)
            QTest::addRow("refusé %s", nom) << cask << false;
    }

    void tokenCask()
    {
        QFETCH(QString, cask);
        QFETCH(bool, accepte);

        Banc banc;
        // Differs from the record's 1.9/190, so an accepted cask ends in fait with no proposition.
        banc.relue = Version{u"2.0"_s, u"200"_s};
        // The cask is checked on both paths: calling upgrade directly, and going through the
        // homebrew family.
        const std::optional<ResultatAction> direct = finir(banc.actions.upgrade(uneApp(FamilleApp::homebrew), cask, std::nullopt)).valeur;
        const std::optional<ResultatAction> parFamille =
            finir(banc.actions.mettreAJour(uneApp(FamilleApp::homebrew, cask), std::nullopt)).valeur;
        if (accepte) {
            QCOMPARE(direct, ResultatAction::fait());
            QCOMPARE(parFamille, ResultatAction::fait());
            const QStringList arguments{u"upgrade"_s, u"--cask"_s, u"--greedy"_s, cask};
            QCOMPARE(banc.brew->appels, (QList<QStringList>{arguments, arguments}));
            return;
        }
        QCOMPARE(direct, ResultatAction::echec(QString()));
        QCOMPARE(parFamille, ResultatAction::echec(QString()));
        // A refused cask never reaches brew, is never re-read and leaves no journal.
        QVERIFY(banc.brew->appels.isEmpty());
        QCOMPARE(banc.relectures, 0);
        QVERIFY(!banc.journalExiste());
    }

    void identifiantMicrosoft_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepte");
        // The accepted rows hold only ASCII letters and digits; dashes, spaces, full-width letters
        // and a non-ASCII digit are refused.
        QTest::newRow("Word") << u"MSWD2019"_s << true;
        QTest::newRow("minuscules") << u"msft"_s << true;
        QTest::newRow("vide") << QString() << false;
        QTest::newRow("option") << u"-h"_s << false;
        QTest::newRow("espace") << u"MSWD 2019"_s << false;
        QTest::newRow("tiret") << u"MS-WD"_s << false;
        QTest::newRow("point-virgule") << u"MSWD2019;x"_s << false;
        QTest::newRow("saut de ligne") << u"MSWD2019\n"_s << false;
        QTest::newRow("pleine chasse") << u"\uff2d\uff33\uff37\uff24"_s << false;
        QTest::newRow("chiffre arabe") << u"MSWD\u0662"_s << false;
    }

    void identifiantMicrosoft()
    {
        QFETCH(QString, id);
        QFETCH(bool, accepte);

        Banc banc;
        // Differs from the record's build, so an accepted identifier ends in fait.
        banc.relue = Version{u"16.80"_s, u"16.80.1"_s};
        const std::optional<ResultatAction> resultat = finir(banc.actions.installerMicrosoft(appMicrosoft(id), id, std::nullopt)).valeur;
        if (accepte) {
            QCOMPARE(resultat, ResultatAction::fait());
            QCOMPARE(banc.microsoft->appels, QStringList{id});
            return;
        }
        QCOMPARE(resultat, ResultatAction::echec(QString()));
        QVERIFY(banc.microsoft->appels.isEmpty());
        QCOMPARE(banc.relectures, 0);
        QVERIFY(!banc.journalExiste());
    }

    // Two runs interleave, and the value that started one goes away while its command runs.
    void executionsEntrelacees()
    {
        Banc banc;
        // Held runs wait until liberer(), and the queued answers are handed out in run order.
        banc.brew->retenir = true;
        banc.brew->reponses = {{1, u"Error: premier"_s, Issue::normale}, {1, u"Error: second"_s, Issue::normale}};

        // The copy and the banc reach the same fake brew, as the count of two waiting runs below
        // shows.
        auto copie = std::make_unique<ActionsMiseAJour>(banc.actions);
        auto premiere = copie->upgrade(uneApp(FamilleApp::homebrew), u"premier"_s, std::nullopt);
        auto seconde = banc.actions.mettreAJour(uneApp(FamilleApp::homebrew, u"second"_s), std::nullopt);
        // Spins the event loop until both runs are waiting inside the fake.
        QTRY_COMPARE(banc.brew->enAttente(), 2);
        // The copy that started the first run is destroyed while its command is still waiting; its
        // task must still finish with its own answer.
        copie.reset();
        // Both "lancé" lines are written before either command returns.
        QCOMPARE(banc.journal(), u"brew upgrade --cask --greedy premier : lancé\n"
                                 u"brew upgrade --cask --greedy second : lancé\n"_s);

        banc.brew->liberer();
        QCOMPARE(finir(std::move(premiere)).valeur, ResultatAction::echec(u"Error: premier"_s));
        QCOMPARE(finir(std::move(seconde)).valeur, ResultatAction::echec(u"Error: second"_s));
        // Two at once confirms that the runs overlapped rather than ran one after the other.
        QCOMPARE(banc.brew->maxSimultanes(), 2);
        QCOMPARE(banc.brew->enCours(), 0);
        const QString journal = banc.journal();
        QVERIFY(journal.contains(u"brew upgrade --cask --greedy premier : code 1\n  Error: premier\n"_s));
        QVERIFY(journal.contains(u"brew upgrade --cask --greedy second : code 1\n  Error: second\n"_s));
    }
};

// Runs the cases under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestActionsMiseAJour)
#include "tst_actionsmiseajour.moc"
