#include "AppLauncher.h"

#include "AppDelegate.h"
#include "ArretSurSignal.h"
#include "Composition.h"
#include "Dock.h"
#include "InfosBundle.h"
#include "Reglages.h"
#include "TestHost.h"
#include "TestHostDelegate.h"
#include "UneSeuleIlvaren.h"

#include "Plateforme/Environnement.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren::AppLauncher {

namespace {

// The run was asked to end before its event loop ran (another copy's request): nothing to quit
// yet.
bool arretDemande = false;

std::optional<QString> identifiant()
{
    const auto &infos = InfosBundle::principales();
    if (!infos)
        return std::nullopt;
    const QVariant valeur = infos->value(u"CFBundleIdentifier"_s);
    if (valeur.typeId() != QMetaType::QString)
        return std::nullopt;
    return valeur.toString();
}

int executerTests()
{
    TestHostDelegate *const delegue = TestHostDelegate::reel(QCoreApplication::instance());
    // No interface at all: no window, menu bar or status item is ever made in this run.
    Activation activation;
    activation.setPolitique(Activation::Politique::interdite);
    // A test runner may end the host as it ends any process.
    const ArretSurSignal arret([](int) { QCoreApplication::quit(); });
    delegue->applicationDidFinishLaunching();
    return QCoreApplication::exec();
}

} // namespace

bool isPreview(const QProcessEnvironment &environment)
{
    const QString cle = u"XCODE_RUNNING_FOR_PREVIEWS"_s;
    return environment.contains(cle) && environment.value(cle) == u"1";
}

Route route(bool isTestRun, bool isPreview, const std::optional<QString> &bundleID)
{
    if (isTestRun)
        return Route::testRun;
    if (isPreview)
        return Route::preview;
    if (bundleID == identifiantHoteDeTests)
        return Route::idleTestHost;
    return Route::normal;
}

int main(int argc, char **argv)
{
    const QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    const bool isTestRun = TestHost::isActive(environnement, Tessolin::Plateforme::sousTest());
    const Route choix = route(isTestRun, isPreview(environnement), identifiant());
    if (choix == Route::idleTestHost)
        return 0;

    if (choix == Route::normal) {
        // A refused data-folder option ends the process here, before anything is read or
        // written and before another copy is asked to quit or to show itself.
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        DossierDonnees::force(arguments);
    }

    QApplication application(argc, argv);
    // The name is the windows' X class (WM_CLASS), which the desktop entry's StartupWMClass names.
    QApplication::setApplicationName(u"Ilvaren"_s);
    QApplication::setDesktopFileName(u"com.oranthe.ilvaren"_s);
    // Title bars and task bars draw it; from the executable itself, since a copy run from the
    // build tree has no icon installed.
    QApplication::setWindowIcon(QIcon(u":/ilvaren/com.oranthe.ilvaren.svg"_s));
    QApplication::setQuitOnLastWindowClosed(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    switch (choix) {
    case Route::testRun:
        return executerTests();
    case Route::preview:
        return QCoreApplication::exec();
    case Route::idleTestHost:
    case Route::normal:
        break;
    }

    const ModeLancement mode(isTestRun, DossierDonnees::aPart());
    // Another copy may ask this one to quit as soon as it is on the bus, so even while it
    // waits for weaker copies of its own.
    Composition::Options options = Composition::Options::reelles(mode);
    options.terminer = [] {
        arretDemande = true;
        QCoreApplication::quit();
    };
    // Everything of the run, kept as long as the process: a click or another copy's request may
    // reach it until the very end.
    auto *const maison = new Composition(std::move(options));
    // Kept as long as the process too: it watches for the copies that come later.
    auto *const copies = new UneSeuleIlvaren::SystemeCopiesReel(
        maison->options().bus, QDir::homePath(), maison->copie(),
        [maison](const QString &ligne) { maison->journaliser(ligne); });
    if (UneSeuleIlvaren::cederSiUneAutreTourne(*copies, mode) || arretDemande)
        return 0;
    AppDelegate &delegue = maison->delegue();
    // A better copy that reached the bus after this one had looked (one slow to start) takes
    // over: this one hands over to it and quits as the user would.
    UneSeuleIlvaren::veiller(*copies, mode, [delegue = &delegue] {
        if (!delegue->enSortie())
            delegue->quitter();
    });
    return executer(delegue);
}

int executer(AppDelegate &delegue)
{
    const ArretSurSignal arret([delegue = &delegue](int) { delegue->quitter(); });

    delegue.applicationWillFinishLaunching();
    delegue.applicationDidFinishLaunching();
    const int statut = QCoreApplication::exec();
    delegue.applicationWillTerminate();
    // The windows live as long as the process, so past the application object, which takes the
    // display connection with it: a Wayland compositor ends with a protocol error a client that
    // leaves its surfaces behind its shell, and the process would then end in failure. Qt
    // releases the widgets' own windows itself.
    const QWindowList fenetres = QGuiApplication::topLevelWindows();
    for (QWindow *const fenetre : fenetres) {
        if (qobject_cast<QQuickWindow *>(fenetre))
            fenetre->destroy();
    }
    return statut;
}

} // namespace Ilvaren::AppLauncher
