#include "Plateforme/ListeProprieteBinaire.h"

namespace Tessolin::Plateforme {

namespace {

constexpr quint64 tailleEntete = 8;
constexpr quint64 tailleQueue = 32;

// The kinds whose length may follow the marker as an integer object.
bool longueurEtendue(int type)
{
    return type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
}

} // namespace

std::optional<GrapheBinaire> GrapheBinaire::ouvrir(QByteArrayView octets)
{
    const auto taille = static_cast<quint64>(octets.size());
    if (taille < tailleEntete + tailleQueue || !octets.startsWith(QByteArrayView("bplist00")))
        return std::nullopt;
    GrapheBinaire g;
    g.m_octets = octets;
    const quint64 queue = taille - tailleQueue;
    g.m_tailleDecalage = static_cast<uchar>(octets[queue + 6]);
    g.m_tailleReference = static_cast<uchar>(octets[queue + 7]);
    g.m_nombre = g.entier(queue + 8, 8);
    g.m_racine = g.entier(queue + 16, 8);
    g.m_table = g.entier(queue + 24, 8);
    if (g.m_tailleDecalage < 1 || g.m_tailleDecalage > 8 || g.m_tailleReference < 1 || g.m_tailleReference > 8
        || g.m_nombre == 0 || g.m_racine >= g.m_nombre || g.m_table < tailleEntete || g.m_table >= queue
        || g.m_nombre > (queue - g.m_table) / static_cast<quint64>(g.m_tailleDecalage))
        return std::nullopt;
    return g;
}

quint64 GrapheBinaire::entier(quint64 position, int taille) const noexcept
{
    quint64 v = 0;
    for (int i = 0; i < taille; ++i)
        v = (v << 8) | static_cast<uchar>(m_octets[static_cast<qsizetype>(position) + i]);
    return v;
}

std::optional<GrapheBinaire::Objet> GrapheBinaire::objet(quint64 index) const
{
    if (index >= m_nombre)
        return std::nullopt;
    Objet o;
    o.debut = entier(m_table + index * static_cast<quint64>(m_tailleDecalage), m_tailleDecalage);
    if (o.debut < tailleEntete || o.debut >= m_table)
        return std::nullopt;
    o.marqueur = static_cast<uchar>(m_octets[static_cast<qsizetype>(o.debut)]);
    o.contenu = o.debut + 1;
    o.longueur = o.marqueur & 0x0F;
    if (o.longueur == 0x0F && longueurEtendue(o.type())) {
        if (o.contenu >= m_table)
            return std::nullopt;
        const auto marqueurLongueur = static_cast<uchar>(m_octets[static_cast<qsizetype>(o.contenu)]);
        const int octetsLongueur = 1 << (marqueurLongueur & 0x0F);
        if ((marqueurLongueur >> 4) != 0x1 || octetsLongueur > 8 || o.contenu + 1 + octetsLongueur > m_table)
            return std::nullopt;
        o.longueur = entier(o.contenu + 1, octetsLongueur);
        o.contenu += 1 + octetsLongueur;
    }
    if (o.conteneur()) {
        const quint64 place = m_table - o.contenu;
        const quint64 references = o.dictionnaire() ? 2 : 1;
        if (o.longueur > place || o.longueur * references > place / static_cast<quint64>(m_tailleReference))
            return std::nullopt;
    }
    return o;
}

quint64 GrapheBinaire::nombreReferences(const Objet &objet) const noexcept
{
    if (!objet.conteneur())
        return 0;
    return objet.dictionnaire() ? 2 * objet.longueur : objet.longueur;
}

std::optional<quint64> GrapheBinaire::reference(const Objet &objet, quint64 rang) const
{
    if (rang >= nombreReferences(objet))
        return std::nullopt;
    const quint64 index = entier(objet.contenu + rang * static_cast<quint64>(m_tailleReference), m_tailleReference);
    if (index >= m_nombre)
        return std::nullopt;
    return index;
}

std::optional<QByteArrayView> GrapheBinaire::octets(const Objet &feuille) const
{
    const int petit = feuille.marqueur & 0x0F;
    quint64 corps = 0;
    switch (feuille.type()) {
    case 0x0:
        if (petit != 0x0 && petit != 0x8 && petit != 0x9)
            return std::nullopt;
        break;
    case 0x1:
        if (petit > 4)
            return std::nullopt;
        corps = quint64(1) << petit;
        break;
    case 0x2:
        if (petit != 2 && petit != 3)
            return std::nullopt;
        corps = quint64(1) << petit;
        break;
    case 0x3:
        if (petit != 3)
            return std::nullopt;
        corps = 8;
        break;
    case 0x4:
    case 0x5:
        corps = feuille.longueur;
        break;
    case 0x6:
        if (feuille.longueur > m_table)
            return std::nullopt;
        corps = 2 * feuille.longueur;
        break;
    case 0x8:
        corps = static_cast<quint64>(petit) + 1;
        break;
    default:
        return std::nullopt;
    }
    if (corps > m_table - feuille.contenu)
        return std::nullopt;
    const quint64 fin = feuille.contenu + corps;
    return m_octets.sliced(static_cast<qsizetype>(feuille.debut), static_cast<qsizetype>(fin - feuille.debut));
}

} // namespace Tessolin::Plateforme
