#include "AppLauncher.h"

#include "ArretSurSignal.h"
#include "Magasin.h"
#include "Reglages.h"
#include "TestHost.h"
#include "UneSeuleIlvaren.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace Ilvaren::AppLauncher {

namespace {

// Another copy asked this one to quit before its event loop ran: nothing to quit yet.
bool arretDemande = false;

} // namespace

int main(int argc, char **argv)
{
    // A refused data-folder option ends the process here, before anything is read or written
    // and before another copy is asked to quit or to show itself.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    DossierDonnees::force(arguments);

    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Ilvaren"_s);
    QApplication::setDesktopFileName(u"com.oranthe.ilvaren"_s);
    QApplication::setQuitOnLastWindowClosed(false);

    // A run that hosts tests starts nothing.
    if (TestHost::isActive())
        return executer(nullptr);

    // Another copy may ask this one to quit as soon as it is on the bus, so even while it
    // waits for weaker copies of its own: it quits as SIGTERM makes it.
    UneSeuleIlvaren::auQuitter() = [] {
        arretDemande = true;
        QCoreApplication::quit();
    };
    if (UneSeuleIlvaren::cederSiUneAutreTourne() || arretDemande)
        return 0;
    return executer(&Magasin::partage());
}

int executer(Tessolin::VaviVaVidStore *store)
{
    const ArretSurSignal arret([](int) { QCoreApplication::quit(); });
    if (store)
        store->demarrer();
    const int statut = QCoreApplication::exec();
    if (store)
        store->arreter();
    return statut;
}

} // namespace Ilvaren::AppLauncher
