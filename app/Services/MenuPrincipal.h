#pragma once

#include "L10n.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace Ilvaren {

// The application's menu bar: the application menu, Edit and Window, in the interface language.
// It is shown in the windows while the application is a regular one; its shortcuts work in
// every window of the application, shown or not.
namespace MenuPrincipal {
Q_NAMESPACE

// What an item does: the application's own items go to `cible()`, the others to the
// application, the focused window or the focused field.
enum class Action {
    ouvrirAPropos,
    verifierMisesAJour,
    ouvrirReglages,
    hide,
    terminate,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
    performClose,
};
Q_ENUM_NS(Action)

// One item of a menu; a separator has no action.
struct Element {
    QString titre;
    std::optional<Action> action;
    QKeySequence raccourci;

    bool separateur() const noexcept { return !action; }
    bool operator==(const Element &) const = default;
};

struct Menu {
    QString titre;
    QList<Element> elements;

    bool operator==(const Menu &) const = default;
};

using Barre = QList<Menu>;

// Receives the application's own items. The application's delegate sets its closures once.
class Cible : public QObject
{
    Q_OBJECT

public:
    Cible();

    std::function<void()> aPropos;
    std::function<void()> reglages;
    std::function<void()> misesAJour;
    // Whether the check-for-updates item is enabled: by default, whether the application's own
    // updater exists and may check now.
    std::function<bool()> peutVerifier;

    void ouvrirAPropos() const;
    void ouvrirReglages() const;
    void verifierMisesAJour() const;

    // Whether an item is enabled: the check-for-updates item asks `peutVerifier`, every other
    // item is.
    bool validateMenuItem(Action action) const;
};

// Made on first use; lives for the process.
Cible &cible();

// What the quit item does: the application's own quit path. By default it ends the event loop.
std::function<void()> &quitter();

Barre construire(Language langue);
// In the effective interface language.
Barre construire();

// Makes a new bar the application's menu, in the effective language, and sees that its shortcuts
// work application-wide. Called at launch and after each change of language.
void installer();
// The bar installed last; empty before the first installer().
const Barre &installee();

// Runs an item's action now, as a click on it or its shortcut does.
void declencher(Action action);

// The installed bar as the windows show it: its menus and items, and whether it is shown.
class BarreMenus : public QObject
{
    Q_OBJECT
    // [{ titre, elements: [{ titre, action, raccourci, separateur }] }]; `raccourci` as text.
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    // While the application is a regular one.
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    static BarreMenus &partage();

    QVariantList menus() const;
    bool visible() const;

    Q_INVOKABLE bool valider(int action) const;
    Q_INVOKABLE void declencher(int action) const;

    // The Window menu lists the application's open windows, by their titles; choosing one brings
    // it to the front.
    Q_INVOKABLE QStringList fenetresOuvertes() const;
    Q_INVOKABLE void mettreDevant(int rang) const;

Q_SIGNALS:
    void menusChanged();
    void visibleChanged();

private:
    BarreMenus();
};

} // namespace MenuPrincipal

} // namespace Ilvaren
