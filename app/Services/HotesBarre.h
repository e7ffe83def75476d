#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <memory>

class QDBusServiceWatcher;

namespace Ilvaren {

// Where the desktop can show a status item, followed for the life of the process, since panels
// start after the application at login and come and go when they are restarted: a
// StatusNotifierWatcher with a host on the session bus, and a plain system tray (the owner of
// the X selection _NET_SYSTEM_TRAY_S<screen>). Nothing here blocks on the bus.
class HotesBarre : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit HotesBarre(QDBusConnection bus, QObject *parent = nullptr);
    ~HotesBarre() override;

    // Whether the bus has answered once, so that the answers below mean something.
    bool connus() const noexcept { return m_sniConnu; }
    // A StatusNotifierWatcher runs and says a host is registered with it.
    bool hoteSni() const noexcept { return m_hoteSni; }
    // A system tray owns its selection on this display; always false off X11.
    bool plateauX() const noexcept { return m_plateauX != 0; }

Q_SIGNALS:
    // One of the three answers above changed.
    void changes();
    // A watcher took the name on the bus: the items it must know are announced to it again.
    void nouvelObservateur();

private Q_SLOTS:
    // Asks the watcher again whether a host is registered.
    void sonder();

private:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;
    void relirePlateau();
    void poserSni(bool hote);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_observateur = nullptr;
    bool m_sniConnu = false;
    bool m_hoteSni = false;
    // Later answers of the watcher win over earlier ones still on their way.
    quint64 m_sonde = 0;
    quint32 m_selection = 0;
    quint32 m_manager = 0;
    quint32 m_plateauX = 0;
};

} // namespace Ilvaren
