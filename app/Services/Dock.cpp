/*
 * Holds the application's activation policy, decides it from the welcome window and the Dock
 * setting, and applies it through poserReel unless the run's mode forbids it, counting each call
 * that does.
 */
#include "Dock.h"

namespace Ilvaren {

Activation::Politique Activation::politique() const noexcept
{
    // accessoire reads as reguliere while sansElement is set; the stored value is kept and returns
    // when sansElement clears.
    return m_sansElement && m_politique == Politique::accessoire ? Politique::reguliere : m_politique;
}

void Activation::setPolitique(Politique politique)
{
    const Politique avant = this->politique();
    m_politique = politique;
    changer(avant);
}

void Activation::setSansElement(bool sans)
{
    const Politique avant = politique();
    m_sansElement = sans;
    changer(avant);
}

void Activation::changer(Politique avant)
{
    // Compares effective policies, so setting a value that changes nothing visible emits no
    // signal.
    if (politique() != avant)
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

void poserReel(Activation::Politique politique, ModeLancement mode, Activation &activation)
{
    if (!mode.changeLaPolitique())
        return;
    ++appels;
    activation.setPolitique(politique);
}

} // namespace Dock

} // namespace Ilvaren
