#pragma once

#include "L10n.h"
#include "Laque.h"

#include <QString>

#include <optional>

namespace Ilvaren::CartePhareMisesAJour {

// Green only when nothing waits: no update and no text shown while the first check runs.
Laque::Phare ton(int nombre, const std::optional<QString> &attente);

// "update" for exactly one, "updates" otherwise (none included), in the language.
QString mot(int nombre, Language langue);

// The headline: for 0 the waiting text, else the all-clear text; otherwise the count, a space
// and its word.
QString titre(int nombre, Language langue, const std::optional<QString> &attente);

QString toutEstAJour(Language langue);

// The tile's symbol: an update waits, a check runs, or all is clear.
QString symbole(int nombre, const std::optional<QString> &attente);

// Whether the trailing action shows.
inline bool montreAction(int nombre)
{
    return nombre >= 1;
}

} // namespace Ilvaren::CartePhareMisesAJour
