/*
 * Builds two open-addressing tables over a catalogue's casks, hashing the raw UTF-8 bytes of their
 * records with the global seed. One table maps a token to a cask. The other maps a bundle file
 * name to a group whose links list, in catalogue order, the casks that install it. Keys are
 * compared against the records themselves, so only positions are stored.
 */
#include "Installees/Catalogue/Index.h"

#include "Installees/Catalogue/Arene.h"

#include <QHashFunctions>

namespace Tessolin::CatalogueHomebrew {

namespace {

size_t empreinte(QByteArrayView texte, size_t graine)
{
    return qHashBits(texte.data(), size_t(texte.size()), graine);
}

// Twice as many slots as keys, at least 16, a power of two.
size_t casesPour(size_t cles)
{
    // Keeping each table at most half full means a probe always reaches an empty slot and stops.
    // The power of two lets `& masque` stand for a modulo. For example, 10 keys give 32 slots and
    // 5 keys give 16.
    size_t cases = 16;
    while (cases < 2 * cles)
        cases *= 2;
    return cases;
}

QByteArrayView jetonDe(const EntreeCask &cask [[clang::lifetimebound]])
{
    const Fiche *fiche = Acces::fiche(cask);
    return fiche ? fiche->jeton() : QByteArrayView();
}

} // namespace

std::optional<QByteArray> cleUtf8(QStringView texte)
{
    if (!texte.isValidUtf16())
        return std::nullopt;
    return texte.toUtf8();
}

Index::Index(const QList<EntreeCask> &casks)
    : m_casks(casks)
    , m_graine(QHashSeed::globalSeed())
{
    // The total of app names over all casks bounds the number of distinct names, so it sizes the
    // name table and the reserves.
    size_t noms = 0;
    for (const EntreeCask &cask : casks) {
        if (const Fiche *fiche = Acces::fiche(cask))
            noms += fiche->apps;
    }
    m_jetons.assign(casesPour(size_t(casks.size())), 0);
    m_noms.assign(casesPour(noms), 0);
    m_groupes.reserve(noms);
    m_liens.reserve(noms);
    for (qsizetype i = 0; i < casks.size(); ++i) {
        const auto position = quint32(i);
        const QByteArrayView jeton = jetonDe(casks.at(i));
        quint32 &parJeton = m_jetons[caseDuJeton(jeton, empreinte(jeton, m_graine))];
        // A position is stored as position + 1, so 0 marks an empty slot. A repeated token
        // overwrites its slot and keeps the later cask, and it is counted once. Entries without a
        // record all share the empty token.
        if (!parJeton)
            ++m_nombreJetons;
        parJeton = position + 1;

        const Fiche *fiche = Acces::fiche(casks.at(i));
        for (quint32 rang = 0; fiche && rang < fiche->apps; ++rang) {
            const QByteArrayView nom = fiche->app(rang);
            quint32 &parNom = m_noms[caseDuNom(nom, empreinte(nom, m_graine))];
            if (!parNom) {
                // A new group remembers where its name is written, by cask and rank, so later
                // probes can compare against it.
                m_groupes.push_back(Groupe{aucun, aucun, position, rang});
                parNom = quint32(m_groupes.size());
            }
            // Checking only the group's last link is enough to skip a repeat, since all of a
            // cask's names are handled before the next cask.
            Groupe &groupe = m_groupes[parNom - 1];
            // The same name twice in one cask.
            if (groupe.dernier != aucun && m_liens[groupe.dernier].cask == position)
                continue;
            m_liens.push_back(Lien{position, aucun});
            const auto lien = quint32(m_liens.size() - 1);
            if (groupe.dernier == aucun)
                groupe.premier = lien;
            else
                m_liens[groupe.dernier].suivant = lien;
            groupe.dernier = lien;
        }
    }
}

QByteArrayView Index::nomDuGroupe(const Groupe &groupe) const [[clang::lifetimebound]]
{
    return Acces::fiche(m_casks.at(groupe.cask))->app(groupe.rang);
}

size_t Index::caseDuJeton(QByteArrayView jeton, size_t empreinte) const
{
    const size_t masque = m_jetons.size() - 1;
    for (size_t c = empreinte & masque;; c = (c + 1) & masque) {
        const quint32 occupant = m_jetons[c];
        if (!occupant || jetonDe(m_casks.at(occupant - 1)) == jeton)
            return c;
    }
}

size_t Index::caseDuNom(QByteArrayView nom, size_t empreinte) const
{
    const size_t masque = m_noms.size() - 1;
    for (size_t c = empreinte & masque;; c = (c + 1) & masque) {
        const quint32 occupant = m_noms[c];
        if (!occupant || nomDuGroupe(m_groupes[occupant - 1]) == nom)
            return c;
    }
}

const Index::Groupe *Index::groupe(QByteArrayView nom) const
{
    const quint32 occupant = m_noms[caseDuNom(nom, empreinte(nom, m_graine))];
    return occupant ? &m_groupes[occupant - 1] : nullptr;
}

QList<EntreeCask> Index::parApp(QStringView nom) const
{
    QList<EntreeCask> casks;
    const std::optional<QByteArray> cle = cleUtf8(nom);
    const Groupe *trouve = cle ? groupe(*cle) : nullptr;
    // An invalid key or an unknown name gives an empty list. Each link found appends its cask's
    // entry.
    for (quint32 lien = trouve ? trouve->premier : aucun; lien != aucun; lien = m_liens[lien].suivant)
        casks.append(m_casks.at(m_liens[lien].cask));
    return casks;
}

std::optional<EntreeCask> Index::parJeton(QStringView jeton) const
{
    const std::optional<QByteArray> cle = cleUtf8(jeton);
    if (!cle)
        return std::nullopt;
    const quint32 occupant = m_jetons[caseDuJeton(*cle, empreinte(*cle, m_graine))];
    if (!occupant)
        return std::nullopt;
    return m_casks.at(occupant - 1);
}

} // namespace Tessolin::CatalogueHomebrew
