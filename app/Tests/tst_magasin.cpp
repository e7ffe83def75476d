/*
 * Checks how the store is built for each launch mode: a test store in a fresh private temporary
 * folder, the one shared store of a test composition, and a normal store on given paths whose
 * check interval comes from a number of hours. It also launches the real executable with a test
 * variable in its environment and checks that it ends cleanly on SIGTERM and on SIGINT. One helper
 * reads the user agent from the store's network when that network is a ReseauReel. Another reads
 * the kernel's mask of caught signals, so that a signal is sent only once the process has
 * installed its handler.
 */
#include "AccesStore.h"
#include "Composition.h"
#include "Magasin.h"
#include "ReseauFactice.h"
#include "StoreDeTest.h"

#include "Installees/ReseauReel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::Tests::AccesStore;
using namespace std::chrono_literals;

namespace {

// Returns an empty string when the store's network is not a ReseauReel, so the comparisons below
// then fail instead of crashing.
QString agent(const Tessolin::VaviVaVidStore &store)
{
    const auto *reseau = dynamic_cast<const Tessolin::ReseauReel *>(store.reseau.get());
    return reseau ? reseau->agent : QString();
}

// Whether the process handles the signal itself, from the kernel's view of it.
bool gereLeSignal(qint64 pid, int signal)
{
    QFile statut(u"/proc/%1/status"_s.arg(pid));
    if (!statut.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &ligne : statut.readAll().split('\n')) {
        // The SigCgt line holds a hexadecimal mask of caught signals, with bit n−1 for signal n:
        // SIGTERM, 15, is bit 14. Skipping the 7 characters of the label leaves only the mask.
        if (ligne.startsWith("SigCgt:"))
            return (ligne.sliced(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    // No such line, or a file that cannot be opened once the process has gone, reads as not
    // handled, so the waiting loop keeps polling.
    return false;
}

} // namespace

class TestMagasin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sousTest()
    {
        const auto store = Magasin::fabriquerPourTests();
        const QFileInfo dossier(QFileInfo(store->fichierEtat()).path());
        QCOMPARE(QFileInfo(store->fichierEtat()).fileName(), u"etat.json"_s);
        QCOMPARE(dossier.absolutePath(), QDir::tempPath());
        QVERIFY2(dossier.fileName().startsWith(u"Ilvaren-tests-"_s), qPrintable(dossier.fileName()));
        // Made now, for this user alone, under a name nobody could have guessed.
        QVERIFY(dossier.isDir());
        struct stat etat = {};
        QCOMPARE(::stat(QFile::encodeName(dossier.filePath()).constData(), &etat), 0);
        // Only the permission bits are kept and the file type is dropped, so a folder that others
        // can read or enter fails here.
        QCOMPARE(etat.st_mode & 07777, 0700u);
        QCOMPARE(etat.st_uid, ::getuid());
        // The folder's name must not follow from the process id, and a second test store must get
        // a folder of its own.
        QVERIFY(dossier.fileName() != u"Ilvaren-tests-%1"_s.arg(QCoreApplication::applicationPid()));
        QVERIFY(QFileInfo(Magasin::fabriquerPourTests()->fichierEtat()).path() != dossier.filePath());

        QCOMPARE(store->fichierCatalogue(), dossier.filePath() + u"/cask.json"_s);
        QCOMPARE(store->actions.journal.fichier, dossier.filePath() + u"/journal.log"_s);
        QCOMPARE(agent(*store), u"Tessolin"_s);
        QCOMPARE(store->intervalleVerification(), Tessolin::VaviVaVidStore::intervalleParDefaut);
    }

    void partageSousTest()
    {
        // The one store of a test run of this process, as the application's owner makes it.
        Composition maison(Composition::Options::reelles(ModeLancement::deTest()));
        Tessolin::VaviVaVidStore &store = maison.preparerStoreEtFenetres().store;
        // Asking twice returns the same store, so it is built only once per composition.
        QCOMPARE(&maison.preparerStoreEtFenetres().store, &store);
        QVERIFY(QFileInfo(store.fichierEtat()).path().section(u'/', -1).startsWith(u"Ilvaren-tests-"_s));
        QCOMPARE(agent(store), u"Tessolin"_s);
        // No timer exists on it, as with the store that is made but not started in normal().
        QCOMPARE(AccesStore::minuteur(store), nullptr);
    }

    void normal_data()
    {
        QTest::addColumn<int>("heures");
        QTest::addColumn<double>("intervalle");
        // Hours become seconds: 6 h gives 6 × 3600 = 21600.
        QTest::newRow("1 h") << 1 << 3600.0;
        QTest::newRow("6 h") << 6 << 21600.0;
        QTest::newRow("24 h") << 24 << 86400.0;
    }

    void normal()
    {
        QFETCH(int, heures);
        QFETCH(double, intervalle);
        QTemporaryDir dossier;
        // The three files sit in subfolders that do not exist yet, and the last check shows that
        // making the store creates none of them.
        const DossierDonnees::Chemins chemins{dossier.filePath(u"d/etat.json"_s), dossier.filePath(u"c/cask.json"_s),
                                              dossier.filePath(u"s/Ilvaren.log"_s)};
        const auto store = Magasin::fabriquer(chemins, heures);
        QCOMPARE(store->fichierEtat(), chemins.etat);
        QCOMPARE(store->fichierCatalogue(), chemins.catalogue);
        QCOMPARE(store->actions.journal.fichier, chemins.journal);
        QCOMPARE(agent(*store), u"Ilvaren"_s);
        QCOMPARE(store->intervalleVerification(), intervalle);
        // Made, not started, and nothing written yet.
        QCOMPARE(AccesStore::minuteur(*store), nullptr);
        QVERIFY(QDir(dossier.path()).isEmpty());
    }

    void executableSArreteSurSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void executableSArreteSurSignal()
    {
        QFETCH(int, signal);
        // A test key in its environment: the executable starts nothing, and waits.
        QProcess ilvaren;
        auto environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(u"XCTestSessionIdentifier"_s, u"tst_magasin"_s);
        ilvaren.setProcessEnvironment(environnement);
        ilvaren.start(QStringLiteral(ILVAREN_EXECUTABLE), {});
        QVERIFY(ilvaren.waitForStarted(10000));
        // A signal sent before the handler is installed would get the default action, and the
        // process would not exit normally with code 0. Polling the mask for up to 20 s removes
        // that race.
        QTRY_VERIFY_WITH_TIMEOUT(gereLeSignal(ilvaren.processId(), signal), 20000);

        ::kill(static_cast<pid_t>(ilvaren.processId()), signal);
        QVERIFY(ilvaren.waitForFinished(20000));
        QCOMPARE(ilvaren.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ilvaren.exitCode(), 0);
    }
};

QTEST_MAIN(TestMagasin)
#include "tst_magasin.moc"
