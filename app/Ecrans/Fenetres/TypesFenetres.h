#pragma once

#include "ControleurMisesAJour.h"
#include "MenuPrincipal.h"
#include "MisesAJourIlvaren.h"

#include <QObject>
#include <QVariantMap>

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace Ilvaren::Ecrans {

// The application's own updates: the object that the engine was given (ObjetsQml).
struct MisesAJourIlvarenQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::MisesAJourIlvaren)
    QML_NAMED_ELEMENT(MisesAJourIlvaren)
    QML_SINGLETON

public:
    static MisesAJourIlvaren *create(QQmlEngine *moteur, QJSEngine *);
};

struct ControleurMisesAJourQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::ControleurMisesAJour)
    QML_ANONYMOUS
};

// The application's menu bar: the object that the engine was given.
struct MenuPrincipalQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::MenuPrincipal)
    QML_NAMED_ELEMENT(MenuPrincipal)
    QML_SINGLETON

public:
    static MenuPrincipal *create(QQmlEngine *moteur, QJSEngine *);
};

// The welcome and about windows' texts, for a language.
class TextesFenetres : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // PremierLancement::textes.
    Q_INVOKABLE QVariantMap accueil(int langue) const;
    // { titre, description, version }.
    Q_INVOKABLE QVariantMap aPropos(int langue) const;
};

} // namespace Ilvaren::Ecrans
