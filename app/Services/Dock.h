#pragma once

#include "ModeLancement.h"

#include <QObject>

namespace Ilvaren {

// The application's activation policy as last set. Regular shows the menu bar in the windows
// and lets them appear in the task bar; accessory shows neither; prohibited is a run with no
// interface at all. The windows follow it. While the desktop has nowhere to show the status
// item, accessory counts as regular: the windows are then the only way in. One per run, the
// application owner's.
class Activation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Politique politique READ politique NOTIFY politiqueChanged)

public:
    enum class Politique { reguliere, accessoire, interdite };
    Q_ENUM(Politique)

    using QObject::QObject;

    // The policy in force.
    Politique politique() const noexcept;
    void setPolitique(Politique politique);
    bool sansElement() const noexcept { return m_sansElement; }
    void setSansElement(bool sans);

Q_SIGNALS:
    void politiqueChanged();

private:
    void changer(Politique avant);

    Politique m_politique = Politique::reguliere;
    bool m_sansElement = false;
};

namespace Dock {

int appelsAuSysteme();

// The one rule of every caller: a Dock icon while the welcome window is open or the setting
// shows it, none otherwise.
Activation::Politique regle(bool accueilOuvert, bool montrerDansLeDock);

// Sets the application's policy; nothing in a run that leaves the desktop's policy alone.
void poserReel(Activation::Politique politique, ModeLancement mode, Activation &activation);

} // namespace Dock

} // namespace Ilvaren
