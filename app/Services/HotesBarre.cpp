/*
 * Tracks two separate ways the desktop can host a status item and emits changes when either answer
 * moves. On the session bus, it reads the watcher's IsStatusNotifierHostRegistered property
 * asynchronously, and reads it again whenever the watcher's name changes owner or a host comes or
 * goes; a sequence number drops stale replies. On X11, it reads the owner of the tray selection
 * and listens for structure events on the root window and on that owner. The native event filter
 * queues a new read when a MANAGER message or the owner's destruction arrives.
 */
#include "HotesBarre.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

const QString serviceObservateur = u"org.kde.StatusNotifierWatcher"_s;
const QString cheminObservateur = u"/StatusNotifierWatcher"_s;

struct LibererXcb {
    // The xcb library allocates replies with malloc, so they must be released with free; Reponse
    // ties that release to scope.
    void operator()(void *reponse) const noexcept { std::free(reponse); }
};
template<class T>
using Reponse = std::unique_ptr<T, LibererXcb>;

xcb_connection_t *connexionX()
{
    // Null when there is no QGuiApplication or the platform is not X11, which turns off the whole
    // X side.
    auto *const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomeX(xcb_connection_t *c, const QByteArray &nom)
{
    const Reponse<xcb_intern_atom_reply_t> reponse(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(nom.size()), nom.constData()), nullptr));
    return reponse ? reponse->atom : XCB_ATOM_NONE;
}

// The root window of the display's default screen, the one whose tray the desktop shows.
xcb_window_t racine(xcb_connection_t *c, int ecran)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the requested screen index; an index past the last screen gives no window.
    for (int rang = 0; it.rem > 0 && rang < ecran; ++rang)
        xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_WINDOW_NONE;
}

// Adds `masque` to what this client hears of `fenetre`, keeping what Qt asked for.
void ecouter(xcb_connection_t *c, xcb_window_t fenetre, uint32_t masque)
{
    const Reponse<xcb_get_window_attributes_reply_t> attributs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, fenetre), nullptr));
    if (!attributs)
        return;
    // OR-ing with this client's current mask keeps the events Qt already listens to, where
    // replacing the mask would cut them off.
    const uint32_t valeur = attributs->your_event_mask | masque;
    xcb_change_window_attributes(c, fenetre, XCB_CW_EVENT_MASK, &valeur);
}

} // namespace

HotesBarre::HotesBarre(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (m_bus.isConnected()) {
        // The watcher is followed only on a connected bus; otherwise m_sniConnu is set at once, so
        // connus() is true with no SNI host.
        m_observateur = new QDBusServiceWatcher(serviceObservateur, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_observateur, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &nouveau) {
                    // An empty new owner means the watcher left, so the host answer drops to false
                    // at once; the probe that follows then answers false as well.
                    if (nouveau.isEmpty())
                        poserSni(false);
                    else
                        Q_EMIT nouvelObservateur();
                    sonder();
                });
        // A watcher may start before its host: it says when one comes or goes.
        for (const QString &signal : {u"StatusNotifierHostRegistered"_s, u"StatusNotifierHostUnregistered"_s}) {
            // A failed subscription is only warned about; owner changes still lead to probes.
            if (!m_bus.connect(serviceObservateur, cheminObservateur, serviceObservateur, signal, this, SLOT(sonder())))
                qWarning("Ilvaren : le signal %s de l'observateur de la barre ne peut être suivi", qPrintable(signal));
        }
        sonder();
    } else {
        m_sniConnu = true;
    }

    if (xcb_connection_t *const c = connexionX()) {
        int ecran = 0;
        char *hote = nullptr;
        int affichage = 0;
        // A null display name makes xcb parse $DISPLAY, and a failed parse falls back to screen 0;
        // xcb allocates the host string, so it is freed right after.
        if (xcb_parse_display(nullptr, &hote, &affichage, &ecran) == 0)
            ecran = 0;
        std::free(hote);
        m_selection = atomeX(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(ecran));
        m_manager = atomeX(c, "MANAGER");
        // A tray that takes its selection announces it to the root window's listeners.
        if (const xcb_window_t r = racine(c, ecran); r != XCB_WINDOW_NONE)
            ecouter(c, r, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        // The filter is in place before the first read, so an announcement that arrives after that
        // read is still heard.
        QCoreApplication::instance()->installNativeEventFilter(this);
        relirePlateau();
    }
}

HotesBarre::~HotesBarre()
{
    if (QCoreApplication *const application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void HotesBarre::sonder()
{
    // Each probe takes a new number, and a reply is dropped unless its number is still the latest,
    // so only the last probe sent decides.
    const quint64 sonde = ++m_sonde;
    QDBusMessage appel = QDBusMessage::createMethodCall(serviceObservateur, cheminObservateur,
                                                        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    appel << serviceObservateur << u"IsStatusNotifierHostRegistered"_s;
    // The timeout is 5000 ms; a timeout or a missing watcher comes back as an error and reads as
    // no host.
    auto *const attente = new QDBusPendingCallWatcher(m_bus.asyncCall(appel, 5000), this);
    connect(attente, &QDBusPendingCallWatcher::finished, this, [this, sonde](QDBusPendingCallWatcher *fini) {
        // Deleted even when the reply is stale, so every pending-call watcher is freed.
        fini->deleteLater();
        if (sonde != m_sonde)
            return;
        const QDBusPendingReply<QDBusVariant> reponse = *fini;
        // No watcher, or one that answers anything but a yes: no host.
        const QVariant valeur = reponse.isError() ? QVariant() : reponse.value().variant();
        poserSni(valeur.typeId() == QMetaType::Bool && valeur.toBool());
    });
}

void HotesBarre::poserSni(bool hote)
{
    // The first answer always emits, even a false one, because m_sniConnu turns true; later
    // answers emit only when the value flips.
    if (m_sniConnu && hote == m_hoteSni)
        return;
    m_sniConnu = true;
    m_hoteSni = hote;
    Q_EMIT changes();
}

void HotesBarre::relirePlateau()
{
    xcb_connection_t *const c = connexionX();
    if (!c || m_selection == XCB_ATOM_NONE)
        return;
    const Reponse<xcb_get_selection_owner_reply_t> reponse(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    // No reply counts as no owner.
    const quint32 proprietaire = reponse ? reponse->owner : XCB_WINDOW_NONE;
    if (proprietaire == m_plateauX)
        return;
    // The tray's window goes when the tray ends, whether or not it gives its selection up.
    if (proprietaire != XCB_WINDOW_NONE)
        ecouter(c, proprietaire, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Sends the new event mask to the server now.
    xcb_flush(c);
    const bool avant = m_plateauX != 0;
    m_plateauX = proprietaire;
    // Emits only when presence flips; a tray replaced by another owner window only moves the
    // subscription.
    if (avant != (proprietaire != 0))
        Q_EMIT changes();
}

bool HotesBarre::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (type != "xcb_generic_event_t" || m_selection == XCB_ATOM_NONE)
        return false;
    const auto *const evenement = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events that another client sent, as MANAGER announcements are; masking it
    // out matches both kinds.
    switch (evenement->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto *const client = static_cast<const xcb_client_message_event_t *>(message);
        // A MANAGER message carries the selection atom in its second 32-bit field; only this
        // screen's tray selection counts.
        if (client->type == m_manager && client->format == 32 && client->data.data32[1] == m_selection)
            QMetaObject::invokeMethod(this, &HotesBarre::relirePlateau, Qt::QueuedConnection);
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // Only the destruction of the current tray window matters; relirePlateau subscribed to its
        // structure events.
        if (m_plateauX != 0 && static_cast<const xcb_destroy_notify_event_t *>(message)->window == m_plateauX)
            QMetaObject::invokeMethod(this, &HotesBarre::relirePlateau, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // Qt's own tray code hears them too.
    return false;
}

} // namespace Ilvaren
