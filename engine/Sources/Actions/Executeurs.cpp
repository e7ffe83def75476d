/*
 * Runs the Homebrew tool and Microsoft AutoUpdate's msupdate through LanceurCommande::lancer, each
 * with its own time limit, a ten-second grace between SIGTERM and SIGKILL, and five seconds to
 * collect output once the command ends. Under test, or when the tool is not an executable file, no
 * process starts and the task yields an introuvable result. Each run starts from a fresh copy of
 * this process's environment, adjusted for its tool.
 */
#include "Actions/Executeurs.h"

#include "Plateforme/Environnement.h"
#include "Plateforme/Fichiers.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Seconds between SIGTERM and SIGKILL once a run passes its limit or is interrupted.
constexpr double graceKill = 10;
// Seconds to keep reading output after the command ends, since a process left behind may still
// hold the pipe.
constexpr double attenteSortie = 5;

// Code -1 like a failed start, but with empty text and its own issue so callers can tell the tool
// was absent.
QCoro::Task<SortieCommande> introuvable()
{
    co_return SortieCommande{-1, QString(), SortieCommande::Issue::introuvable};
}

// Read at every run, so a change to this process's environment reaches the next command.
QHash<QString, QString> environnementDuProcessus()
{
    const QProcessEnvironment systeme = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> environnement;
    const QStringList cles = systeme.keys();
    for (const QString &cle : cles)
        environnement.insert(cle, systeme.value(cle));
    return environnement;
}

} // namespace

std::optional<QString> BrewReel::chemin() const
{
    for (const QString &candidat : chemins) {
        if (Plateforme::estExecutable(candidat))
            return candidat;
    }
    return std::nullopt;
}

bool BrewReel::disponible() const
{
    // sousTest is checked first, so a test never looks at the real tool paths.
    return !Plateforme::sousTest() && chemin().has_value();
}

QCoro::Task<SortieCommande> BrewReel::lancer(QStringList arguments)
{
    if (Plateforme::sousTest())
        return introuvable();
    // Looked up again rather than trusted from disponible(): the file may have appeared or gone
    // since.
    const std::optional<QString> outil = chemin();
    if (!outil)
        return introuvable();
    return LanceurCommande::lancer(*outil, std::move(arguments),
                                   environnement(environnementDuProcessus()), delaiMax, graceKill,
                                   attenteSortie, interruption);
}

QHash<QString, QString> BrewReel::environnement(QHash<QString, QString> parent)
{
    parent.insert(u"HOMEBREW_NO_AUTO_UPDATE"_s, u"1"_s);
    parent.insert(u"HOMEBREW_FORCE_API_AUTO_UPDATE"_s, u"1"_s);
    parent.insert(u"HOMEBREW_NO_ENV_HINTS"_s, u"1"_s);
    parent.insert(u"NONINTERACTIVE"_s, u"1"_s);
    // Replaces the inherited PATH: Homebrew's two prefixes come before the system folders,
    // whatever the user's shell set.
    parent.insert(u"PATH"_s, u"/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"_s);
    parent.remove(u"SUDO_ASKPASS"_s);
    return parent;
}

MicrosoftReel::MicrosoftReel(QString autoUpdate)
    : m_autoUpdate(std::move(autoUpdate))
{
}

QString MicrosoftReel::msupdate() const
{
    // m_autoUpdate is the .app bundle; the command-line tool sits in its Contents/MacOS folder.
    return m_autoUpdate + u"/Contents/MacOS/msupdate"_s;
}

bool MicrosoftReel::disponible() const
{
    return !Plateforme::sousTest() && Plateforme::estExecutable(msupdate());
}

QCoro::Task<SortieCommande> MicrosoftReel::installer(QString id)
{
    if (!disponible())
        return introuvable();
    // The identifier reaches msupdate as a single argument after --apps, with no shell in between.
    return LanceurCommande::lancer(msupdate(), {u"--install"_s, u"--apps"_s, std::move(id)},
                                   environnement(environnementDuProcessus()), delaiMax, graceKill,
                                   attenteSortie, interruption);
}

QHash<QString, QString> MicrosoftReel::environnement(QHash<QString, QString> parent)
{
    parent.remove(u"SUDO_ASKPASS"_s);
    return parent;
}

} // namespace Tessolin
