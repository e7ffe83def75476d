/*
 * Checks how VaviVaVidStore carries out updates and the settings around them: a single update,
 * skipped versions, the Auto switch, automatic Homebrew runs and shutdown. Each test gets a fresh
 * BancMisesAJour from init. Its fake brew and Microsoft tools record their calls and can hold a
 * command until liberer is called, which is how a test keeps the store busy while it checks what a
 * second request does. Results are read both from store().etat() in memory and from the state file
 * on disk, so each test also shows what was persisted. The bench's journal, clock, announcements
 * and re-listing count cover the other visible effects.
 */
#include "MisesAJourDeTest.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;
using Cas = ResultatAction::Cas;
using IssueCommande = SortieCommande::Issue;

// QTest data columns of these types need them registered with the meta-type system.
Q_DECLARE_METATYPE(SortieCommande)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A sudo prompt with no terminal, which the store is expected to classify as motDePasse.
const SortieCommande sortieMotDePasse{1, u"sudo: a terminal is required to read the password"_s, IssueCommande::normale};
// A failed host lookup, expected back as echecReseau.
const SortieCommande sortieReseau{1, u"curl: (6) Could not resolve host"_s, IssueCommande::normale};

} // namespace

class TestStoreMisesAJour : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init and destroyed by cleanup, so no state carries over between test functions or
    // data rows.
    std::unique_ptr<BancMisesAJour> m_banc;

    VaviVaVidStore &store() { return *m_banc->store; }

    // A Homebrew update that holds the store busy until the bench's tool is released.
    QCoro::Task<> occuperAvec(const AppDuMac &occupant)
    {
        // With retenir set, the fake brew holds the command until liberer, and the returned task
        // stays pending until then.
        m_banc->brew->retenir = true;
        return store().mettreAJour(occupant);
    }

    // Result case as held in memory, nullopt when the application has none.
    std::optional<Cas> casResultat(const AppDuMac &app) { return casDe(store().etat(), app); }
    // The same, read back from the state file, to check what would survive a restart.
    std::optional<Cas> casEnregistre(const AppDuMac &app) { return casDe(lireEtat(m_banc->fichierEtat()), app); }

private Q_SLOTS:
    void init() { m_banc = std::make_unique<BancMisesAJour>(); }
    void cleanup() { m_banc.reset(); }

    // --- One application

    void secondAppelPendantLaMiseAJour()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha});
        m_banc->relire(alpha, u"2.0"_s);

        // Starts the update and waits until brew is actually held, so the store is busy with
        // alpha.
        auto premiere = occuperAvec(alpha);
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        QVERIFY(store().enCours().contains(alpha.chemin()));
        QVERIFY(store().occupe());
        // Journal snapshot, to show that the second call logs nothing.
        const QStringList journal = m_banc->journal();

        // A second request for the same application returns at once, with no second brew call, no
        // journal line and no result, not even occupe.
        auto seconde = store().mettreAJour(alpha);
        QVERIFY(seconde.isReady());
        QCOMPARE(m_banc->brew->appels.size(), 1);
        QCOMPARE(m_banc->journal(), journal);
        QVERIFY(store().etat().resultats.isEmpty());

        // Releasing brew lets the first update finish as fait and frees the store.
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(premiere)));
        QCOMPARE(casResultat(alpha), Cas::fait);
        QVERIFY(store().enCours().isEmpty());
        QVERIFY(!store().occupe());
        // Only one brew command ever ran at a time.
        QCOMPARE(m_banc->brew->maxSimultanes(), 1);
    }

    void pendantUneInstallation_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("ouverte");
        QTest::addColumn<Cas>("attendu");

        // While a Homebrew install holds the store, Homebrew and closed Microsoft applications are
        // refused as occupe, and every other row gets ouvert.
        QTest::newRow("Homebrew") << FamilleApp::homebrew << false << Cas::occupe;
        QTest::newRow("Microsoft fermée") << FamilleApp::microsoft << false << Cas::occupe;
        // Only Microsoft AutoUpdate is opened, which installs nothing by itself.
        QTest::newRow("Microsoft ouverte") << FamilleApp::microsoft << true << Cas::ouvert;
        QTest::newRow("Sparkle") << FamilleApp::sparkle << false << Cas::ouvert;
        QTest::newRow("Electron") << FamilleApp::electron << false << Cas::ouvert;
        QTest::newRow("App Store") << FamilleApp::appStore << false << Cas::ouvert;
        QTest::newRow("gérée ailleurs") << FamilleApp::gereeAilleurs << false << Cas::ouvert;
        QTest::newRow("autre") << FamilleApp::autre << false << Cas::ouvert;
    }

    void pendantUneInstallation()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(bool, ouverte);
        QFETCH(Cas, attendu);

        const AppDuMac occupant = appBrew(u"Occupant"_s, u"occupant"_s);
        AppDuMac app = famille == FamilleApp::homebrew    ? appBrew(u"Beta"_s, u"beta"_s)
            : famille == FamilleApp::microsoft ? appMicrosoft(u"Beta"_s, u"MSWD2019"_s)
                                               : appDeFamille(u"Beta"_s, famille);
        // Both are installed, but a 20.0 update is proposed for the second application only.
        m_banc->installer({occupant, app});
        m_banc->proposer(app, u"20.0"_s);
        if (ouverte)
            m_banc->ouvertes->insert(app.chemin());

        auto occupation = occuperAvec(occupant);
        QTRY_VERIFY(store().occupe());
        // The second request finishes on its own while the occupant is still held.
        QVERIFY(finir(store().mettreAJour(app)));

        QCOMPARE(casResultat(app), attendu);
        // Still only the occupant's brew call, and the Microsoft tool is never called, not even
        // for the open Microsoft application.
        QCOMPARE(m_banc->brew->appels.size(), 1);
        QVERIFY(m_banc->microsoft->appels.isEmpty());
        QVERIFY(!store().enCours().contains(app.chemin()));
        // The refusal line appears exactly in the occupe rows.
        const bool refus = attendu == Cas::occupe;
        QCOMPARE(m_banc->journal().contains(u"Beta : refusé, une installation est déjà en cours"_s), refus);
        // The row explains the refusal after a restart too.
        QCOMPARE(casEnregistre(app), attendu);

        m_banc->brew->liberer();
        QVERIFY(finir(std::move(occupation)));
        QVERIFY(!store().occupe());
    }

    void caskOuvert_data()
    {
        QTest::addColumn<QString>("ouverte");
        QTest::addColumn<QString>("ligne");

        // If alpha or another application of the same cask is open, nothing runs and the journal
        // line names the open one; an open application of another cask changes nothing.
        QTest::newRow("elle-même") << u"Alpha"_s << u"Alpha est ouverte, Alpha : rien lancé"_s;
        QTest::newRow("même cask") << u"Alpha Bis"_s << u"Alpha Bis (même cask) est ouverte, Alpha : rien lancé"_s;
        QTest::newRow("autre cask") << u"Gamma"_s << QString();
    }

    void caskOuvert()
    {
        QFETCH(QString, ouverte);
        QFETCH(QString, ligne);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        const AppDuMac gamma = appBrew(u"Gamma"_s, u"gamma"_s);
        m_banc->installer({alpha, bis, gamma});
        m_banc->proposer(alpha, u"2.0"_s);
        // An earlier pause at 1.5, which a refusal because of an open application must leave
        // untouched.
        store().modifierEtat([&](Etat &etat) { etat.echecsAuto.insert(alpha.chemin(), u"1.5"_s); });
        for (const AppDuMac &app : {alpha, bis, gamma}) {
            if (app.nom() == ouverte)
                m_banc->ouvertes->insert(app.chemin());
        }

        QVERIFY(finir(store().mettreAJour(alpha)));

        // With only another cask open, the update runs as usual.
        if (ligne.isEmpty()) {
            QCOMPARE(m_banc->brew->appels.size(), 1);
            return;
        }
        // No brew call at all; the result is appOuverte.
        QVERIFY(m_banc->brew->appels.isEmpty());
        QCOMPARE(casResultat(alpha), Cas::appOuverte);
        QVERIFY(m_banc->journal().contains(ligne));
        // The pause is still 1.5, and the state on disk matches memory.
        QCOMPARE(store().etat().echecsAuto.value(alpha.chemin()), u"1.5"_s);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
        QVERIFY(!store().occupe());
    }

    void pauseApresUneMiseAJourManuelle_data()
    {
        QTest::addColumn<SortieCommande>("sortie");
        QTest::addColumn<QString>("relue");
        QTest::addColumn<bool>("avecProposition");
        QTest::addColumn<Cas>("attendu");
        QTest::addColumn<std::optional<QString>>("pause");

        // The pause starts at 1.5 with 2.0 proposed: success lifts it, and nothing installed,
        // failure, password or app management move it to 2.0. Network, timeout and a missing brew
        // keep 1.5, and a failure with nothing proposed keeps 1.5 as well.
        const std::optional<QString> levee;
        const std::optional<QString> gardee = u"1.5"_s;
        const std::optional<QString> posee = u"2.0"_s;
        // Exit status 0, but brew skipped the upgrade; with 1.0 read back, the row expects
        // rienInstalle.
        const SortieCommande rien{0, u"Warning: Not upgrading alpha, the latest version is already installed"_s,
                                  IssueCommande::normale};
        // A permission error on the application bundle, expected as gestionDesApps.
        const SortieCommande refus{1, u"Error: Operation not permitted @ /Applications/Alpha.app"_s,
                                   IssueCommande::normale};

        QTest::newRow("fait") << sortieReussie << u"2.0"_s << true << Cas::fait << levee;
        QTest::newRow("rien installé") << rien << u"1.0"_s << true << Cas::rienInstalle << posee;
        QTest::newRow("échec") << sortieEchouee << u"1.0"_s << true << Cas::echec << posee;
        QTest::newRow("mot de passe") << sortieMotDePasse << u"1.0"_s << true << Cas::motDePasse << posee;
        QTest::newRow("gestion des apps") << refus << u"1.0"_s << true << Cas::gestionDesApps << posee;
        QTest::newRow("réseau") << sortieReseau << u"1.0"_s << true << Cas::echecReseau << gardee;
        // Status -1 with an issue and no text, so the issue alone decides the case.
        QTest::newRow("délai") << SortieCommande{-1, QString(), IssueCommande::delaiDepasse} << u"1.0"_s << true
                               << Cas::delaiDepasse << gardee;
        QTest::newRow("brew introuvable") << SortieCommande{-1, QString(), IssueCommande::introuvable} << u"1.0"_s << true
                                          << Cas::brewIntrouvable << gardee;
        QTest::newRow("échec sans proposition") << sortieEchouee << u"1.0"_s << false << Cas::echec << gardee;
    }

    void pauseApresUneMiseAJourManuelle()
    {
        QFETCH(SortieCommande, sortie);
        QFETCH(QString, relue);
        QFETCH(bool, avecProposition);
        QFETCH(Cas, attendu);
        QFETCH(std::optional<QString>, pause);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installer({alpha});
        if (avecProposition)
            m_banc->proposer(alpha, u"2.0"_s);
        // Pause at 1.5 before the run.
        store().modifierEtat([&](Etat &etat) { etat.echecsAuto.insert(alpha.chemin(), u"1.5"_s); });
        // Version read back after the command: 2.0 only in the success row.
        m_banc->relire(alpha, relue);
        // The single answer the fake brew gives to the command.
        m_banc->brew->reponses = {sortie};
        // Moves the bench clock forward, so the recorded date must be the clock's current value
        // and not its starting one.
        m_banc->avancer(60);

        QVERIFY(finir(store().mettreAJour(alpha)));

        QCOMPARE(casResultat(alpha), attendu);
        QCOMPARE(resultatDe(store().etat(), alpha)->date, *m_banc->horloge);
        QCOMPARE(pauseDe(store().etat(), alpha), pause);
        // Re-listed after a success only.
        QCOMPARE(m_banc->installees->lectures(), attendu == Cas::fait ? 1 : 0);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
        // A manual update leaves the revision at 0, whereas ignorer raises it.
        QCOMPARE(store().revision(), 0);
    }

    void echecMicrosoftSansPause()
    {
        const AppDuMac word = appMicrosoft(u"Word"_s, u"MSWD2019"_s);
        m_banc->installerAvecMiseAJour({word});
        // The Microsoft tool fails once and is called with the application's identifier.
        m_banc->microsoft->reponses = {sortieEchouee};

        QVERIFY(finir(store().mettreAJour(word)));

        QCOMPARE(m_banc->microsoft->appels, QStringList{u"MSWD2019"_s});
        QCOMPARE(casResultat(word), Cas::echec);
        // A Microsoft failure is recorded, but unlike a Homebrew failure it sets no Auto pause.
        QVERIFY(store().etat().echecsAuto.isEmpty());
    }

    // A quit while the applications are re-listed must not lose the result just recorded.
    void resultatEnregistreAvantLeRelistage()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha});
        m_banc->relire(alpha, u"2.0"_s);
        // Set by the replacement lister and read after the run; the lambda holds its own copy of
        // the pointer.
        auto enregistreAuRelistage = std::make_shared<std::atomic<bool>>(false);
        // Replaces the re-listing step so that it first checks on disk that fait is already
        // recorded for alpha, then lists as before.
        store().lister = [installees = m_banc->installees, fichier = m_banc->fichierEtat(), chemin = alpha.chemin(),
                          enregistreAuRelistage] {
            const Etat enregistre = lireEtat(fichier);
            const auto entree = enregistre.resultats.constFind(chemin);
            *enregistreAuRelistage = entree != enregistre.resultats.cend() && entree->resultat == ResultatAction::fait();
            return installees->lire();
        };

        QVERIFY(finir(store().mettreAJour(alpha)));

        QCOMPARE(casResultat(alpha), Cas::fait);
        QVERIFY(*enregistreAuRelistage);
    }

    // --- Skipped versions

    void ignorer()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installer({alpha});

        // With no proposed version, ignorer does nothing: no entry, revision, file write or
        // journal line.
        store().ignorer(alpha);
        QVERIFY(store().etat().ignorees.isEmpty());
        QCOMPARE(store().revision(), 0);
        QVERIFY(!m_banc->fichierEcrit());
        QVERIFY(m_banc->journal().isEmpty());

        // Proposed version 3.1, shown as 3.1 (450).
        m_banc->proposer(alpha, u"3.1"_s, u"3.1 (450)"_s);
        store().ignorer(alpha);
        // The raw version is stored, not the display text.
        QCOMPARE(store().etat().ignorees.value(alpha.chemin()), u"3.1"_s);
        QCOMPARE(m_banc->journal(), QStringList{u"Alpha : version 3.1 ignorée"_s});
        QCOMPARE(store().revision(), 1);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
    }

    void nePlusIgnorer()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installer({alpha});

        // With nothing to forget, the revision, file and journal are left unchanged.
        store().nePlusIgnorer(alpha);
        QCOMPARE(store().revision(), 0);
        QVERIFY(!m_banc->fichierEcrit());
        QVERIFY(m_banc->journal().isEmpty());

        store().modifierEtat([&](Etat &etat) { etat.ignorees.insert(alpha.chemin(), u"3.1"_s); });
        store().nePlusIgnorer(alpha);
        QVERIFY(store().etat().ignorees.isEmpty());
        QCOMPARE(m_banc->journal(), QStringList{u"Alpha : version plus ignorée"_s});
        QCOMPARE(store().revision(), 1);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
    }

    // --- The Auto switch

    void autoHomebrewParCask()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        m_banc->installer({alpha, bis});
        // A pause on alpha that turning Auto on must clear.
        store().modifierEtat([&](Etat &etat) { etat.echecsAuto.insert(alpha.chemin(), u"2.0"_s); });
        QCOMPARE(store().etatAuto(bis), EtatAuto::inactif);

        // Auto is kept per cask, so bis, which shares the cask alpha, becomes actif too; the call
        // completes at once.
        QVERIFY(store().poserAuto(true, alpha).isReady());
        QVERIFY(store().etat().casksAuto.contains(u"alpha"_s));
        QVERIFY(store().etat().echecsAuto.isEmpty());
        QCOMPARE(store().etatAuto(bis), EtatAuto::actif);
        QCOMPARE(store().revision(), 1);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());

        // Turning Auto off through bis removes the shared cask but keeps alpha's pause.
        store().modifierEtat([&](Etat &etat) { etat.echecsAuto.insert(alpha.chemin(), u"2.0"_s); });
        QVERIFY(store().poserAuto(false, bis).isReady());
        QVERIFY(store().etat().casksAuto.isEmpty());
        QCOMPARE(store().etat().echecsAuto.value(alpha.chemin()), u"2.0"_s);
        QCOMPARE(store().etatAuto(alpha), EtatAuto::inactif);
        // Each real change raises the revision by one and is written to disk.
        QCOMPARE(store().revision(), 2);
        QCOMPARE(lireEtat(m_banc->fichierEtat()), store().etat());
    }

    void autoHomebrewSansCask()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        DescriptionApp d;
        d.nom = u"Sans Cask"_s;
        d.famille = FamilleApp::homebrew;
        const AppDuMac sansCask = appDeTest(d);
        m_banc->installer({alpha, sansCask});
        // Read once before the direct edit below, so a later actif reading shows the earlier one
        // was not kept.
        QCOMPARE(store().etatAuto(alpha), EtatAuto::inactif);
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });

        // Auto for a Homebrew application with no cask changes no setting, so the revision stays 0
        // and nothing is written.
        QVERIFY(store().poserAuto(true, sansCask).isReady());

        // Only the cache was emptied.
        QCOMPARE(store().etatAuto(alpha), EtatAuto::actif);
        QCOMPARE(store().revision(), 0);
        QVERIFY(!m_banc->fichierEcrit());
    }

    void autoSparkle_data()
    {
        QTest::addColumn<bool>("enConteneur");
        QTest::addColumn<bool>("actif");
        QTest::addColumn<int>("ecritures");

        // Writes to the application's own storage: two when Auto is turned on, one when it is
        // turned off, none when a container folder exists for the application.
        QTest::newRow("oui") << false << true << 2;
        QTest::newRow("non") << false << false << 1;
        QTest::newRow("oui en conteneur") << true << true << 0;
    }

    void autoSparkle()
    {
        QFETCH(bool, enConteneur);
        QFETCH(bool, actif);
        QFETCH(int, ecritures);

        DescriptionApp d;
        d.nom = u"Etincelle"_s;
        d.famille = FamilleApp::sparkle;
        d.autoPermiseParLApp = true;
        const AppDuMac app = appDeTest(d);
        m_banc->installer({app});
        // Creates the application's folder under the Sparkle containers path.
        if (enConteneur)
            QVERIFY(QDir().mkpath(store().actions.sparkle.conteneurs + u'/' + app.identifiant()));

        QVERIFY(finir(store().poserAuto(actif, app)));

        QCOMPARE(m_banc->stockage->ecritures.size(), ecritures);
        // The journal names the application by its identifier in every row.
        QCOMPARE(m_banc->journal(), QStringList{u"Sparkle com.exemple.etincelle : auto "_s + (actif ? u"oui"_s : u"non"_s)});
        // The revision rises, but the store's state file is not written, since the setting went to
        // the application's storage.
        QCOMPARE(store().revision(), 1);
        QVERIFY(!m_banc->fichierEcrit());
    }

    // --- Automatic Homebrew updates

    void autoSansHomebrew()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha});
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });
        // With brew unavailable, the automatic run starts nothing, so the busy signal never fires.
        m_banc->brew->estDisponible = false;
        QSignalSpy occupe(&store(), &VaviVaVidStore::occupeChanged);

        QVERIFY(finir(store().autoHomebrew()));

        QCOMPARE(occupe.count(), 0);
        QVERIFY(m_banc->brew->appels.isEmpty());
        QVERIFY(store().etat().resultats.isEmpty());
    }

    void autoPendantUneMiseAJourManuelle()
    {
        const AppDuMac occupant = appBrew(u"Occupant"_s, u"occupant"_s);
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({occupant, alpha});
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });

        auto manuelle = occuperAvec(occupant);
        QTRY_VERIFY(store().occupe());
        // An automatic run while a manual one holds the store returns at once, with no brew call.
        auto automatique = store().autoHomebrew();
        QVERIFY(automatique.isReady());
        QCOMPARE(m_banc->brew->appels.size(), 1);

        m_banc->brew->liberer();
        QVERIFY(finir(std::move(manuelle)));
        // Nothing was queued either: after the manual update ends, alpha has no result and brew
        // was called only once.
        QVERIFY(!store().etat().resultats.contains(alpha.chemin()));
        QCOMPARE(m_banc->brew->appels.size(), 1);
    }

    void manuellePendantAuto()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        m_banc->installerAvecMiseAJour({alpha, beta});
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });
        m_banc->brew->retenir = true;

        auto automatique = store().autoHomebrew();
        // The store is busy as soon as autoHomebrew is called, before brew is reached.
        QVERIFY(store().occupe());
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        // A manual update meanwhile is refused as occupe, logged and recorded.
        QVERIFY(finir(store().mettreAJour(beta)));

        QCOMPARE(casResultat(beta), Cas::occupe);
        QVERIFY(m_banc->journal().contains(u"Beta : refusé, une installation est déjà en cours"_s));
        QCOMPARE(casEnregistre(beta), Cas::occupe);
        QCOMPARE(m_banc->brew->appels.size(), 1);

        m_banc->brew->liberer();
        QVERIFY(finir(std::move(automatique)));
        QVERIFY(!store().occupe());
    }

    void autoMemeCask()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        const AppDuMac horsAuto = appBrew(u"Hors Auto"_s, u"horsauto"_s);
        // Already at 2.0, with Auto on for its cask.
        const AppDuMac aJour = appBrew(u"A Jour"_s, u"ajour"_s, u"2.0"_s);
        m_banc->installer({alpha, bis, horsAuto, aJour});
        for (const AppDuMac &app : {alpha, bis, horsAuto, aJour})
            m_banc->proposer(app, u"2.0"_s, u"2.0 (200)"_s);
        // Auto is on only for the casks alpha and ajour, and bis has a pause at 1.5.
        store().modifierEtat([&](Etat &etat) {
            etat.casksAuto = {u"alpha"_s, u"ajour"_s};
            etat.echecsAuto.insert(bis.chemin(), u"1.5"_s);
        });
        m_banc->relire(alpha, u"2.0"_s);
        m_banc->ecouterAnnonces();

        QVERIFY(finir(store().autoHomebrew()));

        // One upgrade command for the cask alpha even though two applications share it; horsauto
        // is not on Auto and ajour is already current.
        const QList<QStringList> appels{{u"upgrade"_s, u"--cask"_s, u"--greedy"_s, u"alpha"_s}};
        QCOMPARE(m_banc->brew->appels, appels);
        QCOMPARE(casResultat(alpha), Cas::fait);
        // bis gets the same fait result and loses its pause, as an application of the upgraded
        // cask.
        QCOMPARE(casResultat(bis), Cas::fait);
        QVERIFY(!store().etat().resultats.contains(horsAuto.chemin()));
        QVERIFY(store().etat().echecsAuto.isEmpty());
        // A single announcement for the cask, carrying the proposed display text.
        QCOMPARE(*m_banc->annonces, QList<AnnonceMiseAJour>{AnnonceMiseAJour::autoFaite(alpha, u"2.0 (200)"_s)});
        // Re-listed once after the run, and the revision does not move.
        QCOMPARE(m_banc->installees->lectures(), 1);
        QVERIFY(!store().occupe());
        QVERIFY(store().enCours().isEmpty());
        QCOMPARE(store().revision(), 0);
    }

    void autoCaskOuvert()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac bis = appBrew(u"Alpha Bis"_s, u"alpha"_s);
        m_banc->installer({alpha, bis});
        m_banc->proposer(alpha, u"2.0"_s);
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });
        m_banc->ecouterAnnonces();
        // An open application of the cask makes the run skip it silently, with no call, result,
        // announcement or journal line.
        m_banc->ouvertes->insert(bis.chemin());

        QVERIFY(finir(store().autoHomebrew()));
        QVERIFY(m_banc->brew->appels.isEmpty());
        QVERIFY(store().etat().resultats.isEmpty());
        QVERIFY(m_banc->annonces->isEmpty());
        QVERIFY(m_banc->journal().isEmpty());

        // Once nothing is open, the next run upgrades the cask.
        m_banc->ouvertes->clear();
        QVERIFY(finir(store().autoHomebrew()));
        QCOMPARE(m_banc->brew->appels.size(), 1);
    }

    void autoEnPause_data()
    {
        QTest::addColumn<QString>("proposee");
        QTest::addColumn<bool>("lancee");

        // Paused at 2.0, a run skips the cask while 2.0 is still proposed and resumes once 2.1 is
        // proposed.
        QTest::newRow("même version") << u"2.0"_s << false;
        QTest::newRow("version suivante") << u"2.1"_s << true;
    }

    void autoEnPause()
    {
        QFETCH(QString, proposee);
        QFETCH(bool, lancee);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installer({alpha});
        m_banc->proposer(alpha, proposee);
        store().modifierEtat([&](Etat &etat) {
            etat.casksAuto.insert(u"alpha"_s);
            etat.echecsAuto.insert(alpha.chemin(), u"2.0"_s);
        });

        QVERIFY(finir(store().autoHomebrew()));

        QCOMPARE(m_banc->brew->appels.size(), lancee ? 1 : 0);
        QCOMPARE(store().etat().resultats.contains(alpha.chemin()), lancee);
    }

    void autoResultat_data()
    {
        QTest::addColumn<SortieCommande>("sortie");
        QTest::addColumn<Cas>("attendu");
        QTest::addColumn<std::optional<QString>>("pause");
        QTest::addColumn<bool>("annonce");

        // With an old 1.0 pause and 2.1 proposed, success lifts the pause and announces, a network
        // failure keeps 1.0, and a password prompt moves the pause to 2.1.
        QTest::newRow("fait") << sortieReussie << Cas::fait << std::optional<QString>() << true;
        QTest::newRow("réseau") << sortieReseau << Cas::echecReseau << std::optional<QString>(u"1.0"_s) << false;
        QTest::newRow("mot de passe") << sortieMotDePasse << Cas::motDePasse << std::optional<QString>(u"2.1"_s)
                                      << false;
    }

    void autoResultat()
    {
        QFETCH(SortieCommande, sortie);
        QFETCH(Cas, attendu);
        QFETCH(std::optional<QString>, pause);
        QFETCH(bool, annonce);

        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installer({alpha});
        m_banc->proposer(alpha, u"2.1"_s);
        store().modifierEtat([&](Etat &etat) {
            etat.casksAuto.insert(u"alpha"_s);
            // An older pause, for a version no longer proposed.
            etat.echecsAuto.insert(alpha.chemin(), u"1.0"_s);
        });
        m_banc->relire(alpha, u"2.1"_s);
        m_banc->brew->reponses = {sortie};
        m_banc->ecouterAnnonces();

        QVERIFY(finir(store().autoHomebrew()));

        QCOMPARE(casResultat(alpha), attendu);
        QCOMPARE(pauseDe(store().etat(), alpha), pause);
        QCOMPARE(m_banc->annonces->size(), annonce ? 1 : 0);
        // Re-listing happens only after a success.
        QCOMPARE(m_banc->installees->lectures(), annonce ? 1 : 0);
    }

    void autoSansAnnoncer()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        m_banc->installerAvecMiseAJour({alpha});
        store().modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });
        m_banc->relire(alpha, u"2.0"_s);

        // Without ecouterAnnonces, the run still ends as fait and re-lists.
        QVERIFY(finir(store().autoHomebrew()));

        QCOMPARE(casResultat(alpha), Cas::fait);
        QCOMPARE(m_banc->installees->lectures(), 1);
        QVERIFY(!store().occupe());
    }

    // Each cask may take ten minutes: a quit during the next one must not lose it, nor its
    // pause, or a cask that asked for a password would prompt again at the next launch.
    void autoEnregistreChaqueCask()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        const AppDuMac gamma = appBrew(u"Gamma"_s, u"gamma"_s);
        m_banc->installerAvecMiseAJour({alpha, beta, gamma});
        store().modifierEtat([](Etat &etat) { etat.casksAuto = {u"alpha"_s, u"beta"_s, u"gamma"_s}; });
        m_banc->relire(beta, u"2.0"_s);
        // Alpha's command asks for a password and beta's succeeds.
        m_banc->brew->reponses = {sortieMotDePasse, sortieReussie};
        m_banc->brew->retenir = true;

        auto automatique = store().autoHomebrew();
        // Each liberer lets one cask finish and the next one start and be held, so the saved state
        // can be read between casks.
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        m_banc->brew->liberer();
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        QCOMPARE(m_banc->brew->appels.size(), 2);

        // Alpha's result and its pause at the proposed 2.0 are already on disk while beta is still
        // running.
        const Etat enregistre = lireEtat(m_banc->fichierEtat());
        QCOMPARE(casDe(enregistre, alpha), Cas::motDePasse);
        QCOMPARE(enregistre.echecsAuto.value(alpha.chemin()), u"2.0"_s);

        m_banc->brew->liberer();
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        QCOMPARE(casEnregistre(beta), Cas::fait);

        // Stops holding, so the last cask runs through.
        m_banc->brew->retenir = false;
        m_banc->brew->liberer();
        QVERIFY(finir(std::move(automatique)));
        QCOMPARE(m_banc->brew->maxSimultanes(), 1);
        // Re-listed once, after every cask.
        QCOMPARE(m_banc->installees->lectures(), 1);
        QVERIFY(!store().occupe());
    }

    // The application is leaving: what runs ends and is recorded, nothing new starts.
    void fermeture()
    {
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        m_banc->installerAvecMiseAJour({alpha, beta});
        store().modifierEtat([](Etat &etat) { etat.casksAuto = {u"alpha"_s, u"beta"_s}; });
        m_banc->relire(alpha, u"2.0"_s);
        m_banc->brew->retenir = true;

        auto automatique = store().autoHomebrew();
        QTRY_COMPARE(m_banc->brew->enAttente(), 1);
        // The store counts as active while the automatic run is held.
        QVERIFY(store().enActivite());
        // Closing marks the store closed but does not interrupt commands by itself;
        // interrompreCommandes does that separately.
        store().fermer();
        QVERIFY(store().ferme());
        QVERIFY(!store().commandesInterrompues());
        store().interrompreCommandes();
        QVERIFY(store().commandesInterrompues());

        // Nothing else starts meanwhile.
        const QStringList journal = m_banc->journal();
        QVERIFY(finir(store().mettreAJour(beta)));
        QVERIFY(finir(store().verifier()));
        QVERIFY(finir(store().toutMettreAJour(store().planToutMettreAJour(Plateforme::ReleveEnCours{}))).valeur
                == IssueToutMettreAJour::rien());
        QCOMPARE(m_banc->journal(), journal);

        m_banc->brew->liberer();
        QVERIFY(finir(std::move(automatique)));
        // Only alpha's command ran; beta, next in the automatic run, never started and has no
        // result.
        QCOMPARE(m_banc->brew->appels.size(), 1);
        QCOMPARE(casEnregistre(alpha), Cas::fait);
        QCOMPARE(casEnregistre(beta), std::nullopt);
        QVERIFY(!store().enActivite());
        // Not re-listed on the way out.
        QCOMPARE(m_banc->installees->lectures(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStoreMisesAJour)
#include "tst_storemisesajour.moc"
