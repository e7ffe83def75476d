/*
 * Packs each cask into one record taken from the arena's blocks. `ajouter` sizes the record and
 * gets the space from `allouer`. It then writes the `Fiche` header, the text places and the UTF-8
 * bytes back to back, so `Fiche::texte` finds each text by its offset. Space is never given back
 * before the arena goes.
 */
#include "Installees/Catalogue/Arene.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Tessolin::CatalogueHomebrew {

Arene::Arene(size_t estimation)
    : m_suivant(std::max<size_t>(estimation, 4096))
{
}

const Fiche *Arene::ajouter(std::string_view jeton, std::string_view version, const std::vector<std::string_view> &apps,
                            const std::vector<std::string_view> &identifiants)
{
    const size_t nombre = 2 + apps.size() + identifiants.size();
    size_t taille = sizeof(Fiche) + nombre * sizeof(Texte) + jeton.size() + version.size();
    for (std::string_view nom : apps)
        taille += nom.size();
    for (std::string_view identifiant : identifiants)
        taille += identifiant.size();
    // Offsets are stored as quint32, so a larger record is refused. On a 64-bit build, token
    // "foo", version "1.0" and app "Foo.app" need 16 + 3 × 8 + 13 = 53 bytes, with the texts
    // starting at offset 40.
    if (taille > std::numeric_limits<quint32>::max())
        return nullptr;
    char *place = allouer(taille);
    if (!place)
        return nullptr;
    auto *fiche = new (place) Fiche{this, quint32(apps.size()), quint32(identifiants.size())};
    auto *textes = new (place + sizeof(Fiche)) Texte[nombre];
    quint32 debut = quint32(sizeof(Fiche) + nombre * sizeof(Texte));
    size_t rang = 0;
    const auto copier = [&](std::string_view texte) {
        std::memcpy(place + debut, texte.data(), texte.size());
        textes[rang++] = Texte{debut, quint32(texte.size())};
        debut += quint32(texte.size());
    };
    copier(jeton);
    copier(version);
    for (std::string_view nom : apps)
        copier(nom);
    for (std::string_view identifiant : identifiants)
        copier(identifiant);
    return fiche;
}

char *Arene::allouer(size_t taille)
{
    // Rounding keeps every record aligned, so 53 becomes 56. A block too short for the request has
    // its rest abandoned, and later blocks double in size up to 16 MiB.
    taille = (taille + alignof(Fiche) - 1) / alignof(Fiche) * alignof(Fiche);
    if (taille > m_reste) {
        Plateforme::Bloc bloc(std::max(taille, m_suivant));
        if (!bloc)
            return nullptr;
        m_libre = bloc.donnees();
        m_reste = bloc.taille();
        m_suivant = std::min<size_t>(2 * m_suivant, size_t{16} << 20);
        m_blocs.push_back(std::move(bloc));
    }
    char *place = m_libre;
    m_libre += taille;
    m_reste -= taille;
    return place;
}

} // namespace Tessolin::CatalogueHomebrew
