#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <optional>

// What the screens' benchmarks share: an X server of their own, processes timed to the first
// frame they draw, and what a process costs the machine, read from /proc.
namespace Ilvaren::Bench {

// An Xvfb display started for the benchmark and ended with it. Its screen is the one the tests
// use; no GPU, so Qt Quick draws through the machine's software rasteriser.
class Xvfb
{
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    // ":N", empty when the server could not start.
    const QString &affichage() const noexcept { return m_affichage; }
    // `environnement` drawing on this display: no offscreen platform, and Qt Quick logging
    // each frame it renders, which is what attendreImage() reads.
    QProcessEnvironment pour(QProcessEnvironment environnement) const;

private:
    QProcess m_serveur;
    QString m_affichage;
};

// A tray on a session bus, so that the status item is a StatusNotifierItem as on a desktop. Served
// from a thread of its own (Qt asks for the tray with a call that waits), started with Barre::servir().
class Barre : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hote SCRIPTABLE true)
    Q_PROPERTY(int ProtocolVersion READ version SCRIPTABLE true)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ elements SCRIPTABLE true)

public:
    bool hote() const { return true; }
    int version() const { return 0; }
    QStringList elements() const;
    // The last item registered, empty when none is; from any thread.
    QString dernier() const;
    // Forgets the items registered so far.
    void oublier();

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex m_verrou;
    QStringList m_elements;
};

// A tray served on the bus at `adresse` from a thread of its own, for as long as it lives.
class BarreEnFil
{
public:
    explicit BarreEnFil(const QString &adresse);
    ~BarreEnFil();
    BarreEnFil(const BarreEnFil &) = delete;
    BarreEnFil &operator=(const BarreEnFil &) = delete;

    bool prete() const noexcept { return m_prete; }
    Barre &barre() noexcept { return *m_barre; }
    QDBusConnection connexion() const;

private:
    QString m_nom;
    QThread m_fil;
    Barre *m_barre = new Barre;
    bool m_prete = false;
};

// A process started with its standard error read line by line.
class Suivi
{
public:
    Suivi(const QString &programme, const QStringList &arguments, const QProcessEnvironment &environnement);
    ~Suivi();
    Suivi(const Suivi &) = delete;
    Suivi &operator=(const Suivi &) = delete;

    qint64 pid() const { return m_processus.processId(); }
    QProcess &processus() noexcept { return m_processus; }

    // Forgets what the process has said so far.
    void oublier();
    // Waits for the next frame that the process reports as drawn; false after `attenteMs`.
    bool attendreImage(int attenteMs);
    // Waits until the process has used no CPU for a few tenths of a second (or `attenteMs` passed).
    void attendreCalme(int attenteMs);
    // SIGTERM, then SIGKILL if it lingers.
    void finir();

private:
    QProcess m_processus;
    QByteArray m_tampon;
    // The turn of the render loop under way draws nothing.
    bool m_sautee = false;
};

// A home of its own under `racine` (settings, data, cache, state and runtime folders, made now), and
// `environnement` pointed at it. Returns the home's path.
QString maisonAPart(const QString &racine, QProcessEnvironment &environnement);

// A throw-away home with `nombre` installed applications, Palette first, the first launch done,
// a fresh catalogue cache (so the check stays off the network) that knows Palette, or with
// `toutesAJour` every one of them, in a newer version, and a session bus of its own. Offscreen
// until an X server is given.
struct Bac {
    QTemporaryDir racine;
    QProcess bus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    QString donnees;
    QString maison;

    explicit Bac(int nombre = 1, bool toutesAJour = false);
    ~Bac();
    Bac(const Bac &) = delete;
    Bac &operator=(const Bac &) = delete;

    void premierLancementFait(bool fait) const;
};

// The application started over `bac` in `environnement`, once its first check is under way (it
// opens its catalogue cache) and it is calm again; nothing when that did not come.
std::unique_ptr<Suivi> lancerVerifiee(Bac &bac, const QProcessEnvironment &environnement);

// User and system CPU time of a process, in milliseconds; nullopt when it cannot be read.
std::optional<double> cpuMs(qint64 pid);

struct Memoire {
    double rss = 0; // MiB
    double pss = 0; // MiB
};
std::optional<Memoire> memoire(qint64 pid);

double mediane(QList<double> valeurs);
double minimum(const QList<double> &valeurs);

// One side's figures over the other's, pair by pair (each pair measured one after the other, so
// both saw the same machine): the median of those ratios, and their spread.
struct Rapport {
    double mediane = 0;
    double min = 0;
    double max = 0;
};
Rapport rapportParPaires(const QList<double> &a, const QList<double> &b);

// `environnement` with the yardstick drawing through the renderer that the application picks
// there (Qt Quick's software renderer, or Qt's default through OpenGL); with `autre`, through the
// other one.
QProcessEnvironment rendu(QProcessEnvironment environnement, bool autre = false);
// The name of the renderer that the application picks in `environnement`.
const char *nomDuRendu(const QProcessEnvironment &environnement);

} // namespace Ilvaren::Bench
