/*
 * Tests the login-item logic against a scripted service, and the autostart-file service against
 * real temporary folders. ServiceFactice answers statuses in a given order and counts reads,
 * registrations and removals. Banc joins it with a journal and the last refusal into the Contexte
 * that regler, lireReel, statutReel and poserReel take. The tests check which service calls each
 * status sequence leads to, what is journalled and recorded as refusal, how the system-call
 * counter moves, that a test run or a separate data folder changes nothing, and how
 * ServiceAutostart quotes its Exec line and writes, reads and removes its entry.
 */
#include "Composition.h"
#include "Demarrage.h"
#include "Emplacement.h"
#include "FichiersDeTest.h"
#include "MaisonDeTest.h"
#include "TestHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// These declarations let the status and the optional refusal be stored in QTest data columns and
// read back with QFETCH.
Q_DECLARE_METATYPE(Ilvaren::StatutOuverture)
Q_DECLARE_METATYPE(std::optional<Ilvaren::RefusOuverture>)

namespace {

// The login-item service as a test scripts it: the statuses it answers in turn (the last one
// repeated), what it was asked, and whether its calls fail.
class ServiceFactice : public ServiceOuverture
{
public:
    // The statuses are answered in order, and the last one repeats. With {nonEnregistre, active}
    // the reads give nonEnregistre, then active, then active again. The list must not be empty,
    // because last() is read on every call.
    QList<StatutOuverture> statuts{StatutOuverture::nonEnregistre};
    bool refuser = false;
    // It is mutable so that the const status() can count its reads. The count also indexes the
    // next status to answer.
    mutable int lectures = 0;
    int enregistrements = 0;
    int desenregistrements = 0;

    StatutOuverture status() const override
    {
        const auto statut = statuts.value(lectures, statuts.last());
        ++lectures;
        return statut;
    }
    void enregistrer() override
    {
        ++enregistrements;
        // A refusing service still counts the attempt before throwing, so a test can tell a
        // refused call from one never made.
        if (refuser)
            throw ErreurOuverture(u"opération refusée"_s);
    }
    void desenregistrer() override
    {
        ++desenregistrements;
        if (refuser)
            throw ErreurOuverture(u"opération refusée"_s);
    }
};

struct Banc {
    ServiceFactice service;
    QStringList journal;
    std::optional<RefusOuverture> dernierRefus;

    // The journal lambda captures this, so the Banc must outlive, and stay in place for, every
    // Contexte it hands out.
    Demarrage::Contexte contexte(bool sousTest = false, bool aPart = false, bool horsApplications = false)
    {
        return {ModeLancement(sousTest, aPart), horsApplications, &service,
                [this](const QString &l) { journal.append(l); },
                &dernierRefus};
    }
};

} // namespace

class TestDemarrage : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void appliquer_data()
    {
        QTest::addColumn<bool>("actif");
        QTest::addColumn<QList<StatutOuverture>>("statuts");
        QTest::addColumn<int>("enregistrements");
        QTest::addColumn<int>("desenregistrements");
        QTest::addColumn<bool>("accordAttendu");
        using S = StatutOuverture;
        // Each row gives the statuses read in turn and the registrations and removals expected.
        // Turning on registers only when the first status is not active. It throws AccordAttendu
        // when the status read afterwards asks for consent.
        QTest::newRow("activer") << true << QList<S>{S::nonEnregistre, S::active} << 1 << 0 << false;
        QTest::newRow("déjà active") << true << QList<S>{S::active} << 0 << 0 << false;
        QTest::newRow("activer, accord requis") << true << QList<S>{S::nonEnregistre, S::accordRequis} << 1 << 0
                                                << true;
        // When the entry cannot be found, turning on still registers once and throws nothing.
        QTest::newRow("activer, introuvable") << true << QList<S>{S::introuvable, S::introuvable} << 1 << 0 << false;
        QTest::newRow("retirer") << false << QList<S>{S::active} << 0 << 1 << false;
        QTest::newRow("retirer, pas enregistrée") << false << QList<S>{S::nonEnregistre} << 0 << 0 << false;
        QTest::newRow("retirer, introuvable") << false << QList<S>{S::introuvable} << 0 << 0 << false;
        // A status still waiting for consent is removed when turning off, while "not registered"
        // and "not found" need no call.
        QTest::newRow("retirer, accord requis") << false << QList<S>{S::accordRequis} << 0 << 1 << false;
        // Read again before unregistering: the status may have changed in between.
        QTest::newRow("retirer, devenue introuvable") << false << QList<S>{S::active, S::introuvable} << 0 << 0
                                                      << false;
    }

    void appliquer()
    {
        QFETCH(bool, actif);
        QFETCH(QList<StatutOuverture>, statuts);
        QFETCH(bool, accordAttendu);
        ServiceFactice service;
        service.statuts = statuts;
        // AccordAttendu is caught so that the registration and removal counts are still compared
        // when it is thrown.
        bool attendu = false;
        try {
            Demarrage::appliquer(actif, service);
        } catch (const Demarrage::AccordAttendu &) {
            attendu = true;
        }
        QCOMPARE(attendu, accordAttendu);
        QTEST(service.enregistrements, "enregistrements");
        QTEST(service.desenregistrements, "desenregistrements");
    }

    void regler_data()
    {
        QTest::addColumn<bool>("actif");
        QTest::addColumn<QList<StatutOuverture>>("statuts");
        QTest::addColumn<bool>("refuser");
        QTest::addColumn<bool>("horsApplications");
        QTest::addColumn<bool>("reussi");
        QTest::addColumn<std::optional<RefusOuverture>>("refus");
        QTest::addColumn<QStringList>("journal");
        using S = StatutOuverture;
        const std::optional<RefusOuverture> aucun;
        // Each row is read as: wanted state, statuses, whether calls fail, outside Applications,
        // expected result, recorded refusal, journal lines. A success leaves no refusal and an
        // empty journal.
        QTest::newRow("activée") << true << QList<S>{S::nonEnregistre, S::active} << false << false << true << aucun
                                 << QStringList();
        QTest::newRow("retirée") << false << QList<S>{S::active} << false << false << true << aucun << QStringList();
        QTest::newRow("accord attendu")
            << true << QList<S>{S::nonEnregistre, S::accordRequis} << false << false << false
            << std::optional(RefusOuverture::accordAttendu)
            << QStringList{u"Ouverture de session : macOS a refusé de l'activer (macOS attend l'accord de "
                           "l'utilisateur dans Réglages Système › Général › Ouverture)"_s};
        QTest::newRow("activation refusée")
            << true << QList<S>{S::nonEnregistre} << true << false << false << std::optional(RefusOuverture::systeme)
            << QStringList{u"Ouverture de session : macOS a refusé de l'activer (opération refusée)"_s};
        QTest::newRow("retrait refusé")
            << false << QList<S>{S::active} << true << false << false << std::optional(RefusOuverture::systeme)
            << QStringList{u"Ouverture de session : macOS a refusé de la retirer (opération refusée)"_s};
        QTest::newRow("hors Applications")
            << true << QList<S>{S::nonEnregistre} << false << true << false
            << std::optional(RefusOuverture::horsApplications)
            << QStringList{u"Ouverture de session : pas activée, Ilvaren n'est pas dans le dossier Applications"_s};
        // Only turning on is blocked outside Applications. Turning off still succeeds without
        // recording a refusal.
        QTest::newRow("retrait hors Applications") << false << QList<S>{S::active} << false << true << true << aucun
                                                   << QStringList();
    }

    void regler()
    {
        QFETCH(bool, actif);
        QFETCH(QList<StatutOuverture>, statuts);
        QFETCH(bool, refuser);
        QFETCH(bool, horsApplications);
        QFETCH(bool, reussi);
        QFETCH(std::optional<RefusOuverture>, refus);
        QFETCH(QStringList, journal);
        Banc banc;
        banc.service.statuts = statuts;
        banc.service.refuser = refuser;
        // A refusal from before is cleared by a success and replaced by a new refusal.
        banc.dernierRefus = RefusOuverture::systeme;
        const int appels = Demarrage::appelsAuSysteme();

        QCOMPARE(Demarrage::regler(actif, banc.contexte(false, false, horsApplications)), reussi);
        QCOMPARE(banc.dernierRefus, refus);
        QCOMPARE(banc.journal, journal);
        // Refused before the system is asked when outside an Applications folder.
        const bool refuseSansDemander = actif && horsApplications;
        // The counter rises by one for each regler call, except when turning on outside
        // Applications, where the refusal comes before any read.
        QCOMPARE(Demarrage::appelsAuSysteme(), appels + (refuseSansDemander ? 0 : 1));
        if (refuseSansDemander)
            QCOMPARE(banc.service.lectures, 0);
    }

    void sansEffet_data()
    {
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("aPart");
        QTest::newRow("sous test") << true << false;
        QTest::newRow("dossier à part") << false << true;
    }

    // Under a test run, or with the data folder set apart, none of the calls reach the service,
    // even one scripted to refuse. Reading reports off, with no status, and both changes report
    // success.
    void sansEffet()
    {
        QFETCH(bool, sousTest);
        QFETCH(bool, aPart);
        Banc banc;
        banc.service.statuts = {StatutOuverture::active};
        banc.service.refuser = true;
        const auto contexte = banc.contexte(sousTest, aPart);
        const int appels = Demarrage::appelsAuSysteme();

        QCOMPARE(Demarrage::lireReel(contexte), false);
        QCOMPARE(Demarrage::statutReel(contexte), std::nullopt);
        Demarrage::poserReel(false, contexte);
        QVERIFY(Demarrage::regler(true, contexte));
        QVERIFY(Demarrage::regler(false, contexte));
        QCOMPARE(banc.dernierRefus, std::nullopt);
        // Zero reads, registrations and removals show that the service was never reached.
        QCOMPARE(banc.service.lectures + banc.service.enregistrements + banc.service.desenregistrements, 0);
        QCOMPARE(Demarrage::appelsAuSysteme(), appels);

        // Outside an Applications folder the refusal stands, journalled only outside a test run.
        QVERIFY(!Demarrage::regler(true, banc.contexte(sousTest, aPart, true)));
        QCOMPARE(banc.dernierRefus, RefusOuverture::horsApplications);
        // The refusal for being outside Applications is still recorded. It is journalled with the
        // folder set apart, but not under a test run.
        QCOMPARE(banc.journal.size(), sousTest ? 0 : 1);
    }

    void lectureReelle()
    {
        Banc banc;
        banc.service.statuts = {StatutOuverture::active, StatutOuverture::accordRequis};
        const int appels = Demarrage::appelsAuSysteme();
        // The status is read three times. The first read, active, gives true. The second returns
        // accordRequis. The third repeats the last status, accordRequis, which reads as off. The
        // counter rises by 3.
        QCOMPARE(Demarrage::lireReel(banc.contexte()), true);
        QCOMPARE(Demarrage::statutReel(banc.contexte()), StatutOuverture::accordRequis);
        QCOMPARE(Demarrage::lireReel(banc.contexte()), false);
        QCOMPARE(Demarrage::appelsAuSysteme(), appels + 3);
    }

    void processusDeTest()
    {
        // The real calls under the test run of this process, as its owner makes them: the entry is
        // never written.
        Composition maison(
            Composition::Options::reelles(ModeLancement(TestHost::isActive(), DossierDonnees::aPart())));
        // The context comes from a Composition with real options but flagged as a test run.
        // Nothing is written, reading gives no state, and the entry path follows XDG_CONFIG_HOME.
        const Demarrage::Contexte contexte = maison.contexteDemarrage();
        QVERIFY(Demarrage::regler(true, contexte));
        QVERIFY(!Demarrage::lireReel(contexte));
        QCOMPARE(Demarrage::statutReel(contexte), std::nullopt);
        QVERIFY(!QFile::exists(ServiceAutostart::cheminEntree()));
        QCOMPARE(ServiceAutostart::cheminEntree(),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/com.oranthe.ilvaren.desktop"_s);
    }

    void ligneExec_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<std::optional<QString>>("ligne");
        // The executable is wrapped in double quotes. A double quote, backquote or dollar sign
        // gets two backslashes in front, a backslash becomes four, and % becomes %%. Spaces,
        // apostrophes and non-ASCII letters pass unchanged.
        QTest::newRow("simple") << u"/usr/bin/ilvaren"_s << std::optional(u"\"/usr/bin/ilvaren\""_s);
        QTest::newRow("espace et apostrophe") << u"/opt/Mes Apps/l'ilvaren"_s
                                              << std::optional(u"\"/opt/Mes Apps/l'ilvaren\""_s);
        QTest::newRow("guillemet, accent grave, dollar") << u"/a\"b`c$d"_s
                                                         << std::optional(u"\"/a\\\\\"b\\\\`c\\\\$d\""_s);
        QTest::newRow("barre inverse") << u"/a\\b"_s << std::optional(u"\"/a\\\\\\\\b\""_s);
        QTest::newRow("pourcent") << u"/a%fb"_s << std::optional(u"\"/a%%fb\""_s);
        QTest::newRow("non ASCII") << u"/home/zoë/ilvaren"_s << std::optional(u"\"/home/zoë/ilvaren\""_s);
        // A newline, tab, carriage return, DEL or an empty path gives no line at all, so no second
        // key can be slipped into the entry.
        QTest::newRow("saut de ligne") << u"/a\nHidden=true"_s << std::optional<QString>();
        QTest::newRow("tabulation") << u"/a\tb"_s << std::optional<QString>();
        QTest::newRow("retour chariot") << u"/a\rb"_s << std::optional<QString>();
        QTest::newRow("DEL") << u"/a\x7f"_s << std::optional<QString>();
        QTest::newRow("vide") << QString() << std::optional<QString>();
    }

    void ligneExec()
    {
        QFETCH(QString, executable);
        QFETCH(std::optional<QString>, ligne);
        QCOMPARE(ServiceAutostart::ligneExec(executable), ligne);
    }

    void entreeAutostart()
    {
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"autostart/com.oranthe.ilvaren.desktop"_s);
        ServiceAutostart service(fichier, u"/opt/Mes Apps/ilvaren"_s);
        QCOMPARE(service.status(), StatutOuverture::nonEnregistre);

        // Turning on writes the full entry with the quoted Exec line, and the status then reads
        // active.
        Demarrage::appliquer(true, service);
        QCOMPARE(service.status(), StatutOuverture::active);
        QCOMPARE(Tessolin::Tests::lireFichier(fichier), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Ilvaren\n"
                                "Exec=\"/opt/Mes Apps/ilvaren\"\n"
                                "Icon=com.oranthe.ilvaren\n"
                                "Terminal=false\n"
                                "X-GNOME-Autostart-enabled=true\n"_ba);
        // Written in one step: nothing else in the folder.
        QCOMPARE(QDir(dossier.filePath(u"autostart"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"com.oranthe.ilvaren.desktop"_s});

        Demarrage::appliquer(false, service);
        QCOMPARE(service.status(), StatutOuverture::nonEnregistre);
        QVERIFY(!QFile::exists(fichier));
        // A second removal, with the file already gone, must not throw.
        Demarrage::appliquer(false, service);
    }

    void entreeCachee_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<StatutOuverture>("statut");
        // Hidden=true in the [Desktop Entry] group reads as not registered, even with spaces
        // around the key and the value. The same key in another group is ignored. An empty file
        // that exists reads as active.
        QTest::newRow("cachée") << "[Desktop Entry]\nExec=x\nHidden=true\n"_ba << StatutOuverture::nonEnregistre;
        QTest::newRow("cachée, espaces") << "[Desktop Entry]\nHidden = true \n"_ba << StatutOuverture::nonEnregistre;
        QTest::newRow("montrée") << "[Desktop Entry]\nHidden=false\n"_ba << StatutOuverture::active;
        QTest::newRow("autre groupe") << "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n"_ba
                                      << StatutOuverture::active;
        QTest::newRow("vide") << QByteArray() << StatutOuverture::active;
    }

    void entreeCachee()
    {
        QFETCH(QByteArray, contenu);
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"com.oranthe.ilvaren.desktop"_s);
        QVERIFY(Tessolin::Tests::ecrireFichier(fichier, contenu));
        ServiceAutostart service(fichier, u"/usr/bin/ilvaren"_s);
        QTEST(service.status(), "statut");

        // Turning on replaces a hidden entry with ours.
        Demarrage::appliquer(true, service);
        QCOMPARE(service.status(), StatutOuverture::active);
    }

    void cheminRefuse()
    {
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"autostart/com.oranthe.ilvaren.desktop"_s);
        // The path contains a newline, so no Exec line can be built. regler fails with a system
        // refusal and a journal line, and no file is created.
        ServiceAutostart service(fichier, u"/tmp/x\nHidden=false"_s);
        Banc banc;
        auto contexte = banc.contexte();
        contexte.service = &service;
        QVERIFY(!Demarrage::regler(true, contexte));
        QCOMPARE(banc.dernierRefus, RefusOuverture::systeme);
        QCOMPARE(banc.journal, QStringList{u"Ouverture de session : macOS a refusé de l'activer (chemin de "
                                           "l'application inutilisable dans une entrée de démarrage)"_s});
        QVERIFY(!QFile::exists(fichier));
    }

    void ecritureImpossible()
    {
        QTemporaryDir dossier;
        // A file stands where the autostart folder should go, so the entry cannot be written.
        // Registering throws, and the status stays not registered.
        QVERIFY(Tessolin::Tests::ecrireFichier(dossier.filePath(u"autostart"_s), "un fichier à la place du dossier"));
        ServiceAutostart service(dossier.filePath(u"autostart/com.oranthe.ilvaren.desktop"_s), u"/usr/bin/ilvaren"_s);
        QVERIFY_THROWS_EXCEPTION(ErreurOuverture, service.enregistrer());
        QCOMPARE(service.status(), StatutOuverture::nonEnregistre);
    }

    void emplacementParDefaut()
    {
        Composition maison(Tests::optionsDeTest());
        // The test options do not mark the application as being outside the Applications folder.
        QVERIFY(!maison.preparerCommuns().horsApplications);
    }
};

QTEST_MAIN(TestDemarrage)
#include "tst_demarrage.moc"
