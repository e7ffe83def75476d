// The idle application: started as on a desktop (an X server, a session bus with a tray, a later
// launch, so no window opens), left hidden once its first check is over, and watched from outside
// for a while: the processor time all its threads take and the times they wake up, per second.
// A hidden application that nothing happens to should sleep. Beside it, the yardstick: this
// executable started with "--minuteur", a bare Qt application on the same X server whose only
// work is an empty timer of the status item's period, which is what waking every 5 s costs on
// this machine at the least.
#include "Ecran.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "Reglages.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int attenteMax = 30000;
constexpr int applications = 2000;

// How long the idle process is watched; ILVAREN_BENCH_REPOS_S shortens it for a quick look.
std::chrono::seconds dureeObservee()
{
    bool lu = false;
    const int secondes = qEnvironmentVariableIntValue("ILVAREN_BENCH_REPOS_S", &lu);
    return std::chrono::seconds(lu && secondes > 0 ? secondes : 120);
}

struct Bureau {
    QTemporaryDir racine;
    Ilvaren::Bench::Xvfb serveurX;
    QProcess bus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    QString donnees;
    std::unique_ptr<Ilvaren::Bench::BarreEnFil> barre;
    bool pret = false;

    Bureau()
    {
        const QString maison = Ilvaren::Bench::maisonAPart(racine.path(), environnement);
        donnees = racine.filePath(u"donnees"_s);
        QDir().mkpath(donnees);
        environnement.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environnement.remove(u"WAYLAND_DISPLAY"_s);

        // As many applications as a well-stocked Mac has, one of them with an update.
        Tessolin::Tests::FabriqueBundles::app(maison + u"/Applications/Palette.app"_s,
                                              Tessolin::Tests::FabriqueBundles::infos(u"com.exemple.palette"_s, u"4.2"_s));
        for (int i = 0; i < applications; ++i)
            Tessolin::Tests::FabriqueBundles::app(
                maison + u"/Applications/App%1.app"_s.arg(i),
                Tessolin::Tests::FabriqueBundles::infos(u"com.exemple.app%1"_s.arg(i), u"1.0"_s));
        Tessolin::Tests::ecrireFichier(
            donnees + u"/cask.json"_s,
            R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba);
        {
            QSettings suite(maison + u"/.config/oranthe/"_s + Ilvaren::DossierDonnees::suite + u".ini"_s,
                            QSettings::IniFormat);
            suite.setValue(u"ilvaren.premierLancementFait"_s, true);
            suite.setValue(u"ilvaren.dock"_s, false);
        }

        if (serveurX.affichage().isEmpty())
            return;
        environnement.insert(u"DISPLAY"_s, serveurX.affichage());

        bus.setProcessEnvironment(environnement);
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        if (!bus.waitForReadyRead(attenteMax))
            return;
        const QString adresse = QString::fromUtf8(bus.readLine().trimmed());
        environnement.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, adresse);

        barre = std::make_unique<Ilvaren::Bench::BarreEnFil>(adresse);
        pret = barre->prete();
    }

    ~Bureau()
    {
        barre.reset();
        bus.terminate();
        bus.waitForFinished(attenteMax);
    }
};

struct Fil {
    double processeurMs = 0;
    double reveils = 0;
};
using Fils = QHash<QString, Fil>;

// The processor time and the context switches given up (a thread that sleeps and wakes gives up
// one each time) of every thread of the process, by thread.
std::optional<Fils> compter(qint64 pid)
{
    Fils fils;
    const QDir taches(u"/proc/%1/task"_s.arg(pid));
    for (const QString &tid : taches.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Fil &fil = fils[tid];
        QFile schedstat(taches.filePath(tid + u"/schedstat"_s));
        if (schedstat.open(QIODevice::ReadOnly))
            fil.processeurMs = schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        QFile statut(taches.filePath(tid + u"/status"_s));
        if (!statut.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &ligne : statut.readAll().split('\n')) {
            if (ligne.startsWith("voluntary_ctxt_switches:"))
                fil.reveils = ligne.mid(ligne.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    if (fils.isEmpty())
        return std::nullopt;
    return fils;
}

// What the threads alive at the end took since the start (all of it for a thread born since).
Fil ecart(const Fils &avant, const Fils &apres)
{
    Fil total;
    for (auto fil = apres.cbegin(); fil != apres.cend(); ++fil) {
        const Fil debut = avant.value(fil.key());
        total.processeurMs += fil->processeurMs - debut.processeurMs;
        total.reveils += fil->reveils - debut.reveils;
    }
    return total;
}

struct Repos {
    double processeurMsParS = 0;
    double reveilsParS = 0;
};

// What `processus`, started and given `avantMesure` to settle, takes over `duree`; it is ended.
std::optional<Repos> observer(QProcess &processus, std::chrono::seconds avantMesure, std::chrono::seconds duree)
{
    std::this_thread::sleep_for(avantMesure);
    const auto avant = compter(processus.processId());
    QElapsedTimer chrono;
    chrono.start();
    std::this_thread::sleep_for(duree);
    const auto apres = compter(processus.processId());
    const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
    ::kill(static_cast<pid_t>(processus.processId()), SIGTERM);
    if (!processus.waitForFinished(attenteMax))
        processus.kill();
    if (!avant || !apres)
        return std::nullopt;
    const Fil pris = ecart(*avant, *apres);
    return Repos{pris.processeurMs / secondes, pris.reveils / secondes};
}

void repos(benchmark::State &etat)
{
    Bureau bureau;
    if (!bureau.pret) {
        etat.SkipWithError("no X server, bus or tray");
        return;
    }
    const auto duree = dureeObservee();
    for (auto _ : etat) {
        const int veille = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        const QByteArray cache = QFile::encodeName(bureau.donnees + u"/cask.json"_s);
        ::inotify_add_watch(veille, cache.constData(), IN_OPEN);
        QProcess ilvaren;
        ilvaren.setProcessEnvironment(bureau.environnement);
        ilvaren.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ilvaren.start(QStringLiteral(ILVAREN_EXECUTABLE), {u"-IlvarenDossier"_s, bureau.donnees});
        pollfd attente{veille, POLLIN, 0};
        const bool verifie = ::poll(&attente, 1, attenteMax) == 1;
        ::close(veille);
        // The first check reads one cached catalogue: a few seconds see it, its icons and its
        // journal done.
        const auto application = observer(ilvaren, std::chrono::seconds(10), duree);

        QProcess minuteur;
        minuteur.setProcessEnvironment(bureau.environnement);
        minuteur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        minuteur.start(QCoreApplication::applicationFilePath(), {u"--minuteur"_s});
        const auto plancher = observer(minuteur, std::chrono::seconds(2), duree);
        if (!verifie || !application || !plancher) {
            etat.SkipWithError("a process did not start or did not stay up");
            return;
        }
        etat.SetIterationTime(static_cast<double>(duree.count()));
        etat.counters["processeur_ms_par_s"] = application->processeurMsParS;
        etat.counters["reveils_par_s"] = application->reveilsParS;
        etat.counters["minuteur_nu_ms_par_s"] = plancher->processeurMsParS;
        etat.counters["minuteur_nu_reveils_par_s"] = plancher->reveilsParS;
        etat.counters["rapport"] = application->processeurMsParS / std::max(plancher->processeurMsParS, 1e-6);
    }
}
BENCHMARK(repos)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--minuteur") == 0) {
        QGuiApplication application(argc, argv);
        QTimer minuteur;
        minuteur.setInterval(5000);
        QObject::connect(&minuteur, &QTimer::timeout, &minuteur, [] {});
        minuteur.start();
        return QGuiApplication::exec();
    }
    return Tessolin::Bench::principal<QCoreApplication>(argc, argv);
}

