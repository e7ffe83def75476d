#pragma once

#include <QVariant>

#include <optional>

namespace Tessolin::Plateforme {

// A yes-or-no value of any form, as property lists and preferences hold them: a number (a stored
// boolean included) is its truth value; a text is true when, trimmed of spaces and tabs and
// lower-cased, it is one of "yes", "true", "1", "y", "t"; anything else, or nothing, gives no
// answer.
std::optional<bool> booleenSouple(const std::optional<QVariant> &valeur);

} // namespace Tessolin::Plateforme
