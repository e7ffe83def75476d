#pragma once

#include "L10n.h"
#include "RenduLaque.h"

#include <QString>

namespace Ilvaren::ChampRecherche {

inline bool montreEffacer(const QString &texte)
{
    return !texte.isEmpty();
}

// The accessibility label of the clear button.
QString libelleEffacer(Language langue);

// Exactly one capsule is drawn around a wrapped field: the field's own before the glass
// version, the wrapper's from it on.
inline bool capsuleDansLeChamp(const VersionSysteme &systeme)
{
    return !systeme.avecVerre();
}

inline bool capsuleAutour(const VersionSysteme &systeme)
{
    return systeme.avecVerre();
}

} // namespace Ilvaren::ChampRecherche
