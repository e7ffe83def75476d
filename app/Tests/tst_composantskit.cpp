/*
 * Exercises the shared QML kit components in real windows. Each test loads a small QML scene
 * through montrer, finds items by objectName or by their displayed text, drives them with QTest
 * clicks, keys and pointer moves, and checks properties, colours and geometry. init builds a new
 * Composition with the day ambiance before each function, and cleanup destroys it, so services()
 * and montrer work only between the two. Language, contrast and reduced-motion settings go through
 * services(), mostly before the scene is shown. Data-driven functions repeat one check across
 * languages or accessibility settings.
 */
#include "Captures.h"
#include "Laque.h"
#include "MaisonDeTest.h"
#include "Reglages.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;

namespace {

// Looks up a child of the scene root by objectName. The result is null when the object found is
// not a QQuickItem.
QQuickItem *element(const Scene &scene, const QString &nom)
{
    return qobject_cast<QQuickItem *>(trouver(scene.racine(), nom));
}

// The colour of a chip's title.
QColor couleurTitre(const QQuickItem *puce)
{
    // The title is the chip's contentItem. A chip without one yields an invalid QColor, so a
    // comparison fails rather than crashing.
    const auto *titre = puce->property("contentItem").value<QQuickItem *>();
    return titre ? titre->property("color").value<QColor>() : QColor();
}

// A null offset clicks the item's centre. Any other offset is taken from the item's top-left
// corner in window coordinates. QPointF(0, 0) counts as null, so it also clicks the centre.
void cliquer(const Scene &scene, const QQuickItem *item, QPointF decalage = {})
{
    const QPointF point = decalage.isNull() ? centre(item) : rectDansFenetre(item).topLeft() + decalage;
    // The click is sent to the window, so it passes through whatever item lies on top at that
    // point, as a real click would.
    QTest::mouseClick(scene.fenetre(), Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

// A text field whose text the scene writes back, as the screens do.
const QByteArray champ = R"(
Item {
    id: racine
    property string texte: ""
    property int modifications: 0
    ChampRecherche {
        objectName: "champ"
        x: 20; y: 20
        texte: racine.texte
        invite: "Rechercher"
        largeur: 220
        onModifie: t => { racine.texte = t; racine.modifications++ }
    }
    Item { objectName: "ailleurs"; y: 120; width: 10; height: 10 }
})"_ba;

} // namespace

// Each test function gets its own Composition. Settings a function changes through services()
// therefore never carry over into the next function.
class TestComposantsKit : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the appearance and settings its scenes read.
    std::unique_ptr<Composition> m_maison;

    // Valid only between init and cleanup, because m_maison is null outside them.
    Composition::Communs &services() { return m_maison->preparerCommuns(); }

    // Every scene defaults to 420×200. A function passes a larger size when its content, such as
    // an open list, needs more room.
    std::unique_ptr<Scene> montrer(const QByteArray &qml, QSize taille = QSize(420, 200))
    {
        return montrerKit(*m_maison, qml, taille);
    }

private Q_SLOTS:
    void init()
    {
        // Any warning matching this pattern fails the current function, so a QML error in a scene
        // cannot pass silently.
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole"_s));
        m_maison = std::make_unique<Composition>(optionsDeTest());
        appliquer(*m_maison, Ambiance::jour());
    }

    void cleanup() { m_maison.reset(); }

    // The field's inner "saisie" input and "effacer" button are reached by objectName. Clearing
    // must empty the text the scene writes back, hide the button and leave the focus in the input.
    void effacerLaRecherche()
    {
        const auto scene = montrer(champ);
        QQuickItem *effacer = element(*scene, u"effacer"_s);
        QQuickItem *saisie = element(*scene, u"saisie"_s);
        QVERIFY(effacer && saisie);
        QVERIFY(!effacer->isVisible());

        // A click anywhere in the capsule, even beside the text, gives the field the focus.
        cliquer(*scene, element(*scene, u"champ"_s), QPointF(4, 10));
        // Focus may arrive a little after the click, hence the retrying check.
        QTRY_VERIFY(saisie->hasActiveFocus());
        QTest::keyClick(scene->fenetre(), Qt::Key_A);
        // The single key reaches racine.texte only through onModifie, which proves the write-back
        // path.
        QCOMPARE(scene->racine()->property("texte").toString(), u"a"_s);
        QVERIFY(effacer->isVisible());
        // Reached with Tab, never focused by a click.
        QCOMPARE(effacer->property("focusPolicy").toInt(), int(Qt::TabFocus));

        // Waits for a frame before clicking the button that has only just become visible.
        QVERIFY(scene->attendreUneImage());
        cliquer(*scene, effacer);
        QCOMPARE(scene->racine()->property("texte").toString(), QString());
        QVERIFY(!effacer->isVisible());
        QVERIFY(saisie->hasActiveFocus());

        // Four keys give "fire". Escape must then clear both the bound text and the input's own
        // text.
        for (const char lettre : {'f', 'i', 'r', 'e'})
            QTest::keyClick(scene->fenetre(), lettre);
        QCOMPARE(scene->racine()->property("texte").toString(), u"fire"_s);
        QTest::keyClick(scene->fenetre(), Qt::Key_Escape);
        QCOMPARE(scene->racine()->property("texte").toString(), QString());
        QCOMPARE(saisie->property("text").toString(), QString());
    }

    // Wrapped as the screens wrap it, the field shows exactly one capsule.
    void uneSeuleCapsule()
    {
        const auto scene = montrer(R"(
CapsuleRecherche {
    ChampRecherche { texte: "Fire"; invite: "Rechercher"; largeur: 220; onModifie: () => {} }
})"_ba);
        // Only visible FormeLaque items are counted. A hidden second capsule does not count
        // against the limit of one.
        int capsules = 0;
        for (const QQuickItem *item : scene->racine()->findChildren<QQuickItem *>()) {
            if (item->inherits("Ilvaren::FormeLaque") && item->isVisible())
                ++capsules;
        }
        QCOMPARE(capsules, 1);
    }

    void ctrlFDonneLeFocus()
    {
        const auto scene = montrer(champ);
        QQuickItem *saisie = element(*scene, u"saisie"_s);
        QQuickItem *ailleurs = element(*scene, u"ailleurs"_s);
        // The focus is moved to "ailleurs" first, so only the shortcut can bring it back to the
        // input.
        ailleurs->forceActiveFocus();
        QVERIFY(!saisie->hasActiveFocus());
        QTest::keyClick(scene->fenetre(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(saisie->hasActiveFocus());
    }

    void libelleDuBoutonEffacer_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("libelle");
        QTest::newRow("fr") << u"fr"_s << u"Effacer la recherche"_s;
        QTest::newRow("de") << u"de"_s << u"Suche löschen"_s;
    }

    void libelleDuBoutonEffacer()
    {
        QFETCH(QString, langue);
        QFETCH(QString, libelle);
        // The language is set before the scene is built, so the button is created with its label
        // already translated.
        services().reglages.setLanguageChoice(langue);
        const auto scene = montrer(champ);
        QQuickItem *effacer = element(*scene, u"effacer"_s);
        QVERIFY(effacer);
        // Accessible.name is an attached property. It is read through QQmlProperty with the item's
        // own QML context.
        QCOMPARE(QQmlProperty(effacer, u"Accessible.name"_s, qmlContext(effacer)).read().toString(), libelle);
    }

    void pucesEtCapsule_data()
    {
        QTest::addColumn<bool>("mouvementReduit");
        QTest::newRow("ressort") << false;
        QTest::newRow("mouvement réduit") << true;
    }

    void pucesEtCapsule()
    {
        QFETCH(bool, mouvementReduit);
        // Runs once with the spring motion and once with reduced motion. The capsule's movement
        // after a click differs between the two.
        services().apparence.forcerMouvement(mouvementReduit);
        const auto scene = montrer(R"(
Item {
    id: racine
    property string selection: "toutes"
    property var demandes: []
    ChoixPucesLaque {
        objectName: "bande"
        width: 400
        puces: [{ id: "toutes", titre: "Toutes" }, { id: "enAuto", titre: "En Auto" }, { id: "ignorees", titre: "Ignorées" }]
        selection: racine.selection
        onModifie: id => { racine.demandes = racine.demandes.concat([id]); racine.selection = id }
    }
})"_ba);
        QQuickItem *capsule = element(*scene, u"capsuleChoisie"_s);
        QVERIFY(capsule);
        QQuickItem *enAuto = trouverTexte(scene->racine(), u"En Auto"_s);
        QQuickItem *toutes = trouverTexte(scene->racine(), u"Toutes"_s);
        QQuickItem *ignorees = trouverTexte(scene->racine(), u"Ignorées"_s);
        // The selection starts at "toutes", so the capsule must settle over that chip.
        QTRY_COMPARE(rectDansFenetre(capsule), rectDansFenetre(toutes));

        // White on the selected chip; the ink under the pointer, the secondary colour at rest.
        QCOMPARE(couleurTitre(toutes), QColor(Qt::white));
        QCOMPARE(couleurTitre(ignorees), Laque::secondaire.resoudre(Schema::clair));
        // Hovering the chip "Ignorées" switches its title to the ink colour. Moving the pointer
        // away restores the secondary colour. The selected chip stays white throughout.
        QTest::mouseMove(scene->fenetre(), centre(ignorees).toPoint());
        QTRY_COMPARE(couleurTitre(ignorees), Laque::encre.resoudre(Schema::clair));
        QTest::mouseMove(scene->fenetre(), centre(toutes).toPoint());
        QTRY_COMPARE(couleurTitre(ignorees), Laque::secondaire.resoudre(Schema::clair));
        QCOMPARE(couleurTitre(toutes), QColor(Qt::white));

        cliquer(*scene, enAuto);
        QCOMPARE(scene->racine()->property("selection").toString(), u"enAuto"_s);
        // With reduced motion the capsule is already over "En Auto" right after the click. With
        // the spring it is still on its way, and the retrying compare waits for it to arrive.
        if (mouvementReduit) {
            // The capsule jumps.
            QCOMPARE(rectDansFenetre(capsule), rectDansFenetre(enAuto));
        } else {
            QVERIFY(rectDansFenetre(capsule) != rectDansFenetre(enAuto));
            QTRY_COMPARE(rectDansFenetre(capsule), rectDansFenetre(enAuto));
        }

        // The selected chip again: the same value is written, the capsule stays.
        cliquer(*scene, enAuto);
        // Both clicks emit onModifie, so "demandes" holds "enAuto" twice even though the selection
        // did not change.
        QCOMPARE(scene->racine()->property("demandes").toStringList(), (QStringList{u"enAuto"_s, u"enAuto"_s}));
        QCOMPARE(rectDansFenetre(capsule), rectDansFenetre(enAuto));
    }

    void bandeEtroiteCentreLaPuceChoisie()
    {
        // A strip only 150 wide cannot show all four chips, so it must scroll to bring the chosen
        // third chip into view.
        const auto scene = montrer(R"(
Item {
    ChoixPucesLaque {
        objectName: "bande"
        width: 150
        puces: [{ id: 1, titre: "Toutes" }, { id: 2, titre: "À mettre à jour" },
                { id: 3, titre: "Gérées ailleurs" }, { id: 4, titre: "Inconnues" }]
        selection: 3
        onModifie: () => {}
    }
})"_ba);
        QQuickItem *bande = element(*scene, u"bande"_s);
        QQuickItem *choisie = trouverTexte(scene->racine(), u"Gérées ailleurs"_s);
        // A contentX above zero shows the strip has scrolled. The chosen chip's centre must then
        // lie within 1 px of the strip's centre.
        QTRY_VERIFY(bande->property("contentX").toReal() > 0);
        const QRectF vue = rectDansFenetre(bande);
        QVERIFY(std::abs(centre(choisie).x() - vue.center().x()) <= 1);
        QCOMPARE(bande->property("boundsBehavior").toInt(), 3 /* DragAndOvershootBounds */);

        // Wider than its chips: it neither scrolls nor bounces.
        bande->setWidth(900);
        // After widening, the bounds behaviour changes asynchronously, hence the retrying compare.
        QTRY_COMPARE(bande->property("boundsBehavior").toInt(), 0 /* StopAtBounds */);
    }

    void selecteur()
    {
        // The initial selection 7 matches none of the values 1, 6 and 12.
        const auto scene = montrer(R"(
Item {
    id: racine
    property var selection: 7
    property var choisie: null
    SelecteurLaque {
        objectName: "selecteur"
        width: 380
        titre: "Vérifier les mises à jour"
        selection: racine.selection
        choix: [{ valeur: 1, texte: "1 h" }, { valeur: 6, texte: "6 h" }, { valeur: 12, texte: "12 h" }]
        onModifie: v => racine.choisie = v
    }
})"_ba,
                                   QSize(420, 240));
        QObject *selecteur = trouver(scene->racine(), u"selecteur"_s);
        // No pair matches: an empty label.
        QCOMPARE(selecteur->property("texteChoisi").toString(), QString());
        // Setting the selection to 6 relabels the closed selector "6 h" at once, through its
        // binding.
        scene->racine()->setProperty("selection", 6);
        QCOMPARE(selecteur->property("texteChoisi").toString(), u"6 h"_s);

        QQuickItem *bouton = trouverTexte(scene->racine(), u"6 h"_s);
        QVERIFY(bouton);
        cliquer(*scene, bouton);
        QQuickItem *entree = nullptr;
        // The entry is searched from the window's content item rather than the scene root, so an
        // entry shown outside the scene's own tree is found too.
        QTRY_VERIFY((entree = trouverTexte(scene->fenetre()->contentItem(), u"12 h"_s)));
        QTRY_VERIFY(entree->isVisible() && entree->window());
        // Saves a capture of the open list. A non-empty return means the capture was written.
        QVERIFY(!scene->enregistrer(u"kit"_s, u"selecteur-ouvert"_s).isEmpty());
        cliquer(*scene, entree);
        // Choosing "12 h" passes its value 12 to onModifie, which stores it in "choisie".
        QCOMPARE(scene->racine()->property("choisie").toInt(), 12);
    }

    void interrupteur()
    {
        const auto scene = montrer(R"(
Item {
    id: racine
    property var demandes: []
    InterrupteurLaque {
        objectName: "ligne"
        width: 380
        titre: "Afficher dans le Dock"
        actif: true
        onModifie: v => racine.demandes = racine.demandes.concat([v])
    }
})"_ba);
        QQuickItem *bascule = nullptr;
        // The loop keeps the last QQuickSwitch found among the row's descendants.
        for (QQuickItem *item : trouver(scene->racine(), u"ligne"_s)->findChildren<QQuickItem *>()) {
            if (item->inherits("QQuickSwitch"))
                bascule = item;
        }
        QVERIFY(bascule);
        QCOMPARE(QQmlProperty(bascule, u"Accessible.name"_s, qmlContext(bascule)).read().toString(),
                 u"Afficher dans le Dock"_s);
        cliquer(*scene, bascule);
        // The switch starts on, so a click requests false. "demandes" records exactly that one
        // request.
        QCOMPARE(scene->racine()->property("demandes").toList(), QVariantList{false});
        // The screen did not write it back: the switch shows the state it was given.
        QVERIFY(bascule->property("checked").toBool());
    }

    // Reached with Tab, the switch shows where the focus is and works with Space.
    void interrupteurAuClavier()
    {
        const auto scene = montrer(R"(
Item {
    id: racine
    property var demandes: []
    Interrupteur {
        objectName: "bascule"
        actif: true
        hauteur: 22
        Accessible.name: "Dock"
        onModifie: v => racine.demandes = racine.demandes.concat([v])
    }
})"_ba);
        QQuickItem *bascule = element(*scene, u"bascule"_s);
        QVERIFY(bascule);
        QVERIFY(!bascule->property("focusVisible").toBool());
        QQuickItem *piste = nullptr;
        for (QQuickItem *item : bascule->findChildren<QQuickItem *>()) {
            // The first FormeLaque among the switch's children is taken as its track, and later
            // matches are ignored.
            if (item->inherits("Ilvaren::FormeLaque") && !piste)
                piste = item;
        }
        QVERIFY(piste);
        // The track's outline at rest is kept, so the check after Tab can prove the outline
        // changed with keyboard focus.
        const QVariant contourAuRepos = piste->property("contour");
        QTest::keyClick(scene->fenetre(), Qt::Key_Tab);
        QTRY_VERIFY(bascule->hasActiveFocus());
        QVERIFY(bascule->property("focusVisible").toBool());
        QVERIFY(piste->property("contour") != contourAuRepos);
        // Space toggles the switch from its given state true and requests false.
        QTest::keyClick(scene->fenetre(), Qt::Key_Space);
        QCOMPARE(scene->racine()->property("demandes").toList(), QVariantList{false});
    }

    void boutonActualiserEnCours()
    {
        const auto scene = montrer(R"(
BoutonActualiser { objectName: "bouton"; enCours: true; aide: "Vérifier maintenant"; taille: 30 })"_ba);
        QQuickItem *bouton = element(*scene, u"bouton"_s);
        QVERIFY(!bouton->isEnabled());
        // While the refresh is running, the button is disabled and dimmed to 0.4.
        QCOMPARE(bouton->opacity(), 0.4);
        bool rouetVisible = false;
        // Finds the spinner by its class name prefix "Rouet". If several match, the visibility of
        // the last one decides.
        for (QQuickItem *item : bouton->findChildren<QQuickItem *>()) {
            if (QString::fromUtf8(item->metaObject()->className()).startsWith(u"Rouet"))
                rouetVisible = item->isVisible();
        }
        QVERIFY(rouetVisible);
        // Turning the refresh off re-enables the button and restores full opacity at once, without
        // waiting.
        bouton->setProperty("enCours", false);
        QVERIFY(bouton->isEnabled());
        QCOMPARE(bouton->opacity(), 1.0);
    }

    void survolSeulementActif()
    {
        const auto scene = montrer(R"(
Row {
    spacing: 20
    BoutonLaque { objectName: "actif"; ton: BoutonLaque.Indigo; text: "Mettre à jour" }
    BoutonLaque { objectName: "inactif"; ton: BoutonLaque.Indigo; text: "Mettre à jour"; enabled: false }
})"_ba);
        QQuickItem *actif = element(*scene, u"actif"_s);
        QQuickItem *inactif = element(*scene, u"inactif"_s);
        QTest::mouseMove(scene->fenetre(), centre(actif).toPoint());
        QTRY_VERIFY(actif->property("survol").toBool());
        // Moving the pointer onto the disabled button clears the hover on the enabled one and
        // never sets it on the disabled one.
        QTest::mouseMove(scene->fenetre(), centre(inactif).toPoint());
        QTRY_VERIFY(!actif->property("survol").toBool());
        QVERIFY(!inactif->property("survol").toBool());
    }

    void cartePhareSuitLaLangue()
    {
        services().reglages.setLanguageChoice(u"fr"_s);
        const auto scene = montrer(R"(
CartePhareMisesAJour {
    objectName: "carte"
    width: 400
    nombre: 2; phrase: null; compacte: false; langue: null; attente: null
    action: Item {}
})"_ba);
        QObject *titre = trouver(scene->racine(), u"titre"_s);
        QVERIFY(titre);
        QVERIFY(trouverTexte(scene->racine(), u"mises à jour"_s));
        // The language changes while the card is shown. Its text must follow without the scene
        // being rebuilt, giving the title "2 Updates".
        services().reglages.setLanguageChoice(u"de"_s);
        QVERIFY(trouverTexte(scene->racine(), u"Updates"_s));
        QCOMPARE(scene->racine()->property("titre").toString(), u"2 Updates"_s);
    }

    void balayageSelonLAccessibilite_data()
    {
        QTest::addColumn<bool>("contraste");
        QTest::addColumn<bool>("mouvementReduit");
        QTest::addColumn<bool>("balaye");
        // The sweep runs only when both high contrast and reduced motion are off.
        QTest::newRow("normal") << false << false << true;
        QTest::newRow("contraste") << true << false << false;
        QTest::newRow("mouvement réduit") << false << true << false;
    }

    void balayageSelonLAccessibilite()
    {
        QFETCH(bool, contraste);
        QFETCH(bool, mouvementReduit);
        QFETCH(bool, balaye);
        services().apparence.forcerContraste(contraste);
        services().apparence.forcerMouvement(mouvementReduit);
        const auto scene = montrer(R"(
CartePhareMisesAJour {
    width: 400
    nombre: 0; phrase: null; compacte: true; langue: null; attente: null
    action: Item {}
})"_ba);
        QCOMPARE(scene->racine()->property("balaye").toBool(), balaye);
        const auto *reflet = qobject_cast<QQuickItem *>(trouver(scene->racine(), u"reflet"_s));
        QVERIFY(reflet);
        // Waits up to 5 seconds for the sweep, or its absence, to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!scene->racine()->property("enBalayage").toBool(), 5000);
        // A loaded machine can step the animation over the band's crossing in one frame, so the
        // band's visibility is read at a position set by hand once the sweep is over.
        QCOMPARE(scene->racine()->property("balayage").toReal(), balaye ? 1.1 : -0.45);
        // At both end positions, 1.1 and -0.45, the band is hidden. At 0.3 it shows only on a card
        // that sweeps.
        QVERIFY(!reflet->isVisible());
        scene->racine()->setProperty("balayage", 0.3);
        QCOMPARE(reflet->isVisible(), balaye);
    }

    void transitionDuNombre_data()
    {
        QTest::addColumn<bool>("mouvementReduit");
        QTest::newRow("mouvement") << false;
        QTest::newRow("mouvement réduit") << true;
    }

    void transitionDuNombre()
    {
        QFETCH(bool, mouvementReduit);
        services().apparence.forcerMouvement(mouvementReduit);
        const auto scene = montrer(R"(
CartePhareMisesAJour {
    width: 400
    nombre: 2; phrase: null; compacte: false; langue: null; attente: null
    action: Item {}
})"_ba);
        QObject *chiffre = trouver(scene->racine(), u"chiffre"_s);
        QVERIFY(chiffre);
        // Shown at once when first drawn.
        QVERIFY(!chiffre->property("enTransition").toBool());
        // Changing the number from 2 to 3 starts a transition only when motion is allowed. The new
        // digit is present in the text straight away in either case.
        scene->racine()->setProperty("nombre", 3);
        QCOMPARE(chiffre->property("enTransition").toBool(), !mouvementReduit);
        QVERIFY(trouverTexte(scene->racine(), u"3"_s));
        QTRY_VERIFY(!chiffre->property("enTransition").toBool());
    }

    void decorationsCacheesALAccessibilite()
    {
        const auto scene = montrer(R"(
Row {
    property bool tuile: t.Accessible.ignored
    property bool phare: p.Accessible.ignored
    property bool statut: s.Accessible.ignored
    property bool logo: l.Accessible.ignored
    property string credit: c.adresse
    TuileLaquee { id: t; symbole: "checkmark"; teinte: Teinte.AJour; taille: 28 }
    TuilePhare { id: p; symbole: "checkmark"; taille: 28 }
    PastilleStatut { id: s; statut: "aJour" }
    LogoIlvaren { id: l; taille: 30 }
    CreditOranthe { id: c; langue: Language.De }
})"_ba);
        // Each of these four decorations must be marked as ignored by accessibility. The property
        // name is the failure message, so a failure shows which one.
        for (const char *nom : {"tuile", "phare", "statut", "logo"})
            QVERIFY2(scene->racine()->property(nom).toBool(), nom);
        QVERIFY(trouverTexte(scene->racine(), u"Erstellt mit \u2764\uFE0F von"_s));
        // With the German language, the credit shows its German text, and its link ends with the
        // German language query.
        QVERIFY(scene->racine()->property("credit").toString().endsWith(u"?lang=de"_s));
    }
};

// Creates the application object and runs every private slot of the class as a test function.
QTEST_MAIN(TestComposantsKit)
#include "tst_composantskit.moc"
