#pragma once

#include "Installees/ReseauVaviVaVid.h"
#include "Installees/VersionProposee.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin::FluxSparkle {

// One item of an appcast as read.
struct Element {
    QString version;
    QString court;
    QString minimumSysteme;
    QString canal;
    QString os;
    // The item's own <link>: the page of this version.
    QString lien;

    bool operator==(const Element &) const = default;
};

// Only an address written with the scheme "https" is fetched.
QCoro::Task<ReponseSource> chercher(QString flux, std::shared_ptr<ReseauVaviVaVid> reseau);

// The newest item that this system may install: stable channel, macOS, minimum system met.
std::optional<Element> meilleurElement(const QByteArray &donnees, const QString &systeme);
// The same as the version it offers: its short version is the one shown, when it has one.
std::optional<VersionProposee> meilleur(const QByteArray &donnees, const QString &systeme);

QString versionSysteme();

} // namespace Tessolin::FluxSparkle
