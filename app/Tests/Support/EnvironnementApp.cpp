#include "SupportApp.h"

#include "SupportTests.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Ilvaren::Tests {

namespace {

[[noreturn]] void echec(const std::string &message)
{
    std::fprintf(stderr, "Ilvaren tests : %s\n", message.c_str());
    std::abort();
}

// A server of this test process alone. It ends with the process, even one that crashes, and
// tells that it is ready by writing one line on its descriptor 3.
struct Serveur {
    pid_t pid = -1;
    std::string ligne;

    // Xvfb started beside others may lose the race for a display number it had found free and
    // end: a few tries.
    void lancer(const std::vector<std::string> &arguments)
    {
        for (int essai = 0; essai < 3; ++essai) {
            if (essayer(arguments))
                return;
            ::kill(pid, SIGKILL);
            int statut = 0;
            while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
            }
            pid = -1;
        }
        echec(arguments[0] + " ne démarre pas (installé par scripts/installer-dependances ?)");
    }

    bool essayer(const std::vector<std::string> &arguments)
    {
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);

        int tube[2];
        if (::pipe2(tube, O_CLOEXEC) != 0)
            echec("pipe2");
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid < 0)
            echec("fork");
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            const int nul = ::open("/dev/null", O_RDWR);
            ::dup2(nul, 0);
            ::dup2(nul, 1);
            ::dup2(nul, 2);
            if (tube[1] == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(tube[1], 3);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(tube[1]);
        ligne = lireLigne(tube[0]);
        ::close(tube[0]);
        return !ligne.empty();
    }

    static std::string lireLigne(int descripteur)
    {
        using namespace std::chrono;
        const auto limite = steady_clock::now() + seconds(30);
        std::string lu;
        while (lu.find('\n') == std::string::npos) {
            const auto reste = duration_cast<milliseconds>(limite - steady_clock::now()).count();
            if (reste <= 0)
                return {};
            pollfd attente{descripteur, POLLIN, 0};
            const int pret = ::poll(&attente, 1, static_cast<int>(reste));
            if (pret < 0 && errno == EINTR)
                continue;
            if (pret <= 0)
                return {};
            std::array<char, 256> morceau;
            const ssize_t n = ::read(descripteur, morceau.data(), morceau.size());
            if (n <= 0)
                return {};
            lu.append(morceau.data(), static_cast<size_t>(n));
        }
        return lu.substr(0, lu.find('\n'));
    }

    ~Serveur()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int statut = 0;
        while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
        }
    }
};

// A bus with no service that could be started on demand, so that only what a test registers
// answers on it.
std::string configurationBus(const std::string &dossier)
{
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
           + dossier
           + "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
             "    <allow eavesdrop=\"true\"/>\n"
             "    <allow own=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n";
}

// Runs before main. Each test process gets, besides the engine's private home, an X server and
// a session bus of its own: tests run in parallel, and none may reach the display or the bus of
// the person running them.
struct EnvironnementApp {
    Serveur affichage;
    Serveur bus;

    EnvironnementApp()
    {
        Tessolin::Tests::preparerProcessusDeTest("ilvaren-test", "xcb");
        // Variables of a desktop session that would lead Qt to the real one.
        for (const char *variable : {"WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "AT_SPI_BUS_ADDRESS",
                                     "QT_QPA_PLATFORMTHEME", "DBUS_SYSTEM_BUS_ADDRESS"})
            ::unsetenv(variable);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        garderPiloteGl();

        affichage.lancer({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
        ::setenv("DISPLAY", (":" + affichage.ligne).c_str(), 1);

        const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string configuration = runtime + "/bus.conf";
        if (FILE *fichier = std::fopen(configuration.c_str(), "w")) {
            std::fputs(configurationBus(runtime).c_str(), fichier);
            std::fclose(fichier);
        } else {
            echec("configuration du bus impossible à écrire");
        }
        bus.lancer({"dbus-daemon", "--config-file=" + configuration, "--nofork", "--nopidfile", "--print-address=3"});
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.ligne.c_str(), 1);
    }

    // Mesa unloads its software driver at exit, before LeakSanitizer looks: what the driver
    // still held then shows as leaks of an unknown module. Never unloaded, its data stays mapped
    // and what it holds stays reachable.
    static void garderPiloteGl()
    {
#ifdef ILVAREN_PILOTE_GL
        ::dlopen(ILVAREN_PILOTE_GL, RTLD_NOW | RTLD_NODELETE);
#endif
    }
};

const EnvironnementApp environnement;

} // namespace

QProcessEnvironment environnementEnfant()
{
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
#ifdef ILVAREN_PILOTE_GL
    environnement.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ILVAREN_PILOTE_GL));
#endif
    return environnement;
}

QString affichagePrive()
{
    return QString::fromStdString(":" + environnement.affichage.ligne);
}

QString busPrive()
{
    return QString::fromStdString(environnement.bus.ligne);
}

} // namespace Ilvaren::Tests
