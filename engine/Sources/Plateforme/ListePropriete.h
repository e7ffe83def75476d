#pragma once

#include "Plateforme/Fichiers.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

namespace Tessolin::Plateforme {

// Property lists (XML or binary) as QVariant trees. The kinds stay apart:
//   text -> QString, integer -> qint64, real -> double, boolean -> bool,
//   date -> QDateTime (UTC), data -> QByteArray, array -> QVariantList,
//   dictionary -> QVariantMap.
// Anything that cannot be read or parsed is nothing, never a crash.
std::optional<QVariant> lirePropriete(const QByteArray &octets);

// Reads the file (bounded, regular files only) and parses it.
std::optional<QVariant> lireFichierPropriete(const QString &chemin);

// The same, answering only a dictionary root. A bundle's own files are read with `Liens::refuser`.
std::optional<QVariantMap> lireDictionnaire(const QByteArray &octets);
std::optional<QVariantMap> lireFichierDictionnaire(const QString &chemin, Liens liens = Liens::suivre);

// Only these keys of a dictionary document, each as lireDictionnaire gives it; the document is
// examined and refused exactly as lireDictionnaire refuses it, whatever the keys. What is read
// of the document is what the keys need, not every value.
std::optional<QVariantMap> lireCles(const QByteArray &octets, std::span<const char *const> cles);
std::optional<QVariantMap> lireFichierCles(const QString &chemin, Liens liens, std::span<const char *const> cles);

enum class FormatPropriete { xml, binaire };

// Writes a tree of the kinds above; an empty result when a value has another kind.
QByteArray ecrirePropriete(const QVariant &racine, FormatPropriete format);

// A dictionary document (XML or binary) with one key set, or
// removed when `valeur` is nothing, as a binary property list. Every other entry is carried over
// byte for byte, so what the QVariant form cannot hold comes back as it was: UIDs, unsigned
// integers from 2^63, texts holding NUL, dates to the microsecond, single-precision reals.
// Nothing when the document is not a readable dictionary or the value has no property-list form.
std::optional<QByteArray> remplacerCle(const QByteArray &document, const QString &cle,
                                       const std::optional<QVariant> &valeur);

} // namespace Tessolin::Plateforme
