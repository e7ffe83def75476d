#pragma once

#include "Enumerations.h"

namespace Tessolin {

// What the engine and the screens decide by an application's family, in one place: a new family
// is one more case of this switch, which the compiler asks for.
struct ReglesFamille {
    // How the installed application is held against the version proposed for it.
    enum class Comparaison {
        // Its version against the proposed version.
        version,
        // Its build (its version when it has none) against the proposed build.
        build,
        // Its build against the proposed build; without a build, nothing can be said.
        buildExige,
        // Its version and build against a catalogue version, which may carry a build after a comma.
        catalogue,
        // Never compared: someone else updates it.
        aucune,
    };
    Comparaison comparaison;
    // The proposed version is a build number, shown beside the display version when they differ.
    bool buildPropose;
    // Updated by a command-line tool: refused while the store is busy, and counted as busy while it runs.
    bool outil;
};

constexpr ReglesFamille regles(FamilleApp famille)
{
    using C = ReglesFamille::Comparaison;
    switch (famille) {
    case FamilleApp::appStore:
        return {C::version, false, false};
    case FamilleApp::homebrew:
        return {C::catalogue, false, true};
    case FamilleApp::sparkle:
        return {C::build, true, false};
    case FamilleApp::microsoft:
        return {C::buildExige, true, true};
    case FamilleApp::electron:
        return {C::version, false, false};
    case FamilleApp::gereeAilleurs:
        return {C::aucune, false, false};
    case FamilleApp::autre:
        return {C::catalogue, false, false};
    }
    return {C::aucune, false, false};
}

} // namespace Tessolin
