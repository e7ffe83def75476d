#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace Ilvaren {

// How a screen gets its window: the one QML engine of the application's windows, and a window
// built once around a content. The windows' module makes the application's (FenetresQml); its
// owner hands it to every screen, so that no screen knows the module that frames it.
class FabriqueFenetres
{
public:
    struct Description {
        // The window's content: a QML file of a screen module.
        QUrl contenu;
        // Its initial properties.
        QVariantMap proprietes;
        // The content's size; the menu bar, when shown, comes above it.
        QSize taille;
        QString titre;
        bool miniaturisable = false;
        // Empty: the size is fixed. Otherwise the window can be resized down to this content
        // size, and the content follows it.
        QSize minimum;
    };

    virtual ~FabriqueFenetres();

    // Made on first use; every window of the screens, and the status item's popup, lives in it.
    virtual QQmlEngine &moteur() = 0;

    // A hidden window around the content, centred on the screen, that follows the application's
    // activation policy. Closing it, by the user or by close(), only hides it and then runs
    // `fermee`. Empty, with a warning, when the content cannot be made.
    virtual std::unique_ptr<QQuickWindow> construire(const Description &description, std::function<void()> fermee) = 0;

    // Shows a window made or hidden before, in front, with the keyboard focus.
    static void mettreDevant(QWindow &fenetre);
};

} // namespace Ilvaren
