/*
 * Qt Test suite for notifications. It checks how Annonces::texte turns an update announcement into
 * a localized title, body and identifier, and how Annonces::versions formats versions for each app
 * family. It checks how CentreSysteme sends, skips, cancels and logs notifications over a scripted
 * SystemeFactice. BancCentre wires a centre to that fake system and collects the centre's journal
 * lines in a shared list, so tests can read what would be logged. Other tests cover click routing
 * in DelegueNotifications, the absence of a centre in test mode, and Annonces::brancher, which
 * sets a store's announcement hook only while notifications are enabled.
 */
#include "ApplicationFactice.h"
#include "CentreFactice.h"
#include "Finir.h"
#include "MaisonDeTest.h"
#include "Notifications.h"
#include "Reglages.h"
#include "StoreDeTest.h"
#include "SystemeFactice.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::AnnonceMiseAJour;
using Tessolin::FamilleApp;
using Tessolin::Nouveaute;
using Tessolin::Tests::appDeTest;
using Tessolin::Tests::DescriptionApp;

// These declarations let both enums be used as QFETCH columns in the data-driven tests.
Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(Ilvaren::StatutNotifications)

namespace {

Nouveaute nouveaute(const QString &nom, const QString &installee = u"1.0"_s, const QString &nouvelle = u"2.0"_s)
{
    return {appDeTest({.nom = nom, .version = installee}), {nouvelle, nouvelle, std::nullopt}};
}

// Produces one default 1.0 → 2.0 update per name, wrapped as an availability announcement.
AnnonceMiseAJour disponibles(const QStringList &noms)
{
    QList<Nouveaute> nouveautes;
    for (const QString &nom : noms)
        nouveautes.append(nouveaute(nom));
    return AnnonceMiseAJour::disponibles(nouveautes);
}

// A centre over a scripted system, whose journal lines the test reads.
struct BancCentre {
    // Both pointers are shared: the test scripts and inspects the same fake system the centre
    // uses, and the journal stays alive inside the centre's logging lambda.
    std::shared_ptr<Tests::SystemeFactice> systeme = std::make_shared<Tests::SystemeFactice>();
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    // systeme and journal are declared before centre, so they are already initialized when the
    // centre's initializer reads them.
    CentreSysteme centre{systeme, [journal = journal](const QString &ligne) { journal->append(ligne); },
                         Tests::sansClic(), ModeLancement::deTest()};

    // Sends a fixed title and body under the given id, then runs the centre's last task to
    // completion. It fails if envoyer left no task behind.
    void envoyerEtAttendre(const QString &id)
    {
        centre.envoyer(u"Titre"_s, u"Corps"_s, id);
        QVERIFY(centre.derniereTache);
        QVERIFY(Tessolin::Tests::finir(std::move(*centre.derniereTache)));
    }
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textes_data()
    {
        QTest::addColumn<AnnonceMiseAJour>("annonce");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("corps");
        QTest::addColumn<QString>("id");

        // For a single app, the id is "verEdur." followed by the app's identifier. Only the French
        // body puts a space before the colon.
        const auto une = disponibles({u"Alpha"_s});
        QTest::newRow("une fr") << une << Language::fr << u"Mise à jour disponible"_s << u"Alpha : 1.0 → 2.0"_s
                                << u"verEdur.com.exemple.alpha"_s;
        QTest::newRow("une en") << une << Language::en << u"Update available"_s << u"Alpha: 1.0 → 2.0"_s
                                << u"verEdur.com.exemple.alpha"_s;
        QTest::newRow("une es") << une << Language::es << u"Actualización disponible"_s << u"Alpha: 1.0 → 2.0"_s
                                << u"verEdur.com.exemple.alpha"_s;
        QTest::newRow("une de") << une << Language::de << u"Update verfügbar"_s << u"Alpha: 1.0 → 2.0"_s
                                << u"verEdur.com.exemple.alpha"_s;

        // With two or more apps, the title carries the count, the body joins the names with
        // commas, and every row shares the id "verEdur.plusieurs".
        const auto deux = disponibles({u"Alpha"_s, u"Beta"_s});
        QTest::newRow("deux fr") << deux << Language::fr << u"2 mises à jour disponibles"_s << u"Alpha, Beta"_s
                                 << u"verEdur.plusieurs"_s;
        QTest::newRow("deux en") << deux << Language::en << u"2 updates available"_s << u"Alpha, Beta"_s
                                 << u"verEdur.plusieurs"_s;
        QTest::newRow("deux es") << deux << Language::es << u"2 actualizaciones disponibles"_s << u"Alpha, Beta"_s
                                 << u"verEdur.plusieurs"_s;
        QTest::newRow("deux de") << deux << Language::de << u"2 Updates verfügbar"_s << u"Alpha, Beta"_s
                                 << u"verEdur.plusieurs"_s;

        // The body lists at most four names. With six or five apps it ends "A, B, C, D…"; with
        // exactly four it lists them all without the ellipsis.
        const QStringList six{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};
        QTest::newRow("six") << disponibles(six) << Language::fr << u"6 mises à jour disponibles"_s
                             << u"A, B, C, D…"_s << u"verEdur.plusieurs"_s;
        QTest::newRow("cinq") << disponibles(six.first(5)) << Language::de << u"5 Updates verfügbar"_s
                              << u"A, B, C, D…"_s << u"verEdur.plusieurs"_s;
        QTest::newRow("quatre") << disponibles(six.first(4)) << Language::en << u"4 updates available"_s
                                << u"A, B, C, D"_s << u"verEdur.plusieurs"_s;

        // An app with an empty identifier falls back to "verEdur." plus its chemin(). The proposed
        // "3" is shown as given.
        const Nouveaute sansIdentifiant{appDeTest({.nom = u"Sans"_s, .identifiant = QString()}),
                                        {u"3"_s, u"3"_s, std::nullopt}};
        QTest::newRow("sans identifiant") << AnnonceMiseAJour::disponibles({sansIdentifiant}) << Language::fr
                                          << u"Mise à jour disponible"_s << u"Sans : 1.0 → 3"_s
                                          << u"verEdur."_s + sansIdentifiant.app.chemin();
        // Names are shown as they are: "%2" in a name is no placeholder.
        QTest::newRow("nom à signes") << disponibles({u"%2 & <b>Moi</b>"_s}) << Language::en << u"Update available"_s
                                      << u"%2 & <b>Moi</b>: 1.0 → 2.0"_s << u"verEdur.com.exemple.%2&<b>moi</b>"_s;

        // Automatic installs use the "verEdur.auto." prefix and past-tense wording in each
        // language.
        const auto faite = AnnonceMiseAJour::autoFaite(appDeTest({.nom = u"Alpha"_s}), u"2.1"_s);
        QTest::newRow("faite fr") << faite << Language::fr << u"Mise à jour faite"_s << u"Alpha est passée en 2.1"_s
                                  << u"verEdur.auto.com.exemple.alpha"_s;
        QTest::newRow("faite en") << faite << Language::en << u"Update installed"_s << u"Alpha is now version 2.1"_s
                                  << u"verEdur.auto.com.exemple.alpha"_s;
        QTest::newRow("faite es") << faite << Language::es << u"Actualización instalada"_s
                                  << u"Alpha ya está en la versión 2.1"_s << u"verEdur.auto.com.exemple.alpha"_s;
        QTest::newRow("faite de") << faite << Language::de << u"Update installiert"_s
                                  << u"Alpha ist jetzt Version 2.1"_s << u"verEdur.auto.com.exemple.alpha"_s;
    }

    void textes()
    {
        QFETCH(AnnonceMiseAJour, annonce);
        QFETCH(Language, langue);
        QFETCH(QString, titre);
        QFETCH(QString, corps);
        QFETCH(QString, id);
        // The whole TexteNotification is compared at once. The braces are wrapped in parentheses
        // so their commas are not read as separate macro arguments.
        QCOMPARE(Annonces::texte(annonce, langue), (TexteNotification{titre, corps, id}));
    }

    void listeVide()
    {
        // An announcement with no updates yields no text at all, so nothing should be shown.
        QCOMPARE(Annonces::texte(AnnonceMiseAJour::disponibles({}), Language::fr), std::nullopt);
    }

    void versions_data()
    {
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<QString>("build");
        // The installed app is 2.0 with the row's build, and the proposal carries the row's
        // version with "2.0" as its second string. Sparkle and Microsoft add builds in parentheses
        // when they differ, giving 200 against 201 → "2.0 (200)" and "2.0 (201)". A proposal equal
        // to the display version, Homebrew, or a missing build leaves plain "2.0".
        QTest::addColumn<QString>("versionProposee");
        QTest::addColumn<QString>("installee");
        QTest::addColumn<QString>("nouvelle");
        // Installed 2.0, the source shows 2.0: the builds tell them apart where they compare.
        QTest::newRow("Sparkle, builds différents") << FamilleApp::sparkle << u"200"_s << u"201"_s << u"2.0 (200)"_s
                                                    << u"2.0 (201)"_s;
        QTest::newRow("Microsoft") << FamilleApp::microsoft << u"200"_s << u"201"_s << u"2.0 (200)"_s << u"2.0 (201)"_s;
        QTest::newRow("Sparkle, version = affichage") << FamilleApp::sparkle << u"200"_s << u"2.0"_s << u"2.0"_s
                                                      << u"2.0"_s;
        QTest::newRow("Homebrew") << FamilleApp::homebrew << u"200"_s << u"201"_s << u"2.0"_s << u"2.0"_s;
        QTest::newRow("Sparkle sans build") << FamilleApp::sparkle << QString() << u"201"_s << u"2.0"_s << u"2.0"_s;
    }

    void versions()
    {
        QFETCH(FamilleApp, famille);
        QFETCH(QString, build);
        QFETCH(QString, versionProposee);
        const Nouveaute n{appDeTest({.nom = u"A"_s, .famille = famille, .version = u"2.0"_s, .build = build}),
                          {versionProposee, u"2.0"_s, std::nullopt}};
        // QTEST compares directly against the named data column, without a QFETCH.
        QTEST(Annonces::versions(n).installee, "installee");
        QTEST(Annonces::versions(n).nouvelle, "nouvelle");
    }

    void statutsQuiNEnvoientPas_data()
    {
        QTest::addColumn<StatutNotifications>("statut");
        QTest::addColumn<QString>("raison");
        // Each status that blocks sending has its own reason. That reason ends the journal line
        // "Notification « id » non envoyée : …" checked below.
        QTest::newRow("refusées") << StatutNotifications::refuse << u"notifications refusées dans Réglages Système"_s;
        QTest::newRow("pas encore") << StatutNotifications::nonDetermine << u"accord pas encore donné"_s;
        QTest::newRow("éphémère") << StatutNotifications::ephemere << u"accord dans l'état 4"_s;
        QTest::newRow("sans serveur") << StatutNotifications::aucunServeur << u"aucun serveur de notifications"_s;
    }

    void statutsQuiNEnvoientPas()
    {
        QFETCH(StatutNotifications, statut);
        QFETCH(QString, raison);
        BancCentre banc;
        // The fake's status answer is set before sending. Nothing may be added and exactly one
        // journal line is expected.
        banc.systeme->reponseStatut = statut;
        banc.envoyerEtAttendre(u"verEdur.plusieurs"_s);
        QVERIFY(banc.systeme->ajoutees.isEmpty());
        QCOMPARE(*banc.journal, QStringList{u"Notification « verEdur.plusieurs » non envoyée : "_s + raison});
    }

    void envoi_data()
    {
        QTest::addColumn<StatutNotifications>("statut");
        // Both statuses must send once, remove nothing and log nothing.
        QTest::newRow("autorisé") << StatutNotifications::autorise;
        QTest::newRow("provisoire") << StatutNotifications::provisoire;
    }

    void envoi()
    {
        QFETCH(StatutNotifications, statut);
        BancCentre banc;
        banc.systeme->reponseStatut = statut;
        banc.envoyerEtAttendre(u"verEdur.a"_s);
        QCOMPARE(banc.systeme->ajoutees, (QList<RequeteNotification>{{u"verEdur.a"_s, u"Titre"_s, u"Corps"_s}}));
        QVERIFY(banc.systeme->retirees.isEmpty());
        QVERIFY(banc.journal->isEmpty());
    }

    void ajoutEnEchec()
    {
        BancCentre banc;
        // A failing add logs the system's error text as the reason, in the same line format as a
        // blocked status.
        banc.systeme->echecAjout = u"serveur perdu"_s;
        banc.envoyerEtAttendre(u"verEdur.a"_s);
        QCOMPARE(*banc.journal, QStringList{u"Notification « verEdur.a » non envoyée : serveur perdu"_s});
    }

    void retraitPendantLEnvoi_data()
    {
        QTest::addColumn<bool>("pendantLAjout");
        QTest::addColumn<QString>("retire");
        QTest::addColumn<int>("ajoutees");
        QTest::addColumn<QStringList>("retirees");
        const QString id = u"ilvaren.miseAJour"_s;
        // While the status is awaited: nothing is sent.
        QTest::newRow("pendant le statut") << false << id << 0 << QStringList{id};
        // While it is being added: added, then removed at once, so it does not stay.
        QTest::newRow("pendant l'ajout") << true << id << 1 << QStringList{id, id};
        QTest::newRow("un autre identifiant") << false << u"verEdur.b"_s << 1 << QStringList{u"verEdur.b"_s};
    }

    void retraitPendantLEnvoi()
    {
        QFETCH(bool, pendantLAjout);
        QFETCH(QString, retire);
        BancCentre banc;
        // The gate and the hold flag are picked for the same stage. The send is started, and QTRY
        // waits until the fake has been asked once at that stage, so the withdrawal lands
        // mid-send. Only then is the gate opened and the task finished.
        Tests::Porte &porte = pendantLAjout ? banc.systeme->porteAjout : banc.systeme->porteStatut;
        (pendantLAjout ? banc.systeme->retenirAjout : banc.systeme->retenirStatut) = true;
        banc.centre.envoyer(u"T"_s, u"C"_s, u"ilvaren.miseAJour"_s);
        QTRY_COMPARE(pendantLAjout ? banc.systeme->ajoutsDemandes : banc.systeme->statutsDemandes, 1);
        banc.centre.retirer(retire);
        porte.ouvrir();
        QVERIFY(Tessolin::Tests::finir(std::move(*banc.centre.derniereTache)));

        QTEST(int(banc.systeme->ajoutees.size()), "ajoutees");
        QTEST(banc.systeme->retirees, "retirees");
        QVERIFY(banc.journal->isEmpty());
    }

    void envoiApresUnRetrait()
    {
        // A withdrawal only cancels the sends already under way.
        BancCentre banc;
        banc.centre.retirer(u"ilvaren.miseAJour"_s);
        banc.envoyerEtAttendre(u"ilvaren.miseAJour"_s);
        QCOMPARE(banc.systeme->ajoutees.size(), 1);
        // The withdrawal counter for the id is still 1 after the later send, so it is not consumed
        // by that send.
        QCOMPARE(banc.centre.retraits.value(u"ilvaren.miseAJour"_s), 1);
    }

    void centreDisparu()
    {
        auto systeme = std::make_shared<Tests::SystemeFactice>();
        systeme->retenirStatut = true;
        auto journal = std::make_shared<QStringList>();
        auto centre = std::make_unique<CentreSysteme>(
            systeme, [journal](const QString &l) { journal->append(l); }, Tests::sansClic(), ModeLancement::deTest());
        systeme->reponseStatut = StatutNotifications::refuse;
        centre->envoyer(u"T"_s, u"C"_s, u"verEdur.a"_s);
        // The task is moved out before the centre is destroyed while the status is held. After the
        // gate opens, the refused status must finish without writing any journal line.
        auto tache = std::move(*centre->derniereTache);
        centre.reset();
        systeme->porteStatut.ouvrir();
        QVERIFY(Tessolin::Tests::finir(std::move(tache)));
        QVERIFY(journal->isEmpty());
    }

    void autorisation_data()
    {
        // The callback must run in every case. A refusal and a failed request each log one line,
        // and the failure puts the system's error text in parentheses.
        QTest::addColumn<bool>("accord");
        QTest::addColumn<std::optional<QString>>("echec");
        QTest::addColumn<QStringList>("lignes");
        QTest::newRow("accordée") << true << std::optional<QString>() << QStringList();
        QTest::newRow("refusée") << false << std::optional<QString>()
                                 << QStringList{u"Notifications : accord refusé par l'utilisateur"_s};
        QTest::newRow("en échec") << true << std::optional(u"aucun serveur de notifications"_s)
                                  << QStringList{u"Notifications : demande d'accord en échec (aucun serveur de "
                                                 "notifications)"_s};
    }

    void autorisation()
    {
        QFETCH(bool, accord);
        QFETCH(std::optional<QString>, echec);
        QFETCH(QStringList, lignes);
        BancCentre banc;
        banc.systeme->accord = accord;
        banc.systeme->echecAccord = echec;
        bool puis = false;
        banc.centre.demanderAutorisation([&puis] { puis = true; });
        QTRY_VERIFY_WITH_TIMEOUT(puis, 10000);
        QCOMPARE(*banc.journal, lignes);
    }

    // Only the exact id "ilvaren.miseAJour" goes to the second callback. A longer id with that
    // prefix goes to the main one like any other.
    void clics_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("miseAJourIlvaren");
        QTest::newRow("propre version") << u"ilvaren.miseAJour"_s << true;
        QTest::newRow("une application") << u"verEdur.com.exemple.a"_s << false;
        QTest::newRow("plusieurs") << u"verEdur.plusieurs"_s << false;
        QTest::newRow("presque") << u"ilvaren.miseAJour.x"_s << false;
    }

    void clics()
    {
        QFETCH(QString, id);
        QFETCH(bool, miseAJourIlvaren);
        int principale = 0;
        int propre = 0;
        const DelegueNotifications routes([&principale] { ++principale; }, [&propre] { ++propre; });
        routes.recevoir(id);
        QCOMPARE(propre, miseAJourIlvaren ? 1 : 0);
        QCOMPARE(principale, miseAJourIlvaren ? 0 : 1);
    }

    // A test run has no centre; a normal run has one, whose clicks go to the application's
    // actions.
    void sansCentreSousTest()
    {
        // In test mode there is no centre even after preparerCommuns. In normal mode, with an
        // application attached, a centre exists, and its delegate sends an app id to "principale"
        // and Ilvaren's own update id to "verifier", in that order.
        Composition sousTest(Tests::optionsDeTest());
        sousTest.preparerCommuns();
        QCOMPARE(sousTest.centre(), nullptr);
        Tests::ApplicationFactice application;
        Composition::Options options = Tests::optionsDeTest();
        options.mode = ModeLancement::normal();
        options.application = &application;
        Composition normale(std::move(options));
        CentreSysteme *const centre = normale.preparerCommuns().centre.get();
        QVERIFY(centre);
        centre->delegue.recevoir(u"verEdur.a"_s);
        centre->delegue.recevoir(Notifier::idMiseAJourIlvaren.toString());
        QCOMPARE(application.appels, (QStringList{u"principale"_s, u"verifier"_s}));
    }

    void brancher()
    {
        QTemporaryDir dossier;
        // The settings live in an INI file inside a temporary folder. English is chosen so the
        // expected title is "2 updates available".
        AppSettings reglages(std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat));
        reglages.setLanguageChoice(u"en"_s);
        Tessolin::Tests::BancStore banc;
        BancCentre centre;
        const auto destination = [&centre]() -> CentreNotifications * { return &centre.centre; };

        Annonces::brancher(*banc.store, reglages, destination);
        QVERIFY(banc.store->annoncer);
        banc.store->annoncer(disponibles({u"Alpha"_s, u"Beta"_s}));
        QVERIFY(Tessolin::Tests::finir(std::move(*centre.centre.derniereTache)));
        QCOMPARE(centre.systeme->ajoutees,
                 (QList<RequeteNotification>{{u"verEdur.plusieurs"_s, u"2 updates available"_s, u"Alpha, Beta"_s}}));

        // Switched off after it was connected: the handler sends nothing more.
        reglages.setNotifications(false);
        // The last task is cleared so that any new send would show up as a non-null derniereTache.
        centre.centre.derniereTache.reset();
        banc.store->annoncer(disponibles({u"Gamma"_s}));
        QVERIFY(!centre.centre.derniereTache);

        // Connecting while notifications are off leaves the store's hook empty; after they are
        // turned back on, brancher sets it again.
        Annonces::brancher(*banc.store, reglages, destination);
        QVERIFY(!banc.store->annoncer);

        reglages.setNotifications(true);
        Annonces::brancher(*banc.store, reglages, destination);
        QVERIFY(banc.store->annoncer);
        // Nothing to say, nothing sent; no centre, nothing sent.
        banc.store->annoncer(AnnonceMiseAJour::disponibles({}));
        QVERIFY(!centre.centre.derniereTache);
        // With a destination that returns null, an announcement sends nothing.
        Annonces::brancher(*banc.store, reglages, [] { return static_cast<CentreNotifications *>(nullptr); });
        banc.store->annoncer(disponibles({u"Gamma"_s}));
        QVERIFY(!centre.centre.derniereTache);
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
