#pragma once

#include "Installees/VersionProposee.h"
#include "Plateforme/Hotes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace Tessolin {

// Microsoft Office applications, updated by Microsoft AutoUpdate from one feed each.
namespace SourceMicrosoft {

// Bundle identifier -> Microsoft AutoUpdate application identifier.
const QHash<QString, QString> &table();

// The feed of an application identifier (always one of the table's values).
QUrl url(const QString &id, const Hotes &hotes = {});

// The number after "Update " in an entry's title, as the user knows the release.
std::optional<QString> numeroDuTitre(QStringView titre);

// The newest entry of a downloaded feed for the bundle named `nomFichier` that this system
// can install.
std::optional<VersionProposee> meilleure(const QByteArray &donnees, const QString &nomFichier,
                                         const QString &systeme);

} // namespace SourceMicrosoft

} // namespace Tessolin
