#pragma once

#include "Store/VaviVaVidStore.h"

namespace Tessolin::Tests {

// What tests read of the store beyond its public interface.
class AccesStore
{
public:
    // Both present while the store is started.
    static const QTimer *minuteur(const VaviVaVidStore &store) { return store.m_minuteur.get(); }
    static const SurveillanceInstallations *surveillance(const VaviVaVidStore &store)
    {
        return store.m_surveillance.get();
    }
};

} // namespace Tessolin::Tests
