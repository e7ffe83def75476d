/*
 * Keeps values in a hash keyed by (domain, key) and records each key read and each write, in call
 * order.
 */
#include "StockageFactice.h"

namespace Tessolin::Tests {

std::optional<QVariant> StockageFactice::lire(const QString &cle, const QString &domaine) const
{
    if (avantLecture)
        avantLecture();
    lectures.append(cle);
    const auto trouvee = valeurs.constFind({domaine, cle});
    if (trouvee == valeurs.cend())
        return std::nullopt;
    return *trouvee;
}

void StockageFactice::ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine)
{
    ecritures.append({cle, valeur, domaine});
    // A write of no value removes the pair, so a later read gives nullopt.
    if (valeur)
        valeurs.insert({domaine, cle}, *valeur);
    else
        valeurs.remove({domaine, cle});
}

} // namespace Tessolin::Tests
