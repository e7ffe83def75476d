#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

namespace Ilvaren::SignalBus {

// Connects `slot` of `recepteur` to a signal of the bus, after registering the QtDBus types a
// slot may take: QtDBus refuses a slot whose types it has not met yet, and says nothing of it.
// A refusal goes to `journal`; the answer is whether the signal is followed.
bool suivre(QDBusConnection &bus, const QString &service, const QString &chemin, const QString &interface,
            const QString &nom, QObject *recepteur, const char *slot,
            const std::function<void(const QString &)> &journal);

} // namespace Ilvaren::SignalBus
