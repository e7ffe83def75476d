/*
 * Checks whether the running executable sits directly in one of the known install folders, and
 * otherwise asks the user through Alertes whether to go on. dansApplications resolves the
 * executable's folder and each candidate to canonical paths before comparing them. demanderReel
 * shows the alert from alerte in the chosen language unless the run's mode asks nothing, and
 * counts the alerts it shows.
 */
#include "Emplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Ilvaren::Emplacement {

namespace {

int appels = 0;

// Empty when the path cannot be resolved: two such paths must never compare equal.
QString resolu(const QString &chemin)
{
    // Empty or relative paths give empty, and canonicalFilePath also gives empty for a path that
    // does not exist.
    if (chemin.isEmpty() || QDir::isRelativePath(chemin))
        return {};
    return QFileInfo(QDir::cleanPath(chemin)).canonicalFilePath();
}

} // namespace

QStringList dossiersApplications(const QString &maison)
{
    // With an empty home, the fourth entry is an empty string, which resolu maps to empty, so it
    // can never match.
    return {
        QStringLiteral(ILVAREN_DOSSIER_BIN),
        u"/usr/bin"_s,
        u"/usr/local/bin"_s,
        maison.isEmpty() ? QString() : maison + u"/.local/bin"_s,
    };
}

bool dansApplications(const QString &executable, const QString &maison)
{
    if (executable.isEmpty() || QDir::isRelativePath(executable))
        return false;
    // Only the executable's parent folder is compared, so /usr/bin/sub/app does not match
    // /usr/bin.
    const QString dossier = resolu(QFileInfo(QDir::cleanPath(executable)).path());
    // An unresolvable folder fails here, before the list, so it can never equal an unresolvable
    // candidate.
    if (dossier.isEmpty())
        return false;
    const QStringList dossiers = dossiersApplications(maison);
    return std::ranges::any_of(dossiers, [&](const QString &candidat) { return resolu(candidat) == dossier; });
}

bool dansApplications()
{
    return dansApplications(QCoreApplication::applicationFilePath(), QDir::homePath());
}

int appelsAuSysteme()
{
    return appels;
}

Alerte alerte(Language langue)
{
    switch (langue) {
    case Language::en:
        return {u"Move Ilvaren to the Applications folder"_s,
                u"Ilvaren must be in the Applications folder to open at login and update itself. Drag it to "
                u"Applications, then open it from there."_s,
                {u"Quit"_s, u"Continue anyway"_s}};
    case Language::es:
        return {u"Mueva Ilvaren a la carpeta Aplicaciones"_s,
                u"Ilvaren debe estar en la carpeta Aplicaciones para abrirse al iniciar sesión y actualizarse. "
                u"Arrástrela a Aplicaciones y ábrala desde allí."_s,
                {u"Salir"_s, u"Continuar de todos modos"_s}};
    case Language::de:
        return {u"Ilvaren in den Ordner „Programme“ verschieben"_s,
                u"Ilvaren muss im Ordner „Programme“ liegen, um sich bei der Anmeldung zu öffnen und sich selbst "
                u"zu aktualisieren. Ziehen Sie es in „Programme“ und öffnen Sie es dort."_s,
                {u"Beenden"_s, u"Trotzdem fortfahren"_s}};
    // French has no text of its own in the switch; it falls to the text after it, as any value
    // outside the enum would.
    case Language::fr:
        break;
    }
    return {u"Placez Ilvaren dans le dossier Applications"_s,
            u"Ilvaren doit être dans le dossier Applications pour s'ouvrir au démarrage et se mettre à jour. "
            u"Glissez-la dans Applications, puis ouvrez-la de là."_s,
            {u"Quitter"_s, u"Continuer quand même"_s}};
}

void demanderReel(ModeLancement mode, Language langue, Alertes &alertes, std::function<void(bool continuer)> reponse)
{
    // Without asking, the answer is to continue, and the alert count stays as it was.
    if (!mode.interrogeLUtilisateur()) {
        reponse(true);
        return;
    }
    ++appels;
    // An alert gone unanswered (the process ends) goes on no more than a choice to quit.
    alertes.presenter(alerte(langue), [reponse = std::move(reponse)](int rang) { reponse(rang == 1); });
}

} // namespace Ilvaren::Emplacement
