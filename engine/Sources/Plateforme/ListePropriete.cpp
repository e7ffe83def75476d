/*
 * Turns property-list documents into QVariant trees and back through libplist. Every read goes
 * through examiner(), which bounds the size and runs xmlAcceptable or binaireAcceptable before
 * parser() hands the bytes to libplist. versVariant() then converts the tree, and lisible() makes
 * the same check without building anything. lireCles() tries the simple readers before the tree.
 * remplacerCle() rebuilds a binary document by copying its objects with Copie from GrapheBinaire
 * into EcrivainBinaire, so shared objects are written once.
 */
#include "Plateforme/ListePropriete.h"

#include "Plateforme/ExamenListePropriete.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/ListeProprieteBinaire.h"
#include "Plateforme/ListeProprieteXmlSimple.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Tessolin::Plateforme {

namespace {

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr qint64 epoque2001 = 978307200;

// Depth 0 is the root. A node deeper than this is unreadable, so a long chain of nested containers
// ends in failure instead of ever deeper recursion.
constexpr int profondeurMax = imbricationMaxPropriete;

// Lets a unique_ptr own a libplist node, so the tree is freed on every return path.
struct Liberateur {
    void operator()(plist_t p) const { plist_free(p); }
};
using Noeud = std::unique_ptr<void, Liberateur>;

// Each case reads the value through libplist's getters. Containers recurse one level deeper, and a
// child that fails makes the whole result nothing.
std::optional<QVariant> versVariant(plist_t noeud, int profondeur)
{
    if (!noeud || profondeur > profondeurMax)
        return std::nullopt;
    switch (plist_get_node_type(noeud)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(noeud, &v);
        return QVariant(v != 0);
    }
    // Example: a stored 0xFFFFFFFFFFFFFFFF comes back as -1.
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(noeud, &v);
        // Property-list integers are signed 64-bit numbers stored in their two's complement.
        return QVariant(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(noeud, &v);
        return QVariant(v);
    }
    case PLIST_STRING: {
        uint64_t longueur = 0;
        const char *texte = plist_get_string_ptr(noeud, &longueur);
        // A string with no text pointer reads as an empty QString.
        if (!texte)
            return QVariant(QString());
        return QVariant(QString::fromUtf8(texte, static_cast<qsizetype>(longueur)));
    }
    case PLIST_DATA: {
        uint64_t longueur = 0;
        const char *octets = plist_get_data_ptr(noeud, &longueur);
        // A null data pointer gives an empty QByteArray instead of a read from it.
        return QVariant(QByteArray(octets ? octets : "", octets ? static_cast<qsizetype>(longueur) : 0));
    }
    case PLIST_DATE: {
        int32_t secondes = 0;
        int32_t micro = 0;
        plist_get_date_val(noeud, &secondes, &micro);
        // Example: secondes 0 and micro 500000 give 978307200 × 1000 + 500 = 978307200500 ms, half
        // a second into 2001 UTC. Microseconds below a millisecond are dropped.
        const qint64 ms = (epoque2001 + secondes) * 1000 + micro / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList liste;
        const uint32_t n = plist_array_get_size(noeud);
        liste.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto element = versVariant(plist_array_get_item(noeud, i), profondeur + 1);
            if (!element)
                return std::nullopt;
            liste.append(std::move(*element));
        }
        return QVariant(liste);
    }
    case PLIST_DICT: {
        QVariantMap dictionnaire;
        plist_dict_iter it = nullptr;
        // An iterator that cannot be made reads as an empty dictionary.
        plist_dict_new_iter(noeud, &it);
        if (!it)
            return QVariant(dictionnaire);
        for (;;) {
            char *cle = nullptr;
            plist_t valeur = nullptr;
            // Each call hands over an allocated key, freed below with free(); a null value marks
            // the end.
            plist_dict_next_item(noeud, it, &cle, &valeur);
            if (!valeur) {
                std::free(cle);
                break;
            }
            auto element = versVariant(valeur, profondeur + 1);
            QString nom = cle ? QString::fromUtf8(cle) : QString();
            std::free(cle);
            if (!element) {
                // The iterator is freed on this early return as well.
                std::free(it);
                return std::nullopt;
            }
            // A key repeated in the document replaces its earlier value, so the last one wins.
            dictionnaire.insert(nom, std::move(*element));
        }
        std::free(it);
        return QVariant(dictionnaire);
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(noeud, &v);
        return QVariant(static_cast<qint64>(v));
    }
    // Any other node kind makes the whole document unreadable.
    default:
        return std::nullopt;
    }
}

// Whether versVariant reads the node and all below it: the kinds it knows, no deeper than it goes.
// The same walk without a single allocation.
bool lisible(plist_t noeud, int profondeur)
{
    if (!noeud || profondeur > profondeurMax)
        return false;
    switch (plist_get_node_type(noeud)) {
    // These cases must stay the ones versVariant accepts, or lireCles would judge a document
    // differently from the whole reading.
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_STRING:
    case PLIST_DATA:
    case PLIST_DATE:
    case PLIST_UID:
        return true;
    case PLIST_ARRAY: {
        const uint32_t n = plist_array_get_size(noeud);
        for (uint32_t i = 0; i < n; ++i) {
            if (!lisible(plist_array_get_item(noeud, i), profondeur + 1))
                return false;
        }
        return true;
    }
    case PLIST_DICT: {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(noeud, &it);
        if (!it)
            return true;
        bool lu = true;
        for (;;) {
            plist_t valeur = nullptr;
            // No key is asked for, so nothing is allocated per entry.
            plist_dict_next_item(noeud, it, nullptr, &valeur);
            if (!valeur)
                break;
            if (!lisible(valeur, profondeur + 1)) {
                lu = false;
                break;
            }
        }
        std::free(it);
        return lu;
    }
    default:
        return false;
    }
}

// Builds a new node that the caller owns, or nullptr for a type with no property-list form or a
// tree nested past the bound; a null child fails its whole container.
plist_t depuisVariant(const QVariant &valeur, int profondeur)
{
    if (profondeur > profondeurMax)
        return nullptr;
    switch (valeur.metaType().id()) {
    case QMetaType::QString:
        return plist_new_string(valeur.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(valeur.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Every integer type goes through toLongLong and is stored as its two's complement: -1
        // becomes 0xFFFFFFFFFFFFFFFF, which versVariant turns back into -1.
        return plist_new_uint(static_cast<uint64_t>(valeur.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(valeur.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray octets = valeur.toByteArray();
        return plist_new_data(octets.constData(), static_cast<uint64_t>(octets.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = valeur.toDateTime().toMSecsSinceEpoch() - epoque2001 * 1000;
        // Seconds round toward negative infinity so that the microseconds stay within [0, 999000].
        // Example: ms = -1500 gives secondes = -((1500 + 999) / 1000) = -2 and micro = (-1500 +
        // 2000) × 1000 = 500000.
        const qint64 secondes = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        // A date whose seconds from 2001 fall outside the int32 range has no node.
        if (secondes < std::numeric_limits<int32_t>::min() || secondes > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(static_cast<int32_t>(secondes), static_cast<int32_t>((ms - secondes * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // `liste` owns the array until release(), so a failing child frees everything built so
        // far, along with the children already appended.
        Noeud liste(plist_new_array());
        for (const QVariant &element : valeur.toList()) {
            plist_t enfant = depuisVariant(element, profondeur + 1);
            if (!enfant)
                return nullptr;
            plist_array_append_item(liste.get(), enfant);
        }
        return liste.release();
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Noeud dictionnaire(plist_new_dict());
        // A QVariantHash arrives here as a QVariantMap through toMap().
        const QVariantMap entrees = valeur.toMap();
        for (auto it = entrees.cbegin(); it != entrees.cend(); ++it) {
            plist_t enfant = depuisVariant(it.value(), profondeur + 1);
            if (!enfant)
                return nullptr;
            plist_dict_set_item(dictionnaire.get(), it.key().toUtf8().constData(), enfant);
        }
        return dictionnaire.release();
    }
    default:
        return nullptr;
    }
}

bool estBinaire(const QByteArray &octets)
{
    // Callers reach this only with documents within tailleMaxPropriete, so the size fits in
    // uint32.
    return plist_is_binary(octets.constData(), static_cast<uint32_t>(octets.size())) != 0;
}

enum class Examen { refuse, xml, binaire };

// The only way a document is read: examined first, whoever reads it then.
Examen examiner(const QByteArray &octets)
{
    // The same bound the file readers below pass to lireFichierBorne.
    if (octets.isEmpty() || octets.size() > tailleMaxPropriete)
        return Examen::refuse;
    // Any document that is not binary is judged as XML, and whatever is neither fails that
    // examination.
    if (estBinaire(octets))
        return binaireAcceptable(octets) ? Examen::binaire : Examen::refuse;
    return xmlAcceptable(octets) ? Examen::xml : Examen::refuse;
}

Noeud parser(const QByteArray &octets, Examen examen)
{
    // The cast is exact because an accepted document is at most tailleMaxPropriete bytes. A
    // refused document reaches neither parser, and like a failed parse it leaves `racine` null,
    // giving an empty Noeud.
    const auto longueur = static_cast<uint32_t>(octets.size());
    plist_t racine = nullptr;
    if (examen == Examen::binaire)
        plist_from_bin(octets.constData(), longueur, &racine);
    else if (examen == Examen::xml)
        plist_from_xml(octets.constData(), longueur, &racine);
    return Noeud(racine);
}

Noeud lireNoeud(const QByteArray &octets)
{
    return parser(octets, examiner(octets));
}

QByteArray enBinaire(plist_t noeud)
{
    char *sortie = nullptr;
    uint32_t longueur = 0;
    // When libplist writes nothing, the result is an empty QByteArray.
    plist_to_bin(noeud, &sortie, &longueur);
    QByteArray octets;
    if (sortie)
        octets = QByteArray(sortie, static_cast<qsizetype>(longueur));
    plist_to_bin_free(sortie);
    return octets;
}

// Copies an object and what it refers to, each object once, so shared objects stay shared.
class Copie
{
public:
    Copie(const GrapheBinaire &graphe, EcrivainBinaire &ecrivain)
        : m_graphe(graphe)
        , m_ecrivain(ecrivain)
    {
    }

    // Returns the index of the copy in the writer. `m_faits` maps each source index to its copy,
    // so an object referred to many times is written once. It is consulted before the depth check,
    // so a shared object met deeper than before is still reused.
    std::optional<quint64> objet(quint64 index, int profondeur = 0)
    {
        if (const auto fait = m_faits.constFind(index); fait != m_faits.cend())
            return *fait;
        const auto o = m_graphe.objet(index);
        // An object enters m_faits only after its children, so a reference cycle keeps descending
        // until this depth bound fails it.
        if (!o || profondeur > profondeurMax)
            return std::nullopt;
        quint64 copie = 0;
        if (o->conteneur()) {
            QList<quint64> references;
            for (quint64 i = 0; i < m_graphe.nombreReferences(*o); ++i) {
                const auto reference = m_graphe.reference(*o, i);
                const auto enfant = reference ? objet(*reference, profondeur + 1) : std::nullopt;
                if (!enfant)
                    return std::nullopt;
                references.append(*enfant);
            }
            // The copied references keep their source order, and the container keeps its type.
            copie = m_ecrivain.conteneur(o->type(), std::move(references));
        } else {
            const auto octets = m_graphe.octets(*o);
            if (!octets)
                return std::nullopt;
            // A leaf is copied as its encoded bytes, untouched.
            copie = m_ecrivain.feuille(*octets);
        }
        m_faits.insert(index, copie);
        return copie;
    }

private:
    const GrapheBinaire &m_graphe;
    EcrivainBinaire &m_ecrivain;
    QHash<quint64, quint64> m_faits;
};

} // namespace

std::optional<QVariant> lirePropriete(const QByteArray &octets)
{
    const Noeud racine = lireNoeud(octets);
    if (!racine)
        return std::nullopt;
    return versVariant(racine.get(), 0);
}

std::optional<QVariant> lireFichierPropriete(const QString &chemin)
{
    // Links are followed here; the variants that take Liens let the caller refuse them.
    const auto octets = lireFichierBorne(chemin, tailleMaxPropriete);
    if (!octets)
        return std::nullopt;
    return lirePropriete(*octets);
}

std::optional<QVariantMap> lireDictionnaire(const QByteArray &octets)
{
    auto racine = lirePropriete(octets);
    // Any root other than a dictionary, an array for instance, gives nothing.
    if (!racine || racine->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return racine->toMap();
}

std::optional<QVariantMap> lireFichierDictionnaire(const QString &chemin, Liens liens)
{
    const auto octets = lireFichierBorne(chemin, tailleMaxPropriete, liens);
    if (!octets)
        return std::nullopt;
    return lireDictionnaire(*octets);
}

std::optional<QVariantMap> lireCles(const QByteArray &octets, std::span<const char *const> cles)
{
    // One examination serves both the simple readers and the full parse.
    const Examen examen = examiner(octets);
    if (examen == Examen::xml) {
        // An answer from a simple reader is returned as it is; otherwise the same bytes go through
        // the full tree.
        if (auto simple = clesXmlSimple(octets, cles))
            return simple;
    } else if (examen == Examen::binaire) {
        if (auto simple = clesBinaireSimple(octets, cles))
            return simple;
    }
    // A refused document yields a null root here, and so nothing.
    const Noeud racine = parser(octets, examen);
    if (!racine || plist_get_node_type(racine.get()) != PLIST_DICT)
        return std::nullopt;
    QVariantMap dictionnaire;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(racine.get(), &it);
    // A dictionary whose iterator cannot be made reads as empty, as in versVariant.
    if (!it)
        return dictionnaire;
    // The last of a key repeated wins, as in the whole reading.
    std::vector<plist_t> retenues(cles.size(), nullptr);
    bool lu = true;
    for (;;) {
        plist_t valeur = nullptr;
        plist_dict_next_item(racine.get(), it, nullptr, &valeur);
        if (!valeur)
            break;
        // Every value is checked, asked for or not, so a document the whole reading refuses is
        // refused here too. The depth is 1 because these values sit just under the root.
        if (!lisible(valeur, 1)) {
            lu = false;
            break;
        }
        const plist_t cle = plist_dict_item_get_key(valeur);
        if (!cle)
            continue;
        // A key that opens on a byte-order mark needs its text; the others compare in place.
        char *avecMarque = nullptr;
        // Only the key's first three bytes are compared with the byte-order mark.
        if (plist_key_val_compare_with_size(cle, "\xEF\xBB\xBF", 3) == 0)
            plist_get_key_val(cle, &avecMarque);
        for (size_t i = 0; i < cles.size(); ++i) {
            // A later match overwrites `retenues[i]`, so the last of a repeated key is kept. One
            // entry can fill several slots when `cles` repeats a name.
            if (avecMarque ? cleDemandee(avecMarque, cles[i]) : plist_key_val_compare(cle, cles[i]) == 0)
                retenues[i] = valeur;
        }
        std::free(avecMarque);
    }
    std::free(it);
    if (!lu)
        return std::nullopt;
    for (size_t i = 0; i < cles.size(); ++i) {
        if (!retenues[i])
            continue;
        // Only the kept values are converted, at depth 1 like the check.
        std::optional<QVariant> valeur = versVariant(retenues[i], 1);
        if (!valeur)
            return std::nullopt;
        // The result is keyed by the name as given in `cles`, whatever form matched in the
        // document.
        dictionnaire.insert(QString::fromUtf8(cles[i]), std::move(*valeur));
    }
    return dictionnaire;
}

std::optional<QVariantMap> lireFichierCles(const QString &chemin, Liens liens, std::span<const char *const> cles)
{
    const auto octets = lireFichierBorne(chemin, tailleMaxPropriete, liens);
    if (!octets)
        return std::nullopt;
    return lireCles(*octets, cles);
}

QByteArray ecrirePropriete(const QVariant &racine, FormatPropriete format)
{
    // A value with no property-list form, or one nested too deep, writes nothing, and the caller
    // gets an empty QByteArray.
    Noeud noeud(depuisVariant(racine, 0));
    if (!noeud)
        return {};
    char *sortie = nullptr;
    uint32_t longueur = 0;
    QByteArray octets;
    if (format == FormatPropriete::xml) {
        plist_to_xml(noeud.get(), &sortie, &longueur);
        if (sortie)
            octets = QByteArray(sortie, static_cast<qsizetype>(longueur));
        plist_to_xml_free(sortie);
    } else {
        octets = enBinaire(noeud.get());
    }
    return octets;
}

// With a value, sets `cle`; with none, removes every entry of `cle`. The document must read fully
// as a dictionary, and the output is binary and is read back before it is returned.
std::optional<QByteArray> remplacerCle(const QByteArray &document, const QString &cle,
                                       const std::optional<QVariant> &valeur)
{
    QByteArray base = document;
    {
        // The braces free libplist's tree once the check and the conversion from XML to binary are
        // done.
        const Noeud racine = lireNoeud(document);
        if (!racine || plist_get_node_type(racine.get()) != PLIST_DICT || !versVariant(racine.get(), 0))
            return std::nullopt;
        // Nothing of what libplist read from XML is lost on the way from its tree to binary.
        if (!estBinaire(document))
            base = enBinaire(racine.get());
    }
    QByteArray ajout;
    if (valeur) {
        // The new entry is encoded as a binary dictionary of one entry, so its key and value can
        // be copied as objects.
        ajout = ecrirePropriete(QVariantMap{{cle, *valeur}}, FormatPropriete::binaire);
        if (ajout.isEmpty())
            return std::nullopt;
    }

    // From here on the document is binary, and its object graph is walked and copied, not parsed
    // again.
    const auto graphe = GrapheBinaire::ouvrir(base);
    const auto racine = graphe ? graphe->objet(graphe->racine()) : std::nullopt;
    if (!racine || !racine->dictionnaire())
        return std::nullopt;
    EcrivainBinaire ecrivain;
    Copie copie(*graphe, ecrivain);
    QList<quint64> cles;
    QList<quint64> valeurs;
    // With no value there is nothing to place, so every entry of `cle` is simply skipped.
    bool pose = !valeur;
    // Copies the new key and value out of `ajout` into the same writer. A separate Copie is needed
    // because its indices belong to another graph. In a dictionary of one entry, reference 0 is
    // the key and reference 1 the value.
    const auto poser = [&] {
        pose = true;
        const auto grapheAjout = GrapheBinaire::ouvrir(ajout);
        const auto entree = grapheAjout ? grapheAjout->objet(grapheAjout->racine()) : std::nullopt;
        if (!entree || !entree->dictionnaire() || entree->longueur != 1)
            return false;
        Copie copieAjout(*grapheAjout, ecrivain);
        const auto indexCle = grapheAjout->reference(*entree, 0);
        const auto indexValeur = grapheAjout->reference(*entree, 1);
        const auto c = indexCle ? copieAjout.objet(*indexCle) : std::nullopt;
        const auto v = indexValeur ? copieAjout.objet(*indexValeur) : std::nullopt;
        if (!c || !v)
            return false;
        cles.append(*c);
        valeurs.append(*v);
        return true;
    };
    // A dictionary's references hold its keys first and its values after. With longueur 3, entry 1
    // has its key at reference 1 and its value at reference 4.
    for (quint64 i = 0; i < racine->longueur; ++i) {
        const auto indexCle = graphe->reference(*racine, i);
        const auto indexValeur = graphe->reference(*racine, racine->longueur + i);
        const auto objetCle = indexCle ? graphe->objet(*indexCle) : std::nullopt;
        const auto texteCle = objetCle ? graphe->texte(*objetCle) : std::nullopt;
        // A key that is not text, or a missing value reference, fails the whole replacement.
        if (!texteCle || !indexValeur)
            return std::nullopt;
        if (*texteCle == cle) {
            // The new value takes the place of the first entry of that key.
            if (!pose && !poser())
                return std::nullopt;
            // Later entries with the same key are dropped.
            continue;
        }
        // Through the one shared Copie, an object used by several entries is written once in the
        // output.
        const auto c = copie.objet(*indexCle);
        const auto v = copie.objet(*indexValeur);
        if (!c || !v)
            return std::nullopt;
        cles.append(*c);
        valeurs.append(*v);
    }
    // A key absent from the document is added after all the others.
    if (!pose && !poser())
        return std::nullopt;
    // Keys then values, the same layout the loop read; `cles + valeurs` joins the two lists.
    const quint64 nouvelleRacine = ecrivain.conteneur(0xD, cles + valeurs);
    QByteArray sortie = ecrivain.terminer(nouvelleRacine);
    // The output must read back as a dictionary through the full examination, or it is not
    // returned.
    if (!lireDictionnaire(sortie))
        return std::nullopt;
    return sortie;
}

} // namespace Tessolin::Plateforme
