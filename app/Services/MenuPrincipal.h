#pragma once

#include "L10n.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace Ilvaren {

class ActionsApplication;
class Activation;
class AppSettings;
class MisesAJourIlvaren;

// The application's menu bar: the application menu, Edit and Window, in the interface language.
// It is shown in the windows while the application is a regular one; its shortcuts work in
// every window of the application, shown or not. One per run, the application owner's; the
// windows' QML reads it as the singleton MenuPrincipal.
class MenuPrincipal : public QObject
{
    Q_OBJECT
    // [{ titre, mnemonique, elements: [{ titre, action, raccourci, separateur }] }]; `raccourci`
    // as text, `mnemonique` the rank of the underlined letter in `titre` (-1 for none).
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    // While the application is a regular one.
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    // What an item does: the application's own items and quitting go to the application's
    // actions, the others to the application, the focused window or the focused field.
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
    Q_ENUM(Action)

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

    // Titles in the language of `reglages`, shown while `activation` is regular; the
    // check-for-updates item is enabled while `misesAJour`'s updater may check; the application's
    // own items and the quit item run `application`'s actions.
    MenuPrincipal(const AppSettings &reglages, const Activation &activation, const MisesAJourIlvaren &misesAJour,
                  ActionsApplication &application, QObject *parent = nullptr);
    ~MenuPrincipal() override;

    static Barre construire(Language langue);
    // The letter of each menu's title that Alt opens it with, as its rank in the title: the
    // first ASCII letter that no menu before it took (either case); -1 when none is left.
    static QList<int> mnemoniques(const Barre &barre);

    // Makes a new bar the application's menu, in the effective language, and sees that its
    // shortcuts work application-wide. Called at launch and after each change of language.
    void installer();
    // The bar installed last; empty before the first installer().
    const Barre &installee() const noexcept [[clang::lifetimebound]] { return m_installee; }

    // Runs an item's action now, as a click on it or its shortcut does.
    void declencher(Action action);

    QVariantList menus() const;
    bool visible() const;

    // Whether an item is enabled: the check-for-updates item while the own updater exists and
    // may check now, every other item always.
    bool valider(Action action) const;
    Q_INVOKABLE bool valider(int action) const;
    Q_INVOKABLE void declencher(int action);

    // The Window menu lists the application's open windows, by their titles; choosing one brings
    // it to the front.
    Q_INVOKABLE QStringList fenetresOuvertes() const;
    Q_INVOKABLE void mettreDevant(int rang) const;

Q_SIGNALS:
    void menusChanged();
    void visibleChanged();

private:
    const AppSettings &m_reglages;
    const Activation &m_activation;
    const MisesAJourIlvaren &m_misesAJour;
    ActionsApplication &m_application;
    Barre m_installee;
    QPointer<QObject> m_raccourcis;
};

} // namespace Ilvaren
