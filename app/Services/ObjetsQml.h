#pragma once

#include <QMetaObject>
#include <QObject>

#include <tuple>
#include <type_traits>

class QQmlEngine;

namespace Ilvaren {
class ActionToutMettreAJour;
class AppSettings;
class Apparence;
class EspaceOuvertureReel;
class GestionnairesAdresses;
class IconesApps;
class MenuPrincipal;
class MisesAJourIlvaren;
} // namespace Ilvaren

// The application's objects that QML reads as singletons (the settings, the appearance, the
// icons...), held by each QML engine. Whoever makes an engine gives it the objects its screens
// read: the application's owner gives its own to the engine of the windows, a test gives its own
// to the engine it builds. A singleton's factory, and a QML-made object that needs one of them,
// take the one their engine holds; nothing is found through a static.
namespace Ilvaren::ObjetsQml {

template<class... T>
struct Classes {
    template<class U>
    static constexpr bool contient = (std::is_same_v<U, T> || ...);
    // One object of each class, in this order.
    using Objets = std::tuple<T &...>;
};

// Every class whose object the screens' QML reads. Only these are read (de<T>(), pour<T>()), and
// whoever equips an engine hands one object of each at once (Tous), so that a class read here and
// not given is refused by the compiler, not found missing when a screen first needs it.
using Lues = Classes<AppSettings, Apparence, GestionnairesAdresses, EspaceOuvertureReel, IconesApps, MisesAJourIlvaren,
                     MenuPrincipal, ActionToutMettreAJour>;
using Tous = Lues::Objets;

// From now on `objet` is the engine's object of its class. It must outlive the engine.
void donner(QQmlEngine &moteur, QObject &objet);

// The engine's object of this class; null when it was given none.
QObject *objet(const QQmlEngine *moteur, const QMetaObject &classe);

// The engine's object of class T; the process ends with a message when it was given none, as a
// screen without its objects could only show something wrong.
template<class T>
T &de(const QQmlEngine *moteur)
{
    static_assert(Lues::contient<T>, "a class the screens read must be one of ObjetsQml::Lues");
    QObject *const trouve = objet(moteur, T::staticMetaObject);
    if (!trouve)
        qFatal("Ilvaren : le moteur QML n'a pas reçu d'objet %s", T::staticMetaObject.className());
    return *static_cast<T *>(trouve);
}

// The engine's object of this class for a QML-made object, found through the engine that made
// it, or through the window of an item, or through its parents; null when none can be found.
QObject *pour(const QObject *objetQml, const QMetaObject &classe);
template<class T>
T *pour(const QObject *objetQml)
{
    static_assert(Lues::contient<T>, "a class the screens read must be one of ObjetsQml::Lues");
    return static_cast<T *>(pour(objetQml, T::staticMetaObject));
}

} // namespace Ilvaren::ObjetsQml
