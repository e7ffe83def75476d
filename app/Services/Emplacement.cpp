#include "Emplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Ilvaren::Emplacement {

namespace {

// Empty when the path cannot be resolved: two such paths must never compare equal.
QString resolu(const QString &chemin)
{
    if (chemin.isEmpty() || QDir::isRelativePath(chemin))
        return {};
    return QFileInfo(QDir::cleanPath(chemin)).canonicalFilePath();
}

} // namespace

QStringList dossiersApplications(const QString &maison)
{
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
    const QString dossier = resolu(QFileInfo(QDir::cleanPath(executable)).path());
    if (dossier.isEmpty())
        return false;
    const QStringList dossiers = dossiersApplications(maison);
    return std::ranges::any_of(dossiers, [&](const QString &candidat) { return resolu(candidat) == dossier; });
}

bool dansApplications()
{
    return dansApplications(QCoreApplication::applicationFilePath(), QDir::homePath());
}

} // namespace Ilvaren::Emplacement
