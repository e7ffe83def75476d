// Start-up: from the start of the process to the status item installed and the first check
// under way, side by side with a minimal Qt Quick application showing one empty window, in one
// run. Both run offscreen, in a throw-away home, on a session bus of this benchmark's own.
#include "FabriqueBundles.h"
#include "Reglages.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int attenteMax = 30000;

struct Bac {
    QTemporaryDir racine;
    QProcess bus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    QString donnees;

    Bac()
    {
        const QString maison = racine.filePath(u"maison"_s);
        donnees = racine.filePath(u"donnees"_s);
        for (const QString &dossier : {maison + u"/.config"_s, maison + u"/.local/share"_s, maison + u"/.cache"_s,
                                       maison + u"/.local/state"_s, racine.filePath(u"runtime"_s), donnees})
            QDir().mkpath(dossier);
        QFile::setPermissions(racine.filePath(u"runtime"_s),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environnement.insert(u"HOME"_s, maison);
        environnement.insert(u"XDG_CONFIG_HOME"_s, maison + u"/.config"_s);
        environnement.insert(u"XDG_DATA_HOME"_s, maison + u"/.local/share"_s);
        environnement.insert(u"XDG_CACHE_HOME"_s, maison + u"/.cache"_s);
        environnement.insert(u"XDG_STATE_HOME"_s, maison + u"/.local/state"_s);
        environnement.insert(u"XDG_RUNTIME_DIR"_s, racine.filePath(u"runtime"_s));
        environnement.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environnement.remove(u"DISPLAY"_s);
        environnement.remove(u"WAYLAND_DISPLAY"_s);

        // One installed application, a fresh catalogue cache (the check stays off the network)
        // and the first launch done.
        Tessolin::Tests::FabriqueBundles::app(maison + u"/Applications/Palette.app"_s,
                                              Tessolin::Tests::FabriqueBundles::infos(u"com.exemple.palette"_s, u"4.2"_s));
        Tessolin::Tests::FabriqueBundles::ecrire(
            donnees + u"/cask.json"_s,
            R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba);
        {
            QSettings suite(maison + u"/.config/oranthe/"_s + Ilvaren::DossierDonnees::suite + u".ini"_s,
                            QSettings::IniFormat);
            suite.setValue(u"ilvaren.premierLancementFait"_s, true);
        }

        bus.setProcessEnvironment(environnement);
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        if (bus.waitForReadyRead(attenteMax))
            environnement.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(bus.readLine().trimmed()));
    }

    ~Bac()
    {
        bus.terminate();
        bus.waitForFinished(attenteMax);
    }
};

void finir(QProcess &processus)
{
    ::kill(static_cast<pid_t>(processus.processId()), SIGTERM);
    if (!processus.waitForFinished(attenteMax))
        processus.kill();
    processus.waitForFinished(attenteMax);
}

// Milliseconds to the application's first check under way: the moment it opens its catalogue
// cache. The launch installs the status item before its loop turns, and the check opens the
// cache only once the loop runs and the applications are listed: both are done by then.
std::optional<double> demarrageIlvaren(Bac &bac)
{
    QFile::remove(bac.donnees + u"/etat.json"_s);
    const int veille = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const QByteArray cache = QFile::encodeName(bac.donnees + u"/cask.json"_s);
    ::inotify_add_watch(veille, cache.constData(), IN_OPEN);
    QProcess ilvaren;
    ilvaren.setProcessEnvironment(bac.environnement);
    ilvaren.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer chrono;
    chrono.start();
    ilvaren.start(QStringLiteral(ILVAREN_EXECUTABLE), {u"-IlvarenDossier"_s, bac.donnees});
    std::optional<double> duree;
    pollfd attente{veille, POLLIN, 0};
    if (::poll(&attente, 1, attenteMax) == 1)
        duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    ::close(veille);
    finir(ilvaren);
    return duree;
}

// Milliseconds to the first frame of the empty window.
std::optional<double> demarrageFenetreVide(Bac &bac)
{
    QProcess fenetre;
    fenetre.setProcessEnvironment(bac.environnement);
    QElapsedTimer chrono;
    chrono.start();
    fenetre.start(QStringLiteral(ILVAREN_FENETRE_VIDE), {});
    std::optional<double> duree;
    while (!duree && fenetre.waitForReadyRead(attenteMax)) {
        if (fenetre.readAll().contains("pret"))
            duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
    }
    finir(fenetre);
    return duree;
}

void demarrage(benchmark::State &etat)
{
    Bac bac;
    double ilvaren = 0;
    double fenetre = 0;
    for (auto _ : etat) {
        // One after the other in each round, so that both see the same machine.
        const auto a = demarrageIlvaren(bac);
        const auto b = demarrageFenetreVide(bac);
        if (!a || !b) {
            etat.SkipWithError("a process did not get ready");
            return;
        }
        ilvaren += *a;
        fenetre += *b;
        etat.SetIterationTime(*a / 1000);
    }
    const double tours = static_cast<double>(etat.iterations());
    etat.counters["ilvaren_ms"] = ilvaren / tours;
    etat.counters["fenetre_vide_ms"] = fenetre / tours;
    etat.counters["rapport"] = ilvaren / fenetre;
}
BENCHMARK(demarrage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
