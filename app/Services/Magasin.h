#pragma once

#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <memory>

namespace Ilvaren::Magasin {

// The one store of the process, made on first use and kept until the process ends. Neither
// started nor connected here.
Tessolin::VaviVaVidStore &partage();

// The store of a normal run: the data locations, the agent word "Ilvaren", and a check every
// `frequenceHeures` hours (the store keeps its own floor).
std::unique_ptr<Tessolin::VaviVaVidStore> fabriquer(const DossierDonnees::Chemins &chemins, int frequenceHeures);

// The store of a test run: "etat.json" in a new private folder of the temporary folder, whose
// name starts with "Ilvaren-tests-", the engine's agent word and the store's default period.
std::unique_ptr<Tessolin::VaviVaVidStore> fabriquerPourTests();

} // namespace Ilvaren::Magasin
