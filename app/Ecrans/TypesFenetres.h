#pragma once

#include "ControleurMisesAJour.h"
#include "FenetreReglages.h"
#include "MenuPrincipal.h"
#include "MisesAJour.h"

#include <QObject>
#include <QVariantMap>

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace Ilvaren::Ecrans {

// The application's own updates, the same object in every engine.
struct MisesAJourQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::MisesAJour)
    QML_NAMED_ELEMENT(MisesAJour)
    QML_SINGLETON

public:
    static MisesAJour *create(QQmlEngine *, QJSEngine *);
};

struct ControleurMisesAJourQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::ControleurMisesAJour)
    QML_ANONYMOUS
};

// The installed menu bar.
struct BarreMenusQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::MenuPrincipal::BarreMenus)
    QML_NAMED_ELEMENT(MenuPrincipal)
    QML_SINGLETON

public:
    static MenuPrincipal::BarreMenus *create(QQmlEngine *, QJSEngine *);
};

struct ChoixRubriqueQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::ChoixRubrique)
    QML_ANONYMOUS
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
