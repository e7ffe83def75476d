// Start-up, side by side with a minimal Qt Quick application showing one empty window, the two
// alternated in fresh processes, in a throw-away home, on a session bus of this benchmark's own:
// - from the start of the process to the status item installed and the first check under way
//   (offscreen);
// - on an X server of its own: a first launch to the welcome window's first frame; a show request
//   to a running copy with 2,000 applications to the main window's first frame, and the memory
//   of that copy once the window is drawn.
// The ratios are what count: the machine may be loaded, the minimal application shares its load.
// The minimal application runs with Qt's defaults (OpenGL, emulated on the processor when there
// is no graphics device) and, as a second yardstick, with Qt Quick's software renderer.
#include "Ecran.h"
#include "FabriqueBundles.h"
#include "Reglages.h"
#include "UneSeuleIlvaren.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <string>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Ilvaren::Bench;

namespace {

constexpr int attenteMax = 30000;

struct Bac {
    QTemporaryDir racine;
    QProcess bus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    QString donnees;
    QString maison;

    // `nombre` installed applications, the first one known to the catalogue.
    explicit Bac(int nombre = 1)
    {
        maison = Ilvaren::Bench::maisonAPart(racine.path(), environnement);
        donnees = racine.filePath(u"donnees"_s);
        QDir().mkpath(donnees);
        environnement.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environnement.remove(u"DISPLAY"_s);
        environnement.remove(u"WAYLAND_DISPLAY"_s);

        // One installed application, a fresh catalogue cache (the check stays off the network)
        // and the first launch done.
        Tessolin::Tests::FabriqueBundles::app(maison + u"/Applications/Palette.app"_s,
                                              Tessolin::Tests::FabriqueBundles::infos(u"com.exemple.palette"_s, u"4.2"_s));
        for (int rang = 1; rang < nombre; ++rang) {
            Tessolin::Tests::FabriqueBundles::app(
                maison + u"/Applications/Application %1.app"_s.arg(rang),
                Tessolin::Tests::FabriqueBundles::infos(u"com.exemple.app%1"_s.arg(rang),
                                                        u"%1.%2"_s.arg(1 + rang % 5).arg(rang % 13)));
        }
        Tessolin::Tests::FabriqueBundles::ecrire(
            donnees + u"/cask.json"_s,
            R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba);
        premierLancementFait(true);

        bus.setProcessEnvironment(environnement);
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
        if (bus.waitForReadyRead(attenteMax))
            environnement.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(bus.readLine().trimmed()));
    }

    void premierLancementFait(bool fait) const
    {
        QSettings suite(maison + u"/.config/oranthe/"_s + Ilvaren::DossierDonnees::suite + u".ini"_s,
                        QSettings::IniFormat);
        suite.setValue(u"ilvaren.premierLancementFait"_s, fait);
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

constexpr int tours = 7;

// One figure of the application beside the same figure of the minimal application.
struct Paire {
    QList<double> ilvaren;
    QList<double> fenetre;
    // The minimal application drawn by Qt Quick's software renderer, as the application draws
    // itself on a machine without a graphics device: the same renderer on both sides.
    QList<double> fenetreLogicielle;

    // `objectif`: the highest ratio that meets the goal, when the figure has one.
    void rapporter(benchmark::State &etat, const std::string &nom, std::optional<double> objectif = {}) const
    {
        const double a = mediane(ilvaren);
        const double b = mediane(fenetre);
        etat.counters[nom] = a;
        etat.counters[nom + "_fenetre_vide"] = b;
        etat.counters[nom + "_rapport"] = b > 0 ? a / b : 0;
        // The best of each side: what a quiet machine would give.
        etat.counters[nom + "_rapport_min"] = minimum(fenetre) > 0 ? minimum(ilvaren) / minimum(fenetre) : 0;
        if (objectif)
            etat.counters[nom + "_objectif"] = *objectif;
        const double c = mediane(fenetreLogicielle);
        etat.counters[nom + "_fenetre_vide_logicielle"] = c;
        etat.counters[nom + "_rapport_logicielle"] = c > 0 ? a / c : 0;
    }
};

struct Lancement {
    double ms = 0;
    double cpu = 0;
    Memoire memoire;
};

// The minimal application, from its start to its first frame, and its memory once it is calm.
std::optional<Lancement> fenetreVide(const QProcessEnvironment &environnement)
{
    QElapsedTimer chrono;
    chrono.start();
    Suivi fenetre(QStringLiteral(ILVAREN_FENETRE_VIDE), {}, environnement);
    if (!fenetre.attendreImage(attenteMax))
        return std::nullopt;
    Lancement lancement{static_cast<double>(chrono.nsecsElapsed()) / 1e6, cpuMs(fenetre.pid()).value_or(0), {}};
    fenetre.attendreCalme(5000);
    const std::optional<Memoire> lue = memoire(fenetre.pid());
    if (!lue)
        return std::nullopt;
    lancement.memoire = *lue;
    return lancement;
}

// A first launch, to the welcome window's first frame.
std::optional<Lancement> accueilIlvaren(Bac &bac, const QProcessEnvironment &environnement)
{
    QFile::remove(bac.donnees + u"/etat.json"_s);
    bac.premierLancementFait(false);
    QElapsedTimer chrono;
    chrono.start();
    Suivi ilvaren(QStringLiteral(ILVAREN_EXECUTABLE), {u"-IlvarenDossier"_s, bac.donnees}, environnement);
    if (!ilvaren.attendreImage(attenteMax))
        return std::nullopt;
    return Lancement{static_cast<double>(chrono.nsecsElapsed()) / 1e6, cpuMs(ilvaren.pid()).value_or(0), {}};
}

// Every figure of a paired run.
struct Mesures {
    Paire temps;
    Paire cpu;
    Paire rss;
    Paire pss;

    // `a` Ilvaren, `b` the minimal application, `c` the minimal application in software.
    void ajouter(const Lancement &a, const Lancement &b, const Lancement &c)
    {
        temps.ilvaren.append(a.ms);
        temps.fenetre.append(b.ms);
        temps.fenetreLogicielle.append(c.ms);
        cpu.ilvaren.append(a.cpu);
        cpu.fenetre.append(b.cpu);
        cpu.fenetreLogicielle.append(c.cpu);
        rss.ilvaren.append(a.memoire.rss);
        rss.fenetre.append(b.memoire.rss);
        rss.fenetreLogicielle.append(c.memoire.rss);
        pss.ilvaren.append(a.memoire.pss);
        pss.fenetre.append(b.memoire.pss);
        pss.fenetreLogicielle.append(c.memoire.pss);
    }
};

// Ilvaren, through `lancer`, and the minimal application in fresh processes, one pair per
// iteration, alternated so that neither always comes after the other; then the minimal
// application in software. Nothing when a process failed: the error is on `etat`.
template<typename Lancer>
std::optional<Mesures> alterner(benchmark::State &etat, Bac &bac, Lancer lancer)
{
    const Xvfb x;
    if (x.affichage().isEmpty()) {
        etat.SkipWithError("Xvfb did not start");
        return std::nullopt;
    }
    const QProcessEnvironment environnement = x.pour(bac.environnement);
    QProcessEnvironment logiciel = environnement;
    logiciel.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    Mesures mesures;
    bool premier = true;
    for (auto _ : etat) {
        std::optional<Lancement> a;
        std::optional<Lancement> b;
        if (premier) {
            a = lancer(bac, environnement);
            b = fenetreVide(environnement);
        } else {
            b = fenetreVide(environnement);
            a = lancer(bac, environnement);
        }
        premier = !premier;
        if (!a || !b) {
            etat.SkipWithError("a process did not draw its first frame or could not be read");
            return std::nullopt;
        }
        const std::optional<Lancement> c = fenetreVide(logiciel);
        if (!c) {
            etat.SkipWithError("the minimal application did not draw its first frame in software");
            return std::nullopt;
        }
        mesures.ajouter(*a, *b, *c);
        etat.SetIterationTime(a->ms / 1000);
    }
    return mesures;
}

void accueil(benchmark::State &etat)
{
    Bac bac;
    const std::optional<Mesures> mesures = alterner(etat, bac, accueilIlvaren);
    if (!mesures)
        return;
    mesures->temps.rapporter(etat, "ms", 1.15);
    mesures->cpu.rapporter(etat, "cpu_ms");
}
BENCHMARK(accueil)->Iterations(tours)->UseManualTime()->Unit(benchmark::kMillisecond);

// A running copy over 2,000 applications, hidden and calm, asked to show itself: the time to
// its main window's first frame, then its memory once calm again.
std::optional<Lancement> montrerIlvaren(Bac &bac, const QProcessEnvironment &environnement)
{
    QFile::remove(bac.donnees + u"/etat.json"_s);
    const int veille = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const QByteArray cache = QFile::encodeName(bac.donnees + u"/cask.json"_s);
    ::inotify_add_watch(veille, cache.constData(), IN_OPEN);
    Suivi ilvaren(QStringLiteral(ILVAREN_EXECUTABLE), {u"-IlvarenDossier"_s, bac.donnees}, environnement);
    pollfd attente{veille, POLLIN, 0};
    const bool verifie = ::poll(&attente, 1, attenteMax) == 1;
    ::close(veille);
    if (!verifie)
        return std::nullopt;
    ilvaren.attendreCalme(15000);
    QDBusConnection bus = QDBusConnection::connectToBus(bac.environnement.value(u"DBUS_SESSION_BUS_ADDRESS"_s),
                                                        u"banc"_s);
    QDBusMessage demande = QDBusMessage::createMethodCall(
        Ilvaren::UneSeuleIlvaren::prefixeNom.toString() + QString::number(ilvaren.pid()), Ilvaren::UneSeuleIlvaren::chemin.toString(),
        Ilvaren::UneSeuleIlvaren::interfaceCopie.toString(), Ilvaren::UneSeuleIlvaren::montrer.toString());
    demande << QString::number(ilvaren.pid());
    ilvaren.oublier();
    const std::optional<double> cpuAvant = cpuMs(ilvaren.pid());
    QElapsedTimer chrono;
    chrono.start();
    if (!bus.send(demande) || !ilvaren.attendreImage(attenteMax) || !cpuAvant)
        return std::nullopt;
    Lancement lancement{static_cast<double>(chrono.nsecsElapsed()) / 1e6,
                        cpuMs(ilvaren.pid()).value_or(0) - *cpuAvant, {}};
    ilvaren.attendreCalme(10000);
    const std::optional<Memoire> lue = memoire(ilvaren.pid());
    if (!lue)
        return std::nullopt;
    lancement.memoire = *lue;
    return lancement;
}

void montrer(benchmark::State &etat)
{
    Bac bac(2000);
    const std::optional<Mesures> mesures = alterner(etat, bac, montrerIlvaren);
    if (!mesures)
        return;
    // The show request against the minimal application's whole start.
    mesures->temps.rapporter(etat, "ms", 0.8);
    mesures->cpu.rapporter(etat, "cpu_ms");
    mesures->rss.rapporter(etat, "rss_mio", 1.25);
    mesures->pss.rapporter(etat, "pss_mio");
}
BENCHMARK(montrer)->Iterations(tours)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
