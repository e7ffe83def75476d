// Start-up, side by side with a minimal Qt Quick application showing one empty window, the two
// alternated in fresh processes, in a throw-away home, on a session bus of this benchmark's own:
// - from the start of the process to the status item installed and the first check under way
//   (offscreen);
// - on an X server of its own: a first launch to the welcome window's first frame; a show request
//   to a running copy with 2,000 applications to the main window's first frame, and the memory
//   of that copy once the window is drawn.
// The ratios are what count: the machine may be loaded, the minimal application shares its load.
// Each ratio is the median of the ratios of the pairs, with their spread. The minimal application
// draws through the renderer that the application picks on this machine (Qt Quick's software
// renderer without a graphics device), and the goal is set on that ratio; the same figure
// against the other renderer is printed beside it.
#include "Ecran.h"
#include "UneSeuleIlvaren.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Ilvaren::Bench;

namespace {

constexpr int attenteMax = 30000;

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
    fenetre.setProcessEnvironment(rendu(bac.environnement));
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
    QList<double> ilvaren;
    QList<double> fenetre;
    bool premier = true;
    for (auto _ : etat) {
        // One after the other in each round, so that both see the same machine, alternated.
        std::optional<double> a;
        std::optional<double> b;
        if (premier) {
            a = demarrageIlvaren(bac);
            b = demarrageFenetreVide(bac);
        } else {
            b = demarrageFenetreVide(bac);
            a = demarrageIlvaren(bac);
        }
        premier = !premier;
        if (!a || !b) {
            etat.SkipWithError("a process did not get ready");
            return;
        }
        ilvaren.append(*a);
        fenetre.append(*b);
        etat.SetIterationTime(*a / 1000);
    }
    const Rapport rapport = rapportParPaires(ilvaren, fenetre);
    etat.counters["ilvaren_ms"] = mediane(ilvaren);
    etat.counters["fenetre_vide_ms"] = mediane(fenetre);
    etat.counters["rapport"] = rapport.mediane;
    etat.counters["rapport_min"] = rapport.min;
    etat.counters["rapport_max"] = rapport.max;
}
BENCHMARK(demarrage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int tours = 7;

// One figure of the application beside the same figure of the minimal application.
struct Paire {
    QList<double> ilvaren;
    // Drawn through the renderer that the application picks: what the goal is set on.
    QList<double> fenetre;
    // Through the other renderer, printed beside.
    QList<double> fenetreAutreRendu;

    // `objectif`: the highest ratio that meets the goal, when the figure has one; `quoi` names the
    // figure there.
    void rapporter(benchmark::State &etat, const std::string &nom, std::optional<double> objectif = {},
                   const std::string &quoi = {}) const
    {
        const Rapport rapport = rapportParPaires(ilvaren, fenetre);
        etat.counters[nom] = mediane(ilvaren);
        etat.counters[nom + "_fenetre_vide"] = mediane(fenetre);
        etat.counters[nom + "_rapport"] = rapport.mediane;
        etat.counters[nom + "_rapport_min"] = rapport.min;
        etat.counters[nom + "_rapport_max"] = rapport.max;
        etat.counters[nom + "_fenetre_vide_autre_rendu"] = mediane(fenetreAutreRendu);
        etat.counters[nom + "_rapport_autre_rendu"] = rapportParPaires(ilvaren, fenetreAutreRendu).mediane;
        if (objectif) {
            etat.counters[nom + "_objectif"] = *objectif;
            Tessolin::Bench::objectif(quoi + ", rapport à la fenêtre vide (même rendu, médiane par paire)",
                                      rapport.mediane, *objectif);
        }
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

    // `a` Ilvaren, `b` the minimal application in the same renderer, `c` in the other one.
    void ajouter(const Lancement &a, const Lancement &b, const Lancement &c)
    {
        const auto ranger = [](Paire &paire, double x, double y, double z) {
            paire.ilvaren.append(x);
            paire.fenetre.append(y);
            paire.fenetreAutreRendu.append(z);
        };
        ranger(temps, a.ms, b.ms, c.ms);
        ranger(cpu, a.cpu, b.cpu, c.cpu);
        ranger(rss, a.memoire.rss, b.memoire.rss, c.memoire.rss);
        ranger(pss, a.memoire.pss, b.memoire.pss, c.memoire.pss);
    }
};

// Ilvaren, through `lancer`, and the minimal application drawn through the renderer that
// Ilvaren picks, in fresh processes, one pair per iteration, alternated (A B, then B A) so that
// neither always comes after the other; then the minimal application in the other renderer.
// Nothing when a process failed: the error is on `etat`.
template<typename Lancer>
std::optional<Mesures> alterner(benchmark::State &etat, Bac &bac, Lancer lancer)
{
    const Xvfb x;
    if (x.affichage().isEmpty()) {
        etat.SkipWithError("Xvfb did not start");
        return std::nullopt;
    }
    const QProcessEnvironment environnement = x.pour(bac.environnement);
    const QProcessEnvironment memeRendu = rendu(environnement);
    const QProcessEnvironment autreRendu = rendu(environnement, true);
    etat.SetLabel(std::string("rendu ") + nomDuRendu(environnement));
    Mesures mesures;
    bool premier = true;
    for (auto _ : etat) {
        std::optional<Lancement> a;
        std::optional<Lancement> b;
        if (premier) {
            a = lancer(bac, environnement);
            b = fenetreVide(memeRendu);
        } else {
            b = fenetreVide(memeRendu);
            a = lancer(bac, environnement);
        }
        premier = !premier;
        if (!a || !b) {
            etat.SkipWithError(!a ? "the application did not draw its first frame or could not be read"
                                  : "the minimal application did not draw its first frame or could not be read");
            return std::nullopt;
        }
        const std::optional<Lancement> c = fenetreVide(autreRendu);
        if (!c) {
            etat.SkipWithError("the minimal application did not draw its first frame in the other renderer");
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
    mesures->temps.rapporter(etat, "ms", 1.5, "premier lancement jusqu'à la première image de l'accueil");
    mesures->cpu.rapporter(etat, "cpu_ms");
}
BENCHMARK(accueil)->Iterations(tours)->UseManualTime()->Unit(benchmark::kMillisecond);

// A running copy over 2,000 applications, hidden and calm, asked to show itself: the time to
// its main window's first frame, then its memory once calm again.
std::optional<Lancement> montrerIlvaren(Bac &bac, const QProcessEnvironment &environnement)
{
    const std::unique_ptr<Suivi> copie = lancerVerifiee(bac, environnement);
    if (!copie)
        return std::nullopt;
    Suivi &ilvaren = *copie;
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
    mesures->temps.rapporter(etat, "ms", 1.0,
                             "demande d'affichage jusqu'à la première image de la fenêtre principale (2 000 apps)");
    mesures->cpu.rapporter(etat, "cpu_ms");
    mesures->rss.rapporter(etat, "rss_mio", 1.5, "RSS, fenêtre principale ouverte (2 000 apps)");
    mesures->pss.rapporter(etat, "pss_mio");
}
BENCHMARK(montrer)->Iterations(tours)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
