/*
 * Models the application's menu bar as plain data, built in the settings language, and serves it
 * to the interface as variant lists with one keyboard mnemonic per menu. installer rebuilds the
 * bar and, on its first call, puts a key filter on the application object that runs an item when
 * its Ctrl shortcut is pressed in any window. Every trigger, whether from a shortcut or from the
 * interface by number, passes through valider and then declencher. declencher sends application
 * actions to ActionsApplication, edit actions to the focused field and window actions to the
 * top-level windows. visible follows the activation policy.
 */
#include "MenuPrincipal.h"

#include "ActionsApplication.h"
#include "Dock.h"
#include "MisesAJourIlvaren.h"
#include "Reglages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

using Action = MenuPrincipal::Action;
using Element = MenuPrincipal::Element;
using Menu = MenuPrincipal::Menu;

Element element(Language langue, const LString &titre, Action action, QKeySequence raccourci = {})
{
    // choisir answers a reference into the temporary titre; it is copied into the Element before
    // the statement ends, so nothing refers to the temporary afterwards.
    return {choisir(langue, titre), action, std::move(raccourci)};
}

// A default Element with no title, no action and no shortcut, which menus() reports with action
// -1.
const Element separateur{};

// The focused field's own edit operation, when it has one (text fields and areas do).
void editer(const char *operation)
{
    QObject *const champ = QGuiApplication::focusObject();
    if (!champ)
        return;
    // The check is by signature, so only a method taking no arguments, such as undo() on a text
    // field, is called; a focused object without that method makes the command do nothing.
    const QByteArray signature = QByteArray(operation) + "()";
    if (champ->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(champ, operation);
}

// Mac hides the whole application; here its windows go to the task bar.
void masquer()
{
    for (QWindow *const fenetre : QGuiApplication::topLevelWindows()) {
        // Popups and tooltips are skipped; only proper windows are minimized.
        if (fenetre->isVisible() && fenetre->type() != Qt::Popup && fenetre->type() != Qt::ToolTip)
            fenetre->showMinimized();
    }
}

// The application's windows the user can see and name, in a stable order.
QList<QWindow *> fenetresListees()
{
    // Untitled windows are left out so every entry has a name. fenetresOuvertes and mettreDevant
    // share this filter, so a rank in one names the same window in the other as long as no window
    // appeared or vanished between the two calls.
    QList<QWindow *> fenetres;
    for (QWindow *const fenetre : QGuiApplication::topLevelWindows()) {
        if (fenetre->isVisible() && !fenetre->title().isEmpty()
            && (fenetre->type() == Qt::Window || fenetre->type() == Qt::Dialog))
            fenetres.append(fenetre);
    }
    return fenetres;
}

void fermerFenetre()
{
    if (QWindow *const fenetre = QGuiApplication::focusWindow())
        fenetre->close();
}

// Sees every key pressed in a window of the application before the window hands it to its
// focused item, and runs the item of the installed bar that it is the shortcut of.
class Raccourcis : public QObject
{
public:
    explicit Raccourcis(MenuPrincipal &menu)
        : m_menu(menu)
    {
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Keeping only window receivers means a press is acted on once, at the window, before it
        // is handed on to a focused widget or item.
        if (evenement->type() != QEvent::KeyPress || !objet->isWindowType())
            return false;
        auto *const touche = static_cast<QKeyEvent *>(evenement);
        const std::optional<Action> action = chercher(*touche);
        if (!action)
            return false;
        // A matching shortcut is always consumed, even when repeated or disabled, so it never also
        // reaches the field; holding Ctrl+Z undoes once, not repeatedly.
        if (!touche->isAutoRepeat() && m_menu.valider(*action))
            m_menu.declencher(*action);
        return true;
    }

private:
    std::optional<Action> chercher(const QKeyEvent &touche) const
    {
        if (touche.key() == 0 || touche.key() == Qt::Key_unknown)
            return std::nullopt;
        // Only Ctrl, Shift, Alt and Meta count, and every shortcut of the bar uses Ctrl, so a
        // press without Ctrl is dropped at once.
        const Qt::KeyboardModifiers modificateurs = touche.modifiers()
            & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!(modificateurs & Qt::ControlModifier))
            return std::nullopt;
        const QKeyCombination combinaison(modificateurs, static_cast<Qt::Key>(touche.key()));
        // For example, Ctrl+Shift+Z gives the combination Ctrl|Shift with Z, which equals redo's
        // shortcut and not undo's plain Ctrl+Z; the first match in menu order wins.
        for (const Menu &menu : m_menu.installee()) {
            for (const Element &element : menu.elements) {
                if (element.action && element.raccourci.count() == 1 && element.raccourci[0] == combinaison)
                    return element.action;
            }
        }
        return std::nullopt;
    }

    MenuPrincipal &m_menu;
};

} // namespace

MenuPrincipal::MenuPrincipal(const AppSettings &reglages, const Activation &activation,
                             const MisesAJourIlvaren &misesAJour, ActionsApplication &application, QObject *parent)
    : QObject(parent)
    , m_reglages(reglages)
    , m_activation(activation)
    , m_misesAJour(misesAJour)
    , m_application(application)
{
    // visible() reads the activation policy, so the interface is told to reread it whenever the
    // policy changes.
    connect(&activation, &Activation::politiqueChanged, this, &MenuPrincipal::visibleChanged);
}

MenuPrincipal::~MenuPrincipal()
{
    // Deleting the filter also removes it from the application's filter list.
    delete m_raccourcis;
}

MenuPrincipal::Barre MenuPrincipal::construire(Language langue)
{
    // Builds a one-chord sequence of Ctrl plus any extra modifiers, the form that chercher
    // compares against.
    const auto ctrl = [](Qt::Key touche, Qt::KeyboardModifiers autres = {}) {
        return QKeySequence(QKeyCombination(Qt::ControlModifier | autres, touche));
    };
    const Menu application{
        u"Ilvaren"_s,
        {
            element(langue,
                    {u"À propos d'Ilvaren"_s, u"About Ilvaren"_s, u"Acerca de Ilvaren"_s, u"Über Ilvaren"_s},
                    Action::ouvrirAPropos),
            element(langue,
                    {u"Rechercher les mises à jour d'Ilvaren…"_s, u"Check for Ilvaren Updates…"_s,
                     u"Buscar actualizaciones de Ilvaren…"_s, u"Nach Ilvaren-Updates suchen…"_s},
                    Action::verifierMisesAJour),
            separateur,
            element(langue, {u"Réglages…"_s, u"Settings…"_s, u"Ajustes…"_s, u"Einstellungen…"_s},
                    Action::ouvrirReglages, ctrl(Qt::Key_Comma)),
            separateur,
            element(langue,
                    {u"Masquer Ilvaren"_s, u"Hide Ilvaren"_s, u"Ocultar Ilvaren"_s, u"Ilvaren ausblenden"_s},
                    Action::hide, ctrl(Qt::Key_H)),
            separateur,
            element(langue,
                    {u"Quitter Ilvaren"_s, u"Quit Ilvaren"_s, u"Salir de Ilvaren"_s, u"Ilvaren beenden"_s},
                    Action::terminate, ctrl(Qt::Key_Q)),
        },
    };
    const Menu edition{
        choisir(langue, u"Édition"_s, u"Edit"_s, u"Edición"_s, u"Bearbeiten"_s),
        {
            element(langue, {u"Annuler"_s, u"Undo"_s, u"Deshacer"_s, u"Widerrufen"_s}, Action::undo,
                    ctrl(Qt::Key_Z)),
            element(langue, {u"Rétablir"_s, u"Redo"_s, u"Rehacer"_s, u"Wiederholen"_s}, Action::redo,
                    ctrl(Qt::Key_Z, Qt::ShiftModifier)),
            separateur,
            element(langue, {u"Couper"_s, u"Cut"_s, u"Cortar"_s, u"Ausschneiden"_s}, Action::cut, ctrl(Qt::Key_X)),
            element(langue, {u"Copier"_s, u"Copy"_s, u"Copiar"_s, u"Kopieren"_s}, Action::copy, ctrl(Qt::Key_C)),
            element(langue, {u"Coller"_s, u"Paste"_s, u"Pegar"_s, u"Einsetzen"_s}, Action::paste, ctrl(Qt::Key_V)),
            element(langue,
                    {u"Tout sélectionner"_s, u"Select All"_s, u"Seleccionar todo"_s, u"Alles auswählen"_s},
                    Action::selectAll, ctrl(Qt::Key_A)),
        },
    };
    const Menu fenetre{
        choisir(langue, u"Fenêtre"_s, u"Window"_s, u"Ventana"_s, u"Fenster"_s),
        {
            element(langue,
                    {u"Fermer la fenêtre"_s, u"Close Window"_s, u"Cerrar ventana"_s, u"Fenster schließen"_s},
                    Action::performClose, ctrl(Qt::Key_W)),
        },
    };
    // The order of the three menus is the order in which mnemonics are handed out and shortcuts
    // are searched.
    return {application, edition, fenetre};
}

void MenuPrincipal::installer()
{
    // The bar is rebuilt on each call, so a call after a language change gives titles in the new
    // language.
    m_installee = construire(m_reglages.language());
    // Once; the filter goes with the application object, or with this menu.
    if (QCoreApplication *const application = QCoreApplication::instance(); application && !m_raccourcis) {
        m_raccourcis = new Raccourcis(*this);
        m_raccourcis->setParent(application);
        application->installEventFilter(m_raccourcis);
    }
    Q_EMIT menusChanged();
}

void MenuPrincipal::declencher(Action action)
{
    switch (action) {
    case Action::ouvrirAPropos:
        m_application.montrerAPropos();
        break;
    case Action::verifierMisesAJour:
        m_application.verifierMiseAJourIlvaren();
        break;
    case Action::ouvrirReglages:
        m_application.montrerReglages();
        break;
    case Action::hide:
        masquer();
        break;
    case Action::terminate:
        m_application.quitter();
        break;
    case Action::undo:
        editer("undo");
        break;
    case Action::redo:
        editer("redo");
        break;
    case Action::cut:
        editer("cut");
        break;
    case Action::copy:
        editer("copy");
        break;
    case Action::paste:
        editer("paste");
        break;
    case Action::selectAll:
        editer("selectAll");
        break;
    case Action::performClose:
        fermerFenetre();
        break;
    }
}

QList<int> MenuPrincipal::mnemoniques(const Barre &barre)
{
    QList<int> rangs;
    QString prises;
    for (const Menu &menu : barre) {
        int rang = -1;
        // Takes the first ASCII letter of the title, lower-cased, that no earlier menu has taken.
        // In French, "Ilvaren" gets 0 (i), "Édition" skips É and gets 1 (d), and "Fenêtre" gets 0
        // (f); a title with no free letter gets -1.
        for (qsizetype i = 0; i < menu.titre.size() && rang < 0; ++i) {
            const QChar c = menu.titre.at(i).toLower();
            if (c.unicode() >= u'a' && c.unicode() <= u'z' && !prises.contains(c)) {
                rang = static_cast<int>(i);
                prises.append(c);
            }
        }
        rangs.append(rang);
    }
    return rangs;
}

QVariantList MenuPrincipal::menus() const
{
    QVariantList menus;
    const QList<int> rangs = mnemoniques(m_installee);
    // The mnemonic ranks line up with m_installee because both walk the same bar in order.
    for (qsizetype rang = 0; rang < m_installee.size(); ++rang) {
        const Menu &menu = m_installee.at(rang);
        QVariantList elements;
        for (const Element &element : menu.elements) {
            elements.append(QVariantMap{
                {u"titre"_s, element.titre},
                {u"action"_s, element.action ? static_cast<int>(*element.action) : -1},
                {u"raccourci"_s, element.raccourci.toString(QKeySequence::NativeText)},
                {u"separateur"_s, element.separateur()},
            });
        }
        menus.append(QVariantMap{
            {u"titre"_s, menu.titre}, {u"mnemonique"_s, rangs.at(rang)}, {u"elements"_s, elements}});
    }
    return menus;
}

bool MenuPrincipal::visible() const
{
    return m_activation.politique() == Activation::Politique::reguliere;
}

bool MenuPrincipal::valider(Action action) const
{
    // Only the update check can be unavailable: it needs an updater controller that currently
    // allows a check.
    if (action != Action::verifierMisesAJour)
        return true;
    const ControleurMisesAJour *const controleur = m_misesAJour.controleur();
    return controleur && controleur->canCheckForUpdates();
}

bool MenuPrincipal::valider(int action) const
{
    // Numbers from the interface are range-checked before the cast, so a separator's -1 or any
    // other outside value is refused.
    return action >= 0 && action <= static_cast<int>(Action::performClose) && valider(static_cast<Action>(action));
}

QStringList MenuPrincipal::fenetresOuvertes() const
{
    QStringList titres;
    for (const QWindow *const fenetre : fenetresListees())
        titres.append(fenetre->title());
    return titres;
}

void MenuPrincipal::mettreDevant(int rang) const
{
    const QList<QWindow *> fenetres = fenetresListees();
    // A rank outside the current list, for example one read before a window closed, is ignored.
    if (rang < 0 || rang >= fenetres.size())
        return;
    QWindow *const fenetre = fenetres.at(rang);
    // A minimized window is restored first, then raised and asked for focus.
    if (fenetre->windowState() == Qt::WindowMinimized)
        fenetre->showNormal();
    fenetre->raise();
    fenetre->requestActivate();
}

void MenuPrincipal::declencher(int action)
{
    if (valider(action))
        declencher(static_cast<Action>(action));
}

} // namespace Ilvaren
