#pragma once

#include "Installees/AppDuMac.h"
#include "Installees/ReseauVaviVaVid.h"
#include "Plateforme/Hotes.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin {

// One cask of the catalogue.
struct EntreeCask {
    QString jeton;
    QString version; // already cleaned
    QStringList apps; // bundle file names, "Foo Bar.app"
    QStringList identifiants; // bundle identifiers the cask quits on uninstall

    bool operator==(const EntreeCask &) const = default;
};

} // namespace Tessolin

Q_DECLARE_TYPEINFO(Tessolin::EntreeCask, Q_RELOCATABLE_TYPE);

namespace Tessolin {

namespace CatalogueHomebrew {

// The download's own size cap; the cache file is read back under the same bound.
inline constexpr qint64 tailleMax = 100'663'296;
// A cache file modified less than this long ago, and not after the current date, is used
// without asking the network.
inline constexpr qint64 fraicheurSecondes = 86'400;

QUrl url(const Hotes &hotes = {});

// The catalogue from the cache file while it is fresh, else from the network (which then
// replaces the cache file), else from the cache file of any age. Nothing when all fail.
QCoro::Task<std::optional<QList<EntreeCask>>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                                      QDateTime maintenant, Hotes hotes = {});

// Empty when the bytes are not a JSON array made only of objects.
QList<EntreeCask> analyser(const QByteArray &donnees);

// The casks of a catalogue file, read under `tailleMax`; empty when it cannot be read.
QList<EntreeCask> lireFichier(const QString &chemin);

// Drops a ",build" suffix, then a "-" followed by a commit hash of 7 hexadecimal digits or more.
QString nettoyer(QStringView version);

struct Index {
    QHash<QString, QList<EntreeCask>> parApp; // bundle file name -> casks installing it
    QHash<QString, EntreeCask> parJeton; // the later cask wins a shared token

    explicit Index(const QList<EntreeCask> &casks);
};

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index);

} // namespace CatalogueHomebrew

} // namespace Tessolin
