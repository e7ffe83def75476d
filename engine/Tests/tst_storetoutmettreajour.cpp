/*
 * Qt Test cases for the store's update of all applications: how the plan sorts installed
 * applications into groups, how a fresh plan is cut down to what the user confirmed, and how a run
 * launches, skips, counts and records each group. Each test gets a new BancMisesAJour from init()
 * and loses it in cleanup(), so the bench's brew and Microsoft tools, its set of open bundles, its
 * journal and its state file never carry over between tests. Asynchronous calls are driven to
 * their end with finir(). The brew tool's retenir flag and liberer() hold a run part-way, so a
 * test can act while the store is busy and then let the run finish. The checks read the journal
 * lines, the result case recorded per application, the state file, the tool calls and listings
 * made, and the toutEnCoursChanged signal.
 */
#include "FabriqueBundles.h"
#include "MisesAJourDeTest.h"
#include "ReseauFactice.h"

#include "Installees/CatalogueHomebrew.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;
using Cas = ResultatAction::Cas;

// Registered so that QTest::addColumn and QFETCH can carry a command output, and lists of them, as
// data columns in comptes_data and memeCask_data.
Q_DECLARE_METATYPE(SortieCommande)
Q_DECLARE_METATYPE(QList<SortieCommande>)

namespace {

// The single journal line that a refused update of all adds; refuseQuandOccupe expects the journal
// to be exactly what it was before plus this line.
const QString refus = u"Tout mettre à jour : refusé, une installation est déjà en cours"_s;

// The journal lines of the update of all applications, in order, without the tools' own.
QStringList lignesTout(const QStringList &journal)
{
    QStringList lignes;
    for (const QString &ligne : journal) {
        // Lines with any other prefix are dropped, such as an application's own re-read line; the
        // "Store : " line is kept so that the opening of the App Store page shows in its place
        // among the run's lines.
        if (ligne.startsWith(u"Tout mettre à jour : "_s) || ligne.startsWith(u"Store : "_s))
            lignes.append(ligne);
    }
    return lignes;
}

} // namespace

class TestStoreToutMettreAJour : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() before each test function and each data row, and destroyed by cleanup(),
    // so every test starts from an empty journal and state.
    std::unique_ptr<BancMisesAJour> m_banc;

    // Dereferences without a check, so it is only usable between init() and cleanup().
    VaviVaVidStore &store() { return *m_banc->store; }

    // Reads the result case recorded for the application in the store's current state, so tests
    // can compare it with a Cas value directly.
    std::optional<Cas> casResultat(const AppDuMac &app) { return casDe(store().etat(), app); }

private Q_SLOTS:
    void init() { m_banc = std::make_unique<BancMisesAJour>(); }
    void cleanup() { m_banc.reset(); }

    // --- Plan

    void plan_data()
    {
        // outils sets whether both the brew and Microsoft tools are available; every other column
        // is the expected names of one plan group, in order.
        QTest::addColumn<bool>("outils");
        QTest::addColumn<QStringList>("homebrew");
        QTest::addColumn<QStringList>("microsoft");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("uneParUne");
        QTest::addColumn<QStringList>("sansOutil");
        QTest::addColumn<QStringList>("ouvertes");

        const QStringList boutique{u"Boutique"_s};
        const QStringList uneParUne{u"Etincelle"_s, u"Sans Cask"_s, u"Sans ID"_s};
        // Beta lands in ouvertes beside Beta Bis although only Beta Bis is open, because both use
        // cask beta; A Jour appears in no group at all, and the three lists come out sorted by
        // name.
        QTest::newRow("outils présents") << true << QStringList{u"Alpha"_s} << QStringList{u"Word"_s} << boutique
                                         << uneParUne << QStringList()
                                         << QStringList{u"Beta"_s, u"Beta Bis"_s, u"Excel"_s};
        // Without the tools, every Homebrew and Microsoft application goes to sansOutil, open or
        // not, and ouvertes stays empty; the Store and one-by-one groups are the same in both
        // rows.
        QTest::newRow("outils absents") << false << QStringList() << QStringList() << boutique << uneParUne
                                        << QStringList{u"Alpha"_s, u"Beta"_s, u"Beta Bis"_s, u"Excel"_s, u"Word"_s}
                                        << QStringList();
    }

    void plan()
    {
        QFETCH(bool, outils);

        // Built by hand so that it has the Homebrew family but no cask; together with sansId, a
        // Microsoft application given a build but no identifier, it is expected in uneParUne in
        // both rows.
        DescriptionApp sansCask;
        sansCask.nom = u"Sans Cask"_s;
        sansCask.famille = FamilleApp::homebrew;
        DescriptionApp sansId;
        sansId.nom = u"Sans ID"_s;
        sansId.famille = FamilleApp::microsoft;
        sansId.build = u"16.79"_s;
        const AppDuMac aJour = appBrew(u"A Jour"_s, u"ajour"_s, u"2.0"_s);
        const AppDuMac betaBis = appBrew(u"Beta Bis"_s, u"beta"_s);
        const AppDuMac excel = appMicrosoft(u"Excel"_s, u"XCEL2019"_s);
        m_banc->installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s), aJour, appBrew(u"Beta"_s, u"beta"_s), betaBis,
                                appDeFamille(u"Boutique"_s, FamilleApp::appStore),
                                appDeFamille(u"Etincelle"_s, FamilleApp::sparkle), excel, appDeTest(sansCask),
                                appDeTest(sansId), appMicrosoft(u"Word"_s, u"MSWD2019"_s)});
        // The bench's set of open bundles is keyed by bundle path.
        m_banc->ouvertes->insert(betaBis.chemin());
        m_banc->ouvertes->insert(excel.chemin());
        m_banc->brew->estDisponible = outils;
        m_banc->microsoft->estDisponible = outils;

        // As the screens ask for it: what runs is read off the main thread.
        const std::optional<PlanMiseAJourGenerale> plan = finir(store().planToutMettreAJour()).valeur;
        // The asynchronous overload yields its plan as an optional; an empty one fails here before
        // any group is read.
        QVERIFY(plan);

        QTEST(noms(plan->homebrew), "homebrew");
        QTEST(noms(plan->microsoft), "microsoft");
        QTEST(noms(plan->store), "store");
        QTEST(noms(plan->uneParUne), "uneParUne");
        QTEST(noms(plan->sansOutil), "sansOutil");
        QTEST(noms(plan->ouvertes), "ouvertes");
        // The synchronous overload, given what runs right now, must build the same plan as the
        // asynchronous one.
        QCOMPARE(store().planToutMettreAJour(m_banc->enCours()), *plan);
    }

    // A group of the fresh plan keeps an application only when the confirmed plan holds it as
    // well, and keeps the fresh order: Store gives {Store 2, Store 1}, and Store nouvelle goes.
    // Fermée depuis and Microsoft fermée depuis, confirmed as open, are not run now that they are
    // closed. Ouvertes keeps the applications confirmed in any group (Ouverte depuis, confirmed as
    // Homebrew, stays as open) and drops Ouverte nouvelle, which was never confirmed.
    void reduire()
    {
        const auto app = [](const QString &nom) { return appDeFamille(nom, FamilleApp::autre); };
        PlanMiseAJourGenerale fraiche;
        fraiche.homebrew = {app(u"Fermée depuis"_s), app(u"Confirmée"_s)};
        fraiche.microsoft = {app(u"Microsoft fermée depuis"_s)};
        fraiche.store = {app(u"Store 2"_s), app(u"Store 1"_s), app(u"Store nouvelle"_s)};
        fraiche.uneParUne = {app(u"Une"_s)};
        fraiche.sansOutil = {app(u"Sans outil"_s)};
        fraiche.ouvertes = {app(u"Ouverte depuis"_s), app(u"Ouverte"_s), app(u"Microsoft ouverte depuis"_s),
                            app(u"Ouverte nouvelle"_s)};
        PlanMiseAJourGenerale confirme;
        confirme.homebrew = {app(u"Ouverte depuis"_s), app(u"Confirmée"_s)};
        confirme.microsoft = {app(u"Microsoft ouverte depuis"_s)};
        confirme.store = {app(u"Store 1"_s), app(u"Store 2"_s)};
        confirme.uneParUne = {app(u"Une"_s)};
        confirme.sansOutil = {app(u"Sans outil"_s)};
        confirme.ouvertes = {app(u"Fermée depuis"_s), app(u"Microsoft fermée depuis"_s), app(u"Ouverte"_s)};

        const PlanMiseAJourGenerale reduit = VaviVaVidStore::reduire(fraiche, confirme);

        QCOMPARE(noms(reduit.homebrew), QStringList{u"Confirmée"_s});
        QVERIFY(reduit.microsoft.isEmpty());
        QCOMPARE(noms(reduit.store), (QStringList{u"Store 2"_s, u"Store 1"_s}));
        QCOMPARE(noms(reduit.uneParUne), QStringList{u"Une"_s});
        QCOMPARE(noms(reduit.sansOutil), QStringList{u"Sans outil"_s});
        QCOMPARE(noms(reduit.ouvertes),
                 (QStringList{u"Ouverte depuis"_s, u"Ouverte"_s, u"Microsoft ouverte depuis"_s}));
    }

    // --- Run

    void refuseQuandOccupe_data()
    {
        QTest::addColumn<bool>("automatique");
        QTest::newRow("mise à jour manuelle") << false;
        QTest::newRow("mises à jour automatiques") << true;
    }

    void refuseQuandOccupe()
    {
        QFETCH(bool, automatique);

        const AppDuMac occupant = appBrew(u"Occupant"_s, u"occupant"_s);
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({occupant, alpha});
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());
        // Marks the occupant's cask as automatic so that autoHomebrew has a cask to upgrade; in
        // both rows the occupying call is then held inside brew.
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"occupant"_s); });
        m_banc->brew->retenir = true;
        auto occupation = automatique ? store().autoHomebrew() : store().mettreAJour(occupant);
        // Waits until the one held brew call is under way, so the store is known to be busy before
        // the update of all is asked for.
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        QVERIFY(store().occupe());
        const QStringList avant = m_banc->journal();
        // Created after the occupying call has started, so only signals from the refused request
        // are counted.
        QSignalSpy tout(&store(), &VaviVaVidStore::toutEnCoursChanged);

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::occupe());

        // The refusal adds one line and nothing else: no toutEnCours change, no state file, and no
        // second brew call.
        QCOMPARE(m_banc->journal(), avant + QStringList{refus});
        QCOMPARE(tout.count(), 0);
        QVERIFY(!m_banc->fichierEcrit());
        QCOMPARE(m_banc->brew->appels.size(), 1);

        // Lets the held call finish so the occupying task completes before cleanup() destroys the
        // bench.
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(occupation)));
    }

    void occupePendantLeDeroulement()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        const AppDuMac gamma = appBrew(u"Gamma"_s, u"gamma"_s);
        m_banc->installerAvecMiseAJour({alpha, beta, gamma});
        PlanMiseAJourGenerale plan;
        plan.homebrew = {alpha};
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"gamma"_s); });
        m_banc->brew->retenir = true;

        // The plan holds only Alpha, whose brew call is held, so the update of all stays in
        // progress for the checks that follow.
        auto tache = store().toutMettreAJour(plan);
        QTRY_VERIFY(store().toutEnCours());
        QVERIFY(store().occupe());

        // A single update asked meanwhile still completes, but its result is recorded as
        // Cas::occupe rather than a run.
        QVERIFY(finir(store().mettreAJour(beta)));
        QCOMPARE(casResultat(beta), Cas::occupe);
        // The automatic pass returns an already finished task and leaves no result for gamma; a
        // second update of all is refused, and brew was still called only once.
        auto automatique = store().autoHomebrew();
        QVERIFY(automatique.isReady());
        QCOMPARE(finir(store().toutMettreAJour(store().planToutMettreAJour(m_banc->enCours()))).valeur, IssueToutMettreAJour::occupe());
        QCOMPARE(m_banc->brew->appels.size(), 1);
        QVERIFY(!store().etat().resultats.contains(gamma.chemin()));

        // Clearing retenir before releasing means no later brew call would be held.
        m_banc->brew->retenir = false;
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(tache)).valeur);
        QVERIFY(!store().toutEnCours());
        QVERIFY(!store().occupe());
    }

    // With brew absent, Alpha goes to sansOutil and Etincelle to uneParUne; the run launches
    // neither group, so it returns rien, logs one line, never signals, writes no state file and
    // leaves the revision at 0.
    void rienALancer()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha, appDeFamille(u"Etincelle"_s, FamilleApp::sparkle)});
        m_banc->brew->estDisponible = false;
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());
        QCOMPARE(plan.sansOutil.size(), 1);
        QCOMPARE(plan.uneParUne.size(), 1);
        QSignalSpy tout(&store(), &VaviVaVidStore::toutEnCoursChanged);

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::rien());

        QCOMPARE(m_banc->journal(), QStringList{u"Tout mettre à jour : rien à lancer"_s});
        QCOMPARE(tout.count(), 0);
        QVERIFY(!m_banc->fichierEcrit());
        QVERIFY(store().etat().resultats.isEmpty());
        QCOMPARE(store().revision(), 0);
    }

    // Alpha was planned as a Homebrew run but is opened before the run starts: it is skipped and
    // recorded as appOuverte, the state file is written to match, brew is never called, and the
    // issue is still rien.
    void ouverteDepuisLaConfirmation()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha});
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());
        QCOMPARE(noms(plan.homebrew), QStringList{u"Alpha"_s});
        m_banc->ouvertes->insert(alpha.chemin());

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::rien());

        QCOMPARE(m_banc->journal(), (QStringList{u"Tout mettre à jour : Alpha est ouverte, sautée"_s,
                                                 u"Tout mettre à jour : rien à lancer"_s}));
        QCOMPARE(casResultat(alpha), Cas::appOuverte);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
        QVERIFY(m_banc->brew->appels.isEmpty());
    }

    // An application planned as open is not upgraded just because it has closed since: only Beta
    // runs, Alpha gets no result, and the launched plan reported holds Beta alone.
    void fermeeDepuisLaConfirmation()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        m_banc->installerAvecMiseAJour({alpha, beta});
        m_banc->ouvertes->insert(alpha.chemin());
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());
        QCOMPARE(noms(plan.ouvertes), QStringList{u"Alpha"_s});
        m_banc->ouvertes->clear();

        const auto issue = finir(store().toutMettreAJour(plan)).valeur;

        PlanMiseAJourGenerale attendu;
        attendu.homebrew = {beta};
        QCOMPARE(issue, IssueToutMettreAJour::lance(attendu));
        QCOMPARE(m_banc->brew->appels.size(), 1);
        QCOMPARE(m_banc->brew->appels.first().last(), u"beta"_s);
        QVERIFY(!store().etat().resultats.contains(alpha.chemin()));
    }

    // With brew absent, Alpha counts as sans outil and Excel, being open, as ouvertes, which gives
    // the opening line "0 Homebrew, 1 Microsoft, 2 Store, 1 une par une, 1 ouvertes, 1 sans
    // outil". The two Store applications share a single opening of the updates page and are
    // counted neither as done nor as skipped, so the tally reads 1 done (Word) and 1 skipped
    // (Excel).
    void deroulement()
    {
        const AppDuMac word = appMicrosoft(u"Word"_s, u"MSWD2019"_s);
        const AppDuMac excel = appMicrosoft(u"Excel"_s, u"XCEL2019"_s);
        const AppDuMac boutique = appDeFamille(u"Boutique"_s, FamilleApp::appStore);
        const AppDuMac boutique2 = appDeFamille(u"Boutique 2"_s, FamilleApp::appStore);
        m_banc->installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s), boutique, boutique2,
                                appDeFamille(u"Etincelle"_s, FamilleApp::sparkle), excel, word});
        m_banc->brew->estDisponible = false;
        m_banc->ouvertes->insert(excel.chemin());
        m_banc->relire(word, u"16.80"_s);
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::lance(plan));

        QCOMPARE(lignesTout(m_banc->journal()),
                 (QStringList{
                     u"Tout mettre à jour : 0 Homebrew, 1 Microsoft, 2 Store, 1 une par une, 1 ouvertes, 1 sans outil"_s,
                     u"Store : page Mises à jour ouverte"_s,
                     u"Tout mettre à jour : Excel est ouverte, sautée"_s,
                     u"Tout mettre à jour : 1 faites, 0 échecs, 1 sautées"_s,
                 }));
        QCOMPARE(*m_banc->ouverts, QStringList{u"macappstore://showUpdatesPage"_s});
        QCOMPARE(casResultat(boutique), Cas::ouvert);
        QCOMPARE(casResultat(boutique2), Cas::ouvert);
        QCOMPARE(casResultat(excel), Cas::appOuverte);
        QCOMPARE(casResultat(word), Cas::fait);
        // Only Word reaches the Microsoft tool, by its identifier; Excel, being open, does not.
        QCOMPARE(m_banc->microsoft->appels, QStringList{u"MSWD2019"_s});
    }

    void comptes_data()
    {
        // sortiesBrew are the answers brew gives in turn to Alpha and Beta; ligne is the expected
        // final tally; relistages is how many listings the run makes.
        QTest::addColumn<QList<SortieCommande>>("sortiesBrew");
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<int>("relistages");

        // Alpha succeeds and Beta fails, and the one Microsoft call always fails, so 1 done and 2
        // failures; one listing follows.
        QTest::newRow("une réussite") << QList<SortieCommande>{sortieReussie, sortieEchouee}
                                      << u"Tout mettre à jour : 1 faites, 2 échecs, 0 sautées"_s << 1;
        // When every run fails there are 3 failures and no listing at all, as in appStoreSeules
        // where nothing is done.
        QTest::newRow("tout échoue") << QList<SortieCommande>{sortieEchouee, sortieEchouee}
                                     << u"Tout mettre à jour : 0 faites, 3 échecs, 0 sautées"_s << 0;
    }

    void comptes()
    {
        QFETCH(QList<SortieCommande>, sortiesBrew);
        QFETCH(QString, ligne);
        QFETCH(int, relistages);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        const AppDuMac word = appMicrosoft(u"Word"_s, u"MSWD2019"_s);
        m_banc->installerAvecMiseAJour({alpha, beta, word});
        m_banc->relire(alpha, u"2.0"_s);
        m_banc->brew->reponses = sortiesBrew;
        m_banc->microsoft->reponses = {sortieEchouee};
        QSignalSpy tout(&store(), &VaviVaVidStore::toutEnCoursChanged);
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::lance(plan));

        const QStringList lignes = lignesTout(m_banc->journal());
        QCOMPARE(lignes.first(),
                 u"Tout mettre à jour : 2 Homebrew, 1 Microsoft, 0 Store, 0 une par une, 0 ouvertes, 0 sans outil"_s);
        QCOMPARE(lignes.last(), ligne);
        QCOMPARE(m_banc->brew->appels.size(), 2);
        QCOMPARE(m_banc->brew->appels.at(0).last(), u"alpha"_s);
        QCOMPARE(m_banc->brew->appels.at(1).last(), u"beta"_s);
        QCOMPARE(m_banc->microsoft->appels, QStringList{u"MSWD2019"_s});
        // Brew runs one cask at a time, even with two casks in the group.
        QCOMPARE(m_banc->brew->maxSimultanes(), 1);
        QCOMPARE(casResultat(beta), Cas::echec);
        QCOMPARE(casResultat(word), Cas::echec);
        // A failed Homebrew run records a pause at 2.0 for Beta, while the failed Microsoft run
        // records none for Word.
        QCOMPARE(pauseDe(store().etat(), beta), u"2.0"_s);
        QVERIFY(!pauseDe(store().etat(), word));
        QCOMPARE(m_banc->installees->lectures(), relistages);
        QCOMPARE(store().revision(), 1);
        // Two signals: toutEnCours going on and then off; the revision moves only once for the
        // whole run.
        QCOMPARE(tout.count(), 2);
        QVERIFY(!store().toutEnCours());
        QVERIFY(store().enCours().isEmpty());
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
    }

    void memeCask_data()
    {
        QTest::addColumn<SortieCommande>("sortie");
        QTest::addColumn<Cas>("attendu");
        QTest::addColumn<QString>("ligne");

        // Two applications sharing one cask lead to a single brew call, yet each is counted in the
        // tally: 2 done, or 2 failures.
        QTest::newRow("fait") << sortieReussie << Cas::fait << u"Tout mettre à jour : 2 faites, 0 échecs, 0 sautées"_s;
        QTest::newRow("échec") << sortieEchouee << Cas::echec << u"Tout mettre à jour : 0 faites, 2 échecs, 0 sautées"_s;
    }

    void memeCask()
    {
        QFETCH(SortieCommande, sortie);
        QFETCH(Cas, attendu);
        QFETCH(QString, ligne);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha, bis});
        m_banc->relire(alpha, u"2.0"_s);
        m_banc->brew->reponses = {sortie};

        QVERIFY(finir(store().toutMettreAJour(store().planToutMettreAJour(m_banc->enCours()))).valeur);

        QCOMPARE(m_banc->brew->appels.size(), 1);
        QCOMPARE(casResultat(alpha), attendu);
        QCOMPARE(casResultat(bis), attendu);
        QCOMPARE(lignesTout(m_banc->journal()).last(), ligne);
    }

    // Gamma runs first and is held; Alpha Bis opens while it runs. Alpha shares its cask, so it is
    // skipped for its open sibling, and Alpha Bis is skipped in its turn, giving 1 done and 2
    // skipped with only Gamma's brew call.
    void ouverteEntreTemps()
    {
        const AppDuMac gamma = appBrew(u"Gamma"_s, u"gamma"_s);
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({gamma, alpha, bis});
        m_banc->relire(gamma, u"2.0"_s);
        m_banc->brew->retenir = true;

        auto tache = store().toutMettreAJour(store().planToutMettreAJour(m_banc->enCours()));
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        m_banc->ouvertes->insert(bis.chemin());
        m_banc->brew->retenir = false;
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(tache)).valeur);

        QCOMPARE(m_banc->brew->appels.size(), 1);
        const QStringList lignes = lignesTout(m_banc->journal());
        // mid(1) leaves out the opening count line.
        QCOMPARE(lignes.mid(1), (QStringList{
                                    u"Tout mettre à jour : Alpha Bis (même cask) est ouverte, Alpha sautée"_s,
                                    u"Tout mettre à jour : Alpha Bis est ouverte entre-temps, Alpha Bis sautée"_s,
                                    u"Tout mettre à jour : 1 faites, 0 échecs, 2 sautées"_s,
                                }));
        QCOMPARE(casResultat(alpha), Cas::appOuverte);
        QCOMPARE(casResultat(bis), Cas::appOuverte);
    }

    // A cancellation asked while Alpha's call is held lets that call finish and be recorded, but
    // Beta is never launched and gets no result; one listing follows the single run.
    void annulation()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        m_banc->installerAvecMiseAJour({alpha, beta});
        m_banc->relire(alpha, u"2.0"_s);
        m_banc->relire(beta, u"2.0"_s);
        m_banc->brew->retenir = true;

        auto tache = store().toutMettreAJour(store().planToutMettreAJour(m_banc->enCours()));
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        store().annulerToutMettreAJour();
        m_banc->brew->retenir = false;
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(tache)).valeur);

        QCOMPARE(m_banc->brew->appels.size(), 1);
        QCOMPARE(casResultat(alpha), Cas::fait);
        QVERIFY(!store().etat().resultats.contains(beta.chemin()));
        QCOMPARE(lignesTout(m_banc->journal()).mid(1),
                 (QStringList{u"Tout mettre à jour : annulé, le reste n'est pas lancé"_s,
                              u"Tout mettre à jour : 1 faites, 0 échecs, 0 sautées"_s}));
        QCOMPARE(m_banc->installees->lectures(), 1);
        QVERIFY(!store().toutEnCours());

        // A cancellation asked while nothing runs does not reach the next run.
        store().annulerToutMettreAJour();
        // A cancellation asked while nothing ran is not kept: the next run, with Beta installed
        // again, upgrades it.
        m_banc->installer({beta});
        QVERIFY(finir(store().toutMettreAJour(store().planToutMettreAJour(m_banc->enCours()))).valeur);
        QCOMPARE(m_banc->brew->appels.size(), 2);
        QCOMPARE(casResultat(beta), Cas::fait);
    }

    // What runs is read once for the plan and its first group, then once after each run, which
    // may have lasted minutes: never once per application.
    void unReleveParEtape()
    {
        // Three casks and twenty Store applications: after the single update the count is 2, and
        // it reaches 5, so the 23 applications cost three reads rather than one each.
        QList<AppDuMac> apps;
        for (const QString &nom : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s})
            apps.append(appBrew(nom, nom.toLower()));
        for (int i = 0; i < 20; ++i)
            apps.append(appDeFamille(u"Boutique %1"_s.arg(i), FamilleApp::appStore));
        m_banc->installerAvecMiseAJour(apps);

        const std::optional<PlanMiseAJourGenerale> plan = finir(store().planToutMettreAJour()).valeur;
        QVERIFY(plan);
        QCOMPARE(plan->homebrew.size(), 3);
        QCOMPARE(*m_banc->releves, 1);

        QVERIFY(finir(store().mettreAJour(apps.at(0))));
        QCOMPARE(*m_banc->releves, 2);

        QCOMPARE(finir(store().toutMettreAJour(*plan)).valeur, IssueToutMettreAJour::lance(*plan));
        QCOMPARE(*m_banc->releves, 5);
    }

    void appStoreSeules()
    {
        const AppDuMac boutique = appDeFamille(u"Boutique"_s, FamilleApp::appStore);
        const AppDuMac boutique2 = appDeFamille(u"Boutique 2"_s, FamilleApp::appStore);
        m_banc->installerAvecMiseAJour({boutique, boutique2});
        const PlanMiseAJourGenerale plan = store().planToutMettreAJour(m_banc->enCours());

        QCOMPARE(finir(store().toutMettreAJour(plan)).valeur, IssueToutMettreAJour::lance(plan));

        QCOMPARE(noms(plan.store), (QStringList{u"Boutique"_s, u"Boutique 2"_s}));
        QCOMPARE(*m_banc->ouverts, QStringList{u"macappstore://showUpdatesPage"_s});
        QCOMPARE(casResultat(boutique), Cas::ouvert);
        QCOMPARE(casResultat(boutique2), Cas::ouvert);
        QCOMPARE(lignesTout(m_banc->journal()).last(), u"Tout mettre à jour : 0 faites, 0 échecs, 0 sautées"_s);
        QCOMPARE(m_banc->installees->lectures(), 0);
        QCOMPARE(store().revision(), 1);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
    }

    // The store as it runs: bundles on disk, the folder watcher with its own waits, the clock of
    // the machine. The tool rewrites the first cask's bundle; the re-read that the change brings
    // about while the second cask runs sees the new version, and keeps the result just recorded.
    void resultatGardeParLaRelecture()
    {
        // maintenant is left null and the real inventory is used, so the store reads real bundles
        // in its own folder rather than the bench's listing.
        BancStore banc({.configurer =
                            [](VaviVaVidStore::Configuration &configuration) {
                                configuration.maintenant = nullptr;
                                configuration.demarrerSousTest = true;
                            },
                        .inventaireReel = true});
        const QString applications = banc.dossier.filePath(u"Applications"_s);
        const QString caskroom = banc.dossier.filePath(u"Caskroom"_s);
        QHash<QString, QString> bundles; // by cask
        for (const QString &nom : {u"Cadran"_s, u"Boussole"_s}) {
            const QString chemin = applications + u'/' + nom + u".app"_s;
            const QString cask = nom.toLower();
            // Each application gets a 1.0 bundle and a Caskroom link to cask version 1.0; the
            // catalogue below offers 2.0 for both.
            QVERIFY(FabriqueBundles::app(chemin, FabriqueBundles::infos(u"com.exemple."_s + cask, u"1.0"_s, u"1.0"_s)));
            QVERIFY(FabriqueBundles::lienCask(caskroom, cask, u"1.0"_s, chemin));
            bundles.insert(cask, chemin);
        }
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondre(CatalogueHomebrew::url(banc.store->hotes()),
                         R"([{"token": "cadran", "version": "2.0", "artifacts": [{"app": ["Cadran.app"]}]},
                             {"token": "boussole", "version": "2.0", "artifacts": [{"app": ["Boussole.app"]}]}])"_ba);
        banc.store->reseau = reseau;
        // Each upgrade replaces its bundle's Info.plist, as the real tool does; the second one
        // waits until the test lets it go.
        banc.brew->effet = [brew = banc.brew.get(), bundles] {
            // The cask of the call just made is the last argument of the last recorded brew call.
            const QString cask = brew->appels.last().last();
            FabriqueBundles::app(bundles.value(cask), FabriqueBundles::infos(u"com.exemple."_s + cask, u"2.0"_s, u"2.0"_s));
            // Set after every call, so the first call runs through and the second is held until
            // liberer().
            brew->retenir = true;
        };

        VaviVaVidStore &store = *banc.store;
        store.demarrer();
        // The first check lists real bundles and fetches the catalogue, hence the long wait for it
        // to finish.
        QTRY_VERIFY_WITH_TIMEOUT(store.etat().derniereVerification && !store.verificationEnCours(), 30000);
        const PlanMiseAJourGenerale plan = store.planToutMettreAJour(banc.enCours());
        QCOMPARE(plan.homebrew.size(), 2);
        const AppDuMac premiere = plan.homebrew.first();
        const AppDuMac seconde = plan.homebrew.last();

        auto tout = store.toutMettreAJour(plan);
        // Waits until the second cask's call is held; the first cask is already recorded as done.
        QTRY_COMPARE_WITH_TIMEOUT(banc.brew->enAttente(), 1, 10000);
        QCOMPARE(casDe(store.etat(), premiere), Cas::fait);
        const QString relue = premiere.nom() + u" : 1.0 (1.0) → 2.0 (2.0), relu sur le disque"_s;
        // The rewritten bundle triggers a re-read while the second cask is still running; the
        // first cask's result must survive it.
        QTRY_VERIFY_WITH_TIMEOUT(banc.journal().contains(relue), 20000);
        QCOMPARE(casDe(store.etat(), premiere), Cas::fait);

        banc.brew->liberer();
        QCOMPARE(finir(std::move(tout)).valeur, IssueToutMettreAJour::lance(plan));
        QCOMPARE(casDe(store.etat(), premiere), Cas::fait);
        QCOMPARE(casDe(store.etat(), seconde), Cas::fait);
        QCOMPARE(casDe(lireEtat(banc.fichierEtat()), premiere), Cas::fait);
        // After both runs and the re-reads, nothing is left to update: both bundles now read 2.0,
        // the catalogue's version.
        QCOMPARE(store.aMettreAJour(), QList<AppDuMac>());
    }
};

QTEST_GUILESS_MAIN(TestStoreToutMettreAJour)
#include "tst_storetoutmettreajour.moc"
