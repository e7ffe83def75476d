// Opening the status item's panel: its popup built, shown and drawn once, over a store of N
// applications that all have an update. The list is lazy, so the cost barely grows with N.
#include "Composition.h"
#include "ControleurPanneau.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::AppDuMac;
using Tessolin::VaviVaVidStore;

namespace {

std::unique_ptr<VaviVaVidStore> store(const QString &dossier, int nombre)
{
    VaviVaVidStore::Configuration configuration;
    configuration.fichierEtat = dossier + u"/etat.json"_s;
    auto store = std::make_unique<VaviVaVidStore>(std::move(configuration));
    QList<AppDuMac> apps;
    Tessolin::Etat etat;
    for (int rang = 0; rang < nombre; ++rang) {
        const QString nom = u"Application %1"_s.arg(rang, 4, 10, QChar(u'0'));
        AppDuMac app({.chemin = dossier + u"/Applications/"_s + nom + u".app"_s,
                      .nom = nom,
                      .identifiant = u"com.exemple.app%1"_s.arg(rang),
                      .version = u"1.0"_s,
                      .build = u"1"_s,
                      .famille = Tessolin::FamilleApp::sparkle});
        etat.proposees.insert(app.chemin(), {Tessolin::VersionProposee{u"2.0"_s, u"2.0"_s, std::nullopt},
                                             QDateTime::currentDateTimeUtc()});
        apps.append(std::move(app));
    }
    store->setApps(apps);
    store->setEtat(std::move(etat));
    return store;
}

void ouvrirLePanneau(benchmark::State &etat)
{
    QTemporaryDir dossier;
    auto magasin = store(dossier.path(), static_cast<int>(etat.range(0)));
    // The application's services over this store; nothing of them reaches the desktop.
    Composition::Options options;
    options.reglages = [&dossier] {
        return std::make_unique<QSettings>(dossier.filePath(u"reglages.ini"_s), QSettings::IniFormat);
    };
    options.store = magasin.get();
    Composition maison(std::move(options));
    Composition::Services &services = maison.preparerServices();
    for (auto _ : etat) {
        std::unique_ptr<QQuickWindow> fenetre =
            ControleurPanneau::construirePopup(services.fenetres.moteur(), *magasin, maison.servicesLignes(), {});
        if (!fenetre) {
            etat.SkipWithError("panneau impossible à construire");
            return;
        }
        bool dessine = false;
        QObject::connect(fenetre.get(), &QQuickWindow::frameSwapped, fenetre.get(), [&dessine] { dessine = true; });
        fenetre->show();
        QElapsedTimer garde;
        garde.start();
        while (!dessine && garde.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
BENCHMARK(ouvrirLePanneau)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char **argv)
{
    // Never the display of the person running it; the same renderer everywhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return Tessolin::Bench::principal<QApplication>(argc, argv);
}
