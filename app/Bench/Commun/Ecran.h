#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

// User and system CPU time of a process, in milliseconds; nullopt when it cannot be read.
std::optional<double> cpuMs(qint64 pid);

struct Memoire {
    double rss = 0; // MiB
    double pss = 0; // MiB
};
std::optional<Memoire> memoire(qint64 pid);

double mediane(QList<double> valeurs);
double minimum(const QList<double> &valeurs);

} // namespace Ilvaren::Bench
