#include "Plateforme/ListeProprieteBinaire.h"

#include <QtEndian>

#include <algorithm>

namespace Tessolin::Plateforme {

namespace {

constexpr quint64 tailleEntete = 8;
constexpr quint64 tailleQueue = 32;

int octetsPour(quint64 valeur)
{
    if (valeur <= 0xFF)
        return 1;
    if (valeur <= 0xFFFF)
        return 2;
    if (valeur <= 0xFFFF'FFFF)
        return 4;
    return 8;
}

void ajouterEntier(QByteArray &sortie, quint64 valeur, int taille)
{
    for (int i = taille - 1; i >= 0; --i)
        sortie.append(char((valeur >> (8 * i)) & 0xFF));
}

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

std::optional<QString> GrapheBinaire::texte(const Objet &objet) const
{
    if (objet.type() != 0x5 && objet.type() != 0x6)
        return std::nullopt;
    const auto tout = octets(objet);
    if (!tout)
        return std::nullopt;
    const QByteArrayView corps = tout->sliced(static_cast<qsizetype>(objet.contenu - objet.debut));
    if (objet.type() == 0x5)
        return QString::fromUtf8(corps);
    QString texte(corps.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i)
        texte[i] = QChar(qFromBigEndian<quint16>(corps.data() + 2 * i));
    return texte;
}

quint64 EcrivainBinaire::feuille(QByteArrayView octets)
{
    m_objets.append(Element{octets.toByteArray(), 0, {}});
    return static_cast<quint64>(m_objets.size() - 1);
}

quint64 EcrivainBinaire::conteneur(int type, QList<quint64> references)
{
    m_objets.append(Element{{}, type, std::move(references)});
    return static_cast<quint64>(m_objets.size() - 1);
}

QByteArray EcrivainBinaire::terminer(quint64 racine) const
{
    const auto nombre = static_cast<quint64>(m_objets.size());
    const int tailleReference = octetsPour(nombre - 1);
    QByteArray sortie("bplist00");
    QList<quint64> decalages;
    decalages.reserve(m_objets.size());
    for (const Element &e : m_objets) {
        decalages.append(static_cast<quint64>(sortie.size()));
        if (e.type == 0) {
            sortie.append(e.feuille);
            continue;
        }
        const auto references = static_cast<quint64>(e.references.size());
        const quint64 longueur = e.type == 0xD ? references / 2 : references;
        if (longueur < 0x0F) {
            sortie.append(char((e.type << 4) | static_cast<int>(longueur)));
        } else {
            const int taille = octetsPour(longueur);
            sortie.append(char((e.type << 4) | 0x0F));
            sortie.append(char(0x10 | (taille == 1 ? 0 : taille == 2 ? 1 : taille == 4 ? 2 : 3)));
            ajouterEntier(sortie, longueur, taille);
        }
        for (quint64 r : e.references)
            ajouterEntier(sortie, r, tailleReference);
    }
    const auto table = static_cast<quint64>(sortie.size());
    const quint64 dernier = decalages.isEmpty() ? 0 : *std::max_element(decalages.cbegin(), decalages.cend());
    const int tailleDecalage = octetsPour(dernier);
    for (quint64 d : decalages)
        ajouterEntier(sortie, d, tailleDecalage);
    sortie.append(QByteArray(6, '\0'));
    sortie.append(char(tailleDecalage));
    sortie.append(char(tailleReference));
    ajouterEntier(sortie, nombre, 8);
    ajouterEntier(sortie, racine, 8);
    ajouterEntier(sortie, table, 8);
    return sortie;
}

} // namespace Tessolin::Plateforme
