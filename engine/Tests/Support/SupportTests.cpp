#include "SupportTests.h"

#include "Plateforme/Environnement.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

namespace {

// Runs before main: the engine must see a test run and a private home from its first call.
struct EnvironnementDeTest {
    std::string racine;

    EnvironnementDeTest()
    {
        Plateforme::declarerSousTest();
        const char *tmp = std::getenv("TMPDIR");
        std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessolin-test-XXXXXX";
        if (!::mkdtemp(modele.data()))
            std::abort();
        racine = modele;
        const auto dossier = [&](const char *nom) {
            const std::string chemin = racine + "/" + nom;
            ::mkdir(chemin.c_str(), 0700);
            return chemin;
        };
        ::setenv("HOME", dossier("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dossier("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dossier("data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", dossier("cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", dossier("state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dossier("runtime").c_str(), 1);
        ::setenv("TMPDIR", dossier("tmp").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }

    ~EnvironnementDeTest()
    {
        std::error_code ignoree;
        std::filesystem::remove_all(racine, ignoree);
    }
};

const EnvironnementDeTest environnement;

} // namespace

QString racineTemporaire()
{
    return QString::fromStdString(environnement.racine);
}

QString fixtures(const QString &nom)
{
    return QStringLiteral(TESSOLIN_FIXTURES) + u'/' + nom;
}

} // namespace Tessolin::Tests
