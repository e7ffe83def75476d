#pragma once

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A desktop session of the test's own for the Release executable, as people run it: its windows
// as the X server shows them, its keyboard, its home, and the copies started from it. Shared by
// the cases that drive the executable from outside.
namespace Ilvaren::Tests::Bureau {

// The Release executable that `make run` builds, and its build folder.
QString executableConstruit();
QString dossierConstruction();
// Why the cases cannot start that executable, or nothing when they can.
QString absenceExecutable();

// The widths the windows open at on a first launch; their heights grow by the menu bar's while
// the application shows one.
inline constexpr int largeurAccueil = 520;
inline constexpr int largeurPrincipale = 900;

// What the application writes on its standard error only when something is wrong.
const QRegularExpression &fautesSurLaSortie();

// One command of the desktop's tools, its output.
QString commande(const QString &programme, const QStringList &arguments);

struct Fenetre {
    QString id;
    QString nom;
    QSize taille;
};

// The application's windows that the X server shows now.
QList<Fenetre> fenetresVisibles();
// The first window shown that meets `critere`, looked for a few times a second until `delai`.
std::optional<Fenetre> attendreFenetre(const std::function<bool(const Fenetre &)> &critere,
                                       std::chrono::milliseconds delai);
// The first window shown that was not among `avant`.
std::optional<Fenetre> attendreNouvelleFenetre(const QList<Fenetre> &avant, std::chrono::milliseconds delai);
// Asks the status item that `service` serves on `bus`, as a tray does on a click, to open its
// panel: empty once the item has taken the call, otherwise what went wrong.
QString activerElement(const QDBusConnection &bus, const QString &service);
// Whether no window shown meets `critere` before `delai`.
bool attendreSansFenetre(const std::function<bool(const Fenetre &)> &critere, std::chrono::milliseconds delai);
QString decrireFenetres();
// Gives the window the focus through the window manager, then types on the keyboard.
bool taper(const QString &id, const QString &touches);
// The processes that run this executable.
QList<qint64> processusDe(const QString &executable);

// A home with one application that has an update, a catalogue fresh enough to keep the check
// off the network, and an application whose feed nobody serves. Answers the first one's path.
QString preparerMaison();
// The same home, the first launch done, with Palette's cask set to Auto and Homebrew where the Mac
// has it (/opt is the case's own): an upgrade writes `brew-lance` in the home, says it runs, waits
// for `brew-suite` there, then installs 5.0; SIGTERM ends it, leaving `brew-terme`. Answers
// Palette's path, or nothing.
QString preparerMaisonAvecBrewEnAttente();
// Installed as `make install` installs it, into the home's own programs folder; the installed
// executable, or nothing.
QString installer();
// The environment of a desktop session in that language ("fr", "fr_FR.UTF-8"), nothing of the
// test's.
QProcessEnvironment environnementDeBureau(const QString &langue, const QString &locale);

QString journal();
QString fichierEtat();
QString entreeOuverture();
QSettings reglagesUtilisateur();

// A window manager on the test's display: it gives windows the focus and draws their frames.
class GestionnaireFenetres
{
public:
    // Started, and managing windows once it returns true.
    bool demarrer();
    ~GestionnaireFenetres();

private:
    QTemporaryDir m_dossier;
    std::unique_ptr<QProcess> m_processus;
};

// A copy of the application started from the desktop, and all it has said on its standard
// output and error.
class Copie
{
public:
    Copie(const QString &executable, const QProcessEnvironment &environnement);

    QProcess &processus() { return m_processus; }
    bool enVie();
    // Whether it is still running after `duree`, looked at a few times a second.
    bool resteEnVie(std::chrono::milliseconds duree);
    void signaler(int signal);
    const QString &sortie();
    // What the screen, the process and its journal said, for a failure's message.
    QByteArray raconter();

private:
    void lire();

    QProcess m_processus;
    QString m_sortie;
};

} // namespace Ilvaren::Tests::Bureau
