#pragma once

#include "Installees/AppDuMac.h"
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
#include <vector>

namespace Tessolin {

namespace CatalogueHomebrew {
class Arene;
class Index;
struct Acces;
struct Fiche;
} // namespace CatalogueHomebrew

// One cask of the catalogue. A catalogue's casks keep their texts together, in the few large
// blocks of the reading that made them; each entry holds that reading alive.
class EntreeCask
{
public:
    EntreeCask() noexcept = default;
    EntreeCask(QStringView jeton, QStringView version, const QStringList &apps, const QStringList &identifiants);
    EntreeCask(const EntreeCask &autre) noexcept;
    EntreeCask(EntreeCask &&autre) noexcept;
    EntreeCask &operator=(const EntreeCask &autre) noexcept;
    EntreeCask &operator=(EntreeCask &&autre) noexcept;
    ~EntreeCask();

    QString jeton() const;
    QString version() const; // already cleaned
    QStringList apps() const; // bundle file names, "Foo Bar.app"
    QStringList identifiants() const; // bundle identifiers the cask quits on uninstall

    bool operator==(const EntreeCask &autre) const noexcept;

private:
    friend struct CatalogueHomebrew::Acces;
    explicit EntreeCask(const CatalogueHomebrew::Fiche *fiche) noexcept;

    const CatalogueHomebrew::Fiche *m_fiche = nullptr;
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

// The casks of one catalogue document, in its order.
struct Catalogue {
    QList<EntreeCask> casks;
    // The casks left out because they could not be read (not JSON, nested too deeply): each one
    // costs only itself.
    qsizetype illisibles = 0;

    bool operator==(const Catalogue &) const = default;
};

// The catalogue from the cache file while it is fresh, else from the network (which then
// replaces the cache file), else from the cache file of any age; each only when it holds a cask.
// Nothing when all fail.
QCoro::Task<std::optional<Catalogue>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                              QDateTime maintenant, Hotes hotes = {});

// Casks are parsed in runs of about this many bytes, each as the elements of an array of its own:
// the parser's buffers stay small and its work on each run large. A run that does not parse is
// read again cask by cask.
inline constexpr size_t tailleSuite = 32 * 1024;

// Nothing at all when the bytes are not a JSON array of objects, as far as the brackets and
// quotes between the casks show; a cask whose own text is not JSON is left out and counted.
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

// The look-up tables over one catalogue, keyed by the casks' own texts.
class Index
{
public:
    explicit Index(const QList<EntreeCask> &casks);

    // The casks that install a bundle of this file name, in catalogue order, each once.
    QList<EntreeCask> parApp(QStringView nom) const;
    // The cask of this token; the later one when two casks share it.
    std::optional<EntreeCask> parJeton(QStringView jeton) const;
    // Distinct tokens.
    qsizetype nombreJetons() const noexcept { return m_nombreJetons; }

private:
    friend std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index);

    // A cask among those of one file name, and the next one.
    struct Lien {
        quint32 cask;
        quint32 suivant;
    };
    // The casks of one file name: its first and last link, and where the name is written.
    struct Groupe {
        quint32 premier;
        quint32 dernier;
        quint32 cask;
        quint32 rang;
    };
    static constexpr quint32 aucun = 0xFFFF'FFFF;

    QByteArrayView nomDuGroupe(const Groupe &groupe) const [[clang::lifetimebound]];
    // Positions in the open tables: the slot of the key, empty (0) or holding it.
    size_t caseDuJeton(QByteArrayView jeton, size_t empreinte) const;
    size_t caseDuNom(QByteArrayView nom, size_t empreinte) const;
    const Groupe *groupe(QByteArrayView nom) const;

    QList<EntreeCask> m_casks;
    size_t m_graine = 0;
    qsizetype m_nombreJetons = 0;
    // Open addressing: a cask's position + 1 by token, a group's position + 1 by file name.
    std::vector<quint32> m_jetons;
    std::vector<quint32> m_noms;
    std::vector<Groupe> m_groupes;
    std::vector<Lien> m_liens;
};

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index);

} // namespace CatalogueHomebrew

} // namespace Tessolin
