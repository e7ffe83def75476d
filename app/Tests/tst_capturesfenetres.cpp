/*
 * Qt Test suite that builds a fresh Composition before each test function and each data row, then
 * opens the application's windows (welcome, settings, about, update found and the in-window menus)
 * under several day or night ambiances and languages. Each window is shown and saved to an image
 * through Prise, then checked for contrast with verifierContrastes, for text layout with
 * verifierTextes, and for titles, widths and the state of QML items found by objectName with
 * trouver. Data functions supply one Ambiance per row, and appliquer puts it on the composition
 * before the window is prepared. services() and ecrans() reach the current composition, so they
 * are only usable between init and cleanup.
 */
#include "Captures.h"
#include "Contraste.h"
#include "ApplicationFactice.h"
#include "MaisonDeTest.h"
#include "GestionnaireReglages.h"
#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "FenetreMiseAJour.h"
#include "FenetreReglages.h"
#include "Magasin.h"
#include "MenuPrincipal.h"
#include "MisesAJourIlvaren.h"
#include "Reglages.h"
#include "ModeleReglages.h"

#include <QCursor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;

// Lets Ambiance travel in a QVariant, which QTest::addColumn<Ambiance> and QFETCH need for
// data-driven rows.
Q_DECLARE_METATYPE(Ilvaren::Tests::Ambiance)

namespace {

// Day and night in French and German, four rows in all; the settings test builds its own rows over
// every language instead.
QList<Ambiance> ambiances()
{
    return {Ambiance::jour(Language::fr), Ambiance::nuit(Language::fr), Ambiance::jour(Language::de),
            Ambiance::nuit(Language::de)};
}

// Every visible text lies inside the window and is not cut by the width it was given.
void verifierTextes(QQuickWindow *fenetre)
{
    // The window's own rectangle with its origin at 0,0, against which each text's rectangle from
    // rectDansFenetre is checked.
    const QRectF cadre(QPointF(0, 0), fenetre->size());
    QList<QQuickItem *> items;
    // A std::function is needed so the lambda can call itself; parents are collected before their
    // children, and a skipped item drops its whole subtree.
    const std::function<void(QQuickItem *)> parcourir = [&](QQuickItem *item) {
        // Hidden or transparent: neither it nor what it holds is seen.
        if (!item->isVisible() || item->opacity() == 0)
            return;
        items.append(item);
        for (QQuickItem *const enfant : item->childItems())
            parcourir(enfant);
    };
    parcourir(fenetre->contentItem());
    // Texts already checked, kept as drawn rectangle and string, so each new text is compared with
    // every earlier one.
    QList<std::pair<QRectF, QString>> vus;
    for (QQuickItem *const item : std::as_const(items)) {
        // inherits() matches QQuickText and any subclass by class name; an empty text draws
        // nothing, so it cannot overlap or be cut.
        if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty())
            continue;
        const QRectF rect = rectDansFenetre(item);
        const QString texte = item->property("text").toString();
        // What is drawn of the text, not the box it was given.
        const QRectF dessin(rect.topLeft(), QSizeF(std::min(rect.width(), item->property("contentWidth").toReal()),
                                                   std::min(rect.height(), item->property("contentHeight").toReal())));
        for (const auto &[autre, autreTexte] : std::as_const(vus)) {
            const QRectF commun = dessin.intersected(autre);
            // Up to 2 square pixels of overlap are tolerated for touching edges: a shared strip
            // 0.5 wide and 3 tall (1.5) passes, while 1 by 2 (exactly 2) fails.
            QVERIFY2(commun.width() * commun.height() < 2,
                     qPrintable(u"« "_s + texte + u" » chevauche « "_s + autreTexte + u" »"_s));
        }
        vus.append({dessin, texte});
        // The half-pixel margin on each side absorbs fractional positions; this check uses the
        // full given rectangle, not only the drawn part.
        QVERIFY2(cadre.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect),
                 qPrintable(u"hors de la fenêtre : "_s + texte));
        // A text elided by its own layout reports truncated; the message is the text itself.
        QVERIFY2(!item->property("truncated").toBool(), qPrintable(texte));
        // Content wider than the item by more than 1 px overflows even where no elision is set.
        QVERIFY2(item->property("contentWidth").toReal() <= item->width() + 1, qPrintable(u"coupé : "_s + texte));
    }
    // A window with no visible text fails, so a hidden or empty content cannot pass every check
    // vacuously.
    QVERIFY(!vus.isEmpty());
}

// Where the settings view rests once scrolled to a section: the section's top, or as far as the
// content goes.
qreal positionDe(QObject *racine, const QString &bloc)
{
    // Example: contentHeight 1200 and height 500 give a bottom of 700; a section at y 900 rests at
    // 700, one at y 300 at 300. Content shorter than the view gives a negative bottom, which the
    // max turns into 0.
    QObject *const defilement = trouver(racine, u"defilement"_s);
    const qreal fond = defilement->property("contentHeight").toReal() - defilement->property("height").toReal();
    return std::max(0.0, std::min(trouver(racine, bloc)->property("y").toReal(), fond));
}

// The settings' scroll bar shows exactly while the content is taller than the view.
void verifierBarreDefilement(QObject *racine)
{
    QObject *const defilement = trouver(racine, u"defilement"_s);
    // Strictly taller: equal heights need no bar.
    const bool aDefiler = defilement->property("contentHeight").toReal() > defilement->property("height").toReal();
    QCOMPARE(trouver(racine, u"barreDefilement"_s)->property("visible").toBool(), aDefiler);
}

// Returns an empty string when no object bears that objectName, so a comparison fails with a
// message instead of dereferencing null.
QString texte(QQuickWindow *fenetre, const QString &objectName)
{
    QObject *const objet = trouver(fenetre->contentItem(), objectName);
    return objet ? objet->property("text").toString() : QString();
}

} // namespace

// Qt Test runs the private slots in declaration order, calling init before and cleanup after each
// test function and each of its data rows.
class TestCapturesFenetres : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own, whose windows it shows.
    Tests::ApplicationFactice m_application;
    // Members are destroyed in reverse order, so the composition goes before m_application, whose
    // address it was given through its options.
    std::unique_ptr<Composition> m_maison;

    // Both accessors dereference m_maison, which exists only between init and cleanup.
    Composition::Communs &services() { return m_maison->preparerCommuns(); }
    Composition::StoreEtFenetres &ecrans() { return m_maison->preparerStoreEtFenetres(); }

private Q_SLOTS:
    void init()
    {
        // A warning of the QML engine (a failed binding, an unknown symbol) is a fault.
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole|Ilvaren :"_s));
        // Cleared so the later comparison of appels against a single "langue" entry sees only
        // calls made during this test.
        m_application.appels.clear();
        Composition::Options options = optionsDeTest();
        options.application = &m_application;
        m_maison = std::make_unique<Composition>(std::move(options));
        // The desktop of these captures opens System Settings pages; one test takes that away.
        QVERIFY(poserGestionnaireReglages(services().gestionnaires, true));
        services().menu.installer();
    }

    void cleanup() { m_maison.reset(); }

    void accueil_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : ambiances())
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    // The welcome window; Return presses its start button, which finishes and closes it.
    void accueil()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        services().menu.installer();
        AppSettings &reglages = services().reglages;
        // Resetting the flag first makes its later setting by the start button a real observation.
        reglages.setPremierLancementFait(false);
        FenetreAccueil &accueil = ecrans().accueil;
        QList<Activation::Politique> politiques;
        // Every policy passed is recorded; only the last one is compared at the end.
        accueil.services.poserPolitique = [&politiques](Activation::Politique p) { politiques.append(p); };
        int suites = 0;
        // The callback counts how often the window finishes; exactly one finish is expected after
        // Return.
        accueil.preparer([&suites] { ++suites; });
        Prise prise(accueil.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        const QImage image = prise.enregistrer(u"accueil-"_s + ambiance.nom());
        QVERIFY(!image.isNull());
        // Returns a description of any unreadable texts; an empty string means all passed.
        const QString illisibles = verifierContrastes(services().apparence, accueil.fenetre(), image, u"fenetres"_s, u"accueil-"_s + ambiance.nom());
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        QCOMPARE(accueil.fenetre()->title(), u"Ilvaren"_s);
        QCOMPARE(accueil.fenetre()->width(), 520);

        const QVariantMap textes = PremierLancement::textes(ambiance.langue);
        QCOMPARE(texte(accueil.fenetre(), u"titre"_s), textes.value(u"titre"_s).toString());
        QVERIFY(trouverTexte(accueil.fenetre()->contentItem(), textes.value(u"indice"_s).toString()));
        QVERIFY(trouverTexte(accueil.fenetre()->contentItem(), ambiance.langue == Language::de ? u"Bearbeiten"_s
                                                                                                : u"Édition"_s));
        // Both choices start ticked before the user changes anything.
        for (const QString &nom : {u"caseSession"_s, u"caseNotifications"_s})
            QVERIFY(trouver(accueil.fenetre()->contentItem(), nom)->property("checked").toBool());
        verifierTextes(accueil.fenetre());
        // The start button stands whole above the window's bottom edge.
        auto *const bouton = qobject_cast<QQuickItem *>(trouver(accueil.fenetre()->contentItem(), u"commencer"_s));
        QVERIFY(bouton);
        // Example: in a window 600 px high the button's bottom must be at 590 or above.
        QVERIFY(rectDansFenetre(bouton).bottom() <= accueil.fenetre()->height() - 10);

        // Unticked, then shown again: the same window keeps the choice.
        QQuickItem *const caseSession =
            qobject_cast<QQuickItem *>(trouver(accueil.fenetre()->contentItem(), u"caseSession"_s));
        // Clicks the centre of the box, in window coordinates, then waits for the binding to
        // untick it.
        QTest::mouseClick(accueil.fenetre(), Qt::LeftButton, {}, centre(caseSession).toPoint());
        QTRY_VERIFY(!caseSession->property("checked").toBool());
        QQuickWindow *const avant = accueil.fenetre();
        // Preparing again without a callback keeps the same window instance and the state the user
        // left in it.
        accueil.preparer();
        QCOMPARE(accueil.fenetre(), avant);
        QVERIFY(!caseSession->property("checked").toBool());
        QVERIFY(accueil.ouverte());

        QTest::keyClick(accueil.fenetre(), Qt::Key_Return);
        QTRY_VERIFY(!accueil.fenetre()->isVisible());
        QVERIFY(reglages.premierLancementFait());
        QVERIFY(!accueil.ouverte());
        QCOMPARE(suites, 1);
        // The policy set on finishing is the one Dock::regle gives for the stored dock choice.
        QCOMPARE(politiques.last(), Dock::regle(false, reglages.montrerDansLeDock()));
    }

    void reglages_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        // Every language, each in day and night.
        for (const Language langue : toutesLesLangues) {
            for (const Ambiance &ambiance : {Ambiance::jour(langue), Ambiance::nuit(langue)})
                QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
        }
    }

    // Each section, first while the application's own updates are off (the default build), with
    // a refusal of the login item.
    void reglages()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        services().menu.installer();
        // Set before the window is prepared, so the general section opens with the refusal
        // message.
        services().dernierRefus = RefusOuverture::systeme;
        FenetreReglages &reglages = ecrans().reglages;
        reglages.preparer(RubriqueReglages::general);
        Prise prise(reglages.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        const QImage image = prise.enregistrer(u"reglages-general-refus-"_s + ambiance.nom());
        QVERIFY(!image.isNull());
        const QString illisibles = verifierContrastes(services().apparence, reglages.fenetre(), image, u"fenetres"_s, u"reglages-general-refus-"_s + ambiance.nom());
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        QCOMPARE(reglages.fenetre()->title(), FenetreReglages::titre(ambiance.langue));
        QCOMPARE(reglages.fenetre()->width(), 520);

        QObject *const racine = reglages.fenetre()->contentItem();
        // Without a started updater the own-updates section shows its inactive notice and hides
        // the check button.
        QCOMPARE(trouver(racine, u"refus"_s)->property("visible").toBool(), true);
        QVERIFY(trouver(racine, u"ouvrirReglagesSysteme"_s)->property("visible").toBool());
        QVERIFY(trouver(racine, u"inactives"_s)->property("visible").toBool());
        QVERIFY(!trouver(racine, u"rechercher"_s)->property("visible").toBool());
        QObject *const defilement = trouver(racine, u"defilement"_s);
        // The general section opens at the top, unscrolled.
        QCOMPARE(defilement->property("contentY").toReal(), 0.0);
        verifierTextes(reglages.fenetre());
        verifierBarreDefilement(racine);

        // A show request for the own updates scrolls there, animated.
        reglages.preparer(RubriqueReglages::misesAJour);
        // The second request counts as a second opening on the same window.
        QCOMPARE(reglages.choix.ouvertures(), 2);
        // The scroll is animated, so the test waits until contentY reaches where positionDe says
        // the section rests.
        QTRY_COMPARE(defilement->property("contentY").toReal(), positionDe(racine, u"blocMisesAJour"_s));
        const QImage misesAJour = prise.enregistrer(u"reglages-misesAJour-"_s + ambiance.nom());
        QVERIFY(!misesAJour.isNull());
        const QString illisiblesMisesAJour
            = verifierContrastes(services().apparence, reglages.fenetre(), misesAJour, u"fenetres"_s, u"reglages-misesAJour-"_s + ambiance.nom());
        QVERIFY2(illisiblesMisesAJour.isEmpty(), qPrintable(illisiblesMisesAJour));
        verifierTextes(reglages.fenetre());

        // Choosing the language again retitles the window and runs the delegate's action.
        reglages.vue()->choisirLangue(nom(ambiance.langue));
        // The delegate saw exactly one call; this depends on appels being cleared in init.
        QCOMPARE(m_application.appels, QStringList{u"langue"_s});

        // A stored language that is none of the four follows the Mac: the picker says so, to the
        // eye and to a reader, in the language the Mac's give.
        QObject *const selecteur = trouver(racine, u"langue"_s);
        QObject *bouton = nullptr;
        // Takes the first descendant found that exposes valeurAccessible, which is the picker's
        // button.
        for (QObject *const enfant : selecteur->findChildren<QObject *>()) {
            if (!bouton && enfant->property("valeurAccessible").isValid())
                bouton = enfant;
        }
        QVERIFY(bouton);
        QCOMPARE(bouton->property("valeurAccessible").toString(), selecteur->property("texteChoisi").toString());
        // Three stored values outside the offered languages, including an empty one and an
        // uppercase code; each is expected to fall back to the system choice.
        for (const QString &stocke : {u"it"_s, QString(), u"FR"_s}) {
            services().reglages.setLanguageChoice(stocke);
            // Expected label: the text of the first entry of choixLangue for whatever language the
            // settings resolve to.
            const QString mac = ModeleReglages::textes(services().reglages.language())
                                    .value(u"choixLangue"_s)
                                    .toList()
                                    .constFirst()
                                    .toMap()
                                    .value(u"texte"_s)
                                    .toString();
            QTRY_COMPARE(selecteur->property("texteChoisi").toString(), mac);
            QCOMPARE(bouton->property("valeurAccessible").toString(), mac);
            QVERIFY2(trouverTexte(racine, mac), qPrintable(stocke));
        }
        // Scrolled back to the top so the capture shows the picker.
        defilement->setProperty("contentY", 0);
        QVERIFY(!prise.enregistrer(u"reglages-langue-autre-"_s + ambiance.nom()).isNull());

        // Shorter than its content, the view shows its scroll bar.
        QVERIFY(!trouver(racine, u"barreDefilement"_s)->property("visible").toBool());
        // The scroll view's parent is resized; the view follows it to 400 px and the content no
        // longer fits.
        auto *const vue = qobject_cast<QQuickItem *>(defilement)->parentItem();
        vue->setHeight(400);
        QTRY_COMPARE(defilement->property("height").toReal(), 400.0);
        QTRY_VERIFY(trouver(racine, u"barreDefilement"_s)->property("visible").toBool());
        verifierBarreDefilement(racine);
        // Waits for a new rendered frame so the saved image shows the bar.
        QVERIFY(prise.attendreUneImage());
        QVERIFY(!prise.enregistrer(u"reglages-court-"_s + ambiance.nom()).isNull());
    }

    // Where the desktop cannot open System Settings, a refusal's message stands without its button.
    void refusSansGestionnaire_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : {Ambiance::jour(Language::de), Ambiance::nuit(Language::de)})
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    void refusSansGestionnaire()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        services().menu.installer();
        GestionnairesAdresses &gestionnaires = services().gestionnaires;
        QVERIFY(poserGestionnaireReglages(gestionnaires, false));
        // The guard restores the handler on every exit, including an early return from a failed
        // check, so later tests keep it.
        const auto retablir = qScopeGuard([&gestionnaires] { poserGestionnaireReglages(gestionnaires, true); });
        services().dernierRefus = RefusOuverture::systeme;
        FenetreReglages &reglages = ecrans().reglages;
        reglages.preparer(RubriqueReglages::general);
        Prise prise(reglages.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        QObject *const racine = reglages.fenetre()->contentItem();
        QVERIFY(trouver(racine, u"refus"_s)->property("visible").toBool());
        QVERIFY(!trouver(racine, u"ouvrirReglagesSysteme"_s)->property("visible").toBool());
        QVERIFY(!prise.enregistrer(u"reglages-general-refus-sansGestionnaire-"_s + ambiance.nom()).isNull());
        verifierTextes(reglages.fenetre());
        // A handler that comes meanwhile brings the button.
        QVERIFY(poserGestionnaireReglages(gestionnaires, true));
        // The button appears in the open window without preparing it again.
        QTRY_VERIFY(trouver(racine, u"ouvrirReglagesSysteme"_s)->property("visible").toBool());
    }

    // A refusal because the application runs outside an Applications folder has no button.
    void refusHorsApplications()
    {
        // Only the menu installed in init is used here.
        appliquer(*m_maison, Ambiance::jour(Language::en));
        services().dernierRefus = RefusOuverture::horsApplications;
        FenetreReglages &reglages = ecrans().reglages;
        reglages.preparer(RubriqueReglages::general);
        Prise prise(reglages.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        QVERIFY(!prise.enregistrer(u"reglages-general-horsApplications-jour-en"_s).isNull());
        QObject *const racine = reglages.fenetre()->contentItem();
        QVERIFY(trouver(racine, u"refus"_s)->property("visible").toBool());
        QVERIFY(!trouver(racine, u"ouvrirReglagesSysteme"_s)->property("visible").toBool());
        verifierTextes(reglages.fenetre());
    }

    // The menu bar in a window, in German: the check item disabled without the application's
    // own updater (not started yet in this process), the shortcuts beside the edit items.
    void menus()
    {
        appliquer(*m_maison, Ambiance::nuit(Language::de));
        services().menu.installer();
        FenetreAPropos &aPropos = ecrans().aPropos;
        aPropos.preparer();
        Prise prise(aPropos.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        QQuickItem *const racine = aPropos.fenetre()->contentItem();

        // Clicks the application's menu title to open its menu.
        QQuickItem *const application = trouverTexte(racine, u"Ilvaren"_s);
        QVERIFY(application);
        QTest::mouseClick(aPropos.fenetre(), Qt::LeftButton, {}, centre(application).toPoint());
        QQuickItem *verifier = nullptr;
        // The inner parentheses let the assignment stand inside the macro while it polls for the
        // entry.
        QTRY_VERIFY((verifier = trouverTexte(aPropos.fenetre()->contentItem(), u"Nach Ilvaren-Updates suchen…"_s)));
        QVERIFY(!prise.enregistrer(u"menu-ilvaren-nuit-de"_s).isNull());
        QQuickItem *entree = verifier;
        // Climbs to the ancestor that carries geste, the menu entry whose enabled state is
        // checked.
        while (entree && !entree->property("geste").isValid())
            entree = entree->parentItem();
        QVERIFY(entree);
        QVERIFY(!entree->isEnabled());
        QTest::keyClick(aPropos.fenetre(), Qt::Key_Escape);
        QTRY_VERIFY(!verifier->isVisible());

        // A second About window built directly on the shared services, separate from the store's
        // own one; it is destroyed when this function returns.
        FenetreAPropos autre(services().reglages, services().fenetres, ModeLancement::deTest());
        autre.preparer();
        Prise autrePrise(autre.fenetre(), u"fenetres"_s);
        QVERIFY(autrePrise.afficher());
        QQuickItem *const edition = trouverTexte(autre.fenetre()->contentItem(), u"Bearbeiten"_s);
        QTest::mouseClick(autre.fenetre(), Qt::LeftButton, {}, centre(edition).toPoint());
        QTRY_VERIFY(trouverTexte(autre.fenetre()->contentItem(), u"Widerrufen"_s));
        // The shortcut is drawn as text beside its edit item.
        QVERIFY(trouverTexte(autre.fenetre()->contentItem(), u"Ctrl+Shift+Z"_s));
        QVERIFY(!autrePrise.enregistrer(u"menu-bearbeiten-nuit-de"_s).isNull());
        QTest::keyClick(autre.fenetre(), Qt::Key_Escape);
    }

    void reglagesAvecMisesAJour_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : ambiances())
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    // With the application's own updater: its switch, the check button and the last check.
    void reglagesAvecMisesAJour()
    {
        QFETCH(Ambiance, ambiance);
        MisesAJourIlvaren &misesAJour = services().misesAJour;
        // The factory is replaced before demarrer so the controller it builds reads a feed on the
        // local machine.
        misesAJour.fabrique = [](const QVariantMap &, DeleguePiloteMisesAJour *delegue) {
            ControleurMisesAJour::Configuration configuration;
            configuration.flux = u"https://127.0.0.1:9/appcast.xml"_s;
            return std::make_unique<ControleurMisesAJour>(std::move(configuration), delegue);
        };
        // The dictionary gives a 32-byte key in base64 and the feed address; after starting, a
        // controller must exist.
        misesAJour.demarrer(QVariantMap{{u"SUPublicEDKey"_s, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
                                        {u"SUFeedURL"_s, u"https://127.0.0.1:9/appcast.xml"_s}},
                            ModeLancement::normal());
        QVERIFY(misesAJour.controleur());

        appliquer(*m_maison, ambiance);
        services().menu.installer();
        FenetreReglages &reglages = ecrans().reglages;
        reglages.preparer(RubriqueReglages::misesAJour);
        Prise prise(reglages.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        QVERIFY(!prise.enregistrer(u"reglages-misesAJour-actives-"_s + ambiance.nom()).isNull());
        QObject *const racine = reglages.fenetre()->contentItem();
        QVERIFY(!trouver(racine, u"inactives"_s)->property("visible").toBool());
        QVERIFY(trouver(racine, u"rechercher"_s)->property("enabled").toBool());
        QCOMPARE(texte(reglages.fenetre(), u"derniereVerification"_s),
                 ModeleReglages::texteDerniereVerification({}, ambiance.langue));
        QVERIFY(trouver(racine, u"verificationAuto"_s)->property("actif").toBool());
        QTRY_COMPARE(trouver(racine, u"defilement"_s)->property("contentY").toReal(),
                     positionDe(racine, u"blocMisesAJour"_s));
        verifierTextes(reglages.fenetre());
        verifierBarreDefilement(racine);

        // The switch writes the updater's choice, and the card follows.
        reglages.vue()->basculerVerificationAuto(false);
        QTRY_VERIFY(!trouver(racine, u"verificationAuto"_s)->property("actif").toBool());
        misesAJour.controleur()->setAutomaticallyChecksForUpdates(true);
        QTRY_VERIFY(trouver(racine, u"verificationAuto"_s)->property("actif").toBool());
    }

    void aPropos_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : ambiances())
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    void aPropos()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        services().menu.installer();
        FenetreAPropos &aPropos = ecrans().aPropos;
        aPropos.preparer();
        Prise prise(aPropos.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        const QImage image = prise.enregistrer(u"apropos-"_s + ambiance.nom());
        QVERIFY(!image.isNull());
        const QString illisibles = verifierContrastes(services().apparence, aPropos.fenetre(), image, u"fenetres"_s, u"apropos-"_s + ambiance.nom());
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        QCOMPARE(aPropos.fenetre()->title(), FenetreAPropos::titre(ambiance.langue));
        QCOMPARE(aPropos.fenetre()->width(), 360);
        QCOMPARE(texte(aPropos.fenetre(), u"description"_s), FenetreAPropos::description(ambiance.langue));
        verifierTextes(aPropos.fenetre());

        // The content follows a change of language by itself; the title through retitrer().
        const Language autre = ambiance.langue == Language::fr ? Language::es : Language::fr;
        services().reglages.setLanguageChoice(nom(autre));
        QTRY_COMPARE(texte(aPropos.fenetre(), u"description"_s), FenetreAPropos::description(autre));
        // The title stays as it was until retitrer() is called.
        QCOMPARE(aPropos.fenetre()->title(), FenetreAPropos::titre(ambiance.langue));
        aPropos.retitrer();
        QCOMPARE(aPropos.fenetre()->title(), FenetreAPropos::titre(autre));
        QQuickWindow *const avant = aPropos.fenetre();
        // Preparing again reuses the same window.
        aPropos.preparer();
        QCOMPARE(aPropos.fenetre(), avant);
    }

    // The updater's own window, for a version found.
    void miseAJourTrouvee()
    {
        appliquer(*m_maison, Ambiance::jour(Language::de));
        services().menu.installer();
        FenetreMiseAJour &fenetre = ecrans().miseAJourIlvaren;
        // A found result carrying the version data; the message shows the version string "2.1".
        fenetre.preparer({IssueVerification::Cas::trouvee,
                          MiseAJourIlvaren{u"210"_s, u"2.1"_s, QUrl(u"https://ilvaren.exemple/2.1"_s)}});
        Prise prise(fenetre.fenetre(), u"fenetres"_s);
        QVERIFY(prise.afficher());
        const QImage image = prise.enregistrer(u"miseajour-jour-de"_s);
        QVERIFY(!image.isNull());
        const QString illisibles = verifierContrastes(services().apparence, fenetre.fenetre(), image, u"fenetres"_s, u"miseajour-jour-de"_s);
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        QCOMPARE(texte(fenetre.fenetre(), u"message"_s), u"Ilvaren 2.1 ist verfügbar."_s);
        QVERIFY(trouver(fenetre.fenetre()->contentItem(), u"voir"_s)->property("visible").toBool());
        verifierTextes(fenetre.fenetre());
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestCapturesFenetres)
#include "tst_capturesfenetres.moc"
