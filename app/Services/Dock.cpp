#include "Dock.h"

#include "Reglages.h"
#include "TestHost.h"


namespace Ilvaren {

Activation &Activation::partage()
{
    static Activation *const activation = new Activation;
    return *activation;
}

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

Activation::Politique regle()
{
    return regle(accueilOuvert, AppSettings::shared().montrerDansLeDock());
}

void poserReel(Activation::Politique politique)
{
    poserReel(politique, TestHost::isActive());
}

void poserReel(Activation::Politique politique, bool sousTest)
{
    if (sousTest)
        return;
    ++appels;
    Activation::partage().setPolitique(politique);
}

} // namespace Dock

} // namespace Ilvaren
