#pragma once

#include <QVariant>

#include <optional>

namespace Tessolin {

class ReglageSparkle
{
public:
    // A yes-or-no value of any form: a number (a stored boolean included) is its truth value;
    // a text is true when, trimmed of spaces and tabs and lower-cased, it is one of
    // "yes", "true", "1", "y", "t"; anything else, or nothing, gives no answer.
    static std::optional<bool> booleen(const std::optional<QVariant> &valeur);
};

} // namespace Tessolin
