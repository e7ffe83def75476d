#pragma once

#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <memory>

// The application's store, as a normal run and a test run make it. The application's owner
// makes the one of a run and keeps it.
namespace Ilvaren::Magasin {

// The store of a normal run: the data locations, the agent word "Ilvaren", and a check every
// `frequenceHeures` hours (the store keeps its own floor).
std::unique_ptr<Tessolin::VaviVaVidStore> fabriquer(const DossierDonnees::Chemins &chemins, int frequenceHeures);

// The store of a test run: "etat.json" in a new private folder of the temporary folder, whose
// name starts with "Ilvaren-tests-", the engine's agent word and the store's default period.
std::unique_ptr<Tessolin::VaviVaVidStore> fabriquerPourTests();

} // namespace Ilvaren::Magasin
