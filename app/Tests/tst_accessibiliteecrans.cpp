// The screens as assistive technology reads them inside the process, through QAccessible: what
// the accessibility bus serves is built from these interfaces.

#include "Captures.h"
#include "CartePhareMisesAJour.h"
#include "ControleurPanneau.h"
#include "Dock.h"
#include "FenetreMiseAJour.h"
#include "L10n.h"
#include "LigneApp.h"
#include "MaisonDeTest.h"
#include "MisesAJourDeTest.h"
#include "ModeleReglages.h"
#include "ModeleTableau.h"
#include "ResultatLigne.h"

#include <QAccessible>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;
using namespace Tessolin;
using namespace Tessolin::Tests;

namespace {

// Finds the object by name under the scene's root and returns its interface. Null when no object
// has that name, or when Qt gives no interface for it.
QAccessibleInterface *interfaceDe(const Scene &scene, const QString &nom)
{
    QObject *objet = trouver(scene.racine(), nom);
    return objet ? QAccessible::queryAccessibleInterface(objet) : nullptr;
}

// Collects the state changes that the interfaces announce.
struct AnnoncesEtat {
    // Static, so that the plain function given to installUpdateHandler can reach it. Tests clear
    // it before installing the handler.
    static inline QList<std::pair<QObject *, QAccessible::State>> recues;
    // Only state-change events are kept, each with its object and the set of states that changed;
    // every other event is dropped.
    static void noter(QAccessibleEvent *evenement)
    {
        if (evenement->type() == QAccessible::StateChanged)
            recues.append({evenement->object(), static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates()});
    }
};

// What a reader says of the item that holds the keyboard focus: its accessible name, else its
// object name.
QString nomDuFocus(QQuickWindow *fenetre)
{
    // With no focused item, the name is empty.
    QQuickItem *const focus = fenetre->activeFocusItem();
    if (!focus)
        return {};
    // Walks up from the focused item to the first item whose interface has a non-empty name, since
    // the focused item itself may have no interface or an empty name.
    for (QQuickItem *item = focus; item; item = item->parentItem()) {
        if (QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(item)) {
            if (const QString nom = interface->text(QAccessible::Name); !nom.isEmpty())
                return nom;
        }
    }
    // Falls back to the focused item's object name when nothing up the chain is named.
    return focus->objectName();
}

// The names met walking the focus chain with `touche` from where the focus is, once round.
QStringList tourDuFocus(QQuickWindow *fenetre, Qt::KeyboardModifiers modificateurs)
{
    // The starting control's name comes first, so a full round lists each stop once and ends just
    // before the start.
    QStringList noms{nomDuFocus(fenetre)};
    const QQuickItem *const depart = fenetre->activeFocusItem();
    // Stops as soon as Tab lands back on the starting item. The 60 presses cap a chain that never
    // returns, in which case the list holds 61 names.
    for (int pas = 0; pas < 60; ++pas) {
        QTest::keyClick(fenetre, Qt::Key_Tab, modificateurs);
        if (fenetre->activeFocusItem() == depart)
            break;
        noms.append(nomDuFocus(fenetre));
    }
    return noms;
}

// Tabs until the control named `nom` has the focus, once round at most.
bool atteindre(QQuickWindow *fenetre, const QString &nom)
{
    // The window is activated before the focus chain is walked. If it never becomes active, the
    // walk gives up with false.
    if (!fenetre->isActive()) {
        fenetre->requestActivate();
        if (!QTest::qWaitForWindowActive(fenetre))
            return false;
    }
    // The check comes before each press, so a control that already has the focus is found without
    // moving. After 80 presses without a match, the answer is false.
    for (int pas = 0; pas < 80; ++pas) {
        if (nomDuFocus(fenetre) == nom)
            return true;
        QTest::keyClick(fenetre, Qt::Key_Tab);
    }
    return false;
}

// Every node under `interface`, as role and name, with whether it reads as disabled.
struct NoeudLu {
    QAccessible::Role role;
    QString nom;
    bool inactif;
};

// Depth first, each parent before its children. A depth over 60 stops the descent, so the
// recursion is bounded.
void lireArbre(QAccessibleInterface *interface, QList<NoeudLu> &noeuds, int profondeur = 0)
{
    if (!interface || profondeur > 60)
        return;
    // `inactif` is the interface's disabled state bit; the role and name are copied as the
    // interface reports them.
    noeuds.append({interface->role(), interface->text(QAccessible::Name), bool(interface->state().disabled)});
    for (int i = 0; i < interface->childCount(); ++i)
        lireArbre(interface->child(i), noeuds, profondeur + 1);
}

// The panel's popup as the status item builds it: Alpaga has an update, Bourrasque none.
struct PanneauOuvert {
    BancMisesAJour banc;
    // Declared after banc, so the window is destroyed before the store that it shows.
    std::unique_ptr<QQuickWindow> fenetre;

    explicit PanneauOuvert(Composition &maison)
    {
        const AppDuMac alpaga = appBrew(u"Alpaga"_s, u"alpaga"_s);
        const AppDuMac bourrasque = appDeFamille(u"Bourrasque"_s, FamilleApp::sparkle);
        banc.installer({alpaga, bourrasque});
        banc.proposer(alpaga, u"2.0"_s);
        banc.proposer(bourrasque, u"1.0"_s);
        // The popup is built on the composition's shared window engine and row services, over the
        // bench's store; its last argument is left empty.
        fenetre = ControleurPanneau::construirePopup(maison.preparerCommuns().fenetres.moteur(), *banc.store,
                                                     maison.servicesLignes(), {});
    }
};

// Every node of a window as a reader meets it, and the class of the object behind it.
struct NoeudComplet {
    QAccessible::Role role;
    QString nom;
    QString valeur;
    QAccessible::State etat;
    QString classe;
    // The child count as the interface reports it. decorsCaches uses it to tell empty leaves from
    // nodes that hold others.
    int enfants;
    // Defaulted, so that the brace list in lireTout can fill every field and other code can leave
    // these two out.
    QString description = {};
    // The roles of the nodes above it, the window's first.
    QList<QAccessible::Role> parents = {};
};

// Depth first, each parent before its children. Each node receives the roles of its ancestors, and
// the descent stops below 80 levels.
void lireTout(QAccessibleInterface *interface, QList<NoeudComplet> &noeuds, int profondeur = 0,
              const QList<QAccessible::Role> &parents = {})
{
    // What is not shown is not read.
    if (!interface || profondeur > 80 || interface->state().invisible)
        return;
    // A node may have no object behind it; its class then stays empty.
    QObject *const objet = interface->object();
    const QString valeur = interface->text(QAccessible::Value);
    noeuds.append({interface->role(), interface->text(QAccessible::Name), valeur, interface->state(),
                   objet ? QString::fromLatin1(objet->metaObject()->className()) : QString(), interface->childCount(),
                   interface->text(QAccessible::Description), parents});
    // Children receive the ancestors' roles plus this node's own. Example: under window → table →
    // row, a cell's `parents` hold exactly those three roles, the window's first.
    const QList<QAccessible::Role> dessous = parents + QList{interface->role()};
    for (int i = 0; i < interface->childCount(); ++i)
        lireTout(interface->child(i), noeuds, profondeur + 1, dessous);
}

// Starts from the window's own interface, so when that interface is visible it is the list's first
// entry.
QList<NoeudComplet> lireFenetre(QQuickWindow *fenetre)
{
    QList<NoeudComplet> noeuds;
    lireTout(QAccessible::queryAccessibleInterface(fenetre), noeuds);
    return noeuds;
}

// One line per node: the role in hex, then the name, the value, the " coché" and " inactif" marks,
// then the class. It serves as the failure message, so a miss shows the whole tree.
QString decrire(const QList<NoeudComplet> &noeuds)
{
    QStringList lus;
    for (const NoeudComplet &n : noeuds)
        lus.append(u"%1 « %2 » = « %3 »%4%5 %6"_s.arg(int(n.role), 0, 16)
                       .arg(n.nom, n.valeur, n.etat.checked ? u" coché"_s : QString(),
                            n.etat.disabled ? u" inactif"_s : QString(), n.classe));
    return lus.join(u'\n');
}

// The application's windows, made by a composition over a store where Alpaga has an update and
// Bourrasque none, and Cerise one too, shown in `langue`; the main window's search keeps Alpaga.
struct EcranOuvert {
    // Destruction runs backward from the declarations: the capture goes first, then the
    // composition, then the bench with its store.
    BancMisesAJour banc;
    std::unique_ptr<Composition> maison;
    // Not owned; the composition's screens hold the window. It stays null for an unknown screen
    // name, or when the capture cannot show it.
    QQuickWindow *fenetre = nullptr;
    std::unique_ptr<Prise> prise;

    EcranOuvert(const QString &ecran, Language langue)
    {
        const AppDuMac alpaga = appBrew(u"Alpaga"_s, u"alpaga"_s);
        const AppDuMac bourrasque = appDeFamille(u"Bourrasque"_s, FamilleApp::sparkle);
        const AppDuMac cerise = appBrew(u"Cerise"_s, u"cerise"_s);
        banc.installer({alpaga, bourrasque, cerise});
        banc.proposer(alpaga, u"2.0"_s);
        banc.proposer(bourrasque, u"1.0"_s);
        banc.proposer(cerise, u"3.0"_s);
        // Alpaga gets an "app open" result stamped with the bench's clock; lectureFenetres expects
        // this as Alpaga's result line.
        banc.store->modifierEtat([&](Etat &etat) {
            etat.resultats.insert(alpaga.chemin(), {ResultatAction::appOuverte(), *banc.horloge});
        });
        // The composition reads the bench's store, so its screens show these three apps. It is
        // then given the daytime ambiance in the requested language.
        maison = std::make_unique<Composition>(optionsDeTest(banc.store.get()));
        appliquer(*maison, Ambiance::jour(langue));
        Composition::StoreEtFenetres &ecrans = maison->preparerStoreEtFenetres();
        maison->communs()->menu.installer();
        AppSettings &reglages = maison->communs()->reglages;
        // Settings fixed before any screen is prepared. The settings rows in lectureFenetres_data
        // expect the dock off, notifications on and a frequency of 6.
        reglages.setMontrerDansLeDock(false);
        reglages.setNotifications(true);
        reglages.setFrequenceHeures(6);
        if (ecran == u"accueil") {
            // Marked as not done, so the welcome screen starts from a first launch; clavierActions
            // checks that it becomes done.
            reglages.setPremierLancementFait(false);
            ecrans.accueil.preparer();
            fenetre = ecrans.accueil.fenetre();
        } else if (ecran == u"reglages") {
            ecrans.reglages.preparer(RubriqueReglages::general);
            fenetre = ecrans.reglages.fenetre();
        } else if (ecran == u"apropos") {
            ecrans.aPropos.preparer();
            fenetre = ecrans.aPropos.fenetre();
        } else if (ecran == u"principale") {
            ecrans.principale.preparer();
            // The search field's clear button shows with a search text.
            ecrans.principale.tableau()->setRecherche(u"Alp"_s);
            fenetre = ecrans.principale.fenetre();
        } else if (ecran == u"miseAJour") {
            // A found 9.0 update, the same issue that lectureFenetres_data builds its expected
            // update-window texts from.
            ecrans.miseAJourIlvaren.preparer(
                {IssueVerification::Cas::trouvee,
                 MiseAJourIlvaren{u"9.0"_s, u"9.0"_s, QUrl(u"https://127.0.0.1:9/notes"_s)}});
            fenetre = ecrans.miseAJourIlvaren.fenetre();
        }
        // Shown through a Prise named for accessibility. If it cannot be shown, `fenetre` goes
        // back to null and the caller's QVERIFY fails.
        if (fenetre) {
            prise = std::make_unique<Prise>(fenetre, u"accessibilite"_s);
            if (!prise->afficher())
                fenetre = nullptr;
        }
    }
};

} // namespace

// Each test starts with a composition made in init. Tests that use EcranOuvert drop it first, so
// that two compositions never live together.
class TestAccessibiliteEcrans : public QObject
{
    Q_OBJECT

    std::unique_ptr<Composition> m_maison;
    // Qt Quick builds interfaces only while assistive technology listens: a bus of our own.
    QProcess m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the bus is launched. The test then waits up to 15 seconds for QAccessible to
        // report itself active, and fails if it never does.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // The launcher's path is fixed, and waitForStarted fails the whole run if it cannot be
        // started within 10 seconds.
        m_bus.start(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s});
        QVERIFY(m_bus.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 15000);
    }

    void cleanupTestCase()
    {
        // Runs once after every test: the bus is asked to end and given five seconds to finish.
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void init()
    {
        // Any warning that matches qml, QML or Symbole fails the current test, so a QML error
        // cannot pass unnoticed.
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole"_s));
        // A fresh composition for each test, in the default daytime ambiance; cleanup destroys it.
        m_maison = std::make_unique<Composition>(optionsDeTest());
        appliquer(*m_maison, Ambiance::jour());
    }

    void cleanup() { m_maison.reset(); }

    // A control drawn disabled says so, follows its item when that changes, and keeps its name,
    // role and actions.
    void controleInactif_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("action");
        // Each row is a QML snippet, the role it must report and the action it must offer. All of
        // them carry the name "Tout", and the switch is a checkbox with a toggle action.
        QTest::newRow("laque") << "BoutonLaque { ton: BoutonLaque.Blanc; text: \"Tout\" }"_ba << int(QAccessible::Button)
                               << QAccessibleActionInterface::pressAction();
        QTest::newRow("verre") << "BoutonVerre { teinte: Laque.accent; text: \"Tout\" }"_ba << int(QAccessible::Button)
                               << QAccessibleActionInterface::pressAction();
        QTest::newRow("rond") << "RondVerre { teinte: Laque.accent; taille: 30; symbole: \"info\"; Accessible.name: \"Tout\" }"_ba
                              << int(QAccessible::Button) << QAccessibleActionInterface::pressAction();
        QTest::newRow("interrupteur") << "Interrupteur { actif: true; hauteur: 22; Accessible.name: \"Tout\" }"_ba
                                      << int(QAccessible::CheckBox) << QAccessibleActionInterface::toggleAction();
        QTest::newRow("qt") << "Button { text: \"Tout\" }"_ba << int(QAccessible::Button)
                            << QAccessibleActionInterface::pressAction();
    }

    void controleInactif()
    {
        QFETCH(QByteArray, qml);
        QFETCH(int, role);
        QFETCH(QString, action);
        // objectName and enabled: false are spliced in right after the first brace. Example:
        // "Button { text: …" becomes "Button { objectName: \"controle\"; enabled: false; text: …".
        qml.insert(qml.indexOf('{') + 1, " objectName: \"controle\"; enabled: false;");
        // Wrapped in an Item with Qt Quick Controls imported, so the plain Button row works too,
        // and shown at 300×100.
        const auto scene = montrerKit(*m_maison, "import QtQuick.Controls\nItem {\n" + qml + "\n}", QSize(300, 100));
        QObject *objet = trouver(scene->racine(), u"controle"_s);
        QVERIFY(objet);
        QAccessibleInterface *interface = interfaceDe(*scene, u"controle"_s);
        QVERIFY(interface && interface->isValid());
        QCOMPARE(interface->text(QAccessible::Name), u"Tout"_s);
        QCOMPARE(int(interface->role()), role);
        QVERIFY(interface->state().disabled);
        // A disabled control must not be offered as a focus stop.
        QVERIFY(!interface->state().focusable);
        QVERIFY(interface->actionInterface());
        QVERIFY(interface->actionInterface()->actionNames().contains(action));
        QVERIFY(interface->parent());
        // The same object must give back the very same interface, not a new one.
        QCOMPARE(QAccessible::queryAccessibleInterface(objet), interface);

        AnnoncesEtat::recues.clear();
        // The handler is installed only around the change, so only what enabling announces is
        // recorded. It is then removed so later events are not collected.
        QAccessible::installUpdateHandler(&AnnoncesEtat::noter);
        objet->setProperty("enabled", true);
        QAccessible::installUpdateHandler(nullptr);
        QVERIFY(!interface->state().disabled);
        QVERIFY(interface->state().focusable);
        // The announced set of changed states must include disabled for this object.
        QVERIFY(std::ranges::any_of(AnnoncesEtat::recues,
                                    [objet](const auto &a) { return a.first == objet && a.second.disabled; }));
    }

    // The panel without a pointer: every control reached with Tab and Shift+Tab in reading order.
    void clavierPanneau()
    {
        BancMisesAJour banc;
        const AppDuMac alpaga = appBrew(u"Alpaga"_s, u"alpaga"_s);
        const AppDuMac bourrasque = appDeFamille(u"Bourrasque"_s, FamilleApp::sparkle);
        banc.installer({alpaga, bourrasque});
        banc.proposer(alpaga, u"2.0"_s);
        banc.proposer(bourrasque, u"1.0"_s);
        // Built directly, as the status item would build it, on the shared engine and the bench's
        // store.
        std::unique_ptr<QQuickWindow> fenetre = ControleurPanneau::construirePopup(
            m_maison->preparerCommuns().fenetres.moteur(), *banc.store, m_maison->servicesLignes(), {});
        QVERIFY(fenetre);
        fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre.get()));
        // Activated before any key is sent; QTRY waits until some item actually holds the focus.
        fenetre->requestActivate();
        QTRY_VERIFY(fenetre->activeFocusItem());
        // From the search field where it opens, through the rows and their buttons (Alpaga is in
        // both sections), the footer, then round to the header and the hero card above the field.
        const QStringList ordre{u"Rechercher une app"_s,   u"Mettre à jour Alpaga"_s, u"Plus d'actions pour Alpaga"_s,
                                u"Auto pour Alpaga"_s,     u"Mettre à jour Alpaga"_s, u"Plus d'actions pour Alpaga"_s,
                                u"Auto pour Alpaga"_s,     u"Réglages…"_s,
                                u"À propos d'Ilvaren"_s, u"Quitter Ilvaren"_s,     u"Ouvrir Ilvaren"_s,
                                u"Vérifier maintenant"_s, u"Tout mettre à jour"_s};
        // A forward round from the search field visits all thirteen stops and comes back to the
        // field. Alpaga's three controls appear twice because it is in both sections.
        QCOMPARE(tourDuFocus(fenetre.get(), Qt::NoModifier), ordre);
        // The backward expectation is the first stop, then the rest reversed. Example: A, B, C
        // gives A, C, B.
        QStringList retour = ordre.mid(1);
        std::ranges::reverse(retour);
        QCOMPARE(tourDuFocus(fenetre.get(), Qt::ShiftModifier), QStringList{ordre.constFirst()} + retour);

        // Space works the control that has the focus: the row's menu opens.
        QTest::keyClick(fenetre.get(), Qt::Key_Tab);
        // After both rounds the focus is back in the search field. The first Tab reaches Alpaga's
        // update button, and this second one reaches its more-actions button.
        QTest::keyClick(fenetre.get(), Qt::Key_Tab);
        QCOMPARE(nomDuFocus(fenetre.get()), u"Plus d'actions pour Alpaga"_s);
        QQuickItem *const plus = fenetre->activeFocusItem();
        // The menu is looked for among the focused button's direct children only.
        QObject *const menu = [plus]() -> QObject * {
            for (QObject *enfant : plus->children()) {
                if (enfant->inherits("QQuickMenu"))
                    return enfant;
            }
            return nullptr;
        }();
        QVERIFY(menu);
        QVERIFY(!menu->property("visible").toBool());
        QTest::keyClick(fenetre.get(), Qt::Key_Space);
        // QTRY gives the menu time to become visible after Space.
        QTRY_VERIFY(menu->property("visible").toBool());
    }

    // The panel as a reader meets it, in the four languages: its buttons by their labels, the
    // search field by its prompt, the section titles with their counts.
    void lecturePanneau_data()
    {
        QTest::addColumn<int>("langue");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("inactif");
        // Nine texts per language, matched by position with the roles below: buttons, except the
        // third, which is the search field, and the last two, which are the section titles with
        // their counts.
        const QList<std::pair<Language, QStringList>> textes{
            {Language::fr,
             {u"Vérifier maintenant"_s, u"Tout mettre à jour"_s, u"Rechercher une app"_s, u"Réglages…"_s,
              u"À propos d'Ilvaren"_s, u"Quitter Ilvaren"_s, u"Ouvrir Ilvaren"_s, u"Mises à jour (1)"_s,
              u"Toutes les apps (2)"_s}},
            {Language::en,
             {u"Check now"_s, u"Update all"_s, u"Search apps"_s, u"Settings…"_s, u"About Ilvaren"_s,
              u"Quit Ilvaren"_s, u"Open Ilvaren"_s, u"Updates (1)"_s, u"All apps (2)"_s}},
            {Language::es,
             {u"Comprobar ahora"_s, u"Actualizar todo"_s, u"Buscar una app"_s, u"Ajustes…"_s,
              u"Acerca de Ilvaren"_s, u"Salir de Ilvaren"_s, u"Abrir Ilvaren"_s, u"Actualizaciones (1)"_s,
              u"Todas las apps (2)"_s}},
            {Language::de,
             {u"Jetzt prüfen"_s, u"Alle aktualisieren"_s, u"App suchen"_s, u"Einstellungen…"_s, u"Über Ilvaren"_s,
              u"Ilvaren beenden"_s, u"Ilvaren öffnen"_s, u"Updates (1)"_s, u"Alle Apps (2)"_s}},
        };
        const QList<QAccessible::Role> roles{QAccessible::Button, QAccessible::Button, QAccessible::EditableText,
                                             QAccessible::Button, QAccessible::Button, QAccessible::Button,
                                             QAccessible::Button, QAccessible::StaticText, QAccessible::StaticText};
        for (const auto &[langue, noms] : textes) {
            // One row per language and text, and every one of them expects the control to be
            // enabled.
            for (int i = 0; i < noms.size(); ++i)
                QTest::addRow("%s/%s", qPrintable(nom(langue)), qPrintable(noms.at(i)))
                    << int(langue) << int(roles.at(i)) << noms.at(i) << false;
        }
    }

    void lecturePanneau()
    {
        QFETCH(int, langue);
        QFETCH(int, role);
        QFETCH(QString, nom);
        QFETCH(bool, inactif);
        // The language is applied to the shared composition before the popup is built.
        appliquer(*m_maison, Ambiance::jour(static_cast<Language>(langue)));
        PanneauOuvert panneau(*m_maison);
        QVERIFY(panneau.fenetre);
        panneau.fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(panneau.fenetre.get()));
        QList<NoeudLu> noeuds;
        lireArbre(QAccessible::queryAccessibleInterface(panneau.fenetre.get()), noeuds);
        // Matched on both name and role. A dump of every node read goes into the failure message.
        const auto trouve = std::ranges::find_if(noeuds, [&](const NoeudLu &n) { return n.nom == nom && n.role == role; });
        QStringList lus;
        for (const NoeudLu &n : noeuds)
            lus.append(u"%1 « %2 »"_s.arg(int(n.role), 0, 16).arg(n.nom));
        QVERIFY2(trouve != noeuds.end(), qPrintable(lus.join(u'\n')));
        QCOMPARE(trouve->inactif, inactif);
    }

    // Each window as a reader meets it, in the four languages: its texts, its controls by their
    // names with their values and states.
    void lectureFenetres_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<int>("langue");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("nom");
        // Null: not read.
        QTest::addColumn<QString>("valeur");
        // c: checked, u: not checked, d: disabled, e: enabled, f: focusable.
        QTest::addColumn<QString>("etats");
        // Rows are named screen/language/name, with the name cut to 40 characters. `valeur`
        // defaults to null, so it is not checked, and `etats` to empty, so no state is checked.
        const auto ligne = [](const char *ecran, Language langue, QAccessible::Role role, const QString &nom,
                              const QString &valeur = {}, const QString &etats = {}) {
            QTest::addRow("%s/%s/%s", ecran, qPrintable(Ilvaren::nom(langue)), qPrintable(nom.left(40)))
                << QString::fromLatin1(ecran) << int(langue) << int(role) << nom << valeur << etats;
        };
        const IssueVerification trouvee{IssueVerification::Cas::trouvee,
                                        MiseAJourIlvaren{u"9.0"_s, u"9.0"_s, QUrl(u"https://127.0.0.1:9/notes"_s)}};
        const QHash<Language, QStringList> principale{
            {Language::fr,
             {u"Pas encore vérifié"_s, u"Rechercher une app"_s, u"Effacer la recherche"_s, u"Vérifier maintenant"_s,
              u"Réglages…"_s, u"Tout mettre à jour"_s, u"Mettre à jour Alpaga"_s, u"Plus d'actions pour Alpaga"_s,
              u"Installée"_s}},
            {Language::en,
             {u"Not checked yet"_s, u"Search apps"_s, u"Clear search"_s, u"Check now"_s, u"Settings…"_s,
              u"Update all"_s, u"Update Alpaga"_s, u"More actions for Alpaga"_s, u"Installed"_s}},
            {Language::es,
             {u"Aún sin comprobar"_s, u"Buscar una app"_s, u"Borrar la búsqueda"_s, u"Comprobar ahora"_s,
              u"Ajustes…"_s, u"Actualizar todo"_s, u"Actualizar Alpaga"_s, u"Más acciones para Alpaga"_s,
              u"Instalada"_s}},
            {Language::de,
             {u"Noch nicht geprüft"_s, u"App suchen"_s, u"Suche löschen"_s, u"Jetzt prüfen"_s, u"Einstellungen…"_s,
              u"Alle aktualisieren"_s, u"Alpaga aktualisieren"_s, u"Weitere Aktionen für Alpaga"_s,
              u"Installiert"_s}},
        };
        for (const Language langue : {Language::fr, Language::en, Language::es, Language::de}) {
            // The expected texts come from each screen's per-language text tables; only the main
            // window's are written out in the table above.
            const QVariantMap accueil = PremierLancement::textes(langue);
            const auto texteAccueil = [&](const QString &cle) { return accueil.value(cle).toString(); };
            for (const QString &cle : {u"titre"_s, u"sousTitre"_s, u"titreFait"_s, u"titreJamais"_s, u"indice"_s})
                ligne("accueil", langue, QAccessible::StaticText, texteAccueil(cle));
            // The first "fait" entry and the last "jamais" entry each stand for their list.
            ligne("accueil", langue, QAccessible::StaticText, accueil.value(u"fait"_s).toList().constFirst().toString());
            ligne("accueil", langue, QAccessible::StaticText, accueil.value(u"jamais"_s).toList().constLast().toString());
            // The welcome checkboxes must read checked, enabled and focusable; the start button
            // only enabled and focusable.
            ligne("accueil", langue, QAccessible::CheckBox, texteAccueil(u"caseSession"_s), {}, u"cef"_s);
            ligne("accueil", langue, QAccessible::CheckBox, texteAccueil(u"caseNotifications"_s), {}, u"cef"_s);
            ligne("accueil", langue, QAccessible::Button, texteAccueil(u"commencer"_s), {}, u"ef"_s);
            ligne("accueil", langue, QAccessible::MenuItem, u"Ilvaren"_s);

            const QVariantMap reglages = ModeleReglages::textes(langue);
            const auto texteReglages = [&](const QString &cle) { return reglages.value(cle).toString(); };
            for (const QString &cle : {u"general"_s, u"misesAJour"_s, u"inactives"_s, u"internet"_s})
                ligne("reglages", langue, QAccessible::StaticText, texteReglages(cle));
            // Session and dock read unchecked and notifications checked, matching what EcranOuvert
            // set.
            ligne("reglages", langue, QAccessible::CheckBox, texteReglages(u"session"_s), {}, u"uef"_s);
            ligne("reglages", langue, QAccessible::CheckBox, texteReglages(u"dock"_s), {}, u"uef"_s);
            ligne("reglages", langue, QAccessible::CheckBox, texteReglages(u"notifications"_s), {}, u"cef"_s);
            ligne("reglages", langue, QAccessible::ComboBox, texteReglages(u"frequence"_s),
                  ModeleReglages::texteFrequence(6, langue), u"ef"_s);
            // The language picker's expected value is the text of the choice whose value equals
            // this language's name. With no match it stays null, and lectureFenetres then does not
            // compare the value.
            const QString langueChoisie = [&] {
                for (const QVariant &choix : reglages.value(u"choixLangue"_s).toList()) {
                    if (choix.toMap().value(u"valeur"_s).toString() == Ilvaren::nom(langue))
                        return choix.toMap().value(u"texte"_s).toString();
                }
                return QString();
            }();
            ligne("reglages", langue, QAccessible::ComboBox, texteReglages(u"langue"_s), langueChoisie, u"ef"_s);
            ligne("reglages", langue, QAccessible::Link, u"Oranthe"_s);

            ligne("apropos", langue, QAccessible::StaticText, u"Ilvaren"_s);
            ligne("apropos", langue, QAccessible::StaticText, FenetreAPropos::description(langue));
            ligne("apropos", langue, QAccessible::Link, u"Oranthe"_s);

            // Positions in the table: 0 status, 1 search, 2 clear, 3 check, 4 settings, 5 update
            // all, 6 and 7 Alpaga's buttons, 8 the installed column.
            const QStringList &p = principale.value(langue);
            ligne("principale", langue, QAccessible::StaticText, u"Ilvaren"_s);
            ligne("principale", langue, QAccessible::StaticText, p.at(0));
            // The search field's value is the "Alp" that EcranOuvert set.
            ligne("principale", langue, QAccessible::EditableText, p.at(1), u"Alp"_s, u"ef"_s);
            // The clear button is only looked for by name and role; no state is checked.
            ligne("principale", langue, QAccessible::Button, p.at(2));
            ligne("principale", langue, QAccessible::Button, p.at(3), {}, u"ef"_s);
            ligne("principale", langue, QAccessible::Button, p.at(4), {}, u"ef"_s);
            // The hero card's title for a count of 2, with no third value.
            ligne("principale", langue, QAccessible::StaticText, CartePhareMisesAJour::titre(2, langue, std::nullopt));
            ligne("principale", langue, QAccessible::Button, p.at(5), {}, u"ef"_s);
            ligne("principale", langue, QAccessible::ColumnHeader, p.at(8), {}, u"ef"_s);
            ligne("principale", langue, QAccessible::StaticText, u"Alpaga"_s);
            ligne("principale", langue, QAccessible::StaticText, u"1.0"_s);
            ligne("principale", langue, QAccessible::StaticText, u"2.0"_s);
            ligne("principale", langue, QAccessible::StaticText, u"Homebrew"_s);
            // The result line ends with the moment of the result.
            ligne("principale", langue, QAccessible::StaticText,
                  ResultatLigne::texte(ResultatAction::appOuverte(), appBrew(u"Alpaga"_s, u"alpaga"_s), langue) + u" · "_s);
            ligne("principale", langue, QAccessible::Button, p.at(6), {}, u"ef"_s);
            ligne("principale", langue, QAccessible::Button, p.at(7), {}, u"ef"_s);

            // The update window's texts for the same found 9.0 issue that EcranOuvert shows.
            const QVariantMap miseAJour = FenetreMiseAJour::textes(trouvee, langue);
            ligne("miseAJour", langue, QAccessible::StaticText, miseAJour.value(u"message"_s).toString());
            ligne("miseAJour", langue, QAccessible::Button, miseAJour.value(u"bouton"_s).toString(), {}, u"ef"_s);
            ligne("miseAJour", langue, QAccessible::Button, miseAJour.value(u"fermer"_s).toString(), {}, u"ef"_s);
        }
    }

    void lectureFenetres()
    {
        QFETCH(QString, ecran);
        QFETCH(int, langue);
        QFETCH(int, role);
        QFETCH(QString, nom);
        QFETCH(QString, valeur);
        QFETCH(QString, etats);
        // The shared composition is dropped before EcranOuvert makes its own over its own store.
        m_maison.reset();
        EcranOuvert ouvert(ecran, static_cast<Language>(langue));
        QVERIFY(ouvert.fenetre);
        const QList<NoeudComplet> noeuds = lireFenetre(ouvert.fenetre);
        // A name ending in " · " is matched as a prefix, since the moment after the separator is
        // not part of the expected name. Other names must match whole.
        const bool debut = nom.endsWith(u" · "_s);
        const auto trouve = std::ranges::find_if(noeuds, [&](const NoeudComplet &n) {
            return (debut ? n.nom.startsWith(nom) : n.nom == nom) && int(n.role) == role;
        });
        QVERIFY2(trouve != noeuds.end(), qPrintable(decrire(noeuds)));
        // A null expected value means no value check. An empty, non-null one must match an empty
        // value.
        if (!valeur.isNull())
            QCOMPARE(trouve->valeur, valeur);
        const QAccessible::State etat = trouve->etat;
        // Each letter is one check. Example: "cef" asserts checked, enabled and focusable. An
        // unknown letter fails the row.
        for (const QChar c : etats) {
            switch (c.unicode()) {
            case 'c': QVERIFY(etat.checked); break;
            case 'u': QVERIFY(!etat.checked); break;
            case 'd': QVERIFY(etat.disabled); break;
            case 'e': QVERIFY(!etat.disabled); break;
            case 'f': QVERIFY(etat.focusable); break;
            default: QFAIL("unknown state");
            }
        }
    }

    // Decorative shapes are left out: every node a reader meets says something or holds nodes
    // that do.
    void decorsCaches_data()
    {
        QTest::addColumn<QString>("ecran");
        for (const char *ecran : {"accueil", "reglages", "apropos", "principale", "miseAJour"})
            QTest::newRow(ecran) << QString::fromLatin1(ecran);
    }

    void decorsCaches()
    {
        QFETCH(QString, ecran);
        m_maison.reset();
        EcranOuvert ouvert(ecran, Language::fr);
        QVERIFY(ouvert.fenetre);
        const QList<NoeudComplet> noeuds = lireFenetre(ouvert.fenetre);
        // Matched by prefix, since the class names of QML types carry a generated suffix after the
        // type's name.
        static const QStringList decors{u"TuileLaquee"_s, u"TuilePhare"_s, u"PastilleStatut"_s, u"LogoIlvaren"_s,
                                        u"IconeAppDuMac"_s, u"Symbole"_s};
        for (const NoeudComplet &n : noeuds) {
            for (const QString &decor : decors)
                QVERIFY2(!n.classe.startsWith(decor), qPrintable(n.classe + u'\n' + decrire(noeuds)));
            // Every node read must hold children or carry a name. Scroll bars alone are let
            // through with neither.
            QVERIFY2(n.enfants > 0 || !n.nom.isEmpty() || n.role == QAccessible::ScrollBar, qPrintable(n.classe + u'\n' + decrire(noeuds)));
        }
    }

    // Every control of a window reached with Tab in reading order, and with Shift+Tab in the
    // opposite one.
    void clavierFenetres_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<QStringList>("ordre");
        // The orders are in French only, and each list starts with the control that atteindre must
        // reach first.
        QTest::newRow("accueil") << u"accueil"_s
                                 << QStringList{u"Ouvrir à l'ouverture de session"_s,
                                                u"Prévenir quand une nouvelle version est disponible"_s, u"Commencer"_s};
        QTest::newRow("reglages") << u"reglages"_s
                                  << QStringList{u"Ouvrir à l'ouverture de session"_s, u"Afficher dans le Dock"_s,
                                                 u"Prévenir quand une nouvelle version est disponible"_s,
                                                 u"Vérifier les mises à jour"_s, u"Langue"_s, u"Oranthe"_s};
        QTest::newRow("apropos") << u"apropos"_s << QStringList{u"Oranthe"_s};
        // The header, the hero card, the chips, the columns, then the row that the search keeps.
        QTest::newRow("principale") << u"principale"_s
                                    << QStringList{u"Rechercher une app"_s,  u"Effacer la recherche"_s,
                                                   u"Vérifier maintenant"_s, u"Réglages…"_s,
                                                   u"Tout mettre à jour"_s,  u"Toutes · 3"_s,
                                                   u"À mettre à jour · 2"_s, u"En auto · 0"_s,
                                                   u"Ignorées · 0"_s,        u"Gérées ailleurs · 0"_s,
                                                   u"Version inconnue · 0"_s, u"App"_s,
                                                   u"Installée"_s,           u"Nouvelle"_s,
                                                   u"Action"_s,              u"Auto"_s,
                                                   u"Mise à jour par"_s,     u"Mettre à jour Alpaga"_s,
                                                   u"Plus d'actions pour Alpaga"_s, u"Auto pour Alpaga"_s};
        QTest::newRow("miseAJour") << u"miseAJour"_s << QStringList{u"Fermer"_s, u"Voir la nouvelle version"_s};
    }

    void clavierFenetres()
    {
        QFETCH(QString, ecran);
        QFETCH(QStringList, ordre);
        m_maison.reset();
        EcranOuvert ouvert(ecran, Language::fr);
        QVERIFY(ouvert.fenetre);
        // Into the window's first control.
        QVERIFY(atteindre(ouvert.fenetre, ordre.constFirst()));
        // Both rounds start on the same control, since a forward round ends back where it began.
        QCOMPARE(tourDuFocus(ouvert.fenetre, Qt::NoModifier), ordre);
        QStringList retour = ordre.mid(1);
        std::ranges::reverse(retour);
        QCOMPARE(tourDuFocus(ouvert.fenetre, Qt::ShiftModifier), QStringList{ordre.constFirst()} + retour);
    }

    // Space and Return work the control that has the focus, as a click does.
    void clavierActions()
    {
        m_maison.reset();
        {
            EcranOuvert accueil(u"accueil"_s, Language::fr);
            QVERIFY(accueil.fenetre);
            // The settings belong to the screen's own composition, so they are read through it.
            AppSettings &reglages = accueil.maison->communs()->reglages;
            QVERIFY(atteindre(accueil.fenetre, u"Ouvrir à l'ouverture de session"_s));
            QObject *const caseSession = trouver(accueil.fenetre->contentItem(), u"caseSession"_s);
            // The session box starts checked, and Space must uncheck it.
            QVERIFY(caseSession->property("checked").toBool());
            QTest::keyClick(accueil.fenetre, Qt::Key_Space);
            QTRY_VERIFY(!caseSession->property("checked").toBool());
            QVERIFY(atteindre(accueil.fenetre, u"Commencer"_s));
            QTest::keyClick(accueil.fenetre, Qt::Key_Space);
            // Space on the start button closes the welcome window and records the first launch as
            // done.
            QTRY_VERIFY(!accueil.fenetre->isVisible());
            QVERIFY(reglages.premierLancementFait());
        }
        {
            EcranOuvert fenetre(u"reglages"_s, Language::fr);
            QVERIFY(fenetre.fenetre);
            AppSettings &reglages = fenetre.maison->communs()->reglages;
            QVERIFY(!reglages.montrerDansLeDock());
            QVERIFY(atteindre(fenetre.fenetre, u"Afficher dans le Dock"_s));
            QTest::keyClick(fenetre.fenetre, Qt::Key_Space);
            QTRY_VERIFY(reglages.montrerDansLeDock());
            // A picker opens its menu.
            QVERIFY(atteindre(fenetre.fenetre, u"Langue"_s));
            QTest::keyClick(fenetre.fenetre, Qt::Key_Space);
            // The picker's menu counts as open once a "Deutsch" text is found in the window's
            // content.
            QTRY_VERIFY(trouverTexte(fenetre.fenetre->contentItem(), u"Deutsch"_s));
        }
    }

    // The table's rows walked with Up and Down: from a row's control to the same one of the next
    // row that has it, past the rows that have none; the search field's clear button empties the
    // search and gives the field the focus back.
    void clavierTableau()
    {
        m_maison.reset();
        EcranOuvert ouvert(u"principale"_s, Language::fr);
        QVERIFY(ouvert.fenetre);
        QQuickWindow *const fenetre = ouvert.fenetre;
        // The model behind the table, reached through the composition, so the search can be
        // checked directly.
        ModeleTableau &tableau = *ouvert.maison->storeEtFenetres()->principale.tableau();
        QVERIFY(atteindre(fenetre, u"Effacer la recherche"_s));
        QTest::keyClick(fenetre, Qt::Key_Space);
        // The emptied search brings all three apps back, and the focus returns to the field.
        QTRY_COMPARE(tableau.recherche(), QString());
        QCOMPARE(nomDuFocus(fenetre), u"Rechercher une app"_s);

        // Alpaga, Bourrasque (nothing to update, no control) and Cerise.
        QVERIFY(atteindre(fenetre, u"Mettre à jour Alpaga"_s));
        QQuickItem *const premier = fenetre->activeFocusItem();
        // Down passes over Bourrasque, which has no update button, and lands on Cerise's.
        QTest::keyClick(fenetre, Qt::Key_Down);
        QQuickItem *const dernier = fenetre->activeFocusItem();
        QVERIFY(dernier != premier);
        QCOMPARE(nomDuFocus(fenetre), u"Mettre à jour Cerise"_s);
        QCOMPARE(dernier->objectName(), u"mettreAJour"_s);
        // Down on the last row that has this control leaves the focus where it is.
        QTest::keyClick(fenetre, Qt::Key_Down);
        QCOMPARE(fenetre->activeFocusItem(), dernier);
        QTest::keyClick(fenetre, Qt::Key_Up);
        QCOMPARE(fenetre->activeFocusItem(), premier);
        // The same column: from a row's menu button to the next row's.
        QTest::keyClick(fenetre, Qt::Key_Tab);
        QCOMPARE(nomDuFocus(fenetre), u"Plus d'actions pour Alpaga"_s);
        // Tab moves along the row; Down then keeps the column, from Alpaga's menu button to
        // Cerise's.
        QTest::keyClick(fenetre, Qt::Key_Down);
        QCOMPARE(nomDuFocus(fenetre), u"Plus d'actions pour Cerise"_s);
        QVERIFY(fenetre->activeFocusItem() != premier);
    }

    // A row's controls as a reader hears them, in the panel and in the main window, in the four
    // languages: each names its application (three "Update" buttons must be told apart), and its
    // help is its description.
    void controlesDesLignes_data()
    {
        QTest::addColumn<QString>("ecran");
        QTest::addColumn<int>("langue");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("description");
        // Three rows for each language and screen: the update button with no description, the
        // more-actions button with the ignore text, and the auto switch with its help.
        for (const Language langue : {Language::fr, Language::en, Language::es, Language::de}) {
            for (const char *ecran : {"panneau", "principale"}) {
                const auto ligne = [&](QAccessible::Role role, const QString &nom, const QString &description) {
                    QTest::addRow("%s/%s/%s", ecran, qPrintable(Ilvaren::nom(langue)), qPrintable(nom))
                        << QString::fromLatin1(ecran) << int(langue) << int(role) << nom << description;
                };
                ligne(QAccessible::Button, BoutonMettreAJour::nomAccessible(FormeAction::MettreAJour, u"Alpaga"_s, langue),
                      QString());
                ligne(QAccessible::Button, BoutonMettreAJour::libellePlusDActions(u"Alpaga"_s, langue),
                      BoutonMettreAJour::texteIgnorer(langue));
                ligne(QAccessible::CheckBox, InterrupteurAuto::nomAccessible(u"Alpaga"_s, langue),
                      InterrupteurAuto::aide(langue));
            }
        }
    }

    void controlesDesLignes()
    {
        QFETCH(QString, ecran);
        QFETCH(int, langue);
        QFETCH(int, role);
        QFETCH(QString, nom);
        QFETCH(QString, description);
        QList<NoeudComplet> noeuds;
        std::unique_ptr<EcranOuvert> principale;
        std::unique_ptr<PanneauOuvert> panneau;
        // The panel uses the shared composition in the row's language. The main window needs its
        // own, so the shared one is dropped first.
        if (ecran == u"panneau") {
            appliquer(*m_maison, Ambiance::jour(static_cast<Language>(langue)));
            panneau = std::make_unique<PanneauOuvert>(*m_maison);
            QVERIFY(panneau->fenetre);
            panneau->fenetre->show();
            QVERIFY(QTest::qWaitForWindowExposed(panneau->fenetre.get()));
            noeuds = lireFenetre(panneau->fenetre.get());
        } else {
            m_maison.reset();
            principale = std::make_unique<EcranOuvert>(ecran, static_cast<Language>(langue));
            QVERIFY(principale->fenetre);
            noeuds = lireFenetre(principale->fenetre);
        }
        const auto trouve =
            std::ranges::find_if(noeuds, [&](const NoeudComplet &n) { return n.nom == nom && int(n.role) == role; });
        QVERIFY2(trouve != noeuds.end(), qPrintable(decrire(noeuds)));
        QCOMPARE(trouve->description, description);
        // No control of a row is named without its application.
        for (const NoeudComplet &n : noeuds) {
            // No button may read the bare "Update" label, and no checkbox the bare auto title, in
            // the row's language.
            QVERIFY2(!(n.role == QAccessible::Button
                       && n.nom == BoutonMettreAJour::texte(FormeAction::MettreAJour, static_cast<Language>(langue))),
                     qPrintable(decrire(noeuds)));
            QVERIFY2(!(n.role == QAccessible::CheckBox && n.nom == InterrupteurAuto::titre()), qPrintable(decrire(noeuds)));
        }
    }

    // The main window as a reader starts it: in its search field; its table read as a table,
    // the rows named after their applications and made of cells, the column that sorts saying
    // in which order; the filter chips as radio buttons, the chosen one checked.
    void tableauEtPuces()
    {
        m_maison.reset();
        EcranOuvert ouvert(u"principale"_s, Language::fr);
        QVERIFY(ouvert.fenetre);
        QCOMPARE(nomDuFocus(ouvert.fenetre), u"Rechercher une app"_s);
        ModeleTableau &tableau = *ouvert.maison->storeEtFenetres()->principale.tableau();
        // The search is emptied, so that all three rows are in the table.
        tableau.setRecherche(QString());
        const auto noeud = [](const QList<NoeudComplet> &noeuds, QAccessible::Role role,
                              const QString &nom) -> const NoeudComplet * {
            const auto trouve = std::ranges::find_if(
                noeuds, [&](const NoeudComplet &n) { return n.role == role && n.nom == nom; });
            return trouve == noeuds.end() ? nullptr : &*trouve;
        };
        const auto dans = [](const NoeudComplet *n, std::initializer_list<QAccessible::Role> roles) {
            return n && std::ranges::all_of(roles, [n](QAccessible::Role r) { return n->parents.contains(r); });
        };

        // One sort on this column gives ascending order and a second gives descending, as the two
        // description checks show.
        tableau.trier(u"installee"_s);
        QList<NoeudComplet> noeuds = lireFenetre(ouvert.fenetre);
        QByteArray lu = decrire(noeuds).toUtf8();
        const NoeudComplet *installee = noeud(noeuds, QAccessible::ColumnHeader, u"Installée"_s);
        QVERIFY2(dans(installee, {QAccessible::Table, QAccessible::Row}), lu.constData());
        QCOMPARE(installee->description, u"Tri croissant"_s);
        // A column that is not sorting has an empty description.
        QCOMPARE(noeud(noeuds, QAccessible::ColumnHeader, u"App"_s)->description, QString());
        for (const QString &app : {u"Alpaga"_s, u"Bourrasque"_s, u"Cerise"_s})
            QVERIFY2(dans(noeud(noeuds, QAccessible::Row, app), {QAccessible::Table}), lu.constData());
        QVERIFY2(dans(noeud(noeuds, QAccessible::Button, u"Mettre à jour Alpaga"_s),
                      {QAccessible::Table, QAccessible::Row, QAccessible::Cell}),
                 lu.constData());
        QVERIFY2(dans(noeud(noeuds, QAccessible::StaticText, u"Bourrasque"_s),
                      {QAccessible::Table, QAccessible::Row, QAccessible::Cell}),
                 lu.constData());
        tableau.trier(u"installee"_s);
        QCOMPARE(noeud(lireFenetre(ouvert.fenetre), QAccessible::ColumnHeader, u"Installée"_s)->description,
                 u"Tri décroissant"_s);

        // Read from the list taken before the second sort, where "All" is the chosen chip.
        const NoeudComplet *toutes = noeud(noeuds, QAccessible::RadioButton, u"Toutes · 3"_s);
        const NoeudComplet *aMettreAJour = noeud(noeuds, QAccessible::RadioButton, u"À mettre à jour · 2"_s);
        QVERIFY2(toutes && aMettreAJour, lu.constData());
        QVERIFY(toutes->etat.checkable && toutes->etat.checked);
        QVERIFY(aMettreAJour->etat.checkable && !aMettreAJour->etat.checked);
        // Chosen through the reader's action, as a click chooses it: the checks follow.
        QObject *const puces = trouver(ouvert.fenetre->contentItem(), u"puces"_s);
        QVERIFY(puces);
        // Breadth-first search from the window for the chip's live interface, so that its action
        // can be called. The nodes in the list are only copies of what was read.
        QAccessibleInterface *const puce = [&]() -> QAccessibleInterface * {
            QList<QAccessibleInterface *> a{QAccessible::queryAccessibleInterface(ouvert.fenetre)};
            while (!a.isEmpty()) {
                QAccessibleInterface *const i = a.takeFirst();
                if (i->role() == QAccessible::RadioButton && i->text(QAccessible::Name) == u"À mettre à jour · 2")
                    return i;
                for (int e = 0; e < i->childCount(); ++e)
                    a.append(i->child(e));
            }
            return nullptr;
        }();
        QVERIFY(puce && puce->actionInterface());
        // Pressed through the accessibility action, not with the pointer.
        puce->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(puce->state().checked);
        noeuds = lireFenetre(ouvert.fenetre);
        // The list is read again, since the nodes in the earlier one are copies.
        QVERIFY(!noeud(noeuds, QAccessible::RadioButton, u"Toutes · 3"_s)->etat.checked);
        // Pressed again, the chosen chip stays chosen.
        puce->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // There is no change to wait for, so a short fixed wait gives any uncheck time to happen
        // before the check.
        QTest::qWait(50);
        QVERIFY(puce->state().checked);
        // The table's filter and the chips' selection must agree after both presses.
        QCOMPARE(tableau.filtre(), puces->property("selection").toInt());
    }

    // The menu bar from the keyboard, as desktop menu bars are reached: F10 opens the first
    // menu, Alt with a title's underlined letter opens that menu.
    void barreAuClavier_data()
    {
        QTest::addColumn<int>("langue");
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("modificateurs");
        QTest::addColumn<QString>("entree");
        // F10 must open the first menu, which shows the About entry. Alt with a letter must open
        // the menu it marks, which is checked by one entry inside that menu.
        QTest::newRow("fr F10") << int(Language::fr) << int(Qt::Key_F10) << int(Qt::NoModifier)
                                << u"À propos d'Ilvaren"_s;
        QTest::newRow("fr Alt+D") << int(Language::fr) << int(Qt::Key_D) << int(Qt::AltModifier) << u"Annuler"_s;
        QTest::newRow("fr Alt+F") << int(Language::fr) << int(Qt::Key_F) << int(Qt::AltModifier)
                                  << u"Fermer la fenêtre"_s;
        QTest::newRow("en F10") << int(Language::en) << int(Qt::Key_F10) << int(Qt::NoModifier) << u"About Ilvaren"_s;
        QTest::newRow("en Alt+E") << int(Language::en) << int(Qt::Key_E) << int(Qt::AltModifier) << u"Undo"_s;
        QTest::newRow("de Alt+B") << int(Language::de) << int(Qt::Key_B) << int(Qt::AltModifier) << u"Widerrufen"_s;
    }

    void barreAuClavier()
    {
        QFETCH(int, langue);
        QFETCH(int, touche);
        QFETCH(int, modificateurs);
        QFETCH(QString, entree);
        m_maison.reset();
        EcranOuvert ouvert(u"principale"_s, static_cast<Language>(langue));
        QVERIFY(ouvert.fenetre);
        // Dock::poserReel is called with the regular policy. The test then waits until the bar
        // appears as an Ilvaren menu item.
        Dock::poserReel(Activation::Politique::reguliere, ModeLancement::normal(),
                        ouvert.maison->communs()->activation);
        // A menu counts as open when any node carries the expected entry's name, whatever its
        // role.
        const auto ouverte = [&] {
            const QList<NoeudComplet> noeuds = lireFenetre(ouvert.fenetre);
            return std::ranges::any_of(noeuds, [&](const NoeudComplet &n) { return n.nom == entree; });
        };
        QTRY_VERIFY(std::ranges::any_of(lireFenetre(ouvert.fenetre), [](const NoeudComplet &n) {
            return n.role == QAccessible::MenuItem && n.nom == u"Ilvaren";
        }));
        // The entry must be absent before the key, so finding it afterwards shows that the key
        // opened the menu.
        QVERIFY(!ouverte());
        QTest::keyClick(ouvert.fenetre, static_cast<Qt::Key>(touche), Qt::KeyboardModifiers(modificateurs));
        QTRY_VERIFY2(ouverte(), qPrintable(decrire(lireFenetre(ouvert.fenetre))));
        // Escape must close the menu again.
        QTest::keyClick(ouvert.fenetre, Qt::Key_Escape);
        QTRY_VERIFY(!ouverte());
    }

    // The interfaces go with their items, and a new item gets a new one.
    void interfaceSuitSonElement()
    {
        auto scene = montrerKit(
            *m_maison, "BoutonLaque { objectName: \"controle\"; ton: BoutonLaque.Blanc; text: \"Tout\"; enabled: false }"_ba,
            QSize(300, 100));
        QAccessibleInterface *interface = interfaceDe(*scene, u"controle"_s);
        QVERIFY(interface);
        // The id is kept because the interface pointer is no longer usable once its item is gone.
        const QAccessible::Id id = QAccessible::uniqueId(interface);
        // Destroying the scene destroys the item, and its interface must leave the registry with
        // it.
        scene.reset();
        QVERIFY(!QAccessible::accessibleInterface(id));
    }
};

// QTEST_MAIN makes the application object and runs the private slots in declaration order, with
// init and cleanup around each test.
QTEST_MAIN(TestAccessibiliteEcrans)
#include "tst_accessibiliteecrans.moc"
