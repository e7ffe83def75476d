/*
 * Follows one session-bus signal for a caller. It registers the QtDBus types, tries the
 * connection, and on refusal writes one line to the journal and returns false.
 */
#include "SignalBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace Ilvaren::SignalBus {

bool suivre(QDBusConnection &bus, const QString &service, const QString &chemin, const QString &interface,
            const QString &nom, QObject *recepteur, const char *slot,
            const std::function<void(const QString &)> &journal)
{
    qRegisterMetaType<QDBusVariant>();
    qRegisterMetaType<QDBusArgument>();
    qRegisterMetaType<QDBusObjectPath>();
    qRegisterMetaType<QDBusSignature>();
    qRegisterMetaType<QDBusUnixFileDescriptor>();
    qRegisterMetaType<QDBusMessage>();
    if (bus.connect(service, chemin, interface, nom, recepteur, slot))
        return true;
    // The last part of the line tells a connected bus that refused this match ("refusé") from no
    // bus at all ("pas de bus"). %1.%2 reads as interface then signal name.
    journal(u"Bus de session : le signal %1.%2 n'est pas suivi (%3)"_s.arg(
        interface, nom, bus.isConnected() ? u"refusé"_s : u"pas de bus"_s));
    return false;
}

} // namespace Ilvaren::SignalBus
