/*
 * Reads binary property lists in place and writes new ones. GrapheBinaire::ouvrir checks the
 * 32-byte trailer and the offset table once. Its objet, reference and octets then decode one
 * object at a time from the kept view, each keeping its positions before the offset table's start.
 * clesBinaireSimple first has LectureSimple walk the whole graph from the root to confirm that
 * only plain kinds occur, and only then converts the requested dictionary values. EcrivainBinaire
 * keeps leaves and containers in the order added, and terminer lays them out with an offset table
 * and a trailer in the layout ouvrir reads.
 */
#include "Plateforme/ListeProprieteBinaire.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace Tessolin::Plateforme {

namespace {

// The "bplist00" magic before any object, and the fixed-size trailer closing the document.
constexpr quint64 tailleEntete = 8;
constexpr quint64 tailleQueue = 32;

// The smallest of the widths 1, 2, 4 or 8 that holds the value: 0xFF needs 1, 0x1234 needs 2,
// 0x10000 needs 4.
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

// Appends the low `taille` bytes of the value, most significant first, so 0x0102 with taille 4
// gives 00 00 01 02.
void ajouterEntier(QByteArray &sortie, quint64 valeur, int taille)
{
    for (int i = taille - 1; i >= 0; --i)
        sortie.append(char((valeur >> (8 * i)) & 0xFF));
}

// The kinds whose length may follow the marker as an integer object.
bool longueurEtendue(int type)
{
    // Data, ASCII text, UTF-16 text, array, set and dictionary. For any other kind a low nibble of
    // 0xF is left in longueur as it is.
    return type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
}

} // namespace

std::optional<GrapheBinaire> GrapheBinaire::ouvrir(QByteArrayView octets)
{
    const auto taille = static_cast<quint64>(octets.size());
    // With at least 40 bytes, every fixed trailer read below stays inside the view.
    if (taille < tailleEntete + tailleQueue || !octets.startsWith(QByteArrayView("bplist00")))
        return std::nullopt;
    GrapheBinaire g;
    g.m_octets = octets;
    const quint64 queue = taille - tailleQueue;
    // Widths and positions come straight from the document and are used only once the checks below
    // pass.
    g.m_tailleDecalage = static_cast<uchar>(octets[queue + 6]);
    g.m_tailleReference = static_cast<uchar>(octets[queue + 7]);
    g.m_nombre = g.entier(queue + 8, 8);
    g.m_racine = g.entier(queue + 16, 8);
    g.m_table = g.entier(queue + 24, 8);
    // The offset table must start after the header and end before the trailer, with room for every
    // offset. Dividing instead of multiplying keeps a huge count from overflowing. With 10 objects
    // and 2-byte offsets, at least 20 bytes must separate the table from the trailer.
    if (g.m_tailleDecalage < 1 || g.m_tailleDecalage > 8 || g.m_tailleReference < 1 || g.m_tailleReference > 8
        || g.m_nombre == 0 || g.m_racine >= g.m_nombre || g.m_table < tailleEntete || g.m_table >= queue
        || g.m_nombre > (queue - g.m_table) / static_cast<quint64>(g.m_tailleDecalage))
        return std::nullopt;
    return g;
}

// Big-endian and without bounds checks of its own: each caller has already kept position + taille
// within the table or the trailer.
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
    // The object must start after the header and before the offset table, which also keeps its
    // marker byte readable.
    o.debut = entier(m_table + index * static_cast<quint64>(m_tailleDecalage), m_tailleDecalage);
    if (o.debut < tailleEntete || o.debut >= m_table)
        return std::nullopt;
    o.marqueur = static_cast<uchar>(m_octets[static_cast<qsizetype>(o.debut)]);
    o.contenu = o.debut + 1;
    o.longueur = o.marqueur & 0x0F;
    // A low nibble of 0xF means the length follows as an integer object with marker 0x1n and 2^n
    // bytes, where n above 3 is refused. For example, AF 11 01 2C is an array of 300 elements, and
    // contenu then points past the 2C.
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
        // Comparing longueur with the room first keeps the product from overflowing. A dictionary
        // needs two references per entry, so 3 entries with 1-byte references need 6 bytes before
        // the table.
        if (o.longueur > place || o.longueur * references > place / static_cast<quint64>(m_tailleReference))
            return std::nullopt;
    }
    return o;
}

quint64 GrapheBinaire::nombreReferences(const Objet &objet) const noexcept
{
    if (!objet.conteneur())
        return 0;
    // A dictionary's keys sit at ranks 0 to longueur-1 and its values at longueur to 2·longueur-1.
    return objet.dictionnaire() ? 2 * objet.longueur : objet.longueur;
}

std::optional<quint64> GrapheBinaire::reference(const Objet &objet, quint64 rang) const
{
    if (rang >= nombreReferences(objet))
        return std::nullopt;
    // The rank bound and objet's room check keep this read inside the reference area. The index
    // read is still checked against the object count.
    const quint64 index = entier(objet.contenu + rang * static_cast<quint64>(m_tailleReference), m_tailleReference);
    if (index >= m_nombre)
        return std::nullopt;
    return index;
}

std::optional<QByteArrayView> GrapheBinaire::octets(const Objet &feuille) const
{
    // The body size comes from the low nibble or from the length, depending on the kind. An
    // integer marked 0x12 has 4 body bytes, and a UTF-16 text of 3 characters has 6.
    const int petit = feuille.marqueur & 0x0F;
    quint64 corps = 0;
    switch (feuille.type()) {
    case 0x0:
        // Only null (0x00), false (0x08) and true (0x09) are accepted, and none of them has a
        // body.
        if (petit != 0x0 && petit != 0x8 && petit != 0x9)
            return std::nullopt;
        break;
    case 0x1:
        // Integers of 1, 2, 4, 8 or 16 bytes.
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
        // Bounding the length by the table keeps the doubling below from overflowing.
        if (feuille.longueur > m_table)
            return std::nullopt;
        corps = 2 * feuille.longueur;
        break;
    case 0x8:
        // A UID holds one more byte than its low nibble, so from 1 to 16 bytes.
        corps = static_cast<quint64>(petit) + 1;
        break;
    default:
        return std::nullopt;
    }
    if (corps > m_table - feuille.contenu)
        return std::nullopt;
    const quint64 fin = feuille.contenu + corps;
    // The view starts at the marker, so callers slice off contenu - debut to reach the body.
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
    // Pure ASCII decodes to the same characters as UTF-8.
    if (objet.type() == 0x5)
        return QString::fromUtf8(corps);
    // Big-endian code units are copied one per character as they stand.
    QString texte(corps.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i)
        texte[i] = QChar(qFromBigEndian<quint16>(corps.data() + 2 * i));
    return texte;
}

namespace {

// Keeps the graph by reference and one visited flag per object, so it must not outlive that
// GrapheBinaire. Every index passed to it must be below nombre().
class LectureSimple
{
public:
    explicit LectureSimple(const GrapheBinaire &graphe)
        : m_graphe(graphe)
        , m_vus(graphe.nombre())
    {
    }

    // Whether the object and all it refers to are of the plain kinds, each object looked at once.
    bool simple(quint64 index)
    {
        // An object is marked before its children are examined, so shared objects and cycles are
        // walked once and the recursion ends. A revisit answers true and leaves the verdict to the
        // first visit.
        if (m_vus[index])
            return true;
        m_vus[index] = true;
        const auto objet = m_graphe.objet(index);
        if (!objet)
            return false;
        const int petit = objet->marqueur & 0x0F;
        switch (objet->type()) {
        case 0x0:
            // Null is refused; only the two booleans pass.
            return petit == 0x8 || petit == 0x9;
        case 0x1:
            // 16-byte integers (low nibble 4) are refused, so every integer that passes fits 64
            // bits.
            return petit <= 3 && m_graphe.octets(*objet);
        case 0x2:
        case 0x3:
        case 0x4:
            return m_graphe.octets(*objet).has_value();
        case 0x5:
            return ascii(*objet).has_value();
        case 0x6:
            return utf16Simple(*objet);
        // Sets (0xC) and UIDs (0x8) fall to default and make the document not plain.
        case 0xA:
        case 0xD:
            for (quint64 rang = 0; rang < m_graphe.nombreReferences(*objet); ++rang) {
                const auto enfant = m_graphe.reference(*objet, rang);
                // For a dictionary, the ranks below longueur are keys, and each key must also be
                // an ASCII text.
                const bool cle = objet->dictionnaire() && rang < objet->longueur;
                if (!enfant || !simple(*enfant) || (cle && !texteCle(*enfant)))
                    return false;
            }
            return true;
        default:
            return false;
        }
    }

    std::optional<QByteArrayView> texteCle(quint64 index) const
    {
        const auto objet = m_graphe.objet(index);
        return objet && objet->type() == 0x5 ? ascii(*objet) : std::nullopt;
    }

    // A text, an integer or a boolean, as libplist's tree converts it; nothing for another kind.
    std::optional<QVariant> valeur(quint64 index) const
    {
        const auto objet = m_graphe.objet(index);
        if (!objet)
            return std::nullopt;
        switch (objet->type()) {
        case 0x0:
            // Only 0x09 is true. In clesBinaireSimple, simple() has already refused every other
            // singleton.
            return QVariant(objet->marqueur == 0x09);
        case 0x1: {
            const auto octets = m_graphe.octets(*objet);
            if (!octets)
                return std::nullopt;
            quint64 entier = 0;
            // Starts at 1 to skip the marker and accumulates big-endian, so the bytes 11 01 2C
            // give 300.
            for (qsizetype i = 1; i < octets->size(); ++i)
                entier = (entier << 8) | static_cast<uchar>((*octets)[i]);
            // Stored as the 64-bit pattern it reads as.
            return QVariant(static_cast<qint64>(entier));
        }
        case 0x5: {
            const auto texte = ascii(*objet);
            if (!texte)
                return std::nullopt;
            return QVariant(QString::fromUtf8(texte->data(), texte->size()));
        }
        default:
            // Reals, dates, data and containers answer nothing, so clesBinaireSimple refuses a
            // requested key that holds one.
            return std::nullopt;
        }
    }

private:
    // The body, as a view into the document, of a text holding neither NUL nor any byte of 0x80 or
    // above.
    std::optional<QByteArrayView> ascii(const GrapheBinaire::Objet &objet) const
    {
        const auto octets = m_graphe.octets(objet);
        if (!octets)
            return std::nullopt;
        const QByteArrayView corps = octets->sliced(static_cast<qsizetype>(objet.contenu - objet.debut));
        for (const char c : corps) {
            if (c == '\0' || static_cast<uchar>(c) >= 0x80)
                return std::nullopt;
        }
        return corps;
    }

    bool utf16Simple(const GrapheBinaire::Objet &objet) const
    {
        const auto octets = m_graphe.octets(objet);
        if (!octets)
            return false;
        const QByteArrayView corps = octets->sliced(static_cast<qsizetype>(objet.contenu - objet.debut));
        // libplist refuses an empty one.
        if (corps.isEmpty())
            return false;
        // Code units are big-endian. A high surrogate must be followed by a low one, which the
        // extra step of 2 consumes, so D83D DE00 passes while a lone DE00 fails.
        for (qsizetype i = 0; i + 1 < corps.size(); i += 2) {
            const auto unite = static_cast<quint16>(static_cast<uchar>(corps[i]) << 8 | static_cast<uchar>(corps[i + 1]));
            if (unite == 0 || (unite >= 0xDC00 && unite <= 0xDFFF))
                return false;
            if (unite >= 0xD800 && unite <= 0xDBFF) {
                i += 2;
                if (i + 1 >= corps.size())
                    return false;
                const auto bas = static_cast<quint16>(static_cast<uchar>(corps[i]) << 8 | static_cast<uchar>(corps[i + 1]));
                if (bas < 0xDC00 || bas > 0xDFFF)
                    return false;
            }
        }
        return true;
    }

    const GrapheBinaire &m_graphe;
    std::vector<bool> m_vus;
};

// ouvrir also accepts widths 3, 5, 6 and 7; this reader answers nothing for them.
bool tailleSimple(int taille)
{
    return taille == 1 || taille == 2 || taille == 4 || taille == 8;
}

} // namespace

// The whole graph goes through simple() before any key is read, so each dereference below rests on
// references already proven valid and keys already proven ASCII.
std::optional<QVariantMap> clesBinaireSimple(QByteArrayView octets, std::span<const char *const> cles)
{
    const auto graphe = GrapheBinaire::ouvrir(octets);
    if (!graphe || !tailleSimple(graphe->tailleDecalage()) || !tailleSimple(graphe->tailleReference()))
        return std::nullopt;
    const auto racine = graphe->objet(graphe->racine());
    LectureSimple lecture(*graphe);
    if (!racine || !racine->dictionnaire() || !lecture.simple(graphe->racine()))
        return std::nullopt;
    QVariantMap resultat;
    for (quint64 rang = 0; rang < racine->longueur; ++rang) {
        const auto cle = lecture.texteCle(*graphe->reference(*racine, rang));
        for (const char *voulue : cles) {
            // Each document key is compared with every requested name. A second match for the same
            // name, whether from a repeated document key or a repeated request, makes the answer
            // nothing.
            if (*cle != QByteArrayView(voulue))
                continue;
            const QString nom = QString::fromUtf8(voulue);
            const auto valeur = lecture.valeur(*graphe->reference(*racine, racine->longueur + rang));
            if (!valeur || resultat.contains(nom))
                return std::nullopt;
            resultat.insert(nom, *valeur);
        }
    }
    // Requested keys absent from the document are simply missing from the map.
    return resultat;
}

quint64 EcrivainBinaire::feuille(QByteArrayView octets)
{
    // The leaf's bytes are copied and stored with type 0. The returned index is the object's place
    // in the object table that terminer writes.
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
    // References are as wide as the largest index: 256 objects fit in 1 byte, and 257 need 2.
    const int tailleReference = octetsPour(nombre - 1);
    QByteArray sortie("bplist00");
    QList<quint64> decalages;
    decalages.reserve(m_objets.size());
    for (const Element &e : m_objets) {
        // Objects are written in the order added, and each offset is recorded before its bytes.
        decalages.append(static_cast<quint64>(sortie.size()));
        if (e.type == 0) {
            sortie.append(e.feuille);
            continue;
        }
        const auto references = static_cast<quint64>(e.references.size());
        // A dictionary's marker counts entries, which is half its references.
        const quint64 longueur = e.type == 0xD ? references / 2 : references;
        // Lengths up to 14 fit in the marker. From 15 on, the low nibble is 0xF and an integer
        // object follows whose nibble is the log2 of its width, so a 20-entry dictionary starts DF
        // 10 14.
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
    // Offsets only grow, so the widest is the last one, and its width sets that of the whole
    // offset table.
    const quint64 dernier = decalages.isEmpty() ? 0 : *std::max_element(decalages.cbegin(), decalages.cend());
    const int tailleDecalage = octetsPour(dernier);
    for (quint64 d : decalages)
        ajouterEntier(sortie, d, tailleDecalage);
    // Six zero bytes, the two widths, then the count, the root and the table position on 8 bytes
    // each, in the order ouvrir reads them.
    sortie.append(QByteArray(6, '\0'));
    sortie.append(char(tailleDecalage));
    sortie.append(char(tailleReference));
    ajouterEntier(sortie, nombre, 8);
    ajouterEntier(sortie, racine, 8);
    ajouterEntier(sortie, table, 8);
    return sortie;
}

} // namespace Tessolin::Plateforme
