// The main window's table: a keystroke in its search field, and the window's first frame and
// memory (resident and proportional), with 20 and with 2,000 applications.
//
// The first frame and the memory are measured in a fresh copy of this program per run (the
// option "--fenetre=N"), on an X server of the benchmark's own, so that neither the libraries
// nor a window made before count twice.
#include "Composition.h"
#include "FenetrePrincipale.h"
#include "Magasin.h"
#include "ModeleApps.h"
#include "ModeleTableau.h"
#include "Reglages.h"

#include "Banc.h"
#include "Ecran.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::FamilleApp;

namespace {

QString programme;

// `nombre` applications of every family, a quarter with an update, a third with the longest of
// the results, which their rows tell in three lines at most.
void remplir(Tessolin::VaviVaVidStore &store, int nombre)
{
    const QList<FamilleApp> familles{FamilleApp::homebrew,  FamilleApp::appStore, FamilleApp::sparkle,
                                     FamilleApp::microsoft, FamilleApp::electron, FamilleApp::gereeAilleurs,
                                     FamilleApp::autre};
    QList<Tessolin::AppDuMac> apps;
    Tessolin::Etat etat;
    for (int rang = 0; rang < nombre; ++rang) {
        const FamilleApp famille = familles.at(rang % familles.size());
        const QString nom = u"Application %1"_s.arg(rang * 7919 % nombre);
        const QString version = u"%1.%2"_s.arg(1 + rang % 5).arg(rang % 13);
        Tessolin::AppDuMac app({.chemin = u"/nulle/part/"_s + nom + u".app"_s,
                                .nom = nom,
                                .identifiant = u"com.exemple.app%1"_s.arg(rang),
                                .version = version,
                                .build = version,
                                .famille = famille,
                                .cask = famille == FamilleApp::homebrew ? std::optional(u"app%1"_s.arg(rang))
                                                                        : std::nullopt});
        if (rang % 4 == 0)
            etat.proposees.insert(app.chemin(), {{u"9.0"_s, u"9.0"_s, std::nullopt}, QDateTime::currentDateTimeUtc()});
        if (rang % 3 == 1)
            etat.resultats.insert(app.chemin(),
                                  {Tessolin::ResultatAction::gestionDesApps(), QDateTime::currentDateTimeUtc()});
        apps.append(std::move(app));
    }
    store.setApps(apps);
    store.setEtat(etat);
}

// The application's services, as its owner makes them, with settings of their own; nothing of
// them reaches the desktop.
std::unique_ptr<Composition> nouvelleMaison()
{
    auto dossier = std::make_shared<QTemporaryDir>();
    Composition::Options options;
    options.reglages = [dossier] {
        return std::make_unique<QSettings>(dossier->filePath(u"r.ini"_s), QSettings::IniFormat);
    };
    auto maison = std::make_unique<Composition>(std::move(options));
    maison->preparerCommuns();
    return maison;
}

// One keystroke: the search text grows by a letter or loses it, and the proxy filters and keeps
// its order by name.
void frappe(benchmark::State &etat)
{
    auto store = Magasin::fabriquerPourTests();
    remplir(*store, static_cast<int>(etat.range(0)));
    const auto maison = nouvelleMaison();
    ModeleApps source(store.get(), maison->servicesLignes());
    ModeleTableau tableau(store.get(), &source, maison->communs()->reglages, maison->application());
    QCoreApplication::processEvents();
    const QStringList textes{u"app"_s, u"appl"_s, u"applic"_s, u"1"_s, u"12"_s, QString()};
    qsizetype rang = 0;
    for (auto _ : etat) {
        tableau.setRecherche(textes.at(rang++ % textes.size()));
        // The proxy may keep its work for the first read.
        benchmark::DoNotOptimize(tableau.lignes()->data(tableau.lignes()->index(0, 0)));
    }
}
BENCHMARK(frappe)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

// A click on a column header: the whole table sorted again.
void tri(benchmark::State &etat)
{
    auto store = Magasin::fabriquerPourTests();
    remplir(*store, static_cast<int>(etat.range(0)));
    const auto maison = nouvelleMaison();
    ModeleApps source(store.get(), maison->servicesLignes());
    ModeleTableau tableau(store.get(), &source, maison->communs()->reglages, maison->application());
    QCoreApplication::processEvents();
    const QStringList cles{u"installee"_s, u"nouvelle"_s, u"action"_s, u"nom"_s};
    qsizetype rang = 0;
    for (auto _ : etat) {
        tableau.trier(cles.at(rang++ % cles.size()));
        benchmark::DoNotOptimize(tableau.lignes()->data(tableau.lignes()->index(0, 0)));
    }
}
BENCHMARK(tri)->Arg(2000)->Unit(benchmark::kMillisecond);

struct Mesure {
    double premiereImage = 0; // ms
    double rss = 0;           // MiB
    double pss = 0;           // MiB
};

std::optional<Mesure> mesurer(int nombre, const QProcessEnvironment &environnement)
{
    QProcess copie;
    copie.setProcessEnvironment(environnement);
    copie.start(programme, {u"--fenetre=%1"_s.arg(nombre)});
    if (!copie.waitForFinished(60000) || copie.exitStatus() != QProcess::NormalExit || copie.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> champs = copie.readAllStandardOutput().trimmed().split(' ');
    if (champs.size() != 3)
        return std::nullopt;
    return Mesure{champs.at(0).toDouble(), champs.at(1).toDouble(), champs.at(2).toDouble()};
}

// The first frame with 20 and with 2,000 applications, each in a fresh copy, the two alternated
// so that they see the same machine: the rows beyond the screen must not cost their frame.
void fenetre(benchmark::State &etat)
{
    const Ilvaren::Bench::Xvfb x;
    if (x.affichage().isEmpty()) {
        etat.SkipWithError("Xvfb did not start");
        return;
    }
    QProcessEnvironment environnement = x.pour(QProcessEnvironment::systemEnvironment());
    environnement.remove(u"QT_LOGGING_RULES"_s);
    QList<double> peu;
    QList<double> beaucoup;
    QList<double> rssPeu;
    QList<double> rssBeaucoup;
    QList<double> pssPeu;
    QList<double> pssBeaucoup;
    bool premier = true;
    for (auto _ : etat) {
        std::optional<Mesure> a;
        std::optional<Mesure> b;
        if (premier) {
            a = mesurer(20, environnement);
            b = mesurer(2000, environnement);
        } else {
            b = mesurer(2000, environnement);
            a = mesurer(20, environnement);
        }
        premier = !premier;
        if (!a || !b) {
            etat.SkipWithError("a copy did not draw its window");
            return;
        }
        peu.append(a->premiereImage);
        beaucoup.append(b->premiereImage);
        rssPeu.append(a->rss);
        rssBeaucoup.append(b->rss);
        pssPeu.append(a->pss);
        pssBeaucoup.append(b->pss);
        etat.SetIterationTime(b->premiereImage / 1000);
    }
    using Ilvaren::Bench::mediane;
    const Ilvaren::Bench::Rapport rapport = Ilvaren::Bench::rapportParPaires(beaucoup, peu);
    etat.counters["ms_20"] = mediane(peu);
    etat.counters["ms_2000"] = mediane(beaucoup);
    etat.counters["rapport"] = rapport.mediane;
    etat.counters["rapport_min"] = rapport.min;
    etat.counters["rapport_max"] = rapport.max;
    etat.counters["objectif"] = 1.15;
    Tessolin::Bench::objectif("fenêtre principale, première image, 2 000 apps sur 20 (médiane par paire)",
                              rapport.mediane, 1.15);
    etat.counters["rss_mio_20"] = mediane(rssPeu);
    etat.counters["rss_mio_2000"] = mediane(rssBeaucoup);
    etat.counters["pss_mio_20"] = mediane(pssPeu);
    etat.counters["pss_mio_2000"] = mediane(pssBeaucoup);
}
BENCHMARK(fenetre)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The copy: builds the window over `nombre` applications, shows it and prints the time to its
// first frame and its memory (resident, and proportional) once it is drawn.
int copie(int nombre)
{
    auto store = Magasin::fabriquerPourTests();
    remplir(*store, nombre);
    QElapsedTimer chrono;
    chrono.start();
    const auto maison = nouvelleMaison();
    FenetrePrincipale principale(*store, nullptr, maison->servicesLignes(), maison->communs()->fenetres,
                                 maison->application(), ModeLancement::normal());
    principale.preparer();
    QQuickWindow *const fenetre = principale.fenetre();
    if (!fenetre)
        return 1;
    bool dessinee = false;
    QObject::connect(fenetre, &QQuickWindow::frameSwapped, fenetre, [&dessinee] { dessinee = true; });
    fenetre->show();
    if (!QTest::qWaitFor([&dessinee] { return dessinee; }, 30000))
        return 1;
    const double ms = chrono.nsecsElapsed() / 1e6;
    const std::optional<Ilvaren::Bench::Memoire> lue = Ilvaren::Bench::memoire(QCoreApplication::applicationPid());
    if (!lue)
        return 1;
    std::printf("%.2f %.1f %.1f\n", ms, lue->rss, lue->pss);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the user's: a home of its own, and a screen of its own when none is given.
    QTemporaryDir maison;
    qputenv("HOME", QFile::encodeName(maison.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(maison.filePath(u"config"_s)));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return Tessolin::Bench::principal<QApplication>(argc, argv, []() -> std::optional<int> {
        programme = QCoreApplication::applicationFilePath();
        for (const QString &argument : QCoreApplication::arguments()) {
            if (argument.startsWith(u"--fenetre="_s))
                return copie(argument.mid(10).toInt());
        }
        return std::nullopt;
    });
}
