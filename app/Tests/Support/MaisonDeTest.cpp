/*
 * Builds settings and composition options for each test, so that each test reads and writes its
 * own settings file.
 */
#include "MaisonDeTest.h"

#include "InfosBundle.h"
#include "Magasin.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

std::unique_ptr<QSettings> suiteDeTest()
{
    static std::atomic<int> suites = 0;
    // The atomic counter numbers each suite in this process, so the third call gives
    // reglages-de-test-3.ini. Removing the file first starts every suite empty, even when an
    // earlier run left that file behind.
    const QString fichier = QDir::temp().filePath(u"reglages-de-test-%1.ini"_s.arg(++suites));
    QFile::remove(fichier);
    return std::make_unique<QSettings>(fichier, QSettings::IniFormat);
}

std::unique_ptr<AppSettings> reglagesDeTest()
{
    return std::make_unique<AppSettings>(suiteDeTest());
}

Composition::Options optionsDeTest(Tessolin::VaviVaVidStore *store)
{
    Composition::Options options;
    options.mode = ModeLancement::deTest();
    options.reglages = [] { return suiteDeTest(); };
    options.fabriquerStore = [](const AppSettings &) { return Magasin::fabriquerPourTests(); };
    options.store = store;
    options.infos = InfosBundle::principales();
    options.pid = static_cast<qint32>(::getpid());
    // A test's run has no event loop of its own to end.
    options.terminer = [] {};
    return options;
}

} // namespace Ilvaren::Tests
