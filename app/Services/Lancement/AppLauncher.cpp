#include "AppLauncher.h"

#include "ArretSurSignal.h"
#include "Magasin.h"
#include "Reglages.h"
#include "TestHost.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace Ilvaren::AppLauncher {

int main(int argc, char **argv)
{
    // A refused data-folder option ends the process here, before anything is read or written.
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
