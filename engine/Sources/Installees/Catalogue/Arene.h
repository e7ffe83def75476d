#pragma once

#include "Installees/Catalogue/EntreeCask.h"
#include "Plateforme/Memoire.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

namespace Tessolin::CatalogueHomebrew {

class Arene;

// Where one of a cask's texts lies, counted from the cask's record.
struct Texte {
    quint32 debut;
    quint32 taille;
};

// One cask as it is kept: this record, the places of its texts (token, version, apps, then
// identifiers), then the texts themselves, in UTF-8.
struct Fiche {
    Arene *arene;
    quint32 apps;
    quint32 identifiants;

    QByteArrayView texte(quint32 rang) const noexcept [[clang::lifetimebound]]
    {
        const Texte t = reinterpret_cast<const Texte *>(this + 1)[rang];
        return {reinterpret_cast<const char *>(this) + t.debut, qsizetype(t.taille)};
    }
    QByteArrayView jeton() const noexcept [[clang::lifetimebound]] { return texte(0); }
    QByteArrayView version() const noexcept [[clang::lifetimebound]] { return texte(1); }
    QByteArrayView app(quint32 i) const noexcept [[clang::lifetimebound]] { return texte(2 + i); }
    QByteArrayView identifiant(quint32 i) const noexcept [[clang::lifetimebound]] { return texte(2 + apps + i); }
};

// Where the casks of one reading live: a few large blocks, filled one after the other, and
// freed together with the last entry that refers to them.
class Arene
{
public:
    explicit Arene(size_t estimation);

    void prendre() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    void lacher() noexcept
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Nothing when the memory cannot be had or the cask is too large to be counted.
    const Fiche *ajouter(std::string_view jeton, std::string_view version, const std::vector<std::string_view> &apps,
                         const std::vector<std::string_view> &identifiants);

private:
    ~Arene() = default;

    char *allouer(size_t taille);

    std::atomic<qsizetype> m_references{0};
    std::vector<Plateforme::Bloc> m_blocs;
    char *m_libre = nullptr;
    size_t m_reste = 0;
    size_t m_suivant;
};

// The way between an entry and its record, which the entry keeps to itself.
struct Acces {
    static EntreeCask entree(const Fiche *fiche) noexcept { return EntreeCask(fiche); }
    static const Fiche *fiche(const EntreeCask &entree) noexcept { return entree.m_fiche; }
};

// Holds an arena while casks are added to it, so that it outlives a reading that keeps none.
class Tenue
{
public:
    explicit Tenue(Arene *arene) noexcept
        : m_arene(arene)
    {
        m_arene->prendre();
    }
    Tenue(const Tenue &) = delete;
    Tenue &operator=(const Tenue &) = delete;
    ~Tenue() { m_arene->lacher(); }

    Arene &operator*() const noexcept { return *m_arene; }

private:
    Arene *m_arene;
};

} // namespace Tessolin::CatalogueHomebrew
