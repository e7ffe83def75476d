#pragma once

#include "Installees/Catalogue/EntreeCask.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace Tessolin {

class AppDuMac;

namespace CatalogueHomebrew {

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

// A text as the index's keys are written, in UTF-8. Texts of the catalogue are valid UTF-8, so
// UTF-16 with a lone surrogate never equals one: it has no key.
std::optional<QByteArray> cleUtf8(QStringView texte);

} // namespace CatalogueHomebrew

} // namespace Tessolin
