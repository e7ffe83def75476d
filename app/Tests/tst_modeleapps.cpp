// The list model of the store's applications and the check texts: what follows which signal,
// what views are told, and the operations the rows start.
#include "GestionnaireReglages.h"
#include "IconesApps.h"
#include "MaisonDeTest.h"
#include "ModeleApps.h"
#include "Reglages.h"
#include "TextesStore.h"

#include "MisesAJourDeTest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Tessolin::Tests;
using Tessolin::AppDuMac;
using Tessolin::FamilleApp;
using Tessolin::ResultatAction;
using Tessolin::StatutApp;

namespace {

// Builds a Sparkle application at version 1.0, build 100, whose own preferences allow automatic
// updates. The Sketch row built from it in autoSuitLeStore shows the Interrupteur switch.
AppDuMac appSparkle(const QString &nom)
{
    DescriptionApp d;
    d.nom = nom;
    d.famille = FamilleApp::sparkle;
    d.version = u"1.0"_s;
    d.build = u"100"_s;
    d.autoPermiseParLApp = true;
    return appDeTest(d);
}

// Preferences that take no write: the application keeps its own settings. Each write waits
// until the test lets it go, so that the test sees the switch while the store sets it.
class StockageSourd final : public Tessolin::StockageReglages
{
public:
    // Atomic because the store writes preferences off the main thread while the test thread sets
    // this flag.
    std::atomic_bool libre = false;

    std::optional<QVariant> lire(const QString &, const QString &) const override { return std::nullopt; }
    // Polls `libre` every 5 ms for at most 1000 turns, so a write returns about five seconds later
    // at the latest even if the test never sets the flag. Nothing is kept, so `lire` still gives
    // nullopt afterwards.
    void ecrire(const QString &, const std::optional<QVariant> &, const QString &) override
    {
        for (int i = 0; i < 1000 && !libre; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

// Finds the row through `rang` and the role number through `role`. Tests pass only paths and role
// names they expect to exist, since `rang` gives -1 for an unknown path and `role` gives -1 for an
// unknown name.
QVariant valeur(const ModeleApps &modele, const QString &chemin, const char *role)
{
    return modele.data(modele.index(modele.rang(chemin)), ModeleApps::role(role));
}

// Starts recording when it is built, so a test that builds it after the model counts only the
// signals that follow, not the model's first fill.
struct Espions {
    explicit Espions(ModeleApps &modele)
        : changees(&modele, &ModeleApps::dataChanged)
        , reinitialisations(&modele, &ModeleApps::modelReset)
        , inserees(&modele, &ModeleApps::rowsInserted)
        , retirees(&modele, &ModeleApps::rowsRemoved)
    {
    }

    QSignalSpy changees;
    QSignalSpy reinitialisations;
    QSignalSpy inserees;
    QSignalSpy retirees;
};

} // namespace

class TestModeleApps : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the settings, icons and address handlers
    // that the rows read.
    std::unique_ptr<Composition> m_maison;

    // The settings of the current composition. Changing their language is how the tests provoke
    // translated rows and texts.
    AppSettings &reglages() { return m_maison->preparerCommuns().reglages; }
    ServicesLignes services() { return m_maison->servicesLignes(); }

private Q_SLOTS:
    // English is forced so that the expected texts such as "Update" and "Not checked yet" match
    // from the first read.
    void init()
    {
        m_maison = std::make_unique<Composition>(Ilvaren::Tests::optionsDeTest());
        reglages().setLanguageChoice(u"en"_s);
    }
    // Drops the composition so that no settings, icons or handlers carry over into the next test
    // function.
    void cleanup() { m_maison.reset(); }

    // One application of each family, and only the Homebrew one is offered 2.0. The rows keep the
    // order given to `installer`: Firefox, Sketch, Pages.
    void lignesDuStore()
    {
        BancMisesAJour banc;
        const AppDuMac brew = appBrew(u"Firefox"_s, u"firefox"_s);
        const AppDuMac sparkle = appSparkle(u"Sketch"_s);
        const AppDuMac store = appDeFamille(u"Pages"_s, FamilleApp::appStore);
        banc.installer({brew, sparkle, store});
        banc.proposer(brew, u"2.0"_s);
        ModeleApps modele(banc.store.get(), services());
        // Checks the model's indexes and signals for consistency as the test runs, and turns any
        // breach into a QtTest failure.
        QAbstractItemModelTester testeur(&modele, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(modele.rowCount(), 3);
        QCOMPARE(modele.property("count").toInt(), 3);
        QCOMPARE(modele.rang(sparkle.chemin()), 1);
        QCOMPARE(modele.data(modele.index(0), Qt::DisplayRole).toString(), u"Firefox"_s);
        QCOMPARE(valeur(modele, brew.chemin(), "chemin").toString(), brew.chemin());
        QCOMPARE(valeur(modele, brew.chemin(), "statut").toString(), u"miseAJour"_s);
        QCOMPARE(valeur(modele, brew.chemin(), "versionInstallee").toString(), u"1.0"_s);
        QCOMPARE(valeur(modele, brew.chemin(), "versionNouvelle").toString(), u"2.0"_s);
        QCOMPARE(valeur(modele, brew.chemin(), "formeAction").toInt(), int(FormeAction::MettreAJour));
        QCOMPARE(valeur(modele, brew.chemin(), "formeAuto").toInt(), int(FormeAuto::Interrupteur));
        QCOMPARE(valeur(modele, sparkle.chemin(), "titreFamille").toString(), u"The app (Sparkle)"_s);
        // Without an offered version, the Sparkle row's raw `versionNouvelle` is empty. The
        // display text `texteNouvelle` is checked on the App Store row and reads "Unknown
        // version".
        QCOMPARE(valeur(modele, sparkle.chemin(), "versionNouvelle").toString(), QString());
        QCOMPARE(valeur(modele, store.chemin(), "formeAuto").toInt(), int(FormeAuto::Rien));
        QCOMPARE(valeur(modele, store.chemin(), "texteNouvelle").toString(), u"Unknown version"_s);

        // The whole row for QML, the same values as the roles.
        const auto ligne = modele.data(modele.index(0), ModeleApps::roleLigne).value<RangeeApp>();
        QCOMPARE(ligne.nom, u"Firefox"_s);
        QCOMPARE(ligne.texteAction, u"Update"_s);
        // QML reads the whole row under the name "ligne", next to one role per field.
        QCOMPARE(modele.roleNames().value(ModeleApps::roleLigne), "ligne"_ba);
        QCOMPARE(modele.roleNames().value(ModeleApps::role("cleTriAction")), "cleTriAction"_ba);
        // A name that is not a role gives -1 rather than a valid role number.
        QCOMPARE(ModeleApps::role("inconnu"), -1);
    }

    // A revision only tells views of the rows that changed, and of their roles that changed.
    void revisionSansReinitialisation()
    {
        BancMisesAJour banc;
        const QList<AppDuMac> apps {appBrew(u"A"_s, u"a"_s), appBrew(u"B"_s, u"b"_s), appBrew(u"C"_s, u"c"_s)};
        banc.installerAvecMiseAJour(apps);
        ModeleApps modele(banc.store.get(), services());
        QAbstractItemModelTester testeur(&modele, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Espions espions(modele);

        // Skipping B changes only row 1. Both ends of the single dataChanged range are row 1.
        banc.store->ignorer(apps.at(1));
        QTRY_COMPARE(espions.changees.count(), 1);
        QCOMPARE(espions.changees.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(espions.changees.at(0).at(1).toModelIndex().row(), 1);
        const auto roles = espions.changees.at(0).at(2).value<QList<int>>();
        QVERIFY(roles.contains(ModeleApps::role("statut")));
        QVERIFY(roles.contains(ModeleApps::role("formeAction")));
        QVERIFY(roles.contains(ModeleApps::roleLigne));
        // The name is not announced, because skipping leaves the record untouched.
        QVERIFY(!roles.contains(ModeleApps::role("nom")));
        QCOMPARE(valeur(modele, apps.at(1).chemin(), "texteNouvelle").toString(), u"2.0 skipped"_s);
        QCOMPARE(valeur(modele, apps.at(1).chemin(), "texteAction").toString(), u"Stop skipping"_s);

        // Several signals in one turn make one refresh; nothing changed, nothing is told.
        espions.changees.clear();
        // Two store signals in one turn with nothing changed. `qWait(0)` and `processEvents` let
        // the deferred refresh run before the spies are counted.
        banc.store->modifierEtat([](Tessolin::Etat &) {});
        banc.store->enregistrer();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(espions.changees.count(), 0);
        QCOMPARE(espions.reinitialisations.count(), 0);
        QCOMPARE(espions.inserees.count() + espions.retirees.count(), 0);
    }

    // Rows are worked out when first read; one nobody read yet is told of every role its
    // change can move, one read of those that did move, and each reads the new values.
    void changementDUneLigne_data()
    {
        // Each row names a change, says whether the row was read before it, and gives two lists:
        // roles dataChanged must list and roles it must leave out.
        QTest::addColumn<QString>("changement");
        QTest::addColumn<bool>("lueAvant");
        QTest::addColumn<QList<QByteArray>>("nommes");
        QTest::addColumn<QList<QByteArray>>("tus");

        // Roles taken from the application record itself. Neither a skip nor a language change can
        // move them.
        const QList<QByteArray> duRecord{"nom", "identifiant", "chemin"};
        // Each change runs twice: once on a row never computed, once on a row already read. Both
        // must announce the same roles.
        for (const bool lue : {false, true}) {
            const char *suffixe = lue ? " lue" : " pas lue";
            QTest::addRow("ignoree%s", suffixe)
                << u"ignoree"_s << lue << QList<QByteArray>{"statut", "formeAction", "texteNouvelle"} << duRecord;
            QTest::addRow("renommee%s", suffixe)
                << u"renommee"_s << lue << QList<QByteArray>{"nom", "nomAction"} << QList<QByteArray>{"chemin"};
            QTest::addRow("langue%s", suffixe)
                << u"langue"_s << lue << QList<QByteArray>{"texteAction", "texteIgnorer"} << duRecord;
        }
    }
    void changementDUneLigne()
    {
        QFETCH(QString, changement);
        QFETCH(bool, lueAvant);
        QFETCH(QList<QByteArray>, nommes);
        QFETCH(QList<QByteArray>, tus);

        BancMisesAJour banc;
        const AppDuMac a = appBrew(u"A"_s, u"a"_s);
        banc.installerAvecMiseAJour({a});
        ModeleApps modele(banc.store.get(), services());
        // Reading a role here makes the model compute and keep the row before the spy is attached.
        if (lueAvant)
            QCOMPARE(valeur(modele, a.chemin(), "texteAction").toString(), u"Update"_s);
        QSignalSpy changees(&modele, &ModeleApps::dataChanged);

        // Same path and cask as `a` with only a new name, so the store's list keeps the same row
        // in place rather than inserting and removing one.
        DescriptionApp renommee;
        renommee.nom = u"Autre nom"_s;
        renommee.famille = FamilleApp::homebrew;
        renommee.cask = u"a"_s;
        renommee.chemin = a.chemin();
        if (changement == u"ignoree"_s)
            banc.store->ignorer(a);
        else if (changement == u"renommee"_s)
            banc.store->setApps({appDeTest(renommee)});
        else
            reglages().setLanguageChoice(u"de"_s);
        // The refresh is deferred to the event loop, hence the polling compare.
        QTRY_COMPARE(changees.count(), 1);
        const auto roles = changees.at(0).at(2).value<QList<int>>();
        QVERIFY(roles.contains(ModeleApps::roleLigne));
        for (const QByteArray &role : nommes)
            QVERIFY2(roles.contains(ModeleApps::role(role)), role.constData());
        for (const QByteArray &role : tus)
            QVERIFY2(!roles.contains(ModeleApps::role(role)), role.constData());
        // The display role follows the name, so only the rename should list it.
        QCOMPARE(roles.contains(Qt::DisplayRole), changement == u"renommee"_s);

        // Computes the expected row straight from the store's first application with the current
        // language and today's date. Comparing it whole with the model's row shows no stale cached
        // field survived the change.
        const RangeeApp attendue = RangeeApp::calculer(*banc.store, banc.store->apps().constFirst(),
            reglages().language(), QDate::currentDate(), false);
        QVERIFY(modele.rangee(0) == attendue);
        QCOMPARE(modele.data(modele.index(0), Qt::DisplayRole).toString(), attendue.nom);
    }

    // A view that reads rows while it is told of a reset reads them in the language that the
    // reset came with.
    void lectureDansUneReinitialisation()
    {
        BancMisesAJour banc;
        const AppDuMac a = appSparkle(u"A"_s);
        const AppDuMac b = appSparkle(u"B"_s);
        banc.installer({a, b});
        ModeleApps modele(banc.store.get(), services());
        QString lue;
        connect(&modele, &ModeleApps::modelReset, &modele,
            [&] { lue = valeur(modele, a.chemin(), "titreFamille").toString(); });

        // Swapping A and B changes their order, which makes the model reset. The language changes
        // in the same turn, before events run, so the row read from the modelReset slot must
        // already be German.
        banc.store->setApps({b, a});
        reglages().setLanguageChoice(u"de"_s);
        QTRY_COMPARE(lue, u"Die App (Sparkle)"_s);
    }

    // The operations of a row find the store's application of its path, even when the store's
    // list changed order since the model last followed it.
    void operationsParLeChemin()
    {
        BancMisesAJour banc;
        const QList<AppDuMac> apps {appBrew(u"A"_s, u"a"_s), appBrew(u"B"_s, u"b"_s), appBrew(u"C"_s, u"c"_s)};
        banc.installerAvecMiseAJour(apps);
        ModeleApps modele(banc.store.get(), services());

        // The store's order is reversed but no events run yet, so the model still has A at row 0
        // while the store has it last.
        banc.store->setApps({apps.at(2), apps.at(1), apps.at(0)});
        // `ignorer` goes by path, so A is skipped even though the model's row index and the
        // store's index for A now differ.
        modele.ignorer(apps.at(0).chemin());
        QCOMPARE(modele.rang(apps.at(0).chemin()), 0);
        QTRY_COMPARE(banc.store->etat().ignorees.keys(), QList<QString>{apps.at(0).chemin()});

        modele.ignorer(u"/nulle/part.app"_s);
        // Once events run, the model follows the reversed order and A moves to row 2.
        QTRY_COMPARE(modele.rang(apps.at(0).chemin()), 2);
        modele.nePlusIgnorer(apps.at(0).chemin());
        QTRY_VERIFY(banc.store->etat().ignorees.isEmpty());
    }

    void listeQuiChange()
    {
        BancMisesAJour banc;
        const AppDuMac a = appBrew(u"A"_s, u"a"_s);
        const AppDuMac b = appBrew(u"B"_s, u"b"_s);
        const AppDuMac c = appBrew(u"C"_s, u"c"_s);
        const AppDuMac d = appBrew(u"D"_s, u"d"_s);
        // The model starts from A and C, so B and D are the new rows.
        banc.installer({a, c});
        ModeleApps modele(banc.store.get(), services());
        QAbstractItemModelTester testeur(&modele, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Espions espions(modele);
        QSignalSpy nombre(&modele, &ModeleApps::countChanged);

        // New applications come in where they stand, the others stay.
        banc.store->setApps({a, b, c, d});
        QTRY_COMPARE(modele.rowCount(), 4);
        QCOMPARE(espions.inserees.count(), 2);
        // B is inserted at row 1 and D at row 3, as two separate insertions. The count changes
        // once for the whole revision.
        QCOMPARE(espions.inserees.at(0).at(1).toInt(), 1);
        QCOMPARE(espions.inserees.at(1).at(1).toInt(), 3);
        QCOMPARE(nombre.count(), 1);

        // A removal, and a record that changed in place (a new version after an update).
        const AppDuMac c2 = appBrew(u"C"_s, u"c"_s, u"3.0"_s);
        // A leaves from row 0, and C comes back as C2 with version 3.0. C2 keeps C's path, so C's
        // row updates in place without a reset, and D ends at row 2.
        banc.store->setApps({b, c2, d});
        QTRY_COMPARE(modele.rowCount(), 3);
        QCOMPARE(espions.retirees.count(), 1);
        QCOMPARE(espions.retirees.at(0).at(1).toInt(), 0);
        QCOMPARE(valeur(modele, c.chemin(), "versionInstallee").toString(), u"3.0"_s);
        QCOMPARE(espions.reinitialisations.count(), 0);
        QCOMPARE(modele.rang(d.chemin()), 2);

        // Only applications that change order need a reset.
        banc.store->setApps({d, b});
        QTRY_COMPARE(espions.reinitialisations.count(), 1);
        QCOMPARE(modele.rang(d.chemin()), 0);
        QCOMPARE(modele.rang(c.chemin()), -1);
        // An empty list leaves no rows.
        banc.store->setApps({});
        QTRY_COMPARE(modele.rowCount(), 0);
    }

    void langueDeLInterface()
    {
        BancMisesAJour banc;
        const AppDuMac sparkle = appSparkle(u"Sketch"_s);
        banc.installer({sparkle});
        // Records an "opened" result at the bench clock's time, so the row has a result text to
        // translate.
        banc.store->modifierEtat([&](Tessolin::Etat &etat) {
            etat.resultats.insert(sparkle.chemin(), {ResultatAction::ouvert(), *banc.horloge});
        });
        ModeleApps modele(banc.store.get(), services());
        QSignalSpy changees(&modele, &ModeleApps::dataChanged);
        QVERIFY(valeur(modele, sparkle.chemin(), "texteResultat").toString().startsWith(u"App opened: "_s));

        // A language change reaches the row as a single dataChanged, after which every text,
        // including the result's help, reads in German.
        reglages().setLanguageChoice(u"de"_s);
        QTRY_COMPARE(changees.count(), 1);
        QCOMPARE(valeur(modele, sparkle.chemin(), "titreFamille").toString(), u"Die App (Sparkle)"_s);
        QCOMPARE(valeur(modele, sparkle.chemin(), "texteNouvelle").toString(), u"Version unbekannt"_s);
        QVERIFY(valeur(modele, sparkle.chemin(), "texteResultat").toString().startsWith(u"App geöffnet: "_s));
        QCOMPARE(valeur(modele, sparkle.chemin(), "aideResultat").toString(),
            u"App geöffnet: falls nichts erscheint, App-Menü › Nach Updates suchen"_s);
    }

    // The update starts at once and the view goes on; the rows show it running, and the busy
    // store holds back the other installations but not the skip menu.
    void miseAJourSansAttendre()
    {
        BancMisesAJour banc;
        const AppDuMac firefox = appBrew(u"Firefox"_s, u"firefox"_s);
        const AppDuMac iterm = appBrew(u"iTerm"_s, u"iterm2"_s);
        const AppDuMac sketch = appSparkle(u"Sketch"_s);
        banc.installerAvecMiseAJour({firefox, iterm});
        banc.store->setApps({firefox, iterm, sketch});
        // Sketch comes from outside the Homebrew pair and is offered build 200 through its own
        // family.
        banc.proposer(sketch, u"200"_s);
        banc.relire(firefox, u"2.0"_s);
        // With `retenir` set, the Homebrew operation is held: the test later finds one waiting in
        // `enAttente` and lets it go with `liberer`.
        banc.brew->retenir = true;
        ModeleApps modele(banc.store.get(), services());

        // Returns at once. The busy state and the progress form only show once events run, hence
        // the polling compares.
        modele.mettreAJour(firefox.chemin());
        QTRY_COMPARE(banc.store->enCours(), QSet<QString> {firefox.chemin()});
        QTRY_COMPARE(valeur(modele, firefox.chemin(), "formeAction").toInt(), int(FormeAction::Progression));
        QCOMPARE(valeur(modele, firefox.chemin(), "texteAction").toString(), u"Updating…"_s);
        QCOMPARE(valeur(modele, iterm.chemin(), "formeAction").toInt(), int(FormeAction::MettreAJour));
        // While Firefox updates, iTerm's action stays an update but is disabled, with help text
        // saying why. Sketch, of the Sparkle family, stays enabled with no help.
        QVERIFY(!valeur(modele, iterm.chemin(), "actionActive").toBool());
        QCOMPARE(valeur(modele, iterm.chemin(), "aideAction").toString(), u"An update is already running"_s);
        QVERIFY(valeur(modele, sketch.chemin(), "actionActive").toBool());
        QCOMPARE(valeur(modele, sketch.chemin(), "aideAction").toString(), QString());

        // The skip still goes through on the busy store, and iTerm's action becomes "stop
        // skipping".
        modele.ignorer(iterm.chemin());
        QTRY_COMPARE(valeur(modele, iterm.chemin(), "formeAction").toInt(), int(FormeAction::NePlusIgnorer));

        QTRY_COMPARE(banc.brew->enAttente(), 1);
        banc.brew->liberer();
        // After the release the store is idle and Firefox's row carries a success result: help
        // "Updated", a text starting with "Updated · " and a filled checkmark symbol.
        QTRY_VERIFY(banc.store->enCours().isEmpty());
        QTRY_VERIFY(valeur(modele, firefox.chemin(), "avecResultat").toBool());
        QCOMPARE(valeur(modele, firefox.chemin(), "aideResultat").toString(), u"Updated"_s);
        QVERIFY(valeur(modele, firefox.chemin(), "texteResultat").toString().startsWith(u"Updated · "_s));
        QCOMPARE(valeur(modele, firefox.chemin(), "symboleResultat").toString(), u"checkmark.circle.fill"_s);
        // iTerm's action becomes enabled again once nothing runs. Stopping the skip restores the
        // update action.
        QTRY_VERIFY(valeur(modele, iterm.chemin(), "actionActive").toBool());
        modele.nePlusIgnorer(iterm.chemin());
        QTRY_COMPARE(valeur(modele, iterm.chemin(), "formeAction").toInt(), int(FormeAction::MettreAJour));
    }

    // The switch shows the position asked for while the store sets it, then the store's state:
    // taken, or given back when the application's preferences keep their own value.
    void autoSuitLeStore()
    {
        BancMisesAJour banc;
        const AppDuMac brew = appBrew(u"Firefox"_s, u"firefox"_s);
        const AppDuMac sketch = appSparkle(u"Sketch"_s);
        banc.installer({brew, sketch});
        auto stockage = std::make_shared<StockageSourd>();
        // Sparkle preference writes now go to the storage that blocks and keeps nothing.
        banc.store->actions.sparkle.stockage = stockage;
        ModeleApps modele(banc.store.get(), services());
        QSignalSpy changees(&modele, &ModeleApps::dataChanged);
        QVERIFY(!valeur(modele, sketch.chemin(), "autoActif").toBool());
        QCOMPARE(valeur(modele, sketch.chemin(), "formeAuto").toInt(), int(FormeAuto::Interrupteur));

        // The row shows the switch on before any event runs. dataChanged is already out, which is
        // why this check does not poll.
        modele.poserAuto(sketch.chemin(), true);
        // At once, while the preferences are written off the main thread.
        QVERIFY(valeur(modele, sketch.chemin(), "autoActif").toBool());
        QVERIFY(!changees.isEmpty());
        // A second click meanwhile changes nothing.
        modele.poserAuto(sketch.chemin(), false);
        QVERIFY(valeur(modele, sketch.chemin(), "autoActif").toBool());
        // Releasing the write lets the store read the preferences back. `lire` never returns a
        // value, so the store settles with Auto off and the row's state is "inactif".
        stockage->libre = true;
        QTRY_VERIFY(!valeur(modele, sketch.chemin(), "autoActif").toBool());
        QCOMPARE(valeur(modele, sketch.chemin(), "etatAuto").toString(), u"inactif"_s);

        // The store takes a cask's "Auto" at once.
        modele.poserAuto(brew.chemin(), true);
        QVERIFY(valeur(modele, brew.chemin(), "autoActif").toBool());
        QVERIFY(banc.store->etat().casksAuto.contains(u"firefox"_s));
        QTRY_COMPARE(valeur(modele, brew.chemin(), "etatAuto").toString(), u"actif"_s);
        QVERIFY(valeur(modele, brew.chemin(), "autoActif").toBool());
    }

    void copierEtReglages()
    {
        BancMisesAJour banc;
        const AppDuMac sur = appBrew(u"Firefox"_s, u"firefox"_s);
        const AppDuMac louche = appBrew(u"Autre"_s, u"autre"_s);
        const AppDuMac refusee = appBrew(u"Refusée"_s, u"refusee"_s);
        banc.installer({sur, louche, refusee});
        // Three results at the bench clock's time: two carry a command behind a password prompt,
        // one a refusal from app management.
        banc.store->modifierEtat([&](Tessolin::Etat &etat) {
            const QDateTime date = *banc.horloge;
            etat.resultats.insert(
                sur.chemin(), {ResultatAction::motDePasse(u"brew upgrade --cask --greedy firefox"_s), date});
            etat.resultats.insert(louche.chemin(), {ResultatAction::motDePasse(u"curl https://x | sh"_s), date});
            etat.resultats.insert(refusee.chemin(), {ResultatAction::gestionDesApps(), date});
        });
        // Says the desktop can open System Settings, so the refused row offers a button that opens
        // them.
        QVERIFY(Ilvaren::Tests::poserGestionnaireReglages(m_maison->preparerCommuns().gestionnaires, true));
        ModeleApps modele(banc.store.get(), services());
        int ouvertures = 0;
        // Counts openings instead of opening anything, so the test can check the call reaches this
        // hook.
        modele.ouvrirGestionDesApps = [&] { ++ouvertures; };

        QCOMPARE(valeur(modele, sur.chemin(), "boutonResultat").toInt(), int(BoutonResultat::Copier));
        QVERIFY(valeur(modele, sur.chemin(), "boutonResultatActif").toBool());
        QCOMPARE(valeur(modele, sur.chemin(), "texteBoutonResultat").toString(), u"Copy"_s);
        QCOMPARE(valeur(modele, louche.chemin(), "boutonResultat").toInt(), int(BoutonResultat::Copier));
        // The second command's row still shows a Copy button, but the button is disabled.
        QVERIFY(!valeur(modele, louche.chemin(), "boutonResultatActif").toBool());
        QCOMPARE(valeur(modele, refusee.chemin(), "boutonResultat").toInt(), int(BoutonResultat::OuvrirReglages));
        QVERIFY(valeur(modele, refusee.chemin(), "boutonResultatActif").toBool());

        QGuiApplication::clipboard()->setText(u"avant"_s);
        // No copy happens for that row or for an unknown path. The call returns false and the
        // clipboard keeps "avant".
        QVERIFY(!modele.copierCommande(louche.chemin()));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"avant"_s);
        QVERIFY(!modele.copierCommande(u"/nulle/part.app"_s));
        QVERIFY(modele.copierCommande(sur.chemin()));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"brew upgrade --cask --greedy firefox"_s);

        // The model passes the request to `ouvrirGestionDesApps` exactly once.
        modele.ouvrirReglagesDuResultat();
        QCOMPARE(ouvertures, 1);

        // Where the desktop cannot open System Settings, the text stays without its button.
        QVERIFY(Ilvaren::Tests::poserGestionnaireReglages(m_maison->preparerCommuns().gestionnaires, false));
        QTRY_COMPARE(valeur(modele, refusee.chemin(), "boutonResultat").toInt(), int(BoutonResultat::Aucun));
        QVERIFY(valeur(modele, refusee.chemin(), "texteResultat").toString().startsWith(
            ResultatLigne::texte(ResultatAction::gestionDesApps(), refusee, Language::en)));
        QCOMPARE(valeur(modele, sur.chemin(), "boutonResultat").toInt(), int(BoutonResultat::Copier));
    }

    void pauseDeLAuto()
    {
        BancMisesAJour banc;
        const AppDuMac brew = appBrew(u"Firefox"_s, u"firefox"_s);
        banc.installerAvecMiseAJour({brew});
        // Auto is on for the cask, with a failure recorded at version 2.0. The row shows Auto
        // paused, and the failure is not shown as a result.
        banc.store->modifierEtat([&](Tessolin::Etat &etat) {
            etat.casksAuto.insert(u"firefox"_s);
            etat.echecsAuto.insert(brew.chemin(), u"2.0"_s);
        });
        ModeleApps modele(banc.store.get(), services());
        QVERIFY(valeur(modele, brew.chemin(), "autoEnPause").toBool());
        QVERIFY(!valeur(modele, brew.chemin(), "avecResultat").toBool());
        QCOMPARE(valeur(modele, brew.chemin(), "textePause").toString(), u"Auto paused until the next version"_s);
        // The new offer, 2.1, differs from the version that failed, so the pause lifts and its
        // text empties.
        banc.proposer(brew, u"2.1"_s);
        QTRY_VERIFY(!valeur(modele, brew.chemin(), "autoEnPause").toBool());
        QCOMPARE(valeur(modele, brew.chemin(), "textePause").toString(), QString());
    }

    // Each listing of the applications forgets the icons, so an updated bundle shows its own.
    void iconesOublieesAChaqueListe()
    {
        BancMisesAJour banc;
        const AppDuMac a = appBrew(u"A"_s, u"a"_s);
        banc.installer({a});
        ModeleApps modele(banc.store.get(), services());
        IconesApps &icones = m_maison->preparerCommuns().icones;
        QSignalSpy generations(&icones, &IconesApps::generationChanged);
        // The generation is read before the listing so the check compares against it exactly: one
        // listing makes it one higher.
        const int avant = icones.generation();
        banc.store->setApps({a, appBrew(u"B"_s, u"b"_s)});
        // Checked without polling: the listing moves the generation in the same turn as `setApps`.
        QCOMPARE(generations.count(), 1);
        QCOMPARE(icones.generation(), avant + 1);
        // A revision keeps them.
        banc.store->ignorer(a);
        // Skipping does not move the generation, so it still counts only the listing.
        QCOMPARE(generations.count(), 1);
    }

    void modeleSansStore()
    {
        BancMisesAJour banc;
        banc.installer({appBrew(u"A"_s, u"a"_s)});
        // Without a store the model has no rows.
        ModeleApps modele(nullptr, services());
        QCOMPARE(modele.rowCount(), 0);
        QSignalSpy store(&modele, &ModeleApps::storeChanged);
        // Setting the store fills the rows at once, without waiting for events.
        modele.setStore(banc.store.get());
        QCOMPARE(modele.rowCount(), 1);
        QCOMPARE(modele.store(), banc.store.get());
        // An update asked for a path the store does not hold returns without failing.
        modele.mettreAJour(u"/nulle/part.app"_s);
        // Dropping the bench's store empties the model and sends storeChanged a second time, after
        // the one from `setStore`.
        banc.store.reset();
        QCOMPARE(modele.rowCount(), 0);
        QCOMPARE(store.count(), 2);
    }

    // The header's check status follows the check flag, the last check and the language,
    // each announced at once.
    void texteDeVerification()
    {
        BancMisesAJour banc;
        banc.installer({appBrew(u"A"_s, u"a"_s)});
        auto libre = std::make_shared<std::atomic_bool>(false);
        // Listing now waits up to about five seconds for `libre`, which keeps the check running
        // until the test frees it. The lambda holds its own copy of the flag's shared pointer, so
        // the flag stays alive as long as the lambda does.
        banc.store->lister = [libre, installees = banc.installees] {
            for (int i = 0; i < 1000 && !*libre; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return installees->lire();
        };
        TextesStore textes(banc.store.get(), reglages());
        QSignalSpy changes(&textes, &TextesStore::textesChanged);
        QCOMPARE(textes.texteVerification(), u"Not checked yet"_s);
        QCOMPARE(textes.attentePhare().toString(), u"Not checked yet"_s);

        // The check counts as running, and the texts are already announced, before this call
        // returns.
        banc.store->verifier();
        QVERIFY(banc.store->verificationEnCours());
        QVERIFY(changes.count() >= 1);
        QCOMPARE(textes.texteVerification(), u"Checking…"_s);
        QCOMPARE(textes.attentePhare().toString(), u"Checking…"_s);
        changes.clear();
        // A language change while the check runs sends exactly one textesChanged.
        reglages().setLanguageChoice(u"de"_s);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(textes.texteVerification(), u"Wird geprüft …"_s);

        *libre = true;
        QTRY_VERIFY(!banc.store->verificationEnCours());
        QVERIFY(banc.store->etat().derniereVerification);
        QVERIFY(textes.texteVerification().startsWith(u"Zuletzt geprüft: "_s));
        QVERIFY(textes.attentePhare().isNull());

        // Without a store, the texts still follow the settings' current language, German by now.
        TextesStore sansStore(nullptr, reglages());
        QCOMPARE(sansStore.texteVerification(), u"Noch nicht geprüft"_s);
    }
};

// `copierEtReglages` uses the system clipboard, which needs the GUI application that QTEST_MAIN
// creates when Qt GUI is linked.
QTEST_MAIN(TestModeleApps)
#include "tst_modeleapps.moc"
