/*
 * Provides what the screen benchmarks share. Xvfb starts a private X server and reads back its
 * display number, and Barre serves tray registrations on its own D-Bus connection and thread.
 * Suivi starts a process with stdout discarded and parses its stderr for Qt Quick render-loop
 * lines to tell when a frame was really drawn. Bac builds a throw-away home with fake
 * applications, a catalogue cache and a private dbus-daemon, and lancerVerifiee starts the
 * application there, waits until it opens that cache, then waits for its CPU use to settle. Free
 * functions read CPU time and memory from /proc and reduce paired samples to medians and ratios.
 */
#include "Ecran.h"

#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "MoteurQml.h"
#include "Reglages.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Ilvaren::Bench {

namespace {

// Upper bound, in milliseconds, for every start, read and shutdown wait in this file.
constexpr int attenteMax = 30000;

} // namespace

Xvfb::Xvfb()
{
    // The server picks a free display and writes its number on the descriptor given.
    m_serveur.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s,
                                u"tcp"_s, u"-noreset"_s});
    // Output may arrive in pieces, so it is gathered until the newline that ends the display
    // number; for example "7\n" gives ":7".
    QByteArray lu;
    QElapsedTimer garde;
    garde.start();
    // Stops on the newline, after 30 s in all, or when no output comes within one wait, for
    // instance when the server never started.
    while (!lu.contains('\n') && garde.elapsed() < attenteMax && m_serveur.waitForReadyRead(attenteMax))
        lu += m_serveur.readAllStandardOutput();
    // Without a full line m_affichage stays empty, which is how callers learn that the server
    // failed.
    if (lu.contains('\n'))
        m_affichage = u":"_s + QString::fromLatin1(lu.trimmed());
}

Xvfb::~Xvfb()
{
    m_serveur.terminate();
    // SIGTERM first; SIGKILL only when the server is still alive after the full wait.
    if (!m_serveur.waitForFinished(attenteMax))
        m_serveur.kill();
}

// Takes the environment by value and returns the modified copy, leaving the caller's untouched.
QProcessEnvironment Xvfb::pour(QProcessEnvironment environnement) const
{
    environnement.insert(u"DISPLAY"_s, m_affichage);
    // Removed so that an offscreen platform set by Bac does not win over DISPLAY.
    environnement.remove(u"QT_QPA_PLATFORM"_s);
    environnement.remove(u"WAYLAND_DISPLAY"_s);
    // These render-loop debug logs are the lines that lire() classifies and attendreImage()
    // counts.
    environnement.insert(u"QT_LOGGING_RULES"_s, u"qt.scenegraph.time.renderloop.debug=true;qt.scenegraph.renderloop.debug=true"_s);
    return environnement;
}

QStringList Barre::elements() const
{
    // The D-Bus slot runs on BarreEnFil's thread while the benchmark reads from its own, so every
    // access to m_elements takes the mutex.
    const QMutexLocker verrou(&m_verrou);
    return m_elements;
}

QString Barre::dernier() const
{
    const QMutexLocker verrou(&m_verrou);
    return m_elements.isEmpty() ? QString() : m_elements.last();
}

void Barre::oublier()
{
    const QMutexLocker verrou(&m_verrou);
    m_elements.clear();
}

// Appends even a service already listed, so duplicates are kept in order and dernier() returns the
// latest.
void Barre::RegisterStatusNotifierItem(const QString &service)
{
    const QMutexLocker verrou(&m_verrou);
    m_elements.append(service);
}

BarreEnFil::BarreEnFil(const QString &adresse)
    : m_nom(u"barre-"_s + adresse)
{
    // A named private connection, so it can be found again by name in connexion() and closed in
    // the destructor.
    QDBusConnection connexion = QDBusConnection::connectToBus(adresse, m_nom);
    // True only if the bus answered, the object was exported and the well-known name was obtained
    // outright rather than queued.
    m_prete = connexion.isConnected()
              && connexion.registerObject(u"/StatusNotifierWatcher"_s, m_barre, QDBusConnection::ExportAllContents)
              && connexion.interface()->registerService(u"org.kde.StatusNotifierWatcher"_s).value()
                     == QDBusConnectionInterface::ServiceRegistered;
    // Moved after registration so that incoming calls are delivered on m_fil, which lets callers
    // that block on the bus still be answered.
    m_barre->moveToThread(&m_fil);
    m_fil.start();
}

BarreEnFil::~BarreEnFil()
{
    // Closed before the thread stops, so no call arrives for an object that is about to go.
    QDBusConnection::disconnectFromBus(m_nom);
    m_fil.quit();
    m_fil.wait();
    // Deleted only once its thread has finished.
    delete m_barre;
}

QDBusConnection BarreEnFil::connexion() const
{
    return QDBusConnection(m_nom);
}

Suivi::Suivi(const QString &programme, const QStringList &arguments, const QProcessEnvironment &environnement)
{
    m_processus.setProcessEnvironment(environnement);
    // Only stderr is piped, so a chatty stdout cannot fill a pipe nobody reads.
    m_processus.setStandardOutputFile(QProcess::nullDevice());
    // What waitForReadyRead() waits for.
    m_processus.setReadChannel(QProcess::StandardError);
    m_processus.start(programme, arguments);
    // The result is not checked; a process that did not start later shows up as no frame and no
    // /proc entry.
    m_processus.waitForStarted(attenteMax);
}

Suivi::~Suivi()
{
    finir();
}

void Suivi::oublier()
{
    // What is still in the pipe too, not only what the process object has read of it.
    while (m_processus.waitForReadyRead(0))
        m_processus.readAllStandardError();
    m_processus.readAllStandardError();
    // A half line or a pending skip from before must not count towards the next frame.
    m_tampon.clear();
    m_sautee = false;
}

namespace {

// The loops of Qt Quick log their frames. The threaded one says "RT - rendering started", then
// "window not ready, skipping render" when it draws nothing, then "RT - rendering done" (its
// "frame rendered" ends every turn, drawn or not); the loop on the main thread and the software
// one say "frame rendered" (in either case) after each frame they draw.
enum class Ligne { autre, debut, sautee, image };

Ligne lire(const QByteArray &ligne)
{
    if (ligne.contains("(RT) - rendering started"))
        return Ligne::debut;
    if (ligne.contains("(RT) - window not ready, skipping render"))
        return Ligne::sautee;
    if (ligne.contains("(RT) - rendering done"))
        return Ligne::image;
    // Case-insensitive match; lines from the render thread are excluded because there a turn that
    // drew nothing also ends this way.
    if (ligne.toLower().contains("frame rendered") && !ligne.contains("[render thread"))
        return Ligne::image;
    return Ligne::autre;
}

} // namespace

bool Suivi::attendreImage(int attenteMs)
{
    QElapsedTimer garde;
    garde.start();
    for (;;) {
        // The buffer keeps a partial line across reads, and a line is classified only once its
        // newline has arrived.
        m_tampon += m_processus.readAllStandardError();
        qsizetype fin;
        while ((fin = m_tampon.indexOf('\n')) >= 0) {
            const QByteArray ligne = m_tampon.left(fin);
            // Lines after the one that returns stay in the buffer for the next call.
            m_tampon.remove(0, fin + 1);
            switch (lire(ligne)) {
            case Ligne::debut:
                m_sautee = false;
                break;
            case Ligne::sautee:
                m_sautee = true;
                break;
            case Ligne::image:
                // A turn reported as skipped ends without a frame: "started", "skipping", "done"
                // resets the flag and keeps waiting; "started", "done" returns true.
                if (!m_sautee)
                    return true;
                m_sautee = false;
                break;
            case Ligne::autre:
                break;
            }
        }
        // Remaining budget: with 30000 ms allowed and 29950 ms spent, the next wait lasts at most
        // 50 ms.
        const qint64 reste = attenteMs - garde.elapsed();
        // A process that has exited can print nothing more, so the wait ends once its buffered
        // lines are read.
        if (reste <= 0 || m_processus.state() != QProcess::Running)
            return false;
        m_processus.waitForReadyRead(static_cast<int>(reste));
    }
}

void Suivi::attendreCalme(int attenteMs)
{
    QElapsedTimer garde;
    garde.start();
    // When this first reading fails, the first interval cannot count as calm.
    std::optional<double> avant = cpuMs(pid());
    int calmes = 0;
    // Three quiet samples in a row, about 0.3 s with under 1 ms of CPU each, are needed; one busy
    // sample resets the count.
    while (calmes < 3 && garde.elapsed() < attenteMs) {
        QThread::msleep(100);
        // Emptied, so that a process that logs each frame never blocks on a full pipe.
        while (m_processus.waitForReadyRead(0))
            m_processus.readAllStandardError();
        const std::optional<double> apres = cpuMs(pid());
        // The process is gone, so there is nothing left to wait for.
        if (!apres)
            return;
        calmes = avant && *apres - *avant < 1.0 ? calmes + 1 : 0;
        avant = apres;
    }
}

void Suivi::finir()
{
    // Also keeps ::kill from receiving pid 0, which would signal the whole process group.
    if (m_processus.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_processus.processId()), SIGTERM);
    if (!m_processus.waitForFinished(attenteMax))
        m_processus.kill();
    // Waits again after SIGKILL so the process is reaped before the QProcess goes.
    m_processus.waitForFinished(attenteMax);
}

std::optional<double> cpuMs(qint64 pid)
{
    QFile fichier(u"/proc/%1/stat"_s.arg(pid));
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray texte = fichier.readAll();
    // The command name, in parentheses, may hold spaces: count the fields after it.
    const qsizetype parenthese = texte.lastIndexOf(')');
    if (parenthese < 0)
        return std::nullopt;
    // Skips ") " so that index 0 is the state field, line field 3.
    const QList<QByteArray> champs = texte.mid(parenthese + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (champs.size() < 13)
        return std::nullopt;
    const double tics = static_cast<double>(::sysconf(_SC_CLK_TCK));
    // Ticks to milliseconds: 250 + 50 ticks at 100 ticks per second give 3000 ms.
    return (champs.at(11).toDouble() + champs.at(12).toDouble()) * 1000.0 / tics;
}

std::optional<Memoire> memoire(qint64 pid)
{
    // Fails when the process is gone or the kernel has no smaps_rollup.
    QFile fichier(u"/proc/%1/smaps_rollup"_s.arg(pid));
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    Memoire lue;
    bool rss = false;
    bool pss = false;
    for (const QByteArray &ligne : fichier.readAll().split('\n')) {
        const auto valeur = [&ligne](qsizetype debut) {
            // The kernel gives kB: "Rss:   12345 kB" yields "12345" and about 12.06 MiB.
            return ligne.mid(debut).trimmed().split(' ').first().toDouble() / 1024.0;
        };
        if (ligne.startsWith("Rss:")) {
            lue.rss = valeur(4);
            rss = true;
        } else if (ligne.startsWith("Pss:")) {
            lue.pss = valeur(4);
            pss = true;
        }
    }
    // Both lines are required, so no reading is ever half filled.
    if (!rss || !pss)
        return std::nullopt;
    return lue;
}

// Taken by value so sorting leaves the caller's list alone; for example {3, 1, 2, 4} gives (2 + 3)
// / 2 = 2.5, and an empty list gives 0.
double mediane(QList<double> valeurs)
{
    if (valeurs.isEmpty())
        return 0;
    std::sort(valeurs.begin(), valeurs.end());
    const qsizetype milieu = valeurs.size() / 2;
    return valeurs.size() % 2 ? valeurs.at(milieu) : (valeurs.at(milieu - 1) + valeurs.at(milieu)) / 2;
}

double minimum(const QList<double> &valeurs)
{
    return valeurs.isEmpty() ? 0 : *std::min_element(valeurs.begin(), valeurs.end());
}

Rapport rapportParPaires(const QList<double> &a, const QList<double> &b)
{
    QList<double> rapports;
    // Only indices present in both lists are paired, and a pair whose divisor is not positive is
    // dropped rather than divided.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (b.at(i) > 0)
            rapports.append(a.at(i) / b.at(i));
    }
    // With no usable pair every field stays 0.
    if (rapports.isEmpty())
        return {};
    // For example a = {200, 300} and b = {100, 100} give ratios 2 and 3: median 2.5, min 2, max 3.
    return {mediane(rapports), minimum(rapports), *std::max_element(rapports.cbegin(), rapports.cend())};
}

namespace {

bool logiciel(const QProcessEnvironment &environnement)
{
    // True means software rendering, which is how nomDuRendu() reports it.
    return Ilvaren::rendreEnLogiciel(environnement, Ilvaren::processeurGraphique());
}

} // namespace

QProcessEnvironment rendu(QProcessEnvironment environnement, bool autre)
{
    // Flips the application's choice when autre is set: if the application picks OpenGL, autre
    // selects software.
    const bool enLogiciel = logiciel(environnement) != autre;
    // Cleared first so that an inherited backend does not decide the other case.
    environnement.remove(u"QT_QUICK_BACKEND"_s);
    if (enLogiciel)
        environnement.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    return environnement;
}

const char *nomDuRendu(const QProcessEnvironment &environnement)
{
    return logiciel(environnement) ? "logiciel" : "OpenGL";
}

Bac::Bac(int nombre, bool toutesAJour)
{
    namespace Fab = Tessolin::Tests::FabriqueBundles;
    // The temporary directory holds both the home and the data folder, so everything goes with the
    // Bac.
    maison = maisonAPart(racine.path(), environnement);
    donnees = racine.filePath(u"donnees"_s);
    QDir().mkpath(donnees);
    // Nothing reaches a real display until Xvfb::pour() is applied.
    environnement.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environnement.remove(u"DISPLAY"_s);
    environnement.remove(u"WAYLAND_DISPLAY"_s);

    Fab::app(maison + u"/Applications/Palette.app"_s, Fab::infos(u"com.exemple.palette"_s, u"4.2"_s));
    // Palette's entry opens the JSON array; the others are appended with a leading comma, and "]"
    // is added when the file is written.
    QByteArray catalogue = R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]})"_ba;
    for (int rang = 1; rang < nombre; ++rang) {
        const QString nom = u"Application %1"_s.arg(rang);
        Fab::app(maison + u"/Applications/"_s + nom + u".app"_s,
                 Fab::infos(u"com.exemple.app%1"_s.arg(rang), u"%1.%2"_s.arg(1 + rang % 5).arg(rang % 13)));
        if (toutesAJour)
            catalogue += R"(, {"token": "app)" + QByteArray::number(rang)
                         + R"(", "version": "9.0", "artifacts": [{"app": [")" + nom.toUtf8() + R"(.app"]}]})";
    }
    Tessolin::Tests::ecrireFichier(donnees + u"/cask.json"_s, catalogue + "]");
    premierLancementFait(true);

    bus.setProcessEnvironment(environnement);
    // The daemon gets the Bac's environment, so it lives in the private home and prints its
    // address on stdout.
    bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s});
    if (bus.waitForReadyRead(attenteMax))
        environnement.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(bus.readLine().trimmed()));
}

Bac::~Bac()
{
    // Runs before the members are destroyed, so the daemon stops before the temporary directory is
    // removed.
    bus.terminate();
    bus.waitForFinished(attenteMax);
}

void Bac::premierLancementFait(bool fait) const
{
    // Written through QSettings into the home's own config folder, where the launched application
    // looks.
    QSettings suite(maison + u"/.config/oranthe/"_s + Ilvaren::DossierDonnees::suite + u".ini"_s, QSettings::IniFormat);
    suite.setValue(u"ilvaren.premierLancementFait"_s, fait);
}

std::unique_ptr<Suivi> lancerVerifiee(Bac &bac, const QProcessEnvironment &environnement)
{
    // Removed so each launch starts from the same files.
    QFile::remove(bac.donnees + u"/etat.json"_s);
    const int veille = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const QByteArray cache = QFile::encodeName(bac.donnees + u"/cask.json"_s);
    ::inotify_add_watch(veille, cache.constData(), IN_OPEN);
    auto ilvaren = std::make_unique<Suivi>(QStringLiteral(ILVAREN_EXECUTABLE),
                                           QStringList{u"-IlvarenDossier"_s, bac.donnees}, environnement);
    pollfd attente{veille, POLLIN, 0};
    // Exactly one ready descriptor means the cache was opened within 30 s.
    const bool verifie = ::poll(&attente, 1, attenteMax) == 1;
    ::close(veille);
    if (!verifie)
        return nullptr;
    ilvaren->attendreCalme(15000);
    return ilvaren;
}

QString maisonAPart(const QString &racine, QProcessEnvironment &environnement)
{
    const QString maison = racine + u"/maison"_s;
    const QString runtime = racine + u"/runtime"_s;
    for (const QString &dossier : {maison + u"/.config"_s, maison + u"/.local/share"_s, maison + u"/.cache"_s,
                                   maison + u"/.local/state"_s, runtime})
        QDir().mkpath(dossier);
    // 0700, as the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environnement.insert(u"HOME"_s, maison);
    environnement.insert(u"XDG_CONFIG_HOME"_s, maison + u"/.config"_s);
    environnement.insert(u"XDG_DATA_HOME"_s, maison + u"/.local/share"_s);
    environnement.insert(u"XDG_CACHE_HOME"_s, maison + u"/.cache"_s);
    environnement.insert(u"XDG_STATE_HOME"_s, maison + u"/.local/state"_s);
    environnement.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    return maison;
}

} // namespace Ilvaren::Bench
