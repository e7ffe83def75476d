#pragma once

#include "Actions/ResultatAction.h"
#include "Installees/VersionProposee.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace Tessolin {

// A proposed version and the time of the check that found it.
struct VersionDatee {
    VersionProposee proposee;
    QDateTime date;

    bool operator==(const VersionDatee &) const = default;

    // {"proposee": ..., "date": "yyyy-MM-ddTHH:mm:ssZ"}; nothing when the date is invalid.
    std::optional<QJsonObject> enJson() const;
    static std::optional<VersionDatee> depuisJson(const QJsonValue &valeur);
};

// What the store remembers across runs. Dictionaries are keyed by application path.
struct Etat {
    std::optional<QDateTime> derniereVerification;
    QHash<QString, VersionDatee> proposees;
    QSet<QString> casksAuto;
    // cleNotification + "|" + version
    QSet<QString> notifiees;
    QHash<QString, ResultatDate> resultats;
    // The proposed version whose automatic update failed.
    QHash<QString, QString> echecsAuto;
    // The proposed version the user chose to skip.
    QHash<QString, QString> ignorees;

    bool operator==(const Etat &) const = default;
};

// The state file's bytes: keys sorted at every level, pretty-printed, every "/" escaped, dates
// in UTC with whole seconds. Empty when the state cannot be encoded (an invalid date).
QByteArray encoderEtat(const Etat &etat);

// Nothing only when the bytes are not JSON or hold no object; otherwise every field and every
// dictionary entry is read on its own, and what cannot be read is left out.
std::optional<Etat> decoderEtat(const QByteArray &octets);

// The empty state when the file is missing, not a regular file, too large or unreadable.
Etat lireEtat(const QString &fichier);

// Creates the folder and replaces the file atomically; a failure leaves the previous file as it was
// and is answered, in French, as the journal gives it. Nothing when the file was written.
std::optional<QString> ecrireEtat(const Etat &etat, const QString &fichier);

} // namespace Tessolin
