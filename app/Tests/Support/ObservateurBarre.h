#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>

namespace Ilvaren::Tests {

// A StatusNotifierWatcher with a host, on the test's private bus and a connection of its own:
// the application's status item registers itself here, as on a desktop with a tray. It lives
// in a thread of its own: Qt asks it whether a host runs with a call that blocks the main thread.
class ObservateurBarre : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hote SCRIPTABLE true)
    Q_PROPERTY(int ProtocolVersion READ version SCRIPTABLE true)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ elements SCRIPTABLE true)

public:
    ObservateurBarre();
    ~ObservateurBarre() override;

    bool enregistrer();
    // The watcher's name given up and taken again, as by a panel that ends and starts again.
    bool lacherLeNom();
    bool reprendreLeNom();

    bool hote() const { return true; }
    int version() const { return 0; }
    QStringList elements() const;

    QDBusConnection &connexion() [[clang::lifetimebound]] { return m_connexion; }
    // The bus name of the item registered last.
    QString dernier() const;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

private:
    QDBusConnection m_connexion;
    mutable QMutex m_verrou;
    QStringList m_elements;
};

// A watcher registered on the bus and served from a thread of its own for its whole life;
// made before any tray icon exists, since Qt looks for a host once.
class ObservateurEnFil
{
public:
    ObservateurEnFil();
    ~ObservateurEnFil();

    bool enregistre() const noexcept { return m_enregistre; }
    ObservateurBarre &operator*() { return *m_observateur; }
    ObservateurBarre *operator->() { return m_observateur; }

private:
    QThread m_fil;
    ObservateurBarre *m_observateur = new ObservateurBarre;
    bool m_enregistre = false;
};

// One property of the item registered last, asked over the bus as a host would.
QVariant proprieteBarre(ObservateurBarre &observateur, const QString &nom);

struct ImageBarre {
    int largeur = 0;
    int hauteur = 0;
    QByteArray octets;
};
QList<ImageBarre> imagesBarre(const QDBusArgument &argument);
// The tooltip's title: the third field of (s a(iiay) s s).
QString titreInfobulle(const QDBusArgument &argument);

} // namespace Ilvaren::Tests
