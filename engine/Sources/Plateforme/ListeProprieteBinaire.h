#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

namespace Tessolin::Plateforme {

// The object table of a binary property list, read in place: an object is looked at no further
// than its marker, its length and its references. Every position is checked against the table,
// so a hostile document is answered with nothing, never read out of bounds.
class GrapheBinaire
{
public:
    static std::optional<GrapheBinaire> ouvrir(QByteArrayView octets);

    struct Objet {
        uchar marqueur = 0;
        quint64 debut = 0;
        // The first byte after the marker and its length.
        quint64 contenu = 0;
        // From the marker: bytes, characters, elements or entries.
        quint64 longueur = 0;

        int type() const noexcept { return marqueur >> 4; }
        bool dictionnaire() const noexcept { return type() == 0xD; }
        // Arrays, sets and dictionaries; the parser reads a set as an array.
        bool conteneur() const noexcept { return type() == 0xA || type() == 0xC || dictionnaire(); }
    };

    quint64 nombre() const noexcept { return m_nombre; }
    quint64 racine() const noexcept { return m_racine; }
    int tailleDecalage() const noexcept { return m_tailleDecalage; }
    int tailleReference() const noexcept { return m_tailleReference; }

    // Nothing when the object's position, length or references leave the table.
    std::optional<Objet> objet(quint64 index) const;
    // A container's references (for a dictionary, its keys and then its values); none for a leaf.
    quint64 nombreReferences(const Objet &objet) const noexcept;
    // Nothing when the reference names no object.
    std::optional<quint64> reference(const Objet &objet, quint64 rang) const;
    // The whole bytes of a leaf of a kind the parser knows; nothing otherwise.
    std::optional<QByteArrayView> octets(const Objet &feuille) const;
    // A text object as the parser gives it (ASCII or UTF-16); nothing for another kind.
    std::optional<QString> texte(const Objet &objet) const;

private:
    GrapheBinaire() = default;
    quint64 entier(quint64 position, int taille) const noexcept;

    QByteArrayView m_octets;
    quint64 m_table = 0;
    quint64 m_nombre = 0;
    quint64 m_racine = 0;
    int m_tailleDecalage = 0;
    int m_tailleReference = 0;
};

// Some keys of a binary property list of the plainest form, read in place without building its
// tree: offsets and references of 1, 2, 4 or 8 bytes, and objects that are booleans, integers of up
// to 8 bytes, reals, dates, data, ASCII texts, UTF-16 texts (not empty, no lone surrogate, no NUL),
// arrays, and dictionaries whose keys are ASCII texts. Nothing as soon as the document is of another
// form, or a key asked for is repeated or holds anything but a text, an integer or a boolean:
// libplist then reads it. For a document it answers, what libplist 2.2 reads is a dictionary whose
// every value converts, and these keys hold there what is answered here. Only for a document that
// binaireAcceptable() has accepted.
std::optional<QVariantMap> clesBinaireSimple(QByteArrayView octets, std::span<const char *const> cles);

// Writes a binary property list from objects given leaf by leaf and container by container.
class EcrivainBinaire
{
public:
    // A leaf's whole bytes, marker included, as GrapheBinaire::octets gives them.
    quint64 feuille(QByteArrayView octets);
    // `type` as in a marker (0xA, 0xC, 0xD); a dictionary's references are its keys, then its values.
    quint64 conteneur(int type, QList<quint64> references);

    QByteArray terminer(quint64 racine) const;

private:
    struct Element {
        QByteArray feuille;
        int type = 0;
        QList<quint64> references;
    };
    QList<Element> m_objets;
};

} // namespace Tessolin::Plateforme
