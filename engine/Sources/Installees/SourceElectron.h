#pragma once

#include "Installees/ReseauVaviVaVid.h"
#include "Installees/VersionProposee.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin {

struct SourceElectron {
    QUrl adresse;

    bool operator==(const SourceElectron &) const = default;

    QJsonObject enJson() const;
    static std::optional<SourceElectron> depuisJson(const QJsonObject &objet);
};

inline size_t qHash(const SourceElectron &source, size_t graine = 0) noexcept
{
    return qHash(source.adresse, graine);
}

// The app-update.yml of an Electron application and the address of its macOS feed.
namespace FluxElectron {

inline constexpr QStringView fichier = u"Contents/Resources/app-update.yml";
inline constexpr QByteArrayView fichierUtf8 = "Contents/Resources/app-update.yml";
inline constexpr qint64 tailleMax = 65536;

using Cles = QHash<QString, QString>;

std::optional<SourceElectron> lire(const QString &cheminApp, const QString &hoteGitHub);
// The source that the file's bytes name.
std::optional<SourceElectron> source(const QByteArray &octets, const QString &hoteGitHub);
std::optional<Cles> cles(QStringView texte);
std::optional<QUrl> adresse(QStringView texte, const QString &hoteGitHub);

// The version that a downloaded feed announces.
std::optional<QString> version(const QByteArray &donnees);
// The newest version of one application, from its feed.
QCoro::Task<ReponseSource> chercher(SourceElectron source, std::shared_ptr<ReseauVaviVaVid> reseau);

} // namespace FluxElectron

} // namespace Tessolin
