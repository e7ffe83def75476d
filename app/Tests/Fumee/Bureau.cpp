/*
 * Support for smoke tests that run the built Ilvaren executable on a real X desktop. Preparation
 * functions fill a temporary home with fake app bundles, a cask catalogue, a stub brew and state
 * files. A copy is then launched with a desktop-like environment, and its windows are watched
 * through xdotool and its processes through /proc. Copie gathers the merged output of one running
 * copy, so a failure can be told with the windows, output and log together. GestionnaireFenetres
 * starts openbox and waits until it is ready, so it must be started before any window is mapped.
 */
#include "Bureau.h"

#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "SupportTests.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Tessolin::Tests;

namespace Ilvaren::Tests::Bureau {

// The path comes from the ILVAREN_RELEASE macro, fixed when the tests are built.
QString executableConstruit()
{
    return QStringLiteral(ILVAREN_RELEASE);
}

QString dossierConstruction()
{
    return QStringLiteral(ILVAREN_RELEASE_CONSTRUCTION);
}

// Empty when the built executable exists and can be run; otherwise a message naming the path and
// how it gets built.
QString absenceExecutable()
{
    if (QFileInfo(executableConstruit()).isExecutable())
        return {};
    return executableConstruit() + u" manque : make test le construit comme make run"_s;
}

// What the application writes on its standard error only when something is wrong.
const QRegularExpression &fautesSurLaSortie()
{
    // Built once on first call; the alternatives are joined by |, so a match on any single one
    // marks the output as faulty.
    static const QRegularExpression fautes(
        u"QString::arg|TypeError|ReferenceError|is not defined|Cannot read property|Binding loop|Cannot assign|"
        u"Unable to assign|QQmlComponent|failed to load component|AddressSanitizer|runtime error"_s);
    return fautes;
}

// One command of the desktop's tools, its output.
QString commande(const QString &programme, const QStringList &arguments)
{
    // Answers empty after 10 seconds without an end; trimming drops the final newline so a single
    // value compares directly.
    QProcess processus;
    processus.start(programme, arguments);
    if (!processus.waitForFinished(10000))
        return {};
    return QString::fromUtf8(processus.readAllStandardOutput()).trimmed();
}

// The application's windows that the X server shows now: two runs of xdotool, whatever their
// number.
QList<Fenetre> fenetresVisibles()
{
    // The anchored pattern matches only windows whose class name is exactly ilvaren; %@ below
    // applies the command to every window found.
    const QStringList recherche{u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"^ilvaren$"_s};
    // --shell prints KEY=value lines per window, each group starting with WINDOW, which the loop
    // below splits back into windows.
    const QStringList geometries = commande(u"xdotool"_s, recherche + QStringList{u"getwindowgeometry"_s, u"--shell"_s, u"%@"_s})
                                       .split(u'\n', Qt::SkipEmptyParts);
    // Names come one per line in the same search order, so the nth WINDOW line pairs with the nth
    // name; empty entries are kept so positions stay aligned, and value() gives an empty name past
    // the end.
    const QStringList noms = commande(u"xdotool"_s, recherche + QStringList{u"getwindowname"_s, u"%@"_s}).split(u'\n');
    QList<Fenetre> fenetres;
    for (const QString &ligne : geometries) {
        const qsizetype egal = ligne.indexOf(u'=');
        const QStringView cle = QStringView(ligne).left(egal);
        const QString valeur = ligne.mid(egal + 1);
        // WIDTH and HEIGHT belong to the last WINDOW seen; the emptiness guards ignore any such
        // line before the first window.
        if (cle == u"WINDOW")
            fenetres.append({valeur, noms.value(fenetres.size()), {}});
        else if (!fenetres.isEmpty() && cle == u"WIDTH")
            fenetres.last().taille.setWidth(valeur.toInt());
        else if (!fenetres.isEmpty() && cle == u"HEIGHT")
            fenetres.last().taille.setHeight(valeur.toInt());
    }
    return fenetres;
}

// The first window shown that meets `critere`, looked for a few times a second until `delai`.
std::optional<Fenetre> attendreFenetre(const std::function<bool(const Fenetre &)> &critere,
                                       std::chrono::milliseconds delai)
{
    // The do-while polls at least once, even for a zero delay; qWait keeps the event loop running
    // between polls.
    QDeadlineTimer limite(delai);
    do {
        for (const Fenetre &f : fenetresVisibles()) {
            if (critere(f))
                return f;
        }
        QTest::qWait(250);
    } while (!limite.hasExpired());
    return std::nullopt;
}

// A window is new when its id is absent from `avant`, a list taken before the action under test.
std::optional<Fenetre> attendreNouvelleFenetre(const QList<Fenetre> &avant, std::chrono::milliseconds delai)
{
    return attendreFenetre(
        [&avant](const Fenetre &f) { return std::ranges::none_of(avant, [&f](const Fenetre &a) { return a.id == f.id; }); },
        delai);
}

// Calls Activate on the tray item of `service` without blocking the event loop; empty on success,
// otherwise the D-Bus error text or a timeout message after 10 seconds.
QString activerElement(const QDBusConnection &bus, const QString &service)
{
    QDBusMessage activer = QDBusMessage::createMethodCall(service, u"/StatusNotifierItem"_s,
                                                          u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
    // The two integers are the x and y arguments that StatusNotifierItem's Activate takes.
    activer << 640 << 0;
    QDBusPendingCallWatcher attente(bus.asyncCall(activer));
    if (!QTest::qWaitFor([&attente] { return attente.isFinished(); }, 10000))
        return u"Activate sans réponse"_s;
    return attente.isError() ? attente.error().message() : QString();
}

// Whether no window shown meets `critere` before `delai`.
bool attendreSansFenetre(const std::function<bool(const Fenetre &)> &critere, std::chrono::milliseconds delai)
{
    QDeadlineTimer limite(delai);
    do {
        // True on the first poll that finds none, so a window that shows and then goes away before
        // the delay also counts.
        if (std::ranges::none_of(fenetresVisibles(), critere))
            return true;
        QTest::qWait(250);
    } while (!limite.hasExpired());
    return false;
}

// One "id « name » WxH" entry per window, joined by commas, for failure messages.
QString decrireFenetres()
{
    QStringList lignes;
    for (const Fenetre &f : fenetresVisibles())
        lignes.append(u"%1 « %2 » %3x%4"_s.arg(f.id, f.nom).arg(f.taille.width()).arg(f.taille.height()));
    return lignes.join(u", "_s);
}

// Gives the window the focus through the window manager, then types on the keyboard.
bool taper(const QString &id, const QString &touches)
{
    // --sync waits until the window is active; this run's status is ignored and only the typing's
    // status is answered. --clearmodifiers keeps held modifier keys from changing what is typed.
    QProcess::execute(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, id});
    return QProcess::execute(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, touches}) == 0;
}

// The processes that run this executable.
QList<qint64> processusDe(const QString &executable)
{
    QList<qint64> pids;
    // The canonical path resolves symbolic links, so it compares with the resolved target of each
    // /proc/<pid>/exe link.
    const QString cible = QFileInfo(executable).canonicalFilePath();
    QDirIterator dossiers(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (dossiers.hasNext()) {
        dossiers.next();
        bool nombre = false;
        // Only numeric directory names are process ids; entries such as self fail the conversion
        // and are skipped.
        const qint64 pid = dossiers.fileName().toLongLong(&nombre);
        if (nombre && QFileInfo(dossiers.filePath() + u"/exe"_s).symLinkTarget() == cible)
            pids.append(pid);
    }
    return pids;
}


// A home with one application that has an update, a catalogue fresh enough to keep the check
// off the network, and an application whose feed nobody serves. Answers the first one's path.
QString preparerMaison()
{
    const QString maison = QDir::homePath();
    // Refuses to write anywhere unless the home lies under the test's temporary root, and answers
    // empty then.
    if (!maison.startsWith(racineTemporaire()))
        return {};
    const QString palette = maison + u"/Applications/Palette.app"_s;
    using FabriqueBundles::infos;
    QVariantMap lueur = infos(u"com.exemple.lueur"_s, u"2.0"_s, u"200"_s);
    lueur.insert(u"SUFeedURL"_s, u"https://127.0.0.1:9/appcast.xml"_s);
    // The catalogue lists palette at 5.0 while the bundle made below is 4.2, which is what gives
    // Palette its update.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + u"/com.oranthe.ilvaren/cask.json"_s;
    // The && chain stops at the first failure, which can leave the home partly prepared; the
    // answer is then empty.
    const bool fait = FabriqueBundles::app(palette, infos(u"com.exemple.palette"_s, u"4.2"_s))
        && FabriqueBundles::app(maison + u"/Applications/Lueur.app"_s, lueur)
        && ecrireFichier(
            cache, R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba);
    return fait ? palette : QString();
}

QString preparerMaisonAvecBrewEnAttente()
{
    const QString palette = preparerMaison();
    // Palette is also linked as a cask at 4.2. The stub brew records its arguments in brew-lance
    // and prints a progress line. It then blocks until brew-suite appears, and only after that
    // rewrites Palette's Info.plist at 5.0. On SIGTERM it touches brew-terme and exits with 143. A
    // test thus decides when the upgrade ends and can see whether it was stopped. The state file
    // lists palette for automatic cask updates.
    const bool fait = !palette.isEmpty()
        && FabriqueBundles::lienCask(u"/opt/homebrew/Caskroom"_s, u"palette"_s, u"4.2"_s, palette)
        && ecrireFichier(u"/opt/homebrew/bin/brew"_s,
                          "#!/bin/sh\n"
                          "trap 'touch \"$HOME/brew-terme\"; exit 143' TERM\n"
                          "echo \"$*\" > \"$HOME/brew-lance\"\n"
                          "echo '==> Upgrading palette'\n"
                          "while [ ! -e \"$HOME/brew-suite\" ]; do sleep 0.1; done\n"
                          "cat > \"$HOME/Applications/Palette.app/Contents/Info.plist\" <<'FIN'\n"
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>com.exemple.palette</string>"
                          "<key>CFBundleShortVersionString</key><string>5.0</string></dict></plist>\n"
                          "FIN\n"
                          "echo '==> palette 5.0 installed'\n"_ba)
        && QFile::setPermissions(u"/opt/homebrew/bin/brew"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && ecrireFichier(fichierEtat(), R"({"casksAuto": ["palette"]})"_ba);
    if (!fait)
        return {};
    // Marks the first launch as already done in the user's settings.
    reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
    return palette;
}

// Installed as `make install` installs it, into the home's own programs folder; the installed
// executable, or nothing.
QString installer()
{
    const QString prefixe = QDir::homePath() + u"/.local"_s;
    QProcess installation;
    // Merged channels let the warning below show cmake's errors and normal output together.
    installation.setProcessChannelMode(QProcess::MergedChannels);
    installation.start(u"cmake"_s, {u"--install"_s, dossierConstruction(), u"--prefix"_s, prefixe});
    // Fails after 60 seconds without an end or on a non-zero exit code.
    if (!installation.waitForFinished(60000) || installation.exitCode() != 0) {
        qWarning("%s", installation.readAll().constData());
        return {};
    }
    const QString executable = prefixe + u"/bin/ilvaren"_s;
    return QFileInfo(executable).isExecutable() ? executable : QString();
}

// The environment of a desktop session in that language, nothing of the test's.
QProcessEnvironment environnementDeBureau(const QString &langue, const QString &locale)
{
    // Starts empty rather than from the test's environment, so only the listed variables pass; any
    // that are unset are passed as empty strings.
    QProcessEnvironment environnement;
    for (const char *variable : {"HOME", "PATH", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        environnement.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
    environnement.insert(u"LANG"_s, locale);
    environnement.insert(u"LANGUAGE"_s, langue);
    environnement.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
    return environnement;
}

QString journal()
{
    // Empty when the log can't be opened, for example before the application has written it.
    QFile fichier(qEnvironmentVariable("XDG_STATE_HOME") + u"/Ilvaren/Ilvaren.log"_s);
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
}

Copie::Copie(const QString &executable, const QProcessEnvironment &environnement)
{
    // Merged channels put the standard error into m_sortie, where fautesSurLaSortie can find
    // faults.
    m_processus.setProcessChannelMode(QProcess::MergedChannels);
    m_processus.setProcessEnvironment(environnement);
    m_processus.setWorkingDirectory(QDir::homePath());
    m_processus.start(executable, {});
}

bool Copie::enVie()
{
    // Drains pending output first, so each check also extends sortie().
    lire();
    return m_processus.state() == QProcess::Running;
}

bool Copie::resteEnVie(std::chrono::milliseconds duree)
{
    // Polls every 250 ms and answers false as soon as the copy stops; a one-second duration makes
    // about four polls plus a final check.
    const QDeadlineTimer limite(duree);
    while (!limite.hasExpired()) {
        if (!enVie())
            return false;
        QTest::qWait(250);
    }
    return enVie();
}

void Copie::signaler(int signal)
{
    ::kill(static_cast<pid_t>(m_processus.processId()), signal);
}

const QString &Copie::sortie()
{
    lire();
    // The reference stays valid while the Copie lives, and later reads append to it.
    return m_sortie;
}

QByteArray Copie::raconter()
{
    // Gathers windows, output so far and the log into one text for a failure message.
    return u"fenêtres : [%1]\nsortie :\n%2\njournal :\n%3"_s.arg(decrireFenetres(), sortie(), journal()).toLocal8Bit();
}

void Copie::lire()
{
    // Only appends, so text already read stays in m_sortie.
    m_sortie += QString::fromUtf8(m_processus.readAllStandardOutput());
}

QString fichierEtat()
{
    // The same state file that preparerMaisonAvecBrewEnAttente writes.
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Ilvaren/etat.json"_s;
}


QSettings reglagesUtilisateur()
{
    // INI settings in user scope for organisation oranthe and application ilvaren, resolved by
    // QSettings under the configuration home.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, u"ilvaren"_s);
}


QString entreeOuverture()
{
    // The desktop entry under the XDG autostart folder of the configuration home.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/com.oranthe.ilvaren.desktop"_s;
}

bool GestionnaireFenetres::demarrer()
{
    // The window manager's check window appears before it is ready: a window mapped in between
    // is lost and never shown. It runs its start-up command once it is.
    const QString pret = m_dossier.filePath(u"pret"_s);
    m_processus = std::make_unique<QProcess>();
    m_processus->setProcessChannelMode(QProcess::MergedChannels);
    // --sm-disable keeps openbox away from a session manager; the start-up command creates the
    // ready marker in m_dossier.
    m_processus->start(u"openbox"_s, {u"--sm-disable"_s, u"--startup"_s, u"touch '%1'"_s.arg(pret)});
    // An unusable temporary folder fails here too, after the start, since the marker could not be
    // created there.
    if (!m_dossier.isValid() || !m_processus->waitForStarted(10000))
        return false;
    // Waits up to 15 seconds for the marker.
    return QTest::qWaitFor([&pret] { return QFile::exists(pret); }, 15000);
}

GestionnaireFenetres::~GestionnaireFenetres()
{
    if (m_processus) {
        // Sends SIGTERM and waits up to 5 seconds; if openbox still runs, destroying the QProcess
        // ends it.
        m_processus->terminate();
        m_processus->waitForFinished(5000);
    }
}

} // namespace Ilvaren::Tests::Bureau
