/*
 * Sets up a test process before it runs: marks it as a test run, makes a throw-away root under the
 * caller's temporary folder, points HOME, the XDG folders and TMPDIR at subfolders of it, and
 * fixes the Qt platform and locale. A function-local static keeps the root's path and removes the
 * whole tree at exit.
 */
#include "SupportTests.h"

#include "Plateforme/Environnement.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessolin::Tests {

namespace {

// Made by the first call of preparerProcessusDeTest, so it outlives whatever static environment
// made it, and its folder goes last.
struct Racine {
    std::string chemin;

    // Does nothing if no root was made. Removal errors are swallowed, since exit cannot act on
    // them.
    ~Racine()
    {
        if (chemin.empty())
            return;
        std::error_code ignoree;
        std::filesystem::remove_all(chemin, ignoree);
    }
};

Racine &racine()
{
    // Built on first call, so it is destroyed after any static constructed before it, and its
    // folder goes last.
    static Racine r;
    return r;
}

} // namespace

void preparerProcessusDeTest(const char *prefixe, const char *plateforme)
{
    Plateforme::declarerSousTest();
    // Read before TMPDIR is replaced below, so the root lies in the caller's temporary folder, or
    // in /tmp when that is unset or empty.
    const char *tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefixe + "-XXXXXX";
    // mkdtemp fills in the XXXXXX of the buffer in place; the tests cannot run without the root,
    // so a failure ends the process.
    if (!::mkdtemp(modele.data()))
        std::abort();
    racine().chemin = modele;
    const auto dossier = [&](const char *nom) {
        const std::string chemin = modele + "/" + nom;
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
    ::setenv("QT_QPA_PLATFORM", plateforme, 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

QString racineTemporaire()
{
    return QString::fromStdString(racine().chemin);
}

QString fixtures(const QString &nom)
{
    // TESSOLIN_FIXTURES comes from the build as a string literal; the name is appended after a
    // slash.
    return QStringLiteral(TESSOLIN_FIXTURES) + u'/' + nom;
}

} // namespace Tessolin::Tests
