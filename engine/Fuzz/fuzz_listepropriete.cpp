/*
 * Checks two things on each input. First, reading a few keys alone must agree with reading the
 * whole dictionary, value for value. Second, any input that the size and format examination
 * accepts must parse with libplist into a tree within the nesting bound, and within the node bound
 * for binary lists. The tree is walked with an explicit stack, so a deep input cannot exhaust the
 * checker's own call stack. Values are compared through their QDataStream bytes, so reals must
 * match bit for bit.
 */
#include "Plateforme/ExamenListePropriete.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/ListePropriete.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariant>

#include <plist/plist.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace {

// The nesting of containers and the number of nodes of a tree, measured without recursion.
std::pair<int, uint64_t> mesurer(plist_t racine)
{
    int imbrication = 0;
    uint64_t noeuds = 0;
    // Each entry holds a node and the depth it sits at; the root sits at depth 0.
    std::vector<std::pair<plist_t, int>> pile{{racine, 0}};
    while (!pile.empty()) {
        const auto [noeud, profondeur] = pile.back();
        pile.pop_back();
        ++noeuds;
        const plist_type type = plist_get_node_type(noeud);
        if (type == PLIST_ARRAY) {
            // A container counts one level deeper than where it sits: a scalar root gives 0, an
            // array holding an array gives 2.
            imbrication = std::max(imbrication, profondeur + 1);
            for (uint32_t i = 0; i < plist_array_get_size(noeud); ++i)
                pile.emplace_back(plist_array_get_item(noeud, i), profondeur + 1);
        } else if (type == PLIST_DICT) {
            imbrication = std::max(imbrication, profondeur + 1);
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(noeud, &it);
            for (;;) {
                char *cle = nullptr;
                plist_t valeur = nullptr;
                plist_dict_next_item(noeud, it, &cle, &valeur);
                // The key is freed on every turn, including the last one, where it stays null.
                std::free(cle);
                if (!valeur)
                    break;
                // Each entry counts here and its value counts again when popped, so a dictionary
                // of n entries adds 2n nodes below itself.
                ++noeuds;
                pile.emplace_back(valeur, profondeur + 1);
            }
            std::free(it);
        }
    }
    return {imbrication, noeuds};
}

// Serialises the type with the value, so -0.0 and 0.0, which == calls equal, give different bytes
// here.
QByteArray enOctets(const QVariant &valeur)
{
    QByteArray octets;
    QDataStream flux(&octets, QIODevice::WriteOnly);
    flux << valeur;
    return octets;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    using namespace Tessolin::Plateforme;
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    const auto dictionnaire = lireDictionnaire(octets);

    // Some keys read alone are what the whole reading gives under them, down to the bits of a real.
    constexpr const char *cles[] = {"CFBundleIdentifier", "CFBundleVersion", "a", ""};
    // The empty key and "a" are asked for alongside real bundle keys, so absent and odd keys are
    // covered too.
    const auto choisies = lireCles(octets, cles);
    // The two readings must first agree on whether the input is a dictionary at all.
    if (choisies.has_value() != dictionnaire.has_value())
        std::abort();
    // When the whole reading failed, the loop runs over an empty span, so choisies is never
    // dereferenced.
    for (const char *cle : dictionnaire ? cles : std::span<const char *const>()) {
        const QString nom = QString::fromUtf8(cle);
        // A key absent from both readings gives a default QVariant on each side, and these compare
        // equal.
        if (choisies->contains(nom) != dictionnaire->contains(nom) || enOctets(choisies->value(nom)) != enOctets(dictionnaire->value(nom)))
            std::abort();
    }

    // Whatever the examination lets through must give libplist a tree within the bounds.
    if (octets.isEmpty() || octets.size() > tailleMaxPropriete)
        return 0;
    // libplist takes a 32-bit length.
    const auto longueur = static_cast<uint32_t>(octets.size());
    const bool binaire = plist_is_binary(octets.constData(), longueur);
    // Inputs the examination rejects stop here; the bounds below must hold only for the ones it
    // lets through.
    if (!(binaire ? binaireAcceptable(octets) : xmlAcceptable(octets)))
        return 0;
    plist_t racine = nullptr;
    if (binaire)
        plist_from_bin(octets.constData(), longueur, &racine);
    else
        plist_from_xml(octets.constData(), longueur, &racine);
    // A parse failure is not a fault; only a tree that breaks the bounds is.
    if (!racine)
        return 0;
    const auto [imbrication, noeuds] = mesurer(racine);
    // The nesting bound applies to both formats, the node bound only to binary lists.
    if (imbrication > imbricationMaxPropriete || (binaire && noeuds > objetsMaxPropriete))
        std::abort();
    plist_free(racine);
    return 0;
}
