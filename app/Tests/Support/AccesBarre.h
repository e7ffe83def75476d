#pragma once

#include "IconeBarre.h"

namespace Ilvaren::Tests {

// What tests read of the status item beyond what the application uses.
class AccesBarre
{
public:
    static ElementBarre *item(const IconeBarre &icone) { return icone.m_item.get(); }
    static PastilleBarre *pastille(const IconeBarre &icone) { return icone.m_pastille.get(); }
    static QQuickWindow *popover(const IconeBarre &icone) { return icone.m_popover; }
    static const QTimer *minuteur(const IconeBarre &icone) { return icone.m_minuteur; }
};

} // namespace Ilvaren::Tests
