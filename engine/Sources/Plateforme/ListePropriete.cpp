#include "Plateforme/ListePropriete.h"

#include "Plateforme/Fichiers.h"

#include <QDateTime>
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

// Deeper trees than this are refused: the parser and the tree walks below recurse.
constexpr int profondeurMax = 128;

struct Liberateur {
    void operator()(plist_t p) const { plist_free(p); }
};
using Noeud = std::unique_ptr<void, Liberateur>;

// A cheap look at the nesting of an XML document before the recursive parser sees it.
bool profondeurXmlAcceptable(const QByteArray &octets)
{
    int profondeur = 0;
    const char *p = octets.constData();
    const char *fin = p + octets.size();
    while (p < fin) {
        p = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(fin - p)));
        if (!p)
            break;
        ++p;
        const bool fermante = p < fin && *p == '/';
        const char *nom = fermante ? p + 1 : p;
        auto commencePar = [&](const char *mot, size_t n) {
            return static_cast<size_t>(fin - nom) >= n && std::memcmp(nom, mot, n) == 0;
        };
        const bool conteneur = commencePar("array", 5) || commencePar("dict", 4);
        if (!conteneur)
            continue;
        const char *q = static_cast<const char *>(std::memchr(nom, '>', static_cast<size_t>(fin - nom)));
        const bool vide = q && q > nom && q[-1] == '/';
        if (fermante)
            --profondeur;
        else if (!vide && ++profondeur > profondeurMax)
            return false;
    }
    return true;
}

quint64 entierGrosBoutiste(const uchar *p, int taille)
{
    quint64 v = 0;
    for (int i = 0; i < taille; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The binary parser recurses too: walk the object graph first, without recursion, and refuse
// a document whose containers nest deeper than the bound or refer back to themselves.
bool profondeurBinaireAcceptable(const QByteArray &octets)
{
    const auto *debut = reinterpret_cast<const uchar *>(octets.constData());
    const quint64 taille = static_cast<quint64>(octets.size());
    constexpr quint64 tailleEntete = 8;
    constexpr quint64 tailleQueue = 32;
    if (taille < tailleEntete + tailleQueue)
        return false;
    const uchar *queue = debut + taille - tailleQueue;
    const int tailleDecalage = queue[6];
    const int tailleReference = queue[7];
    const quint64 nombre = entierGrosBoutiste(queue + 8, 8);
    const quint64 racine = entierGrosBoutiste(queue + 16, 8);
    const quint64 table = entierGrosBoutiste(queue + 24, 8);
    if (tailleDecalage < 1 || tailleDecalage > 8 || tailleReference < 1 || tailleReference > 8 || nombre == 0
        || racine >= nombre || table >= taille - tailleQueue
        || nombre > (taille - tailleQueue - table) / static_cast<quint64>(tailleDecalage))
        return false;

    auto decalage = [&](quint64 objet) { return entierGrosBoutiste(debut + table + objet * tailleDecalage, tailleDecalage); };

    // The length or count in an object's marker (its low four bits, or the integer object that
    // follows when they are all set) and where the object's content starts; nothing when that
    // integer is malformed.
    struct Compte {
        quint64 valeur = 0;
        quint64 suite = 0;
    };
    auto compte = [&](quint64 position) -> std::optional<Compte> {
        Compte c{static_cast<quint64>(debut[position] & 0x0F), position + 1};
        if (c.valeur == 0x0F) {
            if (c.suite >= table || (debut[c.suite] >> 4) != 0x1)
                return std::nullopt;
            const int octets = 1 << (debut[c.suite] & 0x0F);
            if (octets > 8 || c.suite + 1 + octets > table)
                return std::nullopt;
            c.valeur = entierGrosBoutiste(debut + c.suite + 1, octets);
            c.suite += 1 + octets;
        }
        return c;
    };

    // The parser's key accessor asserts that a key holds no NUL: such a key, or a key that is
    // not a text at all, makes the document unreadable instead.
    auto cleAcceptable = [&](quint64 position) {
        if (position < tailleEntete || position >= table)
            return false;
        const uchar marqueur = debut[position];
        const int type = marqueur >> 4;
        if (type != 0x5 && type != 0x6)
            return false;
        const auto longueurLue = compte(position);
        if (!longueurLue)
            return false;
        const auto [longueur, suite] = *longueurLue;
        const quint64 unite = type == 0x6 ? 2 : 1;
        if (longueur > (table - suite) / unite)
            return false;
        for (quint64 i = 0; i < longueur; ++i) {
            const uchar *u = debut + suite + i * unite;
            if (u[0] == 0 && (unite == 1 || u[1] == 0))
                return false;
        }
        return true;
    };

    // The references of a container, or nothing for a leaf; false when the object is malformed.
    struct Enfants {
        quint64 premier = 0; // position of the first reference
        quint64 nombre = 0;
    };
    auto enfants = [&](quint64 objet, Enfants &e) {
        e = {};
        const quint64 position = decalage(objet);
        if (position < tailleEntete || position >= table)
            return false;
        const uchar marqueur = debut[position];
        const int type = marqueur >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return true;
        const auto compteLu = compte(position);
        if (!compteLu)
            return false;
        const auto [elements, suite] = *compteLu;
        const quint64 references = type == 0xD ? elements * 2 : elements;
        if (elements > taille || references > (table - suite) / static_cast<quint64>(tailleReference))
            return false;
        e.premier = suite;
        e.nombre = references;
        if (type == 0xD) {
            for (quint64 i = 0; i < elements; ++i) {
                const quint64 cle = entierGrosBoutiste(debut + suite + i * tailleReference, tailleReference);
                if (cle >= nombre || !cleAcceptable(decalage(cle)))
                    return false;
            }
        }
        return true;
    };

    enum : uchar { nonVu, enCours, fini };
    std::vector<uchar> etat(nombre, nonVu);
    struct Cadre {
        quint64 objet;
        Enfants enfants;
        quint64 suivant;
    };
    std::vector<Cadre> pile;
    Enfants e;
    if (!enfants(racine, e))
        return false;
    pile.push_back({racine, e, 0});
    etat[racine] = enCours;
    while (!pile.empty()) {
        Cadre &cadre = pile.back();
        if (cadre.suivant == cadre.enfants.nombre) {
            etat[cadre.objet] = fini;
            pile.pop_back();
            continue;
        }
        const quint64 enfant = entierGrosBoutiste(
            debut + cadre.enfants.premier + cadre.suivant * tailleReference, tailleReference);
        ++cadre.suivant;
        if (enfant >= nombre || etat[enfant] == enCours)
            return false;
        if (etat[enfant] == fini)
            continue;
        if (pile.size() >= static_cast<size_t>(profondeurMax) || !enfants(enfant, e))
            return false;
        etat[enfant] = enCours;
        pile.push_back({enfant, e, 0});
    }
    return true;
}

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
        if (!texte)
            return QVariant(QString());
        return QVariant(QString::fromUtf8(texte, static_cast<qsizetype>(longueur)));
    }
    case PLIST_DATA: {
        uint64_t longueur = 0;
        const char *octets = plist_get_data_ptr(noeud, &longueur);
        return QVariant(QByteArray(octets ? octets : "", octets ? static_cast<qsizetype>(longueur) : 0));
    }
    case PLIST_DATE: {
        int32_t secondes = 0;
        int32_t micro = 0;
        plist_get_date_val(noeud, &secondes, &micro);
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
        plist_dict_new_iter(noeud, &it);
        if (!it)
            return QVariant(dictionnaire);
        for (;;) {
            char *cle = nullptr;
            plist_t valeur = nullptr;
            plist_dict_next_item(noeud, it, &cle, &valeur);
            if (!valeur) {
                std::free(cle);
                break;
            }
            auto element = versVariant(valeur, profondeur + 1);
            QString nom = cle ? QString::fromUtf8(cle) : QString();
            std::free(cle);
            if (!element) {
                std::free(it);
                return std::nullopt;
            }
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
    default:
        return std::nullopt;
    }
}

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
        const qint64 secondes = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        if (secondes < std::numeric_limits<int32_t>::min() || secondes > std::numeric_limits<int32_t>::max())
            return nullptr;
        return plist_new_date(static_cast<int32_t>(secondes), static_cast<int32_t>((ms - secondes * 1000) * 1000));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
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

} // namespace

std::optional<QVariant> lirePropriete(const QByteArray &octets)
{
    if (octets.isEmpty() || octets.size() > tailleMaxPropriete)
        return std::nullopt;
    const auto longueur = static_cast<uint32_t>(octets.size());
    plist_t racine = nullptr;
    if (plist_is_binary(octets.constData(), longueur)) {
        if (!profondeurBinaireAcceptable(octets))
            return std::nullopt;
        plist_from_bin(octets.constData(), longueur, &racine);
    } else {
        if (!profondeurXmlAcceptable(octets))
            return std::nullopt;
        plist_from_xml(octets.constData(), longueur, &racine);
    }
    Noeud garde(racine);
    if (!racine)
        return std::nullopt;
    return versVariant(racine, 0);
}

std::optional<QVariant> lireFichierPropriete(const QString &chemin)
{
    const auto octets = lireFichierBorne(chemin, tailleMaxPropriete);
    if (!octets)
        return std::nullopt;
    return lirePropriete(*octets);
}

std::optional<QVariantMap> lireDictionnaire(const QByteArray &octets)
{
    auto racine = lirePropriete(octets);
    if (!racine || racine->metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return racine->toMap();
}

std::optional<QVariantMap> lireFichierDictionnaire(const QString &chemin)
{
    const auto octets = lireFichierBorne(chemin, tailleMaxPropriete);
    if (!octets)
        return std::nullopt;
    return lireDictionnaire(*octets);
}

QByteArray ecrirePropriete(const QVariant &racine, FormatPropriete format)
{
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
        plist_to_bin(noeud.get(), &sortie, &longueur);
        if (sortie)
            octets = QByteArray(sortie, static_cast<qsizetype>(longueur));
        plist_to_bin_free(sortie);
    }
    return octets;
}

} // namespace Tessolin::Plateforme
