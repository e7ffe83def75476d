/*
 * Tests the application's main menu bar: its titles in each language, its shortcuts, which items
 * are enabled and what triggering them asks of the application, the mnemonic letters, its
 * visibility under the activation policy, and its shortcuts inside a real QML window. Each test
 * function gets a fresh Composition built from test options around a fake application, whose list
 * of calls records what the menu triggered. init clears that list and builds the composition, and
 * cleanup drops it. The helper titres flattens a bar into one list of strings, so a whole bar
 * compares in one step.
 */
#include "ApplicationFactice.h"
#include "Dock.h"
#include "MaisonDeTest.h"
#include "MenuPrincipal.h"
#include "MoteurQml.h"
#include "Reglages.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Action = MenuPrincipal::Action;

// Lets Language serve as a data-table column read by QFETCH.
Q_DECLARE_METATYPE(Ilvaren::Language)

namespace {

// Menus and items in order: a menu's title, then its items, "—" for a separator.
QStringList titres(const MenuPrincipal::Barre &barre)
{
    QStringList liste;
    for (const MenuPrincipal::Menu &menu : barre) {
        // Brackets mark a menu title, so it cannot be mistaken for an item with the same text.
        liste.append(u"["_s + menu.titre + u"]"_s);
        for (const MenuPrincipal::Element &element : menu.elements)
            liste.append(element.separateur() ? u"—"_s : element.titre);
    }
    return liste;
}

} // namespace

class TestMenuPrincipal : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own, whose menu it reads, and which keeps what the
    // menu asks of the application.
    Tests::ApplicationFactice m_application;
    // Rebuilt in init and reset in cleanup, so no menu or settings state carries over from one
    // function to the next.
    std::unique_ptr<Composition> m_maison;

    // Goes through preparerCommuns on each call, and is usable only between init and cleanup,
    // while m_maison is set.
    MenuPrincipal &menu() { return m_maison->preparerCommuns().menu; }

private Q_SLOTS:
    void init()
    {
        // The fake application outlives each composition, so its record of calls has to be cleared
        // by hand.
        m_application.appels.clear();
        Composition::Options options = Tests::optionsDeTest();
        // Points the composition at the fake, so the menu's actions land in appels.
        options.application = &m_application;
        m_maison = std::make_unique<Composition>(std::move(options));
    }
    void cleanup() { m_maison.reset(); }

    void titres_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QStringList>("attendus");

        // Each row lists the whole bar, and the separators fall at the same places in every
        // language.
        QTest::newRow("fr") << Language::fr
                            << QStringList{u"[Ilvaren]"_s, u"À propos d'Ilvaren"_s,
                                           u"Rechercher les mises à jour d'Ilvaren…"_s, u"—"_s, u"Réglages…"_s,
                                           u"—"_s, u"Masquer Ilvaren"_s, u"—"_s, u"Quitter Ilvaren"_s,
                                           u"[Édition]"_s, u"Annuler"_s, u"Rétablir"_s, u"—"_s, u"Couper"_s,
                                           u"Copier"_s, u"Coller"_s, u"Tout sélectionner"_s, u"[Fenêtre]"_s,
                                           u"Fermer la fenêtre"_s};
        QTest::newRow("en") << Language::en
                            << QStringList{u"[Ilvaren]"_s, u"About Ilvaren"_s, u"Check for Ilvaren Updates…"_s,
                                           u"—"_s, u"Settings…"_s, u"—"_s, u"Hide Ilvaren"_s, u"—"_s,
                                           u"Quit Ilvaren"_s, u"[Edit]"_s, u"Undo"_s, u"Redo"_s, u"—"_s, u"Cut"_s,
                                           u"Copy"_s, u"Paste"_s, u"Select All"_s, u"[Window]"_s,
                                           u"Close Window"_s};
        QTest::newRow("es") << Language::es
                            << QStringList{u"[Ilvaren]"_s, u"Acerca de Ilvaren"_s,
                                           u"Buscar actualizaciones de Ilvaren…"_s, u"—"_s, u"Ajustes…"_s, u"—"_s,
                                           u"Ocultar Ilvaren"_s, u"—"_s, u"Salir de Ilvaren"_s, u"[Edición]"_s,
                                           u"Deshacer"_s, u"Rehacer"_s, u"—"_s, u"Cortar"_s, u"Copiar"_s,
                                           u"Pegar"_s, u"Seleccionar todo"_s, u"[Ventana]"_s,
                                           u"Cerrar ventana"_s};
        QTest::newRow("de") << Language::de
                            << QStringList{u"[Ilvaren]"_s, u"Über Ilvaren"_s, u"Nach Ilvaren-Updates suchen…"_s,
                                           u"—"_s, u"Einstellungen…"_s, u"—"_s, u"Ilvaren ausblenden"_s, u"—"_s,
                                           u"Ilvaren beenden"_s, u"[Bearbeiten]"_s, u"Widerrufen"_s,
                                           u"Wiederholen"_s, u"—"_s, u"Ausschneiden"_s, u"Kopieren"_s,
                                           u"Einsetzen"_s, u"Alles auswählen"_s, u"[Fenster]"_s,
                                           u"Fenster schließen"_s};
    }

    void titres()
    {
        QFETCH(Language, langue);
        QFETCH(QStringList, attendus);
        // The bar is built straight from the language, with no composition or settings involved.
        QCOMPARE(::titres(MenuPrincipal::construire(langue)), attendus);
    }

    // Ctrl stands for Command; the same keys in every language.
    void raccourcis()
    {
        // Items without a shortcut read as an empty string. The list follows menu order, so a
        // moved item fails as well.
        QList<std::pair<Action, QString>> attendus{
            {Action::ouvrirAPropos, QString()}, {Action::verifierMisesAJour, QString()},
            {Action::ouvrirReglages, u"Ctrl+,"_s}, {Action::hide, u"Ctrl+H"_s},
            {Action::terminate, u"Ctrl+Q"_s},      {Action::undo, u"Ctrl+Z"_s},
            {Action::redo, u"Ctrl+Shift+Z"_s},     {Action::cut, u"Ctrl+X"_s},
            {Action::copy, u"Ctrl+C"_s},           {Action::paste, u"Ctrl+V"_s},
            {Action::selectAll, u"Ctrl+A"_s},      {Action::performClose, u"Ctrl+W"_s},
        };
        // The same list must come out for every language in toutesLesLangues.
        for (const Language langue : toutesLesLangues) {
            QList<std::pair<Action, QString>> lus;
            for (const MenuPrincipal::Menu &menu : MenuPrincipal::construire(langue)) {
                for (const MenuPrincipal::Element &element : menu.elements) {
                    // Separators carry no action and are skipped.
                    if (element.action)
                        lus.append({*element.action, element.raccourci.toString(QKeySequence::PortableText)});
                }
            }
            QCOMPARE(lus, attendus);
        }
    }

    // Without the application's own updater the check item is there, disabled; the others are
    // enabled. The application's own items and the quit item go to the application's actions.
    void actionsDeLApplication()
    {
        QVERIFY(!menu().valider(Action::verifierMisesAJour));
        QVERIFY(menu().valider(Action::ouvrirReglages));
        QVERIFY(menu().valider(Action::performClose));
        // The int overloads are the ones the QML bar calls. They refuse both the disabled check
        // item and an unknown number such as -1.
        QVERIFY(!menu().valider(static_cast<int>(Action::verifierMisesAJour)));
        QVERIFY(!menu().valider(-1));

        for (const Action action :
             {Action::ouvrirAPropos, Action::ouvrirReglages, Action::verifierMisesAJour, Action::terminate})
            menu().declencher(action);
        // appels follows the order of the declencher calls, with one entry per action.
        QCOMPARE(m_application.appels, (QStringList{u"aPropos"_s, u"reglages"_s, u"verifier"_s, u"quitter"_s}));

        // The bar's QML runs an enabled item only.
        m_application.appels.clear();
        menu().declencher(static_cast<int>(Action::verifierMisesAJour));
        menu().declencher(static_cast<int>(Action::ouvrirReglages));
        QCOMPARE(m_application.appels, QStringList{u"reglages"_s});
    }

    // Each installation is a new bar in the language of the moment.
    void installerDansLaLangue()
    {
        AppSettings &reglages = m_maison->preparerCommuns().reglages;
        // Counts menusChanged: one emission per installer call, two in all below.
        QSignalSpy menus(&menu(), &MenuPrincipal::menusChanged);
        reglages.setLanguageChoice(u"de"_s);
        menu().installer();
        // Index 0 is the application menu, titled Ilvaren in every language, so the language shows
        // only from index 1.
        QCOMPARE(menu().installee().at(1).titre, u"Bearbeiten"_s);
        QCOMPARE(menu().installee().at(2).titre, u"Fenster"_s);
        reglages.setLanguageChoice(u"es"_s);
        menu().installer();
        QCOMPARE(menu().installee().at(1).titre, u"Edición"_s);
        QCOMPARE(menus.size(), 2);

        // menus() is the QVariant form of the bar handed to QML. Menu maps carry elements and
        // mnemonique, and item maps carry titre, action as an int, separateur and raccourci.
        const QVariantList vus = menu().menus();
        QCOMPARE(vus.size(), 3);
        // Index 3 of the first menu is the settings item, after about, check and a separator.
        const QVariantMap elementReglages = vus.first().toMap().value(u"elements"_s).toList().at(3).toMap();
        QCOMPARE(elementReglages.value(u"titre"_s), QVariant(u"Ajustes…"_s));
        QCOMPARE(elementReglages.value(u"action"_s), QVariant(static_cast<int>(Action::ouvrirReglages)));
        QCOMPARE(elementReglages.value(u"separateur"_s), QVariant(false));
        // "Edición": Alt+E.
        QCOMPARE(vus.at(1).toMap().value(u"mnemonique"_s), QVariant(0));
        // The shortcut must reach QML as non-empty text; its exact form is not checked here.
        QVERIFY(!elementReglages.value(u"raccourci"_s).toString().isEmpty());
    }

    // Alt opens each menu by a letter of its title that no menu before it took: the first
    // letter of a plain ASCII title, the next free one otherwise, none when none is left.
    void mnemoniques_data()
    {
        QTest::addColumn<QStringList>("titres");
        QTest::addColumn<QList<int>>("rangs");
        const auto titres = [](Language langue) {
            QStringList liste;
            for (const MenuPrincipal::Menu &menu : MenuPrincipal::construire(langue))
                liste.append(menu.titre);
            return liste;
        };
        QTest::newRow("fr") << titres(Language::fr) << QList<int>{0, 1, 0};
        QTest::newRow("en") << titres(Language::en) << QList<int>{0, 0, 0};
        QTest::newRow("es") << titres(Language::es) << QList<int>{0, 0, 0};
        QTest::newRow("de") << titres(Language::de) << QList<int>{0, 0, 0};
        // Été: É is not ASCII, so t at 1. Tout: T is already taken, so o at 1. été: é, then t
        // taken, leaving nothing, so -1. Digits and an empty title also give -1. In the case row,
        // E counts as taken by e, so Edit gets d at 1.
        QTest::newRow("lettre prise, accents, chiffres")
            << QStringList{u"Été"_s, u"Tout"_s, u"été"_s, u"123"_s, QString()} << QList<int>{1, 1, -1, -1, -1};
        QTest::newRow("casse") << QStringList{u"edit"_s, u"Edit"_s} << QList<int>{0, 1};
    }

    void mnemoniques()
    {
        QFETCH(QStringList, titres);
        QFETCH(QList<int>, rangs);
        MenuPrincipal::Barre barre;
        // Menus without items are enough here, since mnemoniques reads titles only.
        for (const QString &titre : titres)
            barre.append({titre, {}});
        QCOMPARE(MenuPrincipal::mnemoniques(barre), rangs);
    }

    // The bar is shown while the application is a regular one.
    void visibleEnPolitiqueReguliere()
    {
        MenuPrincipal &barre = menu();
        Activation &activation = m_maison->preparerCommuns().activation;
        QSignalSpy visible(&barre, &MenuPrincipal::visibleChanged);
        // The accessory policy hides the bar and the regular one shows it again. Each switch emits
        // visibleChanged once, two times in all.
        Dock::poserReel(Activation::Politique::accessoire, ModeLancement::normal(), activation);
        QVERIFY(!barre.visible());
        Dock::poserReel(Activation::Politique::reguliere, ModeLancement::normal(), activation);
        QVERIFY(barre.visible());
        QCOMPARE(visible.size(), 2);
    }

    // The shortcuts work in any window of the application; the edit ones act on its focused field
    // and closing on the focused window.
    void raccourcisDansLesFenetres()
    {
        // The bar is installed first, so its shortcuts act inside the window.
        menu().installer();

        // The view is built on a new engine from nouveauMoteurQml. Waiting for activation and
        // focus makes sure the key clicks below reach the text field.
        auto moteur = nouveauMoteurQml();
        QQuickView vue(moteur.get(), nullptr);
        vue.setSource(QUrl::fromLocalFile(QStringLiteral(ILVAREN_FIXTURES "/ChampTexte.qml")));
        QCOMPARE(vue.status(), QQuickView::Ready);
        vue.resize(200, 40);
        vue.show();
        vue.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&vue));
        QQuickItem *const champ = vue.rootObject();
        champ->forceActiveFocus();
        QTRY_COMPARE(QGuiApplication::focusObject(), champ);

        for (const char lettre : {'a', 'b', 'c'})
            QTest::keyClick(&vue, lettre);
        QCOMPARE(champ->property("text").toString(), u"abc"_s);
        // Ctrl+Z undoes the whole typed run at once and leaves the field empty, and Ctrl+Shift+Z
        // brings it back.
        QTest::keyClick(&vue, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(champ->property("text").toString(), QString());
        QTest::keyClick(&vue, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(champ->property("text").toString(), u"abc"_s);
        QTest::keyClick(&vue, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(champ->property("selectedText").toString(), u"abc"_s);
        QTest::keyClick(&vue, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(champ->property("text").toString(), QString());
        // Pasting twice gives abcabc, which shows that the cut text stayed on the clipboard.
        QTest::keyClick(&vue, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&vue, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(champ->property("text").toString(), u"abcabc"_s);

        // Ctrl+comma is the settings shortcut, which the fake application records as reglages.
        QTest::keyClick(&vue, Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(m_application.appels, QStringList{u"reglages"_s});
        // A key without Ctrl is typed, not taken for a shortcut.
        QTest::keyClick(&vue, Qt::Key_Comma);
        QCOMPARE(m_application.appels, QStringList{u"reglages"_s});
        // The plain comma is typed into the field, after abcabc.
        QCOMPARE(champ->property("text").toString(), u"abcabc,"_s);

        // The Window menu lists the windows shown, by their titles.
        vue.setTitle(u"Champ"_s);
        QCOMPARE(menu().fenetresOuvertes(), QStringList{u"Champ"_s});
        // This index lies past the single listed window, and the steps after it still expect the
        // view to be shown and closable.
        menu().mettreDevant(3);

        // Ctrl+W closes the focused window. The close may land later, hence the polling check, and
        // the closed window then leaves the list.
        QTest::keyClick(&vue, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!vue.isVisible());
        QVERIFY(menu().fenetresOuvertes().isEmpty());
    }
};

QTEST_MAIN(TestMenuPrincipal)
#include "tst_menuprincipal.moc"
