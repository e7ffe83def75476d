// Opening the status item's panel as a user opens it: a running copy, hidden and calm, its status
// item on a tray of the benchmark's own, activated as a click activates it; the time to the
// panel's first frame, at the first opening and at a later one (closed by a second click between).
// Each run is a fresh process, over 20 and over 2,000 applications that all have an update,
// alternated (A B, then B A), beside the minimal Qt Quick application's whole start in the same
// renderer. The list is lazy, so a later opening must barely grow with the applications.
#include "Ecran.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace Ilvaren::Bench;

namespace {

constexpr int attenteMax = 30000;
constexpr int tours = 7;

struct Ouvertures {
    double premiere = 0; // ms
    double suivante = 0; // ms
};

// A home with its tray and the applications' copy started over it.
struct Bureau {
    Bac bac;
    BarreEnFil barre;

    explicit Bureau(int nombre)
        : bac(nombre, true)
        , barre(bac.environnement.value(u"DBUS_SESSION_BUS_ADDRESS"_s))
    {
    }
};

std::optional<Ouvertures> ouvrir(Bureau &bureau, const QProcessEnvironment &environnement)
{
    bureau.barre.barre().oublier();
    const std::unique_ptr<Suivi> ilvaren = lancerVerifiee(bureau.bac, environnement);
    if (!ilvaren)
        return std::nullopt;
    QElapsedTimer garde;
    garde.start();
    while (bureau.barre.barre().dernier().isEmpty() && garde.elapsed() < attenteMax)
        QThread::msleep(10);
    const QString element = bureau.barre.barre().dernier();
    if (element.isEmpty())
        return std::nullopt;
    // The tray's own connection, as a desktop's tray calls the item.
    QDBusConnection bus = bureau.barre.connexion();
    const auto cliquer = [&bus, &element] {
        QDBusMessage activer = QDBusMessage::createMethodCall(element, u"/StatusNotifierItem"_s,
                                                              u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
        activer << 640 << 0;
        return bus.send(activer);
    };
    Ouvertures ouvertures;
    for (double *duree : {&ouvertures.premiere, &ouvertures.suivante}) {
        ilvaren->oublier();
        QElapsedTimer chrono;
        chrono.start();
        if (!cliquer() || !ilvaren->attendreImage(attenteMax))
            return std::nullopt;
        *duree = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        ilvaren->attendreCalme(5000);
        // Closed as a second click closes it.
        if (!cliquer())
            return std::nullopt;
        ilvaren->attendreCalme(5000);
    }
    return ouvertures;
}

// The minimal application, from its start to its first frame.
std::optional<double> fenetreVide(const QProcessEnvironment &environnement)
{
    QElapsedTimer chrono;
    chrono.start();
    Suivi fenetre(QStringLiteral(ILVAREN_FENETRE_VIDE), {}, environnement);
    if (!fenetre.attendreImage(attenteMax))
        return std::nullopt;
    return static_cast<double>(chrono.nsecsElapsed()) / 1e6;
}

void ouvrirLePanneau(benchmark::State &etat)
{
    Bureau peu(20);
    Bureau beaucoup(2000);
    const Xvfb x;
    if (x.affichage().isEmpty() || !peu.barre.prete() || !beaucoup.barre.prete()) {
        etat.SkipWithError("no X server, bus or tray");
        return;
    }
    const QProcessEnvironment environnementPeu = x.pour(peu.bac.environnement);
    const QProcessEnvironment environnementBeaucoup = x.pour(beaucoup.bac.environnement);
    const QProcessEnvironment memeRendu = rendu(environnementPeu);
    const QProcessEnvironment autreRendu = rendu(environnementPeu, true);
    etat.SetLabel(std::string("rendu ") + nomDuRendu(environnementPeu));
    QList<double> premiere20, premiere2000, suivante20, suivante2000, fenetre, fenetreAutre;
    bool premier = true;
    for (auto _ : etat) {
        std::optional<Ouvertures> a;
        std::optional<Ouvertures> b;
        std::optional<double> c;
        // 20, 2,000, the minimal application; then the other way round.
        if (premier) {
            a = ouvrir(peu, environnementPeu);
            b = ouvrir(beaucoup, environnementBeaucoup);
            c = fenetreVide(memeRendu);
        } else {
            c = fenetreVide(memeRendu);
            b = ouvrir(beaucoup, environnementBeaucoup);
            a = ouvrir(peu, environnementPeu);
        }
        premier = !premier;
        const std::optional<double> d = fenetreVide(autreRendu);
        if (!a || !b || !c || !d) {
            etat.SkipWithError("the panel or the minimal application did not draw its first frame");
            return;
        }
        premiere20.append(a->premiere);
        premiere2000.append(b->premiere);
        suivante20.append(a->suivante);
        suivante2000.append(b->suivante);
        fenetre.append(*c);
        fenetreAutre.append(*d);
        etat.SetIterationTime(b->premiere / 1000);
    }
    const Rapport premiereRapport = rapportParPaires(premiere2000, fenetre);
    const Rapport suivanteRapport = rapportParPaires(suivante2000, suivante20);
    etat.counters["premiere_ms_20"] = mediane(premiere20);
    etat.counters["premiere_ms_2000"] = mediane(premiere2000);
    etat.counters["suivante_ms_20"] = mediane(suivante20);
    etat.counters["suivante_ms_2000"] = mediane(suivante2000);
    etat.counters["fenetre_vide_ms"] = mediane(fenetre);
    etat.counters["fenetre_vide_autre_rendu_ms"] = mediane(fenetreAutre);
    etat.counters["premiere_rapport"] = premiereRapport.mediane;
    etat.counters["premiere_rapport_min"] = premiereRapport.min;
    etat.counters["premiere_rapport_max"] = premiereRapport.max;
    etat.counters["premiere_rapport_autre_rendu"] = rapportParPaires(premiere2000, fenetreAutre).mediane;
    etat.counters["premiere_rapport_20"] = rapportParPaires(premiere20, fenetre).mediane;
    etat.counters["premiere_2000_sur_20"] = rapportParPaires(premiere2000, premiere20).mediane;
    etat.counters["suivante_2000_sur_20"] = suivanteRapport.mediane;
    etat.counters["suivante_2000_sur_20_min"] = suivanteRapport.min;
    etat.counters["suivante_2000_sur_20_max"] = suivanteRapport.max;
    Tessolin::Bench::objectif("panneau, première ouverture sur 2 000 apps, rapport à la fenêtre vide (même rendu)",
                              premiereRapport.mediane, 1.5);
    Tessolin::Bench::objectif("panneau, ouverture suivante, 2 000 apps sur 20", suivanteRapport.mediane, 1.1);
}
BENCHMARK(ouvrirLePanneau)->Iterations(tours)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
