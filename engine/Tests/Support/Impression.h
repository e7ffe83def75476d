#pragma once

#include "Actions/ResultatAction.h"
#include "Store/VaviVaVidStore.h"

#include <QTest>

#include <optional>

// What a failed comparison prints for the engine's values. QTest finds these by argument-dependent
// look-up.
namespace Tessolin {

char *toString(const ResultatAction &resultat);
char *toString(const ResultatDate &resultat);
// The state file's JSON form.
char *toString(const Etat &etat);
char *toString(const AppDuMac &app);
char *toString(const PlanMiseAJourGenerale &plan);
char *toString(const IssueToutMettreAJour &issue);
char *toString(const AnnonceMiseAJour &annonce);

template<class T>
char *toString(const std::optional<T> &valeur)
{
    if (!valeur)
        return qstrdup("(rien)");
    using QTest::toString;
    return toString(*valeur);
}

} // namespace Tessolin
