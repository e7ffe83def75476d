/*
 * Parses the system version text and picks how a translucent surface is drawn from that version
 * and the rendering inputs.
 */
#include "RenduLaque.h"

#include "Plateforme/Environnement.h"

#include <QList>

namespace Ilvaren {

std::optional<VersionSysteme> VersionSysteme::lire(QStringView texte)
{
    const auto pieces = texte.split(u'.');
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    int valeurs[3] = {0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces.at(i);
        // At most six digits per piece keeps toInt within int range, and signs or spaces are
        // refused.
        if (piece.isEmpty() || piece.size() > 6)
            return std::nullopt;
        for (const QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        valeurs[i] = piece.toInt();
    }
    return VersionSysteme{valeurs[0], valeurs[1], valeurs[2]};
}

VersionSysteme VersionSysteme::courante()
{
    // Read once per process; unreadable text falls back to 15.0.0, which avecVerre treats as
    // without glass.
    static const VersionSysteme version =
        lire(Tessolin::Plateforme::versionSysteme()).value_or(VersionSysteme{15, 0, 0});
    return version;
}

RenduLaque choisirRendu(const EntreesRendu &entrees)
{
    const bool opaque = entrees.sansVerre || entrees.transparenceReduite || entrees.contrasteAccru;
    if (opaque)
        return RenduLaque::opaque;
    return entrees.systeme.avecVerre() ? RenduLaque::verre : RenduLaque::matiere;
}

} // namespace Ilvaren
