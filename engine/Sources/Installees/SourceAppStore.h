#pragma once

#include "Installees/ReseauVaviVaVid.h"
#include "Installees/VersionProposee.h"
#include "Plateforme/Hotes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin::SourceAppStore {

inline constexpr qsizetype tailleLot = 20;

// One answer per distinct identifier, stored in the caller's letter case. Batches of 20, one
// request at a time: first in `pays`, then in the default storefront for what is still missing.
QCoro::Task<QHash<QString, ReponseSource>> chercherTous(QStringList identifiants, std::optional<QString> pays,
                                                        std::shared_ptr<ReseauVaviVaVid> reseau, bool iPhone,
                                                        bool parId, Hotes hotes = {});

// One Mac application by bundle identifier.
QCoro::Task<ReponseSource> chercher(QString identifiant, std::optional<QString> pays,
                                    std::shared_ptr<ReseauVaviVaVid> reseau, Hotes hotes = {});

// The results of one answer, keyed by item number (decimal) or by bundle identifier in lower case.
QHash<QString, VersionProposee> lireTousParId(const QByteArray &donnees);
QHash<QString, VersionProposee> lireTous(const QByteArray &donnees);

} // namespace Tessolin::SourceAppStore
