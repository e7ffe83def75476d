#pragma once

#include <QObject>

namespace Ilvaren {

// The application's activation policy as last set. Regular shows the menu bar in the windows
// and lets them appear in the task bar; accessory shows neither; prohibited is a run with no
// interface at all. The windows follow it.
class Activation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Politique politique READ politique NOTIFY politiqueChanged)

public:
    enum class Politique { reguliere, accessoire, interdite };
    Q_ENUM(Politique)

    static Activation &partage();

    Politique politique() const noexcept { return m_politique; }
    void setPolitique(Politique politique);

Q_SIGNALS:
    void politiqueChanged();

private:
    Politique m_politique = Politique::reguliere;
};

namespace Dock {

// True while the welcome window is open; that window sets and clears it.
inline bool accueilOuvert = false;

int appelsAuSysteme();

// The one rule of every caller: a Dock icon while the welcome window is open or the setting
// shows it, none otherwise.
Activation::Politique regle(bool accueilOuvert, bool montrerDansLeDock);
// The rule with Dock::accueilOuvert and the shared settings.
Activation::Politique regle();

// Nothing under a test run.
void poserReel(Activation::Politique politique);
void poserReel(Activation::Politique politique, bool sousTest);

} // namespace Dock

} // namespace Ilvaren
