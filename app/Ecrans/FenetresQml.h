#pragma once

#include "Dock.h"

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

// The application's own windows: one QML engine for all of them, and each window built once
// around its content, kept for the life of the process.
namespace Ilvaren::FenetresQml {

// Made on first use; every window of the screens lives in it.
QQmlEngine &moteur();

struct Description {
    // A QML file of the module Ilvaren.Ecrans, the window's content.
    QString contenu;
    // Its initial properties.
    QVariantMap proprietes;
    // The content's size; the menu bar, when shown, comes above it.
    QSize taille;
    QString titre;
    bool miniaturisable = false;
    // Empty: the size is fixed. Otherwise the window can be resized down to this content size,
    // and the content follows it.
    QSize minimum;
};

// A hidden window around the content, centred on the screen. Closing it, by
// the user or by close(), only hides it and then runs `fermee`. Empty, with a warning, when the
// content cannot be made.
std::unique_ptr<QQuickWindow> construire(const Description &description, std::function<void()> fermee);

// A window's flags under an activation policy: a utility window for an accessory application,
// a normal one otherwise; the other hints stay.
Qt::WindowFlags drapeaux(Qt::WindowFlags actuels, Activation::Politique politique);
// Gives the window the flags of the application's policy now and at each change of it, and
// keeps it out of task bars and pagers while the application is an accessory one.
void suivrePolitique(QWindow &fenetre);

// Shows a window made or hidden before, in front, with the keyboard focus.
void mettreDevant(QWindow &fenetre);

} // namespace Ilvaren::FenetresQml
