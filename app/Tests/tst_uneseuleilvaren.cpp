/*
 * Tests the rule that lets only one Ilvaren copy run at a time. It covers the pure choice between
 * copies (decider, cederA), the quit-and-show exchange played against a scripted system, the real
 * session-bus layer and /proc stat parsing, and whole processes launched from the build folder and
 * from an installed path. CopiesFactices replaces SystemeCopies with a virtual clock, so rows that
 * wait count time slices instead of sleeping. CopieDeTest makes this process one of the copies on
 * a private connection, and Ecoute records the copies' names as they come and go. initTestCase
 * must run before any launch: it installs the executable into the test home and marks the welcome
 * as done. init then waits until no copy name is left on the bus.
 */
#include "ArretSurSignal.h"
#include "MoniteurMontrer.h"
#include "Reglages.h"
#include "SupportApp.h"
#include "SupportTests.h"
#include "UneSeuleIlvaren.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <chrono>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using UneSeuleIlvaren::Decision;
using UneSeuleIlvaren::Instance;

namespace Ilvaren::UneSeuleIlvaren {

// QTest calls this to print a Decision when a comparison fails. It gives the case name and its
// pids, for example "arreter(12,25,40)". The array's order must follow the enum's values. The
// string is copied with qstrdup because QTest frees it with delete[].
char *toString(const Decision &decision)
{
    QStringList pids;
    for (const qint32 pid : decision.pids())
        pids.append(QString::number(pid));
    const char *const cas[] = {"ceder", "arreter", "rester"};
    const QString texte = QString::fromLatin1(cas[static_cast<int>(decision.cas())]) + u'(' + pids.join(u',') + u')';
    return qstrdup(texte.toUtf8().constData());
}

} // namespace Ilvaren::UneSeuleIlvaren

// These declarations let QFETCH, QTEST and the data columns hold these types, including the
// optional ones compared in the lireStat and cederA rows.
Q_DECLARE_METATYPE(Ilvaren::UneSeuleIlvaren::Instance)
Q_DECLARE_METATYPE(Ilvaren::UneSeuleIlvaren::Decision)
Q_DECLARE_METATYPE(std::optional<Ilvaren::UneSeuleIlvaren::Stat>)
Q_DECLARE_METATYPE(std::optional<qint32>)

namespace {

// A fixed UTC moment, so launch times in the rows are exact and can be compared; copie only adds
// seconds to it.
const QDateTime origine = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());

// A copy launched `seconde` seconds after a fixed moment, or with no known launch.
Instance copie(qint32 pid, bool dansApplications, std::optional<int> seconde)
{
    // The launch time stays empty unless `seconde` is given. For example, copie(30, false, 1) is
    // launched four seconds before copie(20, false, 5).
    Instance instance{pid, std::nullopt, dansApplications};
    if (seconde)
        instance.lancement = origine.addSecs(*seconde);
    return instance;
}

// The system as a test scripts it. A copy asked to quit or to show its window ends `finApres`
// milliseconds after the first request (never when it has no entry); it answers a show request
// as `reponses` says (taken when it has no entry, never with -1). The clock moves only while the
// rule lets the loop run.
struct CopiesFactices : UneSeuleIlvaren::SystemeCopies {
    // The value that inscrire returns; false plays a session with no bus.
    bool bus = true;
    Instance ici;
    // Every copy the system knows of, before copies() drops those that have ended.
    QList<Instance> enCours;
    // Maps a pid to the milliseconds, after the first request, at which that copy stops running.
    // Pids with no entry run for ever.
    QMap<int, int> finApres;
    // Maps a pid to a Reponse as an int. Pids with no entry answer prise, and -1 never calls back.
    QMap<int, int> reponses;
    // A virtual clock that moves only through patienter, so a row waits no real time.
    std::chrono::milliseconds horloge{0};
    // The clock's value at the first quit or show request; every end in finApres is measured from
    // it.
    std::optional<std::chrono::milliseconds> demande;
    // Each call in order, with its arguments; the rows compare against this log.
    QStringList actions;
    // How many times the rule waited, which shows how long it held on before deciding.
    int tranches = 0;
    // The callback registered through surArrivee; the veiller test calls it to play a new copy
    // arriving.
    std::function<void()> arrivee;

    bool inscrire() override
    {
        actions.append(u"inscrire"_s);
        return bus;
    }
    Instance moi() override { return ici; }
    QList<Instance> copies() override
    {
        actions.append(u"copies"_s);
        QList<Instance> restantes;
        std::ranges::copy_if(enCours, std::back_inserter(restantes), [this](const Instance &copie) {
            // This copy is always kept. Any other copy is kept only while tourne says it still
            // runs.
            return copie.pid == ici.pid || tourne(copie.pid);
        });
        return restantes;
    }
    bool tourne(qint32 pid) override
    {
        // A copy runs when no request has been made yet, when it has no scripted end, or while the
        // clock is before its end. For example, with finApres {10:1000} and a request at 0 ms, pid
        // 10 still runs at 900 ms and has stopped at 1000 ms.
        return !demande || !finApres.contains(pid) || horloge < *demande + std::chrono::milliseconds(finApres[pid]);
    }
    void demanderDeQuitter(const QList<qint32> &pids) override
    {
        QStringList liste;
        for (const qint32 pid : pids)
            liste.append(QString::number(pid));
        actions.append(u"quitter "_s + liste.join(u','));
        // value_or keeps the first request's time, so a later request does not push back the ends
        // of the copies already asked.
        demande = demande.value_or(horloge);
    }
    void ceder(qint32 pid, std::function<void(UneSeuleIlvaren::Reponse)> reponse) override
    {
        actions.append(u"ceder "_s + QString::number(pid));
        demande = demande.value_or(horloge);
        // A negative value skips the callback, which plays a copy that never answers within the
        // rule's wait.
        const int issue = reponses.value(pid, int(UneSeuleIlvaren::Reponse::prise));
        if (issue >= 0)
            reponse(UneSeuleIlvaren::Reponse(issue));
    }
    void surArrivee(std::function<void()> action) override { arrivee = std::move(action); }
    std::chrono::milliseconds maintenant() override { return horloge; }
    // Nothing really waits; the clock just moves forward by `duree`.
    void patienter(std::chrono::milliseconds duree) override
    {
        horloge += duree;
        ++tranches;
    }
};

// Records the copies' names coming and going on the session bus, in the order the bus sends them.
class Ecoute : public QObject
{
    Q_OBJECT

public:
    // Subscribes to the bus daemon's NameOwnerChanged signal on the shared session connection, so
    // every change of owner reaches nom in the bus's order.
    Ecoute()
    {
        QDBusConnection::sessionBus().connect(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                              u"org.freedesktop.DBus"_s, u"NameOwnerChanged"_s, this,
                                              SLOT(nom(QString, QString, QString)));
    }

    QStringList noms;

public Q_SLOTS:
    void nom(const QString &nom, const QString &avant, const QString &apres)
    {
        // Names that are not copies are ignored.
        if (!nom.startsWith(UneSeuleIlvaren::prefixeNom))
            return;
        const QString pid = nom.sliced(UneSeuleIlvaren::prefixeNom.size());
        // An empty previous owner means the name has just appeared, giving "+pid". An empty new
        // owner means it has gone, giving "-pid".
        if (avant.isEmpty())
            noms.append(u'+' + pid);
        if (apres.isEmpty())
            noms.append(u'-' + pid);
    }
};

// This process as one of the running copies, through a connection of its own whose name goes
// with it; it counts the Quitter() requests it gets.
struct CopieDeTest {
    // A connection of its own, named "copie-test": closing it removes every name it holds, much as
    // the end of a real copy would.
    QDBusConnection connexion = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"copie-test"_s);
    int quitter = 0;
    std::function<void()> auQuitter;
    // The quit action counts requests and then runs auQuitter if a test has set one, for example
    // to start a timer.
    UneSeuleIlvaren::Copie copie{static_cast<qint32>(::getpid()), [this] {
                                     ++quitter;
                                     if (auQuitter)
                                         auQuitter();
                                 }};

    // Unregisters the object and closes the named connection, so the next test can open
    // "copie-test" again from a clean state.
    ~CopieDeTest()
    {
        connexion.unregisterObject(UneSeuleIlvaren::chemin.toString());
        QDBusConnection::disconnectFromBus(u"copie-test"_s);
    }

    // Registers through a short-lived SystemeCopiesReel on this copy's own connection. Any journal
    // line fails the test.
    bool inscrire()
    {
        return UneSeuleIlvaren::SystemeCopiesReel(connexion, QDir::homePath(), copie, [](const QString &ligne) {
                   QFAIL(qPrintable(ligne));
               }).inscrire();
    }
};

// The copies' names on the bus.
QStringList nomsDeCopies()
{
    // Lists every name on the session bus and keeps only those with the copies' prefix. init waits
    // until this list is empty.
    QStringList noms = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    noms.removeIf([](const QString &nom) { return !nom.startsWith(UneSeuleIlvaren::prefixeNom); });
    return noms;
}

// True while a copy name for `pid` is registered. The launch tests use it to know that the first
// copy is in place before the second starts.
bool surLeBus(qint64 pid)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(UneSeuleIlvaren::prefixeNom.toString()
                                                                          + QString::number(pid));
}

// The copies list the Mac's fixed /Applications folder, which has no place on this machine:
// where it exists, their checks would depend on it (and could look its applications up).
#define SANS_APPLICATIONS_DU_SYSTEME()                                                                           \
    if (QFileInfo::exists(u"/Applications"_s))                                                                   \
        QSKIP("this machine has a /Applications folder, which real copies would list");

// The installed path inside the temporary home; initTestCase copies the built executable there.
QString cheminInstalle()
{
    return QDir::homePath() + u"/.local/bin/ilvaren"_s;
}

// A child that ends at once: a zombie until it is reaped.
pid_t finiSansAttendre()
{
    // The child exits at once. The parent does not wait, so the child stays a zombie until waitpid
    // reaps it.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    return pid;
}

// A journal that fails the test: the bus refuses no watch here.
void journalVide(const QString &ligne)
{
    // Passed where a journal is needed; any line it receives is recorded as a failure.
    QFAIL(qPrintable(ligne));
}

// The quit action of a copy that no other copy asks to quit.
void sansQuitter()
{
    // Given to copies that are expected never to be asked to quit, so a stray Quitter() request
    // becomes a failure.
    QFAIL("a copy was asked to quit");
}

// Reads a process's state letter from /proc/<pid>/stat through lireStat. It returns 0 when the
// file cannot be opened (for example, once the process has been reaped) or cannot be parsed.
char etat(pid_t pid)
{
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const auto lu = UneSeuleIlvaren::lireStat(stat.readAll());
    return lu ? lu->etat : 0;
}

} // namespace

class TestUneSeuleIlvaren : public QObject
{
    Q_OBJECT

    QTemporaryDir m_donnees;
    // Numbers each launched copy's data folder 1, 2, … across all tests, so no two copies ever
    // share a folder.
    int m_copies = 0;

    // A launched copy's process and its data folder. The folder lets terminer wait for etat.json.
    struct Lancee {
        std::unique_ptr<QProcess> processus;
        QString dossier;

        // The pid as text, used to build the "+pid"/"-pid" entries expected from Ecoute.
        QString pid() const { return QString::number(processus->processId()); }
    };

    // A copy with a separate data folder, whose fresh catalogue cache keeps its first check off
    // the network (no application is installed in the test's home, so nothing is looked up).
    // `arguments` replaces the data-folder option.
    Lancee lancer(const QString &executable, std::optional<QStringList> arguments = std::nullopt)
    {
        // The folder is named after the incremented counter: the first launch gets "1", the second
        // "2".
        Lancee copie{std::make_unique<QProcess>(), m_donnees.filePath(QString::number(++m_copies))};
        QDir().mkpath(copie.dossier);
        // If the cache cannot be written the launch still goes on, and its first check would then
        // find no fresh cache.
        QFile cache(copie.dossier + u"/cask.json"_s);
        if (cache.open(QIODevice::WriteOnly))
            cache.write(R"([{"token": "exemple", "version": "1.0"}])");
        // The copy's output goes straight into the test's output, so its messages show up next to
        // any failure.
        copie.processus->setProcessChannelMode(QProcess::ForwardedChannels);
        copie.processus->setProcessEnvironment(Tests::environnementEnfant());
        // With no arguments given, the copy is pointed at its own folder. Passing arguments
        // replaces this whole list, as the rejected-option test does.
        copie.processus->start(executable, arguments.value_or(QStringList{u"-IlvarenDossier"_s, copie.dossier}));
        return copie;
    }

    // Once the copy has saved its first check, its event loop runs: SIGTERM, then whether it
    // stopped cleanly.
    static bool terminer(const Lancee &copie)
    {
        // Waits up to 30 s for etat.json. If it never appears, the result is false and no signal
        // is sent.
        if (!QTest::qWaitFor([&] { return QFile::exists(copie.dossier + u"/etat.json"_s); }, 30000))
            return false;
        ::kill(static_cast<pid_t>(copie.processus->processId()), SIGTERM);
        // A clean stop means the process exits within 30 s, normally, with code 0; a crash or a
        // non-zero code returns false.
        return copie.processus->waitForFinished(30000) && copie.processus->exitStatus() == QProcess::NormalExit
            && copie.processus->exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary folder for all data folders must exist, or lancer would have nowhere to
        // put them.
        QVERIFY(m_donnees.isValid());
        const QString maison = QDir::homePath();
        // The home must lie under the tests' temporary root, so that installing the executable and
        // writing settings never touch a real home.
        QVERIFY(maison.startsWith(Tessolin::Tests::racineTemporaire()));
        QVERIFY(QDir().mkpath(maison + u"/.local/bin"_s));
        // The executable installed in the home of this test process, which its copies inherit.
        QVERIFY(QFile::copy(QStringLiteral(ILVAREN_EXECUTABLE), cheminInstalle()));
        // The copies share the settings of separate data folders: past the welcome window, they
        // show no window of their own.
        QSettings suite(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, DossierDonnees::suite);
        // The copies share this suite-level setting even though their data folders differ, so none
        // of them opens the welcome window.
        suite.setValue(u"ilvaren.premierLancementFait"_s, true);
    }

    // No copy is left on the bus from an earlier test.
    void init() { QTRY_COMPARE_WITH_TIMEOUT(nomsDeCopies(), QStringList(), 10000); }

    // Each row gives the copies listed, this copy, and the expected Decision.
    void decider_data()
    {
        QTest::addColumn<QList<Instance>>("copies");
        QTest::addColumn<Instance>("moi");
        QTest::addColumn<Decision>("decision");

        // A copy outside Applications launched at second 5; the rows place the others before or
        // after it.
        const Instance moi = copie(20, false, 5);
        QTest::newRow("seule") << QList{moi} << moi << Decision::rester();
        QTest::newRow("liste vide") << QList<Instance>() << moi << Decision::rester();
        QTest::newRow("hors Applications, l'autre plus ancienne")
            << QList{copie(30, false, 1), moi} << moi << Decision::ceder(30);
        QTest::newRow("hors Applications, moi plus ancienne")
            << QList{copie(10, false, 9), moi} << moi << Decision::rester();
        QTest::newRow("dans Applications, l'autre plus ancienne")
            << QList{copie(30, true, 1)} << copie(20, true, 5) << Decision::ceder(30);
        QTest::newRow("dans Applications, moi plus ancienne")
            << QList{copie(10, true, 9)} << copie(20, true, 5) << Decision::rester();
        QTest::newRow("l'autre installée, quelles que soient les dates")
            << QList{copie(30, true, 9)} << copie(20, false, 1) << Decision::ceder(30);
        QTest::newRow("moi installée, une ancienne hors Applications")
            << QList{copie(10, false, 1)} << copie(20, true, 5) << Decision::arreter({10});
        // An installed copy stops every weaker copy, in rising pid order 12, 25, 40, including 25,
        // which has no date. Pid 30 is also installed but was launched later (8 > 5), so it is
        // left out of the list.
        QTest::newRow("moi installée, faibles par numéro croissant")
            << QList{copie(40, false, 1), copie(12, false, 2), copie(30, true, 8), copie(25, false, std::nullopt)}
            << copie(20, true, 5) << Decision::arreter({12, 25, 40});
        // Pid 30 is installed and older (2 < 5), so this copy gives way to it instead of stopping
        // the weaker pid 10.
        QTest::newRow("une installée plus ancienne passe avant les faibles")
            << QList{copie(10, false, 1), copie(30, true, 2)} << copie(20, true, 5) << Decision::ceder(30);
        QTest::newRow("dates égales, l'autre a le plus petit numéro")
            << QList{copie(10, false, 5)} << moi << Decision::ceder(10);
        QTest::newRow("dates égales, moi a le plus petit numéro")
            << QList{copie(30, false, 5)} << moi << Decision::rester();
        QTest::newRow("sans dates, le plus petit numéro")
            << QList{copie(10, false, std::nullopt)} << copie(20, false, std::nullopt) << Decision::ceder(10);
        QTest::newRow("sans dates, moi a le plus petit numéro")
            << QList{copie(30, false, std::nullopt)} << copie(20, false, std::nullopt) << Decision::rester();
        // A copy with no date loses to one with a date, even though its pid 5 is smaller than 50.
        QTest::newRow("moi sans date perd contre une date")
            << QList{copie(50, false, 9)} << copie(5, false, std::nullopt) << Decision::ceder(50);
        QTest::newRow("l'autre sans date perd contre moi")
            << QList{copie(5, false, std::nullopt)} << moi << Decision::rester();
        // Pid 25 is the earliest of the others (3 < 4 < 5); 40 has no date. So this copy gives way
        // to 25.
        QTest::newRow("la meilleure des autres")
            << QList{copie(30, false, 4), copie(25, false, 3), copie(40, false, std::nullopt)} << moi
            << Decision::ceder(25);
        QTest::newRow("aucune autre ne bat moi")
            << QList{copie(30, false, 6), copie(40, false, 7)} << moi << Decision::rester();
    }

    void decider()
    {
        QFETCH(QList<Instance>, copies);
        QFETCH(Instance, moi);
        // Compares against the "decision" column. On a mismatch QTest prints both sides through
        // toString.
        QTEST(UneSeuleIlvaren::decider(copies, moi), "decision");
    }

    void cederSiUneAutreTourne_data()
    {
        // When true the rule runs in test mode. The row for it expects no call at all and false.
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("bus");
        QTest::addColumn<Instance>("moi");
        QTest::addColumn<QList<Instance>>("copies");
        QTest::addColumn<QMap<int, int>>("finApres");
        QTest::addColumn<QMap<int, int>>("reponses");
        QTest::addColumn<bool>("finir");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("tranches");

        const Instance dehors = copie(20, false, 5);
        const Instance installee = copie(20, true, 5);
        const QList<Instance> deuxFaibles{copie(10, false, 1), installee, copie(30, false, 2)};
        const QList<Instance> uneMeilleure{copie(10, false, 1), dehors};
        const QStringList quitter{u"inscrire"_s, u"copies"_s, u"quitter 10,30"_s};
        const QStringList ceder{u"inscrire"_s, u"copies"_s, u"ceder 10"_s};
        using Fins = QMap<int, int>;
        const Fins prises;
        const int sortante = int(UneSeuleIlvaren::Reponse::sortante);
        const int absente = int(UneSeuleIlvaren::Reponse::absente);

        // In test mode nothing is registered or listed, even though a better copy runs.
        QTest::newRow("sous test") << true << true << dehors << uneMeilleure << Fins() << prises << false
                                   << QStringList() << 0;
        // If inscrire fails, nothing more is asked and this copy goes on.
        QTest::newRow("sans bus") << false << false << dehors << QList<Instance>() << Fins() << prises << false
                                  << QStringList{u"inscrire"_s} << 0;
        QTest::newRow("seule") << false << true << dehors << QList{dehors} << Fins() << prises << false
                               << QStringList{u"inscrire"_s, u"copies"_s} << 0;
        QTest::newRow("une meilleure tourne") << false << true << dehors << uneMeilleure << Fins() << prises << true
                                              << ceder << 0;
        // Pid 10 never answers the show request. The rule waits 50 slices and then finishes
        // anyway.
        QTest::newRow("une meilleure qui ne répond pas à temps")
            << false << true << dehors << uneMeilleure << Fins() << Fins{{10, -1}} << true << ceder << 50;
        // Pid 10 answers sortante and ends 1000 ms after the request. The rule waits 10 slices,
        // lists the copies again and stays.
        QTest::newRow("la meilleure s'en va, puis celle-ci reste")
            << false << true << dehors << uneMeilleure << Fins{{10, 1000}} << Fins{{10, sortante}} << false
            << ceder + QStringList{u"copies"_s} << 10;
        // Pid 10 is leaving but would take 40000 ms. The rule gives up after 300 slices and stays
        // without listing again.
        QTest::newRow("la meilleure s'en va trop lentement")
            << false << true << dehors << uneMeilleure << Fins{{10, 40000}} << Fins{{10, sortante}} << false << ceder
            << 300;
        // Pid 10 is absent and ends at 0 ms, so after a single slice the list is checked again.
        QTest::newRow("la meilleure a disparu")
            << false << true << dehors << uneMeilleure << Fins{{10, 0}} << Fins{{10, absente}} << false
            << ceder + QStringList{u"copies"_s} << 1;
        QTest::newRow("les faibles étaient déjà parties")
            << false << true << installee << deuxFaibles << Fins{{10, 0}, {30, 0}} << prises << false << quitter << 0;
        // Pid 30 ends 300 ms after the quit request, which takes 3 slices; pid 10 has already
        // ended.
        QTest::newRow("les faibles partent à temps")
            << false << true << installee << deuxFaibles << Fins{{10, 0}, {30, 300}} << prises << false << quitter
            << 3;
        // Pid 10 ends at 5000 ms, the last of 50 slices, which is still counted as in time.
        QTest::newRow("partie à la dernière tranche")
            << false << true << installee << deuxFaibles << Fins{{10, 5000}, {30, 0}} << prises << false << quitter
            << 50;
        // At 5100 ms pid 10 still runs after 50 slices, so the installed copy gives way to it and
        // finishes.
        QTest::newRow("partie trop tard") << false << true << installee << deuxFaibles << Fins{{10, 5100}, {30, 0}}
                                          << prises << true << quitter + QStringList{u"ceder 10"_s} << 50;
        // Pid 30 has no scripted end. After 50 slices it still runs, and the rule gives way to it.
        QTest::newRow("la première qui reste") << false << true << installee << deuxFaibles << Fins{{10, 200}}
                                               << prises << true << quitter + QStringList{u"ceder 30"_s} << 50;
        // Pid 30 never ends but answers sortante. The installed copy waits until 300 slices in
        // all, and then stays.
        QTest::newRow("celle qui reste s'en va") << false << true << installee << deuxFaibles << Fins{{10, 200}}
                                                 << Fins{{30, sortante}} << false
                                                 << quitter + QStringList{u"ceder 30"_s} << 300;
    }

    void cederSiUneAutreTourne()
    {
        QFETCH(bool, sousTest);
        CopiesFactices systeme;
        QFETCH(bool, bus);
        systeme.bus = bus;
        QFETCH(Instance, moi);
        systeme.ici = moi;
        QFETCH(QList<Instance>, copies);
        systeme.enCours = copies;
        using Fins = QMap<int, int>;
        QFETCH(Fins, finApres);
        systeme.finApres = finApres;
        QFETCH(Fins, reponses);
        systeme.reponses = reponses;

        // The fake is filled from the row's columns before the call. The log and the slice count
        // are then checked along with the returned value.
        QTEST(UneSeuleIlvaren::cederSiUneAutreTourne(systeme, ModeLancement(sousTest, false)), "finir");
        QTEST(systeme.actions, "actions");
        QTEST(systeme.tranches, "tranches");
    }

    void cederA_data()
    {
        QTest::addColumn<QList<Instance>>("copies");
        QTest::addColumn<Instance>("moi");
        QTest::addColumn<std::optional<qint32>>("pid");

        const Instance moi = copie(20, false, 5);
        const Instance moiInstallee = copie(20, true, 5);
        // The result is the pid to give way to, or no value when this copy keeps going.
        QTest::newRow("seule") << QList{moi} << moi << std::optional<qint32>();
        QTest::newRow("une plus ancienne au même endroit") << QList{copie(10, false, 1), moi} << moi
                                                            << std::optional<qint32>(10);
        QTest::newRow("deux installées, l'autre plus ancienne")
            << QList{copie(30, true, 1), moiInstallee} << moiInstallee << std::optional<qint32>(30);
        QTest::newRow("une plus récente") << QList{copie(30, false, 9), moi} << moi << std::optional<qint32>();
        // The installed copy asks this one to quit itself, and hands over to it if it stays.
        QTest::newRow("une installée, moi dehors") << QList{copie(30, true, 9), moi} << moi
                                                   << std::optional<qint32>();
        // The installed copy has an older copy outside Applications, so no pid is given; decider
        // stops that copy instead.
        QTest::newRow("moi installée, une ancienne dehors")
            << QList{copie(10, false, 1), moiInstallee} << moiInstallee << std::optional<qint32>();
    }

    void cederA()
    {
        QFETCH(QList<Instance>, copies);
        QFETCH(Instance, moi);
        QTEST(UneSeuleIlvaren::cederA(copies, moi), "pid");
    }

    // A copy that runs gives way to a better one that comes after it, once that one has taken
    // the show request, and only once.
    void veiller_data()
    {
        // Copies arrive one by one. reponses[n] is copy 10's answer to its nth show request.
        // cessions is the expected log without the list calls, and departs counts calls to the
        // last callback of veiller.
        QTest::addColumn<QList<Instance>>("arrivees");
        QTest::addColumn<QList<int>>("reponses");
        QTest::addColumn<QStringList>("cessions");
        QTest::addColumn<int>("departs");

        const int prise = int(UneSeuleIlvaren::Reponse::prise);
        const int sortante = int(UneSeuleIlvaren::Reponse::sortante);
        const int absente = int(UneSeuleIlvaren::Reponse::absente);
        // Pid 30 is younger (9 > 5) and changes nothing. Pid 10 then wins, takes the request, and
        // this copy leaves once.
        QTest::newRow("une plus récente, puis une meilleure")
            << QList{copie(30, false, 9), copie(10, false, 1)} << QList{prise} << QStringList{u"ceder 10"_s} << 1;
        // Once this copy has given way to 10, the even older pid 5 brings no second request.
        QTest::newRow("une meilleure, puis une autre encore")
            << QList{copie(10, false, 1), copie(5, false, 0)} << QList{prise} << QStringList{u"ceder 10"_s} << 1;
        // Pid 10 first answers sortante, so nothing leaves. The next arrival makes this copy try
        // 10 again, which now takes the request.
        QTest::newRow("la meilleure s'en va, puis une autre")
            << QList{copie(10, false, 1), copie(30, false, 9)} << QList{sortante, prise}
            << QStringList{u"ceder 10"_s, u"ceder 10"_s} << 1;
        // Pid 10 answers absente, so the callback never runs.
        QTest::newRow("la meilleure a disparu") << QList{copie(10, false, 1)} << QList{absente}
                                                << QStringList{u"ceder 10"_s} << 0;
        // An installed copy that arrives gets no request from this one.
        QTest::newRow("une installée le demande elle-même") << QList{copie(30, true, 9)} << QList<int>()
                                                            << QStringList() << 0;
    }

    void veiller()
    {
        QFETCH(QList<Instance>, arrivees);
        QFETCH(QList<int>, reponses);
        CopiesFactices systeme;
        systeme.ici = copie(20, false, 5);
        systeme.enCours = {systeme.ici};
        int departs = 0;
        UneSeuleIlvaren::veiller(systeme, ModeLancement::normal(), [&departs] { ++departs; });
        QVERIFY(systeme.arrivee);
        for (const Instance &arrivee : std::as_const(arrivees)) {
            // Before each arrival, copy 10's answer is taken from the list, indexed by how many
            // "ceder 10" calls have been made so far. Once the list runs out, prise is the
            // default.
            systeme.reponses.insert(10, reponses.value(systeme.actions.count(u"ceder 10"_s), int(UneSeuleIlvaren::Reponse::prise)));
            systeme.enCours.append(arrivee);
            systeme.arrivee();
        }
        // The list calls are dropped so that only the requests to give way are compared.
        systeme.actions.removeAll(u"copies"_s);
        QTEST(systeme.actions, "cessions");
        QTEST(departs, "departs");

        // In test mode veiller registers no arrival callback and makes no call.
        CopiesFactices sousTest;
        UneSeuleIlvaren::veiller(sousTest, ModeLancement::deTest(), [&departs] { ++departs; });
        QVERIFY(!sousTest.arrivee);
        QCOMPARE(sousTest.actions, QStringList());
    }

    void lireStat_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<std::optional<UneSeuleIlvaren::Stat>>("attendu");
        // The fields after the state. The row reads the 22nd field, 98765, as the start time, as
        // the /proc stat layout places it.
        const QByteArray suite = " 1 1234 1234 0 -1 4194560 1000 0 0 0 10 5 0 0 20 0 4 0 98765 123456789 300\n";
        QTest::newRow("ordinaire") << "1234 (ilvaren) S" + suite << std::optional(UneSeuleIlvaren::Stat{'S', 98765});
        // The process name itself holds ") S 1 (b", so the state must be read after the last ')',
        // which gives 'Z'.
        QTest::newRow("nom à parenthèses et espaces")
            << "1234 (a) S 1 (b)) Z" + suite << std::optional(UneSeuleIlvaren::Stat{'Z', 98765});
        // The line stops before the 22nd field, so nothing is returned.
        QTest::newRow("tronquée") << "1234 (ilvaren) S 1 1234 1234 0 -1 4194560 1000 0 0 0 10 5 0 0 20 0 4 0"_ba
                                  << std::optional<UneSeuleIlvaren::Stat>();
        // The 22nd field "98x65" is not a number, so nothing is returned.
        QTest::newRow("début illisible") << "1234 (ilvaren) S 1 1234 1234 0 -1 4194560 1000 0 0 0 10 5 0 0 20 0 4 0 "
                                            "98x65 1\n"_ba
                                         << std::optional<UneSeuleIlvaren::Stat>();
        // Without parentheses around the name, the line is rejected.
        QTest::newRow("sans nom") << "1234 ilvaren S" + suite << std::optional<UneSeuleIlvaren::Stat>();
        QTest::newRow("vide") << QByteArray() << std::optional<UneSeuleIlvaren::Stat>();
    }

    void lireStat()
    {
        QFETCH(QByteArray, contenu);
        QTEST(UneSeuleIlvaren::lireStat(contenu), "attendu");
    }

    void processusVivants()
    {
        // Listens on the shared session connection; sansQuitter fails the test if any copy asks
        // this one to quit.
        UneSeuleIlvaren::Copie copie(static_cast<qint32>(::getpid()), sansQuitter);
        UneSeuleIlvaren::SystemeCopiesReel systeme(QDBusConnection::sessionBus(), QDir::homePath(), copie,
                                                   journalVide);
        // The zombie is polled until its state is 'Z', so the check below really sees a zombie and
        // not a process still running.
        const pid_t zombie = finiSansAttendre();
        QTRY_COMPARE_WITH_TIMEOUT(etat(zombie), 'Z', 10000);
        const pid_t parti = finiSansAttendre();
        QCOMPARE(::waitpid(parti, nullptr, 0), parti);

        // A zombie, a reaped child, and pids 0 and -1 all count as not alive; only this process
        // does.
        QVERIFY(systeme.vivant(static_cast<qint32>(::getpid())));
        QVERIFY(!systeme.vivant(zombie));
        QVERIFY(!systeme.vivant(parti));
        QVERIFY(!systeme.vivant(0));
        QVERIFY(!systeme.vivant(-1));
        // The zombie is reaped last, so it stays a zombie through every check.
        QCOMPARE(::waitpid(zombie, nullptr, 0), zombie);
    }

    void copiesSurLeBus()
    {
        // Another connection holds names that no live copy stands behind.
        CopieDeTest copieTest;
        // A second connection that can register copy names this process's own copy does not hold.
        auto autres = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"autres"_s);
        const auto fin = qScopeGuard([] { QDBusConnection::disconnectFromBus(u"autres"_s); });
        UneSeuleIlvaren::SystemeCopiesReel systeme(copieTest.connexion, QDir::homePath(), copieTest.copie,
                                                   journalVide);
        int arrivees = 0;
        systeme.surArrivee([&arrivees] { ++arrivees; });
        // The second call also succeeds, so calling inscrire again on the same connection is
        // accepted.
        QVERIFY(systeme.inscrire());
        QVERIFY(systeme.inscrire());

        const pid_t zombie = finiSansAttendre();
        QTRY_COMPARE_WITH_TIMEOUT(etat(zombie), 'Z', 10000);
        const pid_t parti = finiSansAttendre();
        QCOMPARE(::waitpid(parti, nullptr, 0), parti);
        const auto ici = static_cast<qint32>(::getpid());
        const QString prefixe = UneSeuleIlvaren::prefixeNom.toString();
        // The names use the zombie's pid, the reaped pid, this pid with a leading zero, letters, a
        // number too large for qint32, and the bare prefix.
        for (const QString &nom : {prefixe + QString::number(zombie), prefixe + QString::number(parti),
                                   prefixe + u'0' + QString::number(ici), prefixe + u"abc"_s,
                                   prefixe + u"99999999999"_s, prefixe})
            QVERIFY2(autres.registerService(nom), qPrintable(nom));
        // Told of the names another copy may hold, not of its own.
        QTRY_COMPARE_WITH_TIMEOUT(arrivees, 2, 10000);

        const Instance moi = systeme.moi();
        QCOMPARE(moi.pid, ici);
        QVERIFY(!moi.dansApplications);
        QVERIFY(moi.lancement);
        QVERIFY(*moi.lancement <= QDateTime::currentDateTimeUtc());
        QVERIFY(*moi.lancement > QDateTime::currentDateTimeUtc().addSecs(-3600));
        // None of the other names adds a copy to the list; only this one is listed.
        QCOMPARE(systeme.copies(), QList{moi});
        QVERIFY(systeme.tourne(ici));
        QVERIFY(!systeme.tourne(zombie));
        QVERIFY(!systeme.tourne(parti));
        QCOMPARE(::waitpid(zombie, nullptr, 0), zombie);

        // Its name gone, a copy has ended, whatever its process does.
        QVERIFY(copieTest.connexion.unregisterService(prefixe + QString::number(ici)));
        // Once its name is gone tourne is false, even though the process is still alive.
        QVERIFY(!systeme.tourne(ici));
    }

    // Another copy's requests as this process serves them: a show request waits for the listener
    // and is answered; a copy that is leaving takes neither a show request nor a request to quit.
    void quitterEtMontrerSurLeBus()
    {
        // This process plays the listening copy on "copie-test" and the requesting side on the
        // shared connection, so it both sends and serves the requests.
        CopieDeTest copieTest;
        QVERIFY(copieTest.inscrire());
        const auto ici = static_cast<qint32>(::getpid());
        UneSeuleIlvaren::Copie copie(ici, sansQuitter);
        UneSeuleIlvaren::SystemeCopiesReel systeme(QDBusConnection::sessionBus(), QDir::homePath(), copie,
                                                   journalVide);
        // Sends a show request and waits up to 10 s for the answer; it returns no value if none
        // comes.
        const auto ceder = [&systeme](qint32 pid) {
            std::optional<UneSeuleIlvaren::Reponse> reponse;
            systeme.ceder(pid, [&reponse](UneSeuleIlvaren::Reponse r) { reponse = r; });
            (void)QTest::qWaitFor([&reponse] { return reponse.has_value(); }, 10000);
            return reponse;
        };
        // A snapshot of the count of system calls. Four are expected afterwards: one quit request
        // and three show requests.
        const int appels = UneSeuleIlvaren::appelsAuSysteme();
        systeme.demanderDeQuitter({ici});
        QTRY_COMPARE_WITH_TIMEOUT(copieTest.quitter, 1, 10000);

        // Before the listener: taken, and shown once it listens.
        QCOMPARE(ceder(ici), UneSeuleIlvaren::Reponse::prise);
        int montrer = 0;
        auto ecoute = UneSeuleIlvaren::ecouter(copieTest.copie, ModeLancement::normal(), [&montrer] { ++montrer; });
        QVERIFY(ecoute);
        QTRY_COMPARE_WITH_TIMEOUT(montrer, 1, 10000);
        QCOMPARE(ceder(ici), UneSeuleIlvaren::Reponse::prise);
        QTRY_COMPARE_WITH_TIMEOUT(montrer, 2, 10000);
        // The listener gone, the requests wait again.
        ecoute.reset();
        QCOMPARE(ceder(ici), UneSeuleIlvaren::Reponse::prise);
        QTest::qWait(100);
        QCOMPARE(montrer, 2);
        QCOMPARE(UneSeuleIlvaren::appelsAuSysteme(), appels + 4);

        // After partir, the copy answers sortante and ignores a quit request, so quitter stays 1.
        copieTest.copie.partir();
        QCOMPARE(ceder(ici), UneSeuleIlvaren::Reponse::sortante);
        systeme.demanderDeQuitter({ici});
        // A copy with no name on the bus: gone.
        QCOMPARE(ceder(ici + 1), UneSeuleIlvaren::Reponse::absente);
        // A new listener on a copy that is leaving shows nothing, not even the request held
        // earlier.
        ecoute = UneSeuleIlvaren::ecouter(copieTest.copie, ModeLancement::normal(), [&montrer] { ++montrer; });
        QTest::qWait(100);
        QCOMPARE(montrer, 2);
        QCOMPARE(copieTest.quitter, 1);
        // In test mode ecouter returns no listener.
        QCOMPARE(UneSeuleIlvaren::ecouter(copie, ModeLancement::deTest(), [&montrer] { ++montrer; }), nullptr);
    }

    void montrerSeulementPourSoi()
    {
        CopieDeTest copieTest;
        QVERIFY(copieTest.inscrire());
        int montrer = 0;
        const auto ecoute =
            UneSeuleIlvaren::ecouter(copieTest.copie, ModeLancement::normal(), [&montrer] { ++montrer; });
        // The show method takes this copy's pid as text; only an exact match is accepted.
        const QString ici = QString::number(::getpid());
        const auto demander = [&ici](const QVariantList &arguments) {
            QDBusMessage demande = QDBusMessage::createMethodCall(
                UneSeuleIlvaren::prefixeNom.toString() + ici, UneSeuleIlvaren::chemin.toString(),
                UneSeuleIlvaren::interfaceCopie.toString(), UneSeuleIlvaren::montrer.toString());
            demande.setArguments(arguments);
            const QDBusMessage reponse = QDBusConnection::sessionBus().call(demande, QDBus::BlockWithGui, 10000);
            return reponse.type() == QDBusMessage::ReplyMessage ? reponse.arguments() : QVariantList{u"erreur"_s};
        };
        // A leading zero, a trailing space, a plus sign or another pid gets false, and nothing is
        // shown.
        for (const QVariantList &ignore : QList<QVariantList>{{u'0' + ici}, {ici + u' '}, {u'+' + ici},
                                                              {QString::number(::getpid() + 1)}})
            QCOMPARE(demander(ignore), QVariantList{false});
        // An int argument, no argument, or two arguments gets an error reply, turned into "erreur"
        // here.
        for (const QVariantList &mauvais : QList<QVariantList>{{QVariant(::getpid())}, {}, {ici, ici}})
            QCOMPARE(demander(mauvais), QVariantList{u"erreur"_s});
        QCOMPARE(montrer, 0);
        QCOMPARE(demander({ici}), QVariantList{true});
        QTRY_COMPARE_WITH_TIMEOUT(montrer, 1, 10000);
        // A short wait checks that the single accepted request is shown once, not twice.
        QTest::qWait(100);
        QCOMPARE(montrer, 1);
    }

    void patienterLaisseTournerLaBoucle()
    {
        UneSeuleIlvaren::Copie copie(static_cast<qint32>(::getpid()), sansQuitter);
        UneSeuleIlvaren::SystemeCopiesReel systeme(QDBusConnection::sessionBus(), QDir::homePath(), copie,
                                                   journalVide);
        bool servi = false;
        // A zero-delay timer can only fire if patienter runs the event loop while it waits.
        QTimer::singleShot(0, [&servi] { servi = true; });
        systeme.patienter(UneSeuleIlvaren::tranche);
        QVERIFY(servi);
    }

    void deuxCopiesDuDossierDeConstruction()
    {
        SANS_APPLICATIONS_DU_SYSTEME()
        Ecoute ecoute;
        Tests::MoniteurMontrer moniteur;
        QVERIFY(moniteur.pret());
        // The first build copy must have its name before the second starts, so the two never race
        // to register.
        const Lancee premiere = lancer(QStringLiteral(ILVAREN_EXECUTABLE));
        QTRY_VERIFY_WITH_TIMEOUT(surLeBus(premiere.processus->processId()), 30000);
        const Lancee seconde = lancer(QStringLiteral(ILVAREN_EXECUTABLE));
        const QString un = premiere.pid();
        const QString deux = seconde.pid();
        // The second copy from the same folder exits with code 0 after showing the first, which
        // the monitor sees as a single show of pid un.
        QTRY_COMPARE_WITH_TIMEOUT(seconde.processus->state(), QProcess::NotRunning, 30000);
        QCOMPARE(seconde.processus->exitStatus(), QProcess::NormalExit);
        QCOMPARE(seconde.processus->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(moniteur.montres(), QStringList{un}, 10000);

        QCOMPARE(premiere.processus->state(), QProcess::Running);
        QVERIFY(terminer(premiere));
        // The expected order: both names appear, then the second leaves, then the first once
        // terminated.
        QTRY_COMPARE_WITH_TIMEOUT(ecoute.noms, (QStringList{u'+' + un, u'+' + deux, u'-' + deux, u'-' + un}), 10000);
    }

    void copieInstalleeArreteCelleDuDossierDeConstruction()
    {
        SANS_APPLICATIONS_DU_SYSTEME()
        Ecoute ecoute;
        Tests::MoniteurMontrer moniteur;
        QVERIFY(moniteur.pret());
        const Lancee construction = lancer(QStringLiteral(ILVAREN_EXECUTABLE));
        QTRY_VERIFY_WITH_TIMEOUT(surLeBus(construction.processus->processId()), 30000);
        // The installed copy starts while the build copy runs. The build copy must end normally,
        // asked to quit instead of killed.
        const Lancee installee = lancer(cheminInstalle());
        const QString un = construction.pid();
        const QString deux = installee.pid();
        QTRY_COMPARE_WITH_TIMEOUT(construction.processus->state(), QProcess::NotRunning, 30000);
        QCOMPARE(construction.processus->exitStatus(), QProcess::NormalExit);
        QCOMPARE(construction.processus->exitCode(), 0);

        // The installed copy goes on.
        QVERIFY(terminer(installee));
        // The build copy leaves before the installed one, and no window is shown at all.
        QTRY_COMPARE_WITH_TIMEOUT(ecoute.noms, (QStringList{u'+' + un, u'+' + deux, u'-' + un, u'-' + deux}), 10000);
        QCOMPARE(moniteur.montres(), QStringList());
    }

    void copieQuiNeSArretePas()
    {
        SANS_APPLICATIONS_DU_SYSTEME()
        // This process stands for a copy run from outside that does not quit when asked (its user
        // is asked to confirm, say). It would die of any other signal than the probe, and counts
        // SIGTERM and SIGINT.
        int signaux = 0;
        // Counts SIGTERM and SIGINT; a count of 0 at the end means the installed copy sent
        // neither.
        const ArretSurSignal arret([&signaux](int) { ++signaux; });
        CopieDeTest copieTest;
        QVERIFY(copieTest.inscrire());
        QElapsedTimer depuis;
        // The timer starts when the quit request arrives, so each show is timed from that moment.
        copieTest.auQuitter = [&depuis] { depuis.start(); };
        QList<qint64> montres;
        const auto ecoute = UneSeuleIlvaren::ecouter(copieTest.copie, ModeLancement::normal(),
                                                     [&] { montres.append(depuis.elapsed()); });

        const Lancee installee = lancer(cheminInstalle());
        QTRY_COMPARE_WITH_TIMEOUT(copieTest.quitter, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(installee.processus->state(), QProcess::NotRunning, 30000);
        QCOMPARE(installee.processus->exitStatus(), QProcess::NormalExit);
        QCOMPARE(installee.processus->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(montres.size(), qsizetype(1), 10000);
        // It handed over only once its wait was over.
        QVERIFY2(montres.first() >= 4500, qPrintable(QString::number(montres.first())));
        QCOMPARE(copieTest.quitter, 1);
        QCOMPARE(signaux, 0);
    }

    void optionRefuseeAvantLaRegle()
    {
        SANS_APPLICATIONS_DU_SYSTEME()
        // A mistyped launch of the installed copy ends before it could ask the running one to quit.
        Ecoute ecoute;
        Tests::MoniteurMontrer moniteur;
        QVERIFY(moniteur.pret());
        const Lancee construction = lancer(QStringLiteral(ILVAREN_EXECUTABLE));
        QTRY_VERIFY_WITH_TIMEOUT(surLeBus(construction.processus->processId()), 30000);
        // A relative folder name makes the installed copy exit with 64.
        const Lancee refusee = lancer(cheminInstalle(), QStringList{u"-IlvarenDossier"_s, u"Essais"_s});
        QTRY_COMPARE_WITH_TIMEOUT(refusee.processus->state(), QProcess::NotRunning, 30000);
        QCOMPARE(refusee.processus->exitCode(), 64);

        QCOMPARE(construction.processus->state(), QProcess::Running);
        const QString un = construction.pid();
        QVERIFY(terminer(construction));
        // The bus tells names in order: the refused copy never joined before the other left.
        QTRY_COMPARE_WITH_TIMEOUT(ecoute.noms, (QStringList{u'+' + un, u'-' + un}), 10000);
        QCOMPARE(moniteur.montres(), QStringList());
    }
};

// Builds an application object and runs every private slot in order, with init before each test.
QTEST_MAIN(TestUneSeuleIlvaren)
#include "tst_uneseuleilvaren.moc"
