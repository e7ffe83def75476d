/*
 * Data-driven Qt tests that pin down what the store reports for an app: its update status, the
 * version pair it displays, its automatic-update state and pause, filtering and search, and the
 * count of apps to update. Each test builds a fresh Tests::BancStore and makes an app with
 * appDeTest. It then seeds the store through modifierEtat (proposals, ignored versions, auto
 * casks, auto failures) or through the bench's fake brew and stockage, and compares the store's
 * answer with the row's expectation. Each _data slot fills a table that QtTest replays row by row
 * through QFETCH in the slot of the same name.
 */
#include "StoreDeTest.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tests::appDeTest;
using Tests::DescriptionApp;

// Lets QTest columns and QFETCH carry std::optional<QString>. In the tables an empty optional
// means "nothing recorded" (no proposal, no ignored version, no failure) rather than an empty
// version string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The display label falls back to the version when affichage is empty, so proposition(u"451")
// proposes "451" shown as "451". The third member is always left empty.
VersionProposee proposition(const QString &version, const QString &affichage = {})
{
    return VersionProposee{version, affichage.isEmpty() ? version : affichage, std::nullopt};
}

// Records the proposal under the app's chemin with the current UTC time, going through
// modifierEtat so the store sees it like any other state change.
void proposer(VaviVaVidStore &store, const AppDuMac &app, const VersionProposee &proposee)
{
    store.modifierEtat([&](Etat &etat) {
        etat.proposees.insert(app.chemin(), {proposee, QDateTime::currentDateTimeUtc()});
    });
}

// Keeps the store's order, so a QCOMPARE on the result checks order as well as membership.
QStringList noms(const QList<AppDuMac> &apps)
{
    QStringList resultat;
    for (const AppDuMac &app : apps)
        resultat.append(app.nom());
    return resultat;
}

} // namespace

// QtTest runs every private slot as a test function; for a slot with a matching _data slot it
// first builds the table, then calls the test once per row.
class TestStoreStatuts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each family follows its own comparison rule. Sparkle compares builds, so 450 vs 451 needs an
    // update although version 9.9 looks higher, and it falls back to versions without a build.
    // Homebrew compares build "1.2.3" with the catalogue, not "1.2". Microsoft is unknown without
    // a build. Electron's "2024.1" vs "3" cannot be compared. gereeAilleurs wins even when a
    // proposal exists. An iPhone app stays unknown even with a newer proposal.
    void statut_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("iPhone");
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<std::optional<QString>>("ignoree");
        QTest::addColumn<StatutApp>("attendu");

        const std::optional<QString> rien;
        // Wraps a UTF-16 literal in a filled optional; rien is the empty one.
        const auto v = [](const char16_t *texte) { return std::optional<QString>(QString::fromUtf16(texte)); };
        using F = FamilleApp;
        using S = StatutApp;

        QTest::newRow("gérée ailleurs malgré une proposition") << F::gereeAilleurs << u"1.0"_s << QString() << false << v(u"9.0") << rien << S::gereeAilleurs;
        QTest::newRow("sans proposition") << F::appStore << u"1.0"_s << QString() << false << rien << rien << S::inconnue;
        QTest::newRow("store plus ancienne") << F::appStore << u"1.0"_s << QString() << false << v(u"1.1") << rien << S::miseAJour;
        QTest::newRow("store égale") << F::appStore << u"1.1"_s << QString() << false << v(u"1.1") << rien << S::aJour;
        QTest::newRow("store plus récente") << F::appStore << u"2.0"_s << QString() << false << v(u"1.1") << rien << S::aJour;
        QTest::newRow("iPhone plus ancienne") << F::appStore << u"1.0"_s << QString() << true << v(u"2.0") << rien << S::inconnue;
        QTest::newRow("brew, build au niveau du catalogue") << F::homebrew << u"1.2"_s << u"1.2.3"_s << false << v(u"1.2.3") << rien << S::aJour;
        QTest::newRow("brew, catalogue plus loin que le build") << F::homebrew << u"1.2"_s << u"1.2.3"_s << false << v(u"1.2.4") << rien << S::miseAJour;
        QTest::newRow("autre comme brew") << F::autre << u"1.0"_s << QString() << false << v(u"1.1") << rien << S::miseAJour;
        QTest::newRow("sparkle par le build") << F::sparkle << u"9.9"_s << u"450"_s << false << v(u"451") << rien << S::miseAJour;
        QTest::newRow("sparkle build égal") << F::sparkle << u"1.0"_s << u"451"_s << false << v(u"451") << rien << S::aJour;
        QTest::newRow("sparkle sans build") << F::sparkle << u"3.0"_s << QString() << false << v(u"3.1") << rien << S::miseAJour;
        QTest::newRow("microsoft sans build") << F::microsoft << u"16.80"_s << QString() << false << v(u"16.81") << rien << S::inconnue;
        QTest::newRow("microsoft par le build") << F::microsoft << u"16.80"_s << u"16.80.1"_s << false << v(u"16.81") << rien << S::miseAJour;
        QTest::newRow("electron incomparable") << F::electron << u"2024.1"_s << QString() << false << v(u"3") << rien << S::inconnue;
        // An ignored version equal to the proposal gives ignoree, while a proposal past it (2.1
        // over ignored 2.0) is offered again as miseAJour.
        QTest::newRow("version ignorée") << F::electron << u"1.0"_s << QString() << false << v(u"2.0") << v(u"2.0") << S::ignoree;
        QTest::newRow("une version plus loin que l'ignorée") << F::electron << u"1.0"_s << QString() << false << v(u"2.1") << v(u"2.0") << S::miseAJour;
    }

    void statut()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, iPhone);
        QFETCH(std::optional<QString>, proposee);
        QFETCH(std::optional<QString>, ignoree);
        QFETCH(StatutApp, attendu);

        Tests::BancStore banc;
        const AppDuMac app = appDeTest({.nom = u"App"_s, .famille = famille, .version = version, .build = build,
                                        .appIPhone = iPhone});
        // Proposals and ignored versions are optional per row and are keyed by the app's chemin,
        // the same key proposer uses.
        if (proposee)
            proposer(*banc.store, app, proposition(*proposee));
        if (ignoree)
            banc.store->modifierEtat([&](Etat &etat) { etat.ignorees.insert(app.chemin(), *ignoree); });
        QCOMPARE(banc.store->statut(app), attendu);
    }

    // The expected pairs show a build appended in parentheses only when both sides would otherwise
    // read the same. For example, sparkle 3.1 build 310 against proposal 312 shown as 3.1 gives
    // "3.1 (310)" and "3.1 (312)", while a label of 3.2 drops builds. Homebrew never shows builds.
    // Without a proposal the new side is empty.
    void versionsAffichees_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<QString>("affichage");
        QTest::addColumn<QString>("installee");
        QTest::addColumn<QString>("nouvelle");

        const std::optional<QString> rien;
        QTest::newRow("sans proposition") << FamilleApp::sparkle << u"3.1"_s << u"310"_s << rien << QString() << u"3.1"_s << QString();
        QTest::newRow("sparkle, même version, builds différents") << FamilleApp::sparkle << u"3.1"_s << u"310"_s << std::optional(u"312"_s) << u"3.1"_s << u"3.1 (310)"_s << u"3.1 (312)"_s;
        QTest::newRow("microsoft, même version") << FamilleApp::microsoft << u"16.8"_s << u"16.8.1"_s << std::optional(u"16.8.2"_s) << u"16.8"_s << u"16.8 (16.8.1)"_s << u"16.8 (16.8.2)"_s;
        QTest::newRow("sparkle, version affichée plus loin") << FamilleApp::sparkle << u"3.1"_s << u"310"_s << std::optional(u"400"_s) << u"3.2"_s << u"3.1"_s << u"3.2"_s;
        QTest::newRow("brew, jamais de build") << FamilleApp::homebrew << u"3.1"_s << u"310"_s << std::optional(u"312"_s) << u"3.1"_s << u"3.1"_s << u"3.1"_s;
        // An empty affichage makes proposition use "2.0" itself as the label, which is what the
        // new side shows.
        QTest::newRow("store") << FamilleApp::appStore << u"1.0"_s << QString() << std::optional(u"2.0"_s) << QString() << u"1.0"_s << u"2.0"_s;
    }

    void versionsAffichees()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(std::optional<QString>, proposee);
        QFETCH(QString, affichage);
        QFETCH(QString, installee);
        QFETCH(QString, nouvelle);

        Tests::BancStore banc;
        const AppDuMac app = appDeTest({.nom = u"App"_s, .famille = famille, .version = version, .build = build});
        if (proposee)
            proposer(*banc.store, app, proposition(*proposee, affichage));
        // The braced Paire needs parentheses, otherwise its comma would split the macro's
        // arguments.
        QCOMPARE(banc.store->versionsAffichees(app), (FormatVersions::Paire{installee, nouvelle}));
    }

    // For homebrew the state depends on having a cask, brew being available and the cask being
    // listed in casksAuto; without a cask or without brew it is indisponible. Permitted sparkle
    // apps read two preference keys and are actif only when both are true. Non-permitted sparkle,
    // microsoft and electron are regleDansLApp. Store, gereeAilleurs and autre are indisponible,
    // autre even with a cask.
    void etatAuto_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("cask");
        QTest::addColumn<bool>("brewPresent");
        QTest::addColumn<bool>("enAuto");
        QTest::addColumn<bool>("autoPermise");
        // An invalid QVariant means neither preference key is written at all.
        QTest::addColumn<QVariant>("miseAJourAuto");
        QTest::addColumn<EtatAuto>("attendu");

        using F = FamilleApp;
        using E = EtatAuto;
        QTest::newRow("cask en auto") << F::homebrew << true << true << true << false << QVariant() << E::actif;
        QTest::newRow("cask hors auto") << F::homebrew << true << true << false << false << QVariant() << E::inactif;
        QTest::newRow("cask, brew absent") << F::homebrew << true << false << true << false << QVariant() << E::indisponible;
        QTest::newRow("brew sans cask") << F::homebrew << false << true << true << false << QVariant() << E::indisponible;
        QTest::newRow("sparkle, les deux clés") << F::sparkle << false << true << false << true << QVariant(true) << E::actif;
        QTest::newRow("sparkle, une clé non") << F::sparkle << false << true << false << true << QVariant(false) << E::inactif;
        QTest::newRow("sparkle non permis") << F::sparkle << false << true << false << false << QVariant(true) << E::regleDansLApp;
        QTest::newRow("microsoft") << F::microsoft << false << true << false << false << QVariant() << E::regleDansLApp;
        QTest::newRow("electron") << F::electron << false << true << false << false << QVariant() << E::regleDansLApp;
        QTest::newRow("store") << F::appStore << false << true << false << false << QVariant() << E::indisponible;
        QTest::newRow("gérée ailleurs") << F::gereeAilleurs << false << true << false << false << QVariant() << E::indisponible;
        QTest::newRow("autre avec cask") << F::autre << true << true << true << false << QVariant() << E::indisponible;
    }

    void etatAuto()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(bool, cask);
        QFETCH(bool, brewPresent);
        QFETCH(bool, enAuto);
        QFETCH(bool, autoPermise);
        QFETCH(QVariant, miseAJourAuto);
        QFETCH(EtatAuto, attendu);

        Tests::BancStore banc;
        banc.brew->estDisponible = brewPresent;
        const AppDuMac app = appDeTest({.nom = u"App"_s, .famille = famille,
                                        .cask = cask ? std::optional(u"app"_s) : std::nullopt,
                                        .autoPermiseParLApp = autoPermise});
        if (enAuto)
            banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"app"_s); });
        // SUEnableAutomaticChecks is always written true, so only SUAutomaticallyUpdate decides
        // between actif and inactif in the sparkle rows.
        if (miseAJourAuto.isValid()) {
            banc.stockage->valeurs.insert({app.identifiant(), u"SUEnableAutomaticChecks"_s}, true);
            banc.stockage->valeurs.insert({app.identifiant(), u"SUAutomaticallyUpdate"_s}, miseAJourAuto);
        }
        QCOMPARE(banc.store->etatAuto(app), attendu);
    }

    // A pause is expected only when brew is present, the cask is in auto, a proposal exists and
    // the recorded failure names exactly the proposed version. A failure on 1.9 while 2.0 is
    // proposed does not pause.
    void autoEnPause_data()
    {
        QTest::addColumn<bool>("brewPresent");
        QTest::addColumn<bool>("enAuto");
        QTest::addColumn<std::optional<QString>>("proposee");
        QTest::addColumn<std::optional<QString>>("echec");
        QTest::addColumn<bool>("attendu");

        const std::optional<QString> rien;
        const std::optional<QString> v2(u"2.0"_s);
        QTest::newRow("échec de la version proposée") << true << true << v2 << v2 << true;
        QTest::newRow("échec d'une autre version") << true << true << v2 << std::optional(u"1.9"_s) << false;
        QTest::newRow("pas d'échec") << true << true << v2 << rien << false;
        QTest::newRow("sans proposition") << true << true << rien << v2 << false;
        QTest::newRow("hors auto") << true << false << v2 << v2 << false;
        QTest::newRow("brew absent") << false << true << v2 << v2 << false;
    }

    void autoEnPause()
    {
        QFETCH(bool, brewPresent);
        QFETCH(bool, enAuto);
        QFETCH(std::optional<QString>, proposee);
        QFETCH(std::optional<QString>, echec);
        QFETCH(bool, attendu);

        Tests::BancStore banc;
        banc.brew->estDisponible = brewPresent;
        const AppDuMac app = appDeTest({.nom = u"App"_s, .famille = FamilleApp::homebrew, .cask = u"app"_s});
        // Auto membership and failures go in one state change, and the proposal is added
        // afterwards through proposer. Failures are keyed by chemin, casks by cask name.
        banc.store->modifierEtat([&](Etat &etat) {
            if (enAuto)
                etat.casksAuto.insert(u"app"_s);
            if (echec)
                etat.echecsAuto.insert(app.chemin(), *echec);
        });
        if (proposee)
            proposer(*banc.store, app, proposition(*proposee));
        QCOMPARE(banc.store->autoEnPause(app), attendu);
    }

    // With brew left at the bench default the first answer is inactif. The test then expects the
    // same answer after the cask is added to casksAuto, so an auto state once computed for an app
    // is kept, not recomputed on a state change.
    void etatAutoGardeEnCache()
    {
        Tests::BancStore banc;
        const AppDuMac app = appDeTest({.nom = u"App"_s, .famille = FamilleApp::homebrew, .cask = u"app"_s});
        QCOMPARE(banc.store->etatAuto(app), EtatAuto::inactif);
        banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"app"_s); });
        QCOMPARE(banc.store->etatAuto(app), EtatAuto::inactif);
        QCOMPARE(banc.store->filtrer(FiltreApps::enAuto, {}), QList<AppDuMac>());
    }

    // Against the apps set up in filtrer: "A jour" matches its 2.0 proposal and "Cask auto" is up
    // to date yet still listed under enAuto. "Outil" has no version but a proposal, so it is
    // expected among updates. Whitespace-only searches match everything. Search is trimmed,
    // ignores case, covers accented letters ("GÉRÉE") and also matches the identifier ("word"
    // finds org.wordsmith.outil).
    void filtrer_data()
    {
        QTest::addColumn<FiltreApps>("filtre");
        QTest::addColumn<QString>("recherche");
        QTest::addColumn<QStringList>("attendus");

        const QStringList toutes{u"A jour"_s,  u"Microsoft Word"_s, u"Ignorée"_s,
                                 u"Gérée"_s,   u"Inconnue"_s,       u"Cask auto"_s, u"Outil"_s};
        QTest::newRow("toutes") << FiltreApps::toutes << QString() << toutes;
        QTest::newRow("à mettre à jour") << FiltreApps::aMettreAJour << QString() << QStringList{u"Microsoft Word"_s, u"Outil"_s};
        QTest::newRow("en auto, même à jour") << FiltreApps::enAuto << QString() << QStringList{u"Cask auto"_s};
        QTest::newRow("ignorées") << FiltreApps::ignorees << QString() << QStringList{u"Ignorée"_s};
        QTest::newRow("gérées ailleurs") << FiltreApps::gereesAilleurs << QString() << QStringList{u"Gérée"_s};
        QTest::newRow("inconnues") << FiltreApps::inconnue << QString() << QStringList{u"Inconnue"_s};
        QTest::newRow("recherche faite de blancs") << FiltreApps::toutes << u" \t "_s << toutes;
        QTest::newRow("nom ou identifiant, sans la casse") << FiltreApps::toutes << u"\tword "_s << QStringList{u"Microsoft Word"_s, u"Outil"_s};
        QTest::newRow("recherche et filtre") << FiltreApps::aMettreAJour << u"MICRO"_s << QStringList{u"Microsoft Word"_s};
        QTest::newRow("accents gardés") << FiltreApps::toutes << u"GÉRÉE"_s << QStringList{u"Gérée"_s};
        QTest::newRow("rien") << FiltreApps::toutes << u"zzz"_s << QStringList();
    }

    void filtrer()
    {
        QFETCH(FiltreApps, filtre);
        QFETCH(QString, recherche);
        QFETCH(QStringList, attendus);

        Tests::BancStore banc;
        const QList<AppDuMac> apps{
            appDeTest({.nom = u"A jour"_s, .famille = FamilleApp::electron, .version = u"2.0"_s}),
            appDeTest({.nom = u"Microsoft Word"_s, .famille = FamilleApp::electron, .version = u"1.0"_s}),
            appDeTest({.nom = u"Ignorée"_s, .famille = FamilleApp::electron, .version = u"1.0"_s}),
            appDeTest({.nom = u"Gérée"_s, .famille = FamilleApp::gereeAilleurs}),
            appDeTest({.nom = u"Inconnue"_s, .famille = FamilleApp::electron}),
            appDeTest({.nom = u"Cask auto"_s, .famille = FamilleApp::homebrew, .version = u"2.0"_s, .cask = u"auto"_s}),
            appDeTest({.nom = u"Outil"_s, .famille = FamilleApp::electron, .identifiant = u"org.wordsmith.outil"_s}),
        };
        banc.store->setApps(apps);
        // Indices 3 ("Gérée") and 4 ("Inconnue") get no proposal; every other app is offered 2.0.
        for (const int i : {0, 1, 2, 5, 6})
            proposer(*banc.store, apps.at(i), proposition(u"2.0"_s));
        banc.store->modifierEtat([&](Etat &etat) {
            etat.ignorees.insert(apps.at(2).chemin(), u"2.0"_s);
            etat.casksAuto.insert(u"auto"_s);
        });
        QCOMPARE(noms(banc.store->filtrer(filtre, recherche)), attendus);
    }

    // Z and M have no version and count as needing 2.0, while A at 3.0 is already past it. The
    // expected Z, M order follows setApps, not the alphabet.
    void aMettreAJourSuitLaListe()
    {
        Tests::BancStore banc;
        const QList<AppDuMac> apps{
            appDeTest({.nom = u"Z"_s, .famille = FamilleApp::electron}),
            appDeTest({.nom = u"A"_s, .famille = FamilleApp::electron, .version = u"3.0"_s}),
            appDeTest({.nom = u"M"_s, .famille = FamilleApp::electron}),
        };
        banc.store->setApps(apps);
        for (const AppDuMac &app : apps)
            proposer(*banc.store, app, proposition(u"2.0"_s));
        QCOMPARE(noms(banc.store->aMettreAJour()), (QStringList{u"Z"_s, u"M"_s}));
        QCOMPARE(banc.store->nombreAMettreAJour(), 2);

        // The count follows each change of the state and of the list.
        banc.store->modifierEtat([&](Etat &etat) { etat.ignorees.insert(apps.at(0).chemin(), u"2.0"_s); });
        QCOMPARE(banc.store->nombreAMettreAJour(), 1);
        // etat() is copied into a local Etat and pushed back whole with setEtat. This is a second
        // way to change state besides modifierEtat, and the count must follow it too.
        Etat sansPropositions = banc.store->etat();
        sansPropositions.proposees.remove(apps.at(2).chemin());
        banc.store->setEtat(sansPropositions);
        QCOMPARE(banc.store->nombreAMettreAJour(), 0);
        banc.store->setApps({apps.at(1)});
        // Only A remains, and proposing 4.0 over its 3.0 makes it the single app to update.
        proposer(*banc.store, apps.at(1), proposition(u"4.0"_s));
        QCOMPARE(banc.store->nombreAMettreAJour(), 1);
        banc.store->setApps({});
        QCOMPARE(banc.store->nombreAMettreAJour(), 0);
    }
};

// Generates a main with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStoreStatuts)
#include "tst_storestatuts.moc"
