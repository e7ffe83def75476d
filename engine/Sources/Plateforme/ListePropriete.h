#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace Tessolin::Plateforme {

// Property lists (XML or binary) as QVariant trees. The kinds stay apart:
//   text -> QString, integer -> qint64, real -> double, boolean -> bool,
//   date -> QDateTime (UTC), data -> QByteArray, array -> QVariantList,
//   dictionary -> QVariantMap.
// Anything that cannot be read or parsed is nothing, never a crash.
std::optional<QVariant> lirePropriete(const QByteArray &octets);

// Reads the file (bounded, regular files only) and parses it.
std::optional<QVariant> lireFichierPropriete(const QString &chemin);

// The same, answering only a dictionary root.
std::optional<QVariantMap> lireDictionnaire(const QByteArray &octets);
std::optional<QVariantMap> lireFichierDictionnaire(const QString &chemin);

enum class FormatPropriete { xml, binaire };

// Writes a tree of the kinds above; an empty result when a value has another kind.
QByteArray ecrirePropriete(const QVariant &racine, FormatPropriete format);

} // namespace Tessolin::Plateforme
