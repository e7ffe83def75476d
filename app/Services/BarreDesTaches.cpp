#include "BarreDesTaches.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Ilvaren::BarreDesTaches {

namespace {

struct Atomes {
    xcb_atom_t etat = XCB_ATOM_NONE;
    xcb_atom_t horsBarre = XCB_ATOM_NONE;
    xcb_atom_t horsPager = XCB_ATOM_NONE;
};

struct LibererXcb {
    void operator()(void *reponse) const noexcept { std::free(reponse); }
};
template<class T>
using Reponse = std::unique_ptr<T, LibererXcb>;

xcb_connection_t *connexion()
{
    auto *const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atome(xcb_connection_t *c, const char *nom)
{
    const Reponse<xcb_intern_atom_reply_t> reponse(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nom)), nom), nullptr));
    return reponse ? reponse->atom : XCB_ATOM_NONE;
}

const Atomes &atomes(xcb_connection_t *c)
{
    // One X connection per process: the application's.
    static const Atomes lus{atome(c, "_NET_WM_STATE"), atome(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                            atome(c, "_NET_WM_STATE_SKIP_PAGER")};
    return lus;
}

// The property of a window not mapped yet: Qt adds its own hints to it when it maps the window.
void ecrirePropriete(xcb_connection_t *c, xcb_window_t fenetre, const Atomes &a, bool dehors)
{
    QList<xcb_atom_t> liste;
    const Reponse<xcb_get_property_reply_t> lu(
        xcb_get_property_reply(c, xcb_get_property(c, 0, fenetre, a.etat, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (lu && lu->format == 32 && lu->type == XCB_ATOM_ATOM) {
        const auto *const valeurs = static_cast<const xcb_atom_t *>(xcb_get_property_value(lu.get()));
        liste = QList<xcb_atom_t>(valeurs, valeurs + xcb_get_property_value_length(lu.get()) / sizeof(xcb_atom_t));
    }
    for (const xcb_atom_t indice : {a.horsBarre, a.horsPager}) {
        liste.removeAll(indice);
        if (dehors)
            liste.append(indice);
    }
    if (liste.isEmpty())
        xcb_delete_property(c, fenetre, a.etat);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, fenetre, a.etat, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(liste.size()), liste.constData());
}

// A mapped window: the window manager changes the property on the client's request.
void demander(xcb_connection_t *c, xcb_window_t fenetre, const Atomes &a, bool dehors)
{
    const Reponse<xcb_query_tree_reply_t> arbre(xcb_query_tree_reply(c, xcb_query_tree(c, fenetre), nullptr));
    if (!arbre)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = fenetre;
    message.type = a.etat;
    message.data.data32[0] = dehors ? 1 : 0;
    message.data.data32[1] = a.horsBarre;
    message.data.data32[2] = a.horsPager;
    // From a normal application.
    message.data.data32[3] = 1;
    xcb_send_event(c, 0, arbre->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

void poser(QWindow &fenetre, bool dehors, bool montree)
{
    xcb_connection_t *const c = connexion();
    if (!c)
        return;
    const Atomes &a = atomes(c);
    if (a.etat == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(fenetre.winId());
    if (montree)
        demander(c, id, a, dehors);
    else
        ecrirePropriete(c, id, a, dehors);
    xcb_flush(c);
}

// What a window asks of task bars, kept on the window itself.
constexpr const char *proprieteDehors = "_ilvaren_horsBarreDesTaches";

// Writes the hints into the property of a window each time it is about to be mapped: the window
// manager drops that property when a window is hidden.
class AvantAffichage : public QObject
{
public:
    explicit AvantAffichage(QWindow &fenetre)
        : QObject(&fenetre)
    {
        fenetre.installEventFilter(this);
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Qt sends Show before it maps the window.
        if (evenement->type() == QEvent::Show)
            poser(*static_cast<QWindow *>(objet), objet->property(proprieteDehors).toBool(), false);
        return false;
    }
};

} // namespace

void suivre(QWindow &fenetre, bool dehors)
{
    const bool suivie = fenetre.property(proprieteDehors).isValid();
    fenetre.setProperty(proprieteDehors, dehors);
    if (!suivie)
        new AvantAffichage(fenetre);
    if (fenetre.isVisible())
        poser(fenetre, dehors, true);
}

} // namespace Ilvaren::BarreDesTaches
