#pragma once

#include "Installees/AppDuMac.h"
#include "Installees/Catalogue/EntreeCask.h"
#include "Installees/Catalogue/Index.h"
#include "Installees/ReseauVaviVaVid.h"
#include "Plateforme/Hotes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tessolin {

namespace CatalogueHomebrew {

// The download's own size cap; the cache file is read back under the same bound.
inline constexpr qint64 tailleMax = 100'663'296;
// A cache file modified less than this long ago, and not after the current date, is used
// without asking the network.
inline constexpr qint64 fraicheurSecondes = 86'400;

QUrl url(const Hotes &hotes = {});

// The casks of one catalogue document, in its order.
struct Catalogue {
    // A download set aside for the cache it would have replaced: what it could and could not read.
    struct Ecarte {
        qsizetype casks = 0;
        qsizetype illisibles = 0;

        bool operator==(const Ecarte &) const = default;
    };

    QList<EntreeCask> casks;
    // The casks left out because they could not be read (not JSON, nested too deeply): each one
    // costs only itself.
    qsizetype illisibles = 0;
    // These casks are the cache's, kept in place of this download.
    std::optional<Ecarte> ecarte;

    bool operator==(const Catalogue &) const = default;
};

// The catalogue from the cache file while it is fresh, else from the network (which then
// replaces the cache file, unless it reads fewer than half the casks of the cache: the cache is
// kept and served then), else from the cache file of any age; each only when it holds a cask.
// Nothing when all fail.
QCoro::Task<std::optional<Catalogue>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                              QDateTime maintenant, Hotes hotes = {});

// Casks are parsed in runs of about this many bytes, each as the elements of an array of its own:
// the parser's buffers stay small and its work on each run large. A run that does not parse is
// read again cask by cask.
inline constexpr size_t tailleSuite = 32 * 1024;

// Nothing at all when the bytes are not a JSON array of objects, as far as the brackets and
// quotes between the casks show; a cask whose own text is not JSON is left out and counted. So is
// one whose brackets or quotes do not pair up, up to the next cask boundary, as long as those of
// the whole document do.
Catalogue lire(QByteArrayView donnees);
// The same with runs of another size; 0 reads every cask on its own.
Catalogue lire(QByteArrayView donnees, size_t tailleSuite);

// The casks alone.
QList<EntreeCask> analyser(QByteArrayView donnees);
QList<EntreeCask> analyser(QByteArrayView donnees, size_t tailleSuite);

// The casks of a catalogue file, read under `tailleMax`; empty when it cannot be read.
QList<EntreeCask> lireFichier(const QString &chemin);

// Drops a ",build" suffix, then a "-" followed by a commit hash of 7 hexadecimal digits or more.
QString nettoyer(QStringView version);

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index);

} // namespace CatalogueHomebrew

} // namespace Tessolin
