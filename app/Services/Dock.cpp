#include "Dock.h"

namespace Ilvaren {

void Activation::setPolitique(Politique politique)
{
    if (politique == m_politique)
        return;
    m_politique = politique;
    Q_EMIT politiqueChanged();
}

namespace Dock {

namespace {
int appels = 0;
}

int appelsAuSysteme()
{
    return appels;
}

Activation::Politique regle(bool accueilOuvert, bool montrerDansLeDock)
{
    return accueilOuvert || montrerDansLeDock ? Activation::Politique::reguliere : Activation::Politique::accessoire;
}

void poserReel(Activation::Politique politique, bool sousTest, Activation &activation)
{
    if (sousTest)
        return;
    ++appels;
    activation.setPolitique(politique);
}

} // namespace Dock

} // namespace Ilvaren
