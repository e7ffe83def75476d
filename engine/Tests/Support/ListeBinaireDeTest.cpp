/*
 * Writes and reads binary property lists by hand for tests. ListeBinaireDeTest keeps each object's
 * raw bytes in insertion order, so an object's index is its position. assembler lays the objects
 * out after the header, then a table of 4-byte offsets, then the 32-byte trailer. Lecteur, used by
 * entreesBrutes, reads that trailer back, finds objects through the offset table and turns the
 * root dictionary into hex forms.
 */
#include "ListeBinaireDeTest.h"

namespace Tessolin::Tests {

namespace {

// Appends the low `taille` bytes of v, most significant first: v = 0x0102 with taille 4 gives 00
// 00 01 02.
void ajouterEntier(QByteArray &o, quint64 v, int taille)
{
    for (int i = taille - 1; i >= 0; --i)
        o.append(char((v >> (8 * i)) & 0xff));
}

QByteArray marqueur(int type, quint64 longueur)
{
    QByteArray o;
    // A length up to 14 fits in the marker's low nibble. At 15 or more, the nibble is 0xF and an
    // integer marked 0x13 follows; objet() reads its nibble 3 as 1 << 3 = 8 bytes. So a 20-byte
    // text starts 5F 13 00 00 00 00 00 00 00 14.
    if (longueur < 15) {
        o.append(char((type << 4) | int(longueur)));
    } else {
        o.append(char((type << 4) | 0xF));
        o.append(char(0x13));
        ajouterEntier(o, longueur, 8);
    }
    return o;
}

class Lecteur
{
public:
    explicit Lecteur(const QByteArray &d)
        : m_d(d)
    {
    }

    bool ouvrir()
    {
        // The document needs at least the 8-byte header and the 32-byte trailer. The trailer's
        // last 26 bytes hold the offset size, reference size, object count, root index and table
        // offset.
        if (m_d.size() < 40 || !m_d.startsWith("bplist00"))
            return false;
        const qsizetype q = m_d.size() - 32;
        m_tailleDecalage = uchar(m_d[q + 6]);
        m_tailleReference = uchar(m_d[q + 7]);
        m_nombre = entier(q + 8, 8);
        m_racine = entier(q + 16, 8);
        m_table = entier(q + 24, 8);
        // Sizes must be 1 to 8 bytes to fit entier's quint64, the root must be one of the objects,
        // and the offset table must end before the trailer.
        return m_tailleDecalage >= 1 && m_tailleDecalage <= 8 && m_tailleReference >= 1 && m_tailleReference <= 8
            && m_racine < m_nombre && m_table + m_nombre * quint64(m_tailleDecalage) <= quint64(q);
    }

    quint64 racine() const { return m_racine; }

    struct Objet {
        int type = 0;
        quint64 debut = 0;
        quint64 corps = 0;
        quint64 longueur = 0;
    };

    std::optional<Objet> objet(quint64 index) const
    {
        if (index >= m_nombre)
            return std::nullopt;
        Objet o;
        o.debut = entier(qsizetype(m_table + index * quint64(m_tailleDecalage)), m_tailleDecalage);
        // An object must start before the offset table, since assembler lays every object out
        // ahead of it.
        if (o.debut >= m_table)
            return std::nullopt;
        const uchar m = uchar(m_d[qsizetype(o.debut)]);
        o.type = m >> 4;
        o.longueur = m & 0xF;
        o.corps = o.debut + 1;
        // From type 0x4 up, except 0x8, a nibble of 0xF means the length is the integer that
        // follows, whose own nibble gives its size as a power of two.
        if (o.longueur == 0xF && o.type >= 0x4 && o.type != 0x8) {
            const int n = 1 << (uchar(m_d[qsizetype(o.corps)]) & 0xF);
            o.longueur = entier(qsizetype(o.corps + 1), n);
            o.corps += 1 + quint64(n);
        }
        return o;
    }

    quint64 reference(const Objet &o, quint64 rang) const
    {
        return entier(qsizetype(o.corps + rang * quint64(m_tailleReference)), m_tailleReference);
    }

    // A leaf's bytes, or a container's kind and its elements' forms.
    std::optional<QByteArray> forme(quint64 index, int profondeur = 0) const
    {
        const auto o = objet(index);
        // The depth limit of 200 turns a reference cycle into nothing instead of endless
        // recursion.
        if (!o || profondeur > 200)
            return std::nullopt;
        if (o->type == 0xA || o->type == 0xC || o->type == 0xD) {
            QByteArray f = "(" + QByteArray::number(o->type) + ":";
            // A dictionary holds twice its length in references: all keys, then all values, as
            // dictionnaire writes them.
            const quint64 n = o->type == 0xD ? 2 * o->longueur : o->longueur;
            for (quint64 i = 0; i < n; ++i) {
                const auto enfant = forme(reference(*o, i), profondeur + 1);
                if (!enfant)
                    return std::nullopt;
                f += *enfant + ",";
            }
            return f + ")";
        }
        const int petit = uchar(m_d[qsizetype(o->debut)]) & 0xF;
        quint64 taille = 0;
        switch (o->type) {
        case 0x0: taille = 0; break;
        case 0x1: case 0x2: case 0x3: taille = quint64(1) << petit; break;
        case 0x4: case 0x5: taille = o->longueur; break;
        case 0x6: taille = 2 * o->longueur; break;
        case 0x8: taille = quint64(petit) + 1; break;
        default: return std::nullopt;
        }
        if (o->corps + taille > m_table)
            return std::nullopt;
        // The form is the hex of marker through body, so the ASCII text "ab", built as 52 61 62,
        // gives "526162".
        return m_d.mid(qsizetype(o->debut), qsizetype(o->corps + taille - o->debut)).toHex();
    }

    std::optional<QString> texte(quint64 index) const
    {
        const auto o = objet(index);
        if (!o)
            return std::nullopt;
        // Type 0x5 is read as Latin-1 and type 0x6 as big-endian UTF-16 units of two bytes. Any
        // other type is not taken as a key.
        const quint64 taille = o->type == 0x6 ? 2 * o->longueur : o->longueur;
        const QByteArray corps = m_d.mid(qsizetype(o->corps), qsizetype(taille));
        if (o->type == 0x5)
            return QString::fromLatin1(corps);
        if (o->type != 0x6)
            return std::nullopt;
        QString t;
        for (qsizetype i = 0; i + 1 < corps.size(); i += 2)
            t.append(QChar(char16_t((uchar(corps[i]) << 8) | uchar(corps[i + 1]))));
        return t;
    }

private:
    quint64 entier(qsizetype position, int taille) const
    {
        quint64 v = 0;
        for (int i = 0; i < taille; ++i)
            v = (v << 8) | uchar(m_d[position + i]);
        return v;
    }

    const QByteArray &m_d;
    int m_tailleDecalage = 0;
    int m_tailleReference = 0;
    quint64 m_nombre = 0;
    quint64 m_racine = 0;
    quint64 m_table = 0;
};

} // namespace

quint64 ListeBinaireDeTest::ajouter(QByteArray objet)
{
    m_objets.append(std::move(objet));
    return quint64(m_objets.size() - 1);
}

quint64 ListeBinaireDeTest::reserver()
{
    // The slot holds one zero byte until definir replaces it, so assembler can lay the list out
    // even if it never does.
    return ajouter(QByteArray(1, '\0'));
}

void ListeBinaireDeTest::definir(quint64 index, QByteArray objet)
{
    // The index must be one that ajouter or reserver returned.
    m_objets[qsizetype(index)] = std::move(objet);
}

QByteArray ListeBinaireDeTest::references(const QList<quint64> &indices) const
{
    QByteArray o;
    for (quint64 i : indices)
        ajouterEntier(o, i, m_tailleReference);
    return o;
}

QByteArray ListeBinaireDeTest::tableau(const QList<quint64> &elements) const
{
    // Elements are object indices, so one index may appear twice or name the array itself.
    return marqueur(0xA, quint64(elements.size())) + references(elements);
}

QByteArray ListeBinaireDeTest::dictionnaire(const QList<std::pair<quint64, quint64>> &entrees) const
{
    QList<quint64> cles;
    QList<quint64> valeurs;
    for (const auto &[cle, valeur] : entrees) {
        cles.append(cle);
        valeurs.append(valeur);
    }
    // All key references come first, then all value references, in the order of the pairs.
    return marqueur(0xD, quint64(entrees.size())) + references(cles) + references(valeurs);
}

QByteArray ListeBinaireDeTest::texte(QByteArrayView ascii)
{
    return marqueur(0x5, quint64(ascii.size())) + ascii.toByteArray();
}

QByteArray ListeBinaireDeTest::assembler(quint64 racine) const
{
    QByteArray o = "bplist00";
    QList<quint64> decalages;
    for (const QByteArray &objet : m_objets) {
        decalages.append(quint64(o.size()));
        o.append(objet);
    }
    const quint64 table = quint64(o.size());
    for (quint64 d : decalages)
        ajouterEntier(o, d, 4);
    o.append(QByteArray(6, '\0'));
    o.append(char(4));
    o.append(char(m_tailleReference));
    ajouterEntier(o, quint64(m_objets.size()), 8);
    ajouterEntier(o, racine, 8);
    ajouterEntier(o, table, 8);
    return o;
}

std::optional<QMap<QString, QByteArray>> entreesBrutes(const QByteArray &document)
{
    Lecteur lecteur(document);
    if (!lecteur.ouvrir())
        return std::nullopt;
    const auto racine = lecteur.objet(lecteur.racine());
    if (!racine || racine->type != 0xD)
        return std::nullopt;
    QMap<QString, QByteArray> entrees;
    // Key i is the root's reference i and its value is reference longueur + i. A key that is not
    // text, or a value without a form, makes the whole answer nothing.
    for (quint64 i = 0; i < racine->longueur; ++i) {
        const auto cle = lecteur.texte(lecteur.reference(*racine, i));
        const auto valeur = lecteur.forme(lecteur.reference(*racine, racine->longueur + i));
        if (!cle || !valeur)
            return std::nullopt;
        entrees.insert(*cle, *valeur);
    }
    return entrees;
}

} // namespace Tessolin::Tests
