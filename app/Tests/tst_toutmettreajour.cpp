/*
 * Qt Test suite for "Update all". It covers the texts built from a PlanMiseAJourGenerale (names,
 * route lines in four languages, line order), the enabled state and help of ModeleToutMettreAJour,
 * and the confirmation flow of ActionToutMettreAJour. Those run against a BancMisesAJour store
 * whose brew can be held with retenir and let go with liberer(). It also covers the QML button,
 * the desktop QMessageBox alerts with their width and palette, and the silence of alerts under a
 * test run. Alerts are answered through AlertesScriptees, which queues answers through the event
 * loop or holds them for the test to give later.
 */
#include "Alertes.h"
#include "BoitesAlerte.h"
#include "Captures.h"
#include "MaisonDeTest.h"
#include "PaletteBureau.h"
#include "Reglages.h"
#include "ToutMettreAJour.h"

#include "MisesAJourDeTest.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Tessolin;
using namespace Tessolin::Tests;

// Registers these types so they can serve as QFETCH columns.
Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(Ilvaren::Schema)
Q_DECLARE_METATYPE(Tessolin::PlanMiseAJourGenerale)

namespace {

// Answers each alert later, through the event loop, as a user would: with `choix`, or not at
// all while `retenir` is set.
class AlertesScriptees : public Alertes
{
public:
    // Every alert presented, in order, including those whose answer is held.
    QList<Alerte> montrees;
    // Button rank given as the answer when not holding; 0 is the first button.
    int choix = 0;
    bool retenir = false;
    // Held answer callbacks; a test answers later by calling one, as in
    // enAttente.takeFirst()(choix).
    QList<std::function<void(int)>> enAttente;

    void presenter(const Alerte &alerte, std::function<void(int)> reponse) override
    {
        montrees.append(alerte);
        if (retenir) {
            enAttente.append(std::move(reponse));
            return;
        }
        // The answer is queued on qApp, so it arrives after presenter returns and never re-enters
        // the caller; choix is captured now, so changing it later does not alter this alert's
        // answer.
        QMetaObject::invokeMethod(qApp, [reponse = std::move(reponse), rang = choix] { reponse(rang); },
                                  Qt::QueuedConnection);
    }
};

// Builds "App 1" to "App n", all of one family; n of zero or less gives an empty list.
QList<AppDuMac> apps(int nombre, FamilleApp famille = FamilleApp::autre)
{
    QList<AppDuMac> liste;
    for (int rang = 1; rang <= nombre; ++rang)
        liste.append(appDeFamille(u"App %1"_s.arg(rang), famille));
    return liste;
}

// Builds a plan with only one route filled, route being one of the six names below.
PlanMiseAJourGenerale planAvec(const QString &route, const QList<AppDuMac> &liste)
{
    PlanMiseAJourGenerale plan;
    // cibles and noms are parallel: position i of noms names the list at position i of cibles.
    QList<AppDuMac> *const cibles[] = {&plan.store, &plan.homebrew, &plan.microsoft, &plan.uneParUne,
                                       &plan.sansOutil, &plan.ouvertes};
    const QStringList noms{u"store"_s, u"homebrew"_s, u"microsoft"_s, u"uneParUne"_s, u"sansOutil"_s, u"ouvertes"_s};
    *cibles[noms.indexOf(route)] = liste;
    return plan;
}

} // namespace

class TestToutMettreAJour : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the settings whose language the texts
    // follow, and its "Update all".
    std::unique_ptr<Composition> m_maison;

    // Settings of the shared services; the texts of the models and actions follow their language
    // choice.
    AppSettings &reglages() { return m_maison->preparerCommuns().reglages; }

private Q_SLOTS:
    // A fresh composition for each test function, so a language chosen in one test does not leak
    // into the next.
    void init() { m_maison = std::make_unique<Composition>(Ilvaren::Tests::optionsDeTest()); }
    void cleanup() { m_maison.reset(); }

    void noms_data()
    {
        QTest::addColumn<int>("nombre");
        QTest::addColumn<QString>("attendu");
        // Names are joined with ", " and capped at six: with seven, the sixth is followed by "…"
        // and the seventh is dropped.
        QTest::newRow("aucune") << 0 << QString();
        QTest::newRow("une") << 1 << u"App 1"_s;
        QTest::newRow("six") << 6 << u"App 1, App 2, App 3, App 4, App 5, App 6"_s;
        QTest::newRow("sept") << 7 << u"App 1, App 2, App 3, App 4, App 5, App 6…"_s;
    }

    void noms()
    {
        QFETCH(int, nombre);
        QFETCH(QString, attendu);
        QCOMPARE(TexteToutMettreAJour::noms(apps(nombre)), attendu);
    }

    void lignes_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("route");
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<QString>("attendu");
        const auto ajouter = [](Language langue, const QString &route, FamilleApp famille, const QString &attendu) {
            // Each row is named by language, route and family joined with dashes.
            QTest::addRow("%s-%s-%s", qPrintable(nom(langue)), qPrintable(route), qPrintable(Tessolin::nom(famille)))
                << langue << route << famille << attendu;
        };
        const QString deux = u"App 1, App 2"_s;
        using enum Language;
        ajouter(fr, u"store"_s, FamilleApp::appStore, u"D'abord, le Mac App Store s'ouvre sur ses mises à jour : "_s + deux);
        ajouter(en, u"store"_s, FamilleApp::appStore, u"First, the Mac App Store opens to its Updates page: "_s + deux);
        ajouter(es, u"store"_s, FamilleApp::appStore, u"Primero, la Mac App Store se abre en la página de actualizaciones: "_s + deux);
        ajouter(de, u"store"_s, FamilleApp::appStore, u"Zuerst öffnet sich der Mac App Store auf der Seite „Updates“: "_s + deux);
        ajouter(fr, u"homebrew"_s, FamilleApp::homebrew, u"Homebrew installe : "_s + deux);
        ajouter(en, u"homebrew"_s, FamilleApp::homebrew, u"Homebrew installs: "_s + deux);
        ajouter(es, u"homebrew"_s, FamilleApp::homebrew, u"Homebrew instala: "_s + deux);
        ajouter(de, u"homebrew"_s, FamilleApp::homebrew, u"Homebrew installiert: "_s + deux);
        ajouter(fr, u"microsoft"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate installe : "_s + deux);
        ajouter(en, u"microsoft"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate installs: "_s + deux);
        ajouter(es, u"microsoft"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate instala: "_s + deux);
        ajouter(de, u"microsoft"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate installiert: "_s + deux);
        // The count in parentheses is the size of the list, here the two apps built by apps(2,
        // ...).
        ajouter(fr, u"uneParUne"_s, FamilleApp::sparkle, u"À mettre à jour une par une (2) : "_s + deux);
        ajouter(en, u"uneParUne"_s, FamilleApp::sparkle, u"To update one by one (2): "_s + deux);
        ajouter(es, u"uneParUne"_s, FamilleApp::sparkle, u"Para actualizar una a una (2): "_s + deux);
        ajouter(de, u"uneParUne"_s, FamilleApp::sparkle, u"Einzeln zu aktualisieren (2): "_s + deux);
        ajouter(fr, u"sansOutil"_s, FamilleApp::homebrew, u"Homebrew est introuvable, rien lancé : "_s + deux);
        ajouter(en, u"sansOutil"_s, FamilleApp::homebrew, u"Homebrew not found, nothing started: "_s + deux);
        ajouter(es, u"sansOutil"_s, FamilleApp::homebrew, u"No se encuentra Homebrew, no se inicia nada: "_s + deux);
        ajouter(de, u"sansOutil"_s, FamilleApp::homebrew, u"Homebrew nicht gefunden, nichts gestartet: "_s + deux);
        ajouter(fr, u"sansOutil"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate est introuvable, rien lancé : "_s + deux);
        ajouter(en, u"sansOutil"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate not found, nothing started: "_s + deux);
        ajouter(es, u"sansOutil"_s, FamilleApp::microsoft, u"No se encuentra Microsoft AutoUpdate, no se inicia nada: "_s + deux);
        ajouter(de, u"sansOutil"_s, FamilleApp::microsoft, u"Microsoft AutoUpdate nicht gefunden, nichts gestartet: "_s + deux);
        // Only the two tools' own applications can lack their tool.
        ajouter(fr, u"sansOutil"_s, FamilleApp::sparkle, QString());
        ajouter(fr, u"ouvertes"_s, FamilleApp::electron, u"Ouvertes, ou liées à une app ouverte, sautées : "_s + deux);
        ajouter(en, u"ouvertes"_s, FamilleApp::electron, u"Open, or tied to an open app, not updated: "_s + deux);
        ajouter(es, u"ouvertes"_s, FamilleApp::electron, u"Abiertas, o ligadas a una app abierta, no se actualizan: "_s + deux);
        ajouter(de, u"ouvertes"_s, FamilleApp::electron, u"Geöffnet oder an eine geöffnete App gebunden, nicht aktualisiert: "_s + deux);
    }

    // One route alone: its line; the confirmation starts something only through the first three.
    void lignes()
    {
        QFETCH(Language, langue);
        QFETCH(QString, route);
        QFETCH(FamilleApp, famille);
        QFETCH(QString, attendu);
        // Only this route is filled, with two apps of the row's family.
        const PlanMiseAJourGenerale plan = planAvec(route, apps(2, famille));
        QCOMPARE(TexteToutMettreAJour::message(plan, langue), attendu);

        const Alerte alerte = ConfirmationToutMettreAJour::alerteConfirmation(plan, langue);
        // When the plan has nothing to start, the nothing-to-start sentence follows the route line
        // after a blank line, or stands alone if the line is empty, and the only button is OK.
        // Otherwise the text is the line alone, with confirm and cancel buttons.
        if (plan.rienALancer()) {
            const QString rien = TexteToutMettreAJour::rienALancer(langue);
            QCOMPARE(alerte.informatif, attendu.isEmpty() ? rien : attendu + u"\n\n"_s + rien);
            QCOMPARE(alerte.boutons, QStringList{u"OK"_s});
        } else {
            QCOMPARE(alerte.informatif, attendu);
            QCOMPARE(alerte.boutons, (QStringList{TexteToutMettreAJour::confirmer(langue), TexteToutMettreAJour::annuler(langue)}));
        }
        QCOMPARE(alerte.message, TexteToutMettreAJour::titreConfirmation(langue));
    }

    void ordreDesLignes()
    {
        // The lists are filled in the reverse of the expected output order, so the comparison
        // checks the order texteAlerte imposes, not the order of assignment.
        PlanMiseAJourGenerale plan;
        plan.ouvertes = {appDeFamille(u"Ouverte"_s, FamilleApp::sparkle)};
        // Excel comes before Bière here, yet the Homebrew line comes first below: the tool-less
        // apps are grouped by tool, Homebrew before Microsoft.
        plan.sansOutil = {appDeFamille(u"Excel"_s, FamilleApp::microsoft), appDeFamille(u"Bière"_s, FamilleApp::homebrew)};
        plan.uneParUne = {appDeFamille(u"Étincelle"_s, FamilleApp::sparkle)};
        plan.microsoft = {appDeFamille(u"Word"_s, FamilleApp::microsoft)};
        plan.homebrew = {appDeFamille(u"Alpha"_s, FamilleApp::homebrew)};
        // The format-like characters in this name must come out unchanged, so names are never read
        // as placeholders.
        plan.store = {appDeFamille(u"Boutique %d %@"_s, FamilleApp::appStore)};
        QCOMPARE(TexteToutMettreAJour::texteAlerte(plan, Language::en),
                 u"First, the Mac App Store opens to its Updates page: Boutique %d %@\n"
                 "Homebrew installs: Alpha\n"
                 "Microsoft AutoUpdate installs: Word\n"
                 "To update one by one (1): Étincelle\n"
                 "Homebrew not found, nothing started: Bière\n"
                 "Microsoft AutoUpdate not found, nothing started: Excel\n"
                 "Open, or tied to an open app, not updated: Ouverte"_s);
        // An empty plan gives the nothing-to-start sentence alone.
        QCOMPARE(TexteToutMettreAJour::texteAlerte({}, Language::de), u"Von hier aus ist nichts zu starten."_s);
        // The busy alert has a title, a message and a single OK.
        QCOMPARE(ConfirmationToutMettreAJour::alerteOccupe(Language::es),
                 (Alerte{u"Actualizar todo"_s, u"Ya hay una actualización en curso"_s, {u"OK"_s}}));
    }

    void bouton_data()
    {
        QTest::addColumn<bool>("occupe");
        QTest::addColumn<bool>("rien");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<bool>("actif");
        QTest::addColumn<QString>("aide");
        // The button is enabled only when neither busy nor empty; the help depends only on occupe:
        // the busy sentence while busy, the title otherwise.
        QTest::newRow("libre") << false << false << Language::fr << true << u"Tout mettre à jour"_s;
        QTest::newRow("rien à mettre à jour") << false << true << Language::en << false << u"Update all"_s;
        QTest::newRow("occupé") << true << false << Language::de << false << u"Ein Update läuft bereits"_s;
        QTest::newRow("occupé sans rien") << true << true << Language::es << false << u"Ya hay una actualización en curso"_s;
    }

    void bouton()
    {
        QFETCH(bool, occupe);
        QFETCH(bool, rien);
        QFETCH(Language, langue);
        QFETCH(bool, actif);
        QFETCH(QString, aide);
        QCOMPARE(ModeleToutMettreAJour::actif(occupe, rien), actif);
        QCOMPARE(ModeleToutMettreAJour::aide(occupe, langue), aide);
    }

    // The model follows the store: enabled once an update is known, disabled and busy while
    // everything is being updated, its texts in the interface language.
    void modeleSuitLeStore()
    {
        BancMisesAJour banc;
        ModeleToutMettreAJour modele(m_maison->preparerCommuns().toutMettreAJour);
        // Until the store reports an update the model is disabled.
        modele.setStore(banc.store.get());
        QVERIFY(!modele.actif());
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        banc.installerAvecMiseAJour({alpha});
        // Polled, because the store learns of the installed update asynchronously.
        QTRY_VERIFY_WITH_TIMEOUT(modele.actif(), 5000);
        // The language changes after the model exists, and the title follows at once, without
        // polling.
        reglages().setLanguageChoice(u"de"_s);
        QCOMPARE(modele.titre(), u"Alle aktualisieren"_s);

        // Holding brew keeps the run in progress, so its busy state can be observed.
        banc.brew->retenir = true;
        QSignalSpy changements(&modele, &ModeleToutMettreAJour::change);
        auto tache = banc.store->toutMettreAJour(banc.store->planToutMettreAJour(banc.enCours()));
        QTRY_VERIFY_WITH_TIMEOUT(modele.enCours(), 5000);
        QVERIFY(!modele.actif());
        QCOMPARE(modele.aide(), u"Ein Update läuft bereits"_s);
        // Releasing brew lets the run end, and enCours returns to false.
        banc.brew->liberer();
        QTRY_VERIFY_WITH_TIMEOUT(!modele.enCours(), 5000);
        QVERIFY(!changements.isEmpty());
    }

    void action_data()
    {
        QTest::addColumn<int>("choix");
        QTest::addColumn<bool>("lance");
        // Ranks: 0 is the confirm button, 1 is cancel, -1 is a box closed without an answer.
        QTest::newRow("confirmé") << 0 << true;
        QTest::newRow("annulé") << 1 << false;
        QTest::newRow("fermé sans réponse") << -1 << false;
    }

    // The plan shown is the plan run; cancelling calls nothing on the store.
    void action()
    {
        QFETCH(int, choix);
        QFETCH(bool, lance);
        BancMisesAJour banc;
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        banc.installerAvecMiseAJour({alpha, beta});
        auto alertes = std::make_shared<AlertesScriptees>();
        // Held answers let the test change what is installed between showing the plan and
        // answering it.
        alertes->retenir = true;
        reglages().setLanguageChoice(u"en"_s);
        ActionToutMettreAJour action(reglages(), alertes);
        ModeleToutMettreAJour modele(action);
        modele.setStore(banc.store.get());
        QTRY_VERIFY_WITH_TIMEOUT(modele.actif(), 5000);

        modele.cliquer();
        QTRY_COMPARE_WITH_TIMEOUT(alertes->enAttente.size(), 1, 5000);
        QCOMPARE(alertes->montrees.constFirst().informatif, u"Homebrew installs: Alpha, Beta"_s);
        // While the confirmation is open the button starts nothing more.
        modele.cliquer();
        QCoreApplication::processEvents();
        QCOMPARE(alertes->montrees.size(), 1);
        // Beta went away after the plan was shown: the run keeps to what was confirmed and
        // what is still installed.
        banc.installerAvecMiseAJour({alpha});
        // Answers the one held confirmation with this row's choice.
        alertes->enAttente.takeFirst()(choix);
        if (lance) {
            QTRY_COMPARE_WITH_TIMEOUT(banc.brew->appels.size(), 1, 5000);
            // The single brew call ends with the token of alpha, the only app both confirmed and
            // still installed.
            QCOMPARE(banc.brew->appels.constFirst().constLast(), u"alpha"_s);
        } else {
            // Gives queued work a turn before checking that nothing reached brew.
            QCoreApplication::processEvents();
            QVERIFY(banc.brew->appels.isEmpty());
        }
        // The store must be idle again before the action is asked a second time.
        QTRY_VERIFY_WITH_TIMEOUT(!banc.store->occupe(), 5000);
        QCOMPARE(alertes->montrees.size(), 1);
        // The answer closed the request: the action asks again.
        action.lancer(banc.store.get());
        QTRY_COMPARE_WITH_TIMEOUT(alertes->montrees.size(), 2, 5000);
    }

    // Nothing to start: one "OK", and nothing runs.
    void rienALancer()
    {
        BancMisesAJour banc;
        const AppDuMac etincelle = appDeFamille(u"Étincelle"_s, FamilleApp::sparkle);
        banc.installerAvecMiseAJour({etincelle});
        auto alertes = std::make_shared<AlertesScriptees>();
        // waitFor runs the event loop until the request resolves. With nothing to start, it
        // resolves to false even though the queued answer is 0.
        QVERIFY(!QCoro::waitFor(
            ConfirmationToutMettreAJour::demander(alertes, banc.store->planToutMettreAJour(banc.enCours()), Language::fr)));
        QCOMPARE(alertes->montrees.size(), 1);
        QCOMPARE(alertes->montrees.constFirst().boutons, QStringList{u"OK"_s});
    }

    // Another installation started between the confirmation and the run: the busy alert.
    void occupeApresConfirmation()
    {
        BancMisesAJour banc;
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac beta = appBrew(u"Beta"_s, u"beta"_s);
        banc.installerAvecMiseAJour({alpha, beta});
        auto alertes = std::make_shared<AlertesScriptees>();
        alertes->retenir = true;
        reglages().setLanguageChoice(u"fr"_s);
        ActionToutMettreAJour action(reglages(), alertes);
        action.lancer(banc.store.get());
        QTRY_COMPARE_WITH_TIMEOUT(alertes->enAttente.size(), 1, 5000);
        // brew is held and beta updated on its own, so the store is busy before the confirmation
        // is answered.
        banc.brew->retenir = true;
        auto autre = banc.store->mettreAJour(beta);
        QTRY_VERIFY_WITH_TIMEOUT(banc.store->occupe(), 5000);
        // Confirming now finds the store busy, so the action shows the busy alert instead of
        // running.
        alertes->enAttente.takeFirst()(0);
        QTRY_COMPARE_WITH_TIMEOUT(alertes->montrees.size(), 2, 5000);
        QCOMPARE(alertes->montrees.constLast(), ConfirmationToutMettreAJour::alerteOccupe(Language::fr));
        banc.brew->liberer();
        QTRY_VERIFY_WITH_TIMEOUT(!banc.store->occupe(), 5000);
        // The only brew call is the one from mettreAJour(beta); the confirmed run started nothing.
        QCOMPARE(banc.brew->appels.size(), 1);
    }

    // The QML button over a store: enabled with an update, the pointing hand over it; busy,
    // disabled with the busy help, the spinner over its hidden label, the ordinary pointer.
    void vueDuBouton()
    {
        BancMisesAJour banc;
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        banc.installerAvecMiseAJour({alpha});
        reglages().setLanguageChoice(u"en"_s);
        // The scene is built from QML text, and the bench store is passed in as the required store
        // property.
        auto scene = Ilvaren::Tests::Scene::depuisTexte(*m_maison, 
            "import QtQuick\nimport Ilvaren.Ecrans.Lignes\nItem { required property var store\n"
            "BoutonToutMettreAJour { objectName: \"bouton\"; x: 20; y: 20; store: parent.store } }",
            QSize(240, 90), {{u"store"_s, QVariant::fromValue<QObject *>(banc.store.get())}});
        QVERIFY2(scene->erreurs().isEmpty(), qPrintable(scene->erreurs()));
        QVERIFY(scene->afficher());
        // The inner item named boutonToutMettreAJour is looked up, not the outer component named
        // "bouton".
        auto *const bouton = qobject_cast<QQuickItem *>(Ilvaren::Tests::trouver(scene->racine(), u"boutonToutMettreAJour"_s));
        auto *const rouet = qobject_cast<QQuickItem *>(Ilvaren::Tests::trouver(scene->racine(), u"rouet"_s));
        QVERIFY(bouton && rouet);
        QTRY_VERIFY_WITH_TIMEOUT(bouton->isEnabled(), 5000);
        QCOMPARE(bouton->property("text").toString(), u"Update all"_s);
        QVERIFY(bouton->width() > 60);
        QTest::mouseMove(scene->fenetre(), Ilvaren::Tests::centre(bouton).toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(scene->fenetre()->cursor().shape(), Qt::PointingHandCursor, 5000);

        banc.brew->retenir = true;
        auto tache = banc.store->toutMettreAJour(banc.store->planToutMettreAJour(banc.enCours()));
        QTRY_VERIFY_WITH_TIMEOUT(!bouton->isEnabled(), 5000);
        QVERIFY(rouet->isVisible());
        // The extra pixel makes this a new move from the last position, so the cursor is evaluated
        // again.
        QTest::mouseMove(scene->fenetre(), Ilvaren::Tests::centre(bouton).toPoint() + QPoint(1, 0));
        QTRY_COMPARE_WITH_TIMEOUT(scene->fenetre()->cursor().shape(), Qt::ArrowCursor, 5000);
        // The help shows over the disabled button.
        QQuickItem *const zone = bouton->parentItem();
        QCOMPARE(zone->property("aide").toString(), u"An update is already running"_s);
        QTRY_VERIFY_WITH_TIMEOUT(zone->property("aideVisible").toBool(), 5000);
        banc.brew->liberer();
        QTRY_VERIFY_WITH_TIMEOUT(!rouet->isVisible(), 5000);
    }

    // The desktop's message box: texts as plain text, buttons in order, the first by default,
    // Escape on the last; the choice comes back after the box closes.
    void boiteDuBureau()
    {
        // In normal launch mode the alerts open a real QMessageBox.
        auto alertes = std::make_shared<AlertesSysteme>(ModeLancement::normal());
        // The informative text carries markup that must appear literally, which only plain-text
        // format allows.
        const Alerte alerte{u"Update all?"_s, u"Homebrew installs: <b>Gras</b>"_s, {u"Update"_s, u"Cancel"_s}};
        // Each pass closes the box a different way: the default button, then Escape.
        for (const bool parEchap : {false, true}) {
            std::optional<int> choix;
            alertes->presenter(alerte, [&choix](int rang) { choix = rang; });
            QMessageBox *boite = nullptr;
            // The box opens asynchronously, so the active modal widget is polled.
            QTRY_VERIFY_WITH_TIMEOUT((boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())), 5000);
            QCOMPARE(boite->text(), alerte.message);
            QCOMPARE(boite->textFormat(), Qt::PlainText);
            // qt_msgbox_informativelabel is the object name QMessageBox gives its informative
            // label.
            auto *const informatif = boite->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
            QVERIFY(informatif);
            QCOMPARE(informatif->textFormat(), Qt::PlainText);
            QCOMPARE(informatif->text(), alerte.informatif);
            const QList<QAbstractButton *> boutons = boite->buttons();
            QCOMPARE(boutons.size(), 2);
            QCOMPARE(boite->defaultButton()->text(), u"Update"_s);
            QCOMPARE(boite->escapeButton()->text(), u"Cancel"_s);
            QVERIFY(!choix);
            if (parEchap)
                QTest::keyClick(boite, Qt::Key_Escape);
            else
                boite->defaultButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(choix.has_value(), 5000);
            // Escape maps to the last button, rank 1; the default button is rank 0.
            QCOMPARE(*choix, parEchap ? 1 : 0);
            // The box must be closed before the next pass, so the next lookup finds the new box.
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        }
        // Under a test run nothing shows, and the alert goes unanswered: the alerts of a
        // composition of a test run.
        const int avant = AlertesSysteme::appelsAuSysteme();
        // Under a test run the composition's alerts resolve to -1 and call the system zero times,
        // as the unchanged counter shows.
        QCOMPARE(QCoro::waitFor(demander(m_maison->preparerCommuns().alertes, alerte)), -1);
        QCOMPARE(AlertesSysteme::appelsAuSysteme(), avant);
    }

    // The width an alert gives its informative text: the widest line, up to the maximum.
    void largeurDesAlertes_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("ligneLaPlusLarge");
        // The rows cover empty text, the widest of several lines, a line wider than the maximum,
        // and a negative maximum.
        QTest::newRow("vide") << QString() << 560 << QString();
        QTest::newRow("une ligne") << u"Homebrew installs: Alpha"_s << 560 << u"Homebrew installs: Alpha"_s;
        QTest::newRow("la plus large de trois")
            << u"Homebrew installs: Alpha\nTo update one by one (2): Beta, Gamma\n\nNothing to start from here."_s << 560
            << u"To update one by one (2): Beta, Gamma"_s;
        QTest::newRow("plus large que le maximum")
            << u"Homebrew installs: Adobe Photoshop Lightroom Classic, Parallels Desktop for Mac Pro Edition"_s << 100
            << QString();
        QTest::newRow("maximum négatif") << u"Alpha"_s << -5 << QString();
    }

    void largeurDesAlertes()
    {
        QFETCH(QString, texte);
        QFETCH(int, maximum);
        QFETCH(QString, ligneLaPlusLarge);
        const QFontMetrics metriques(QApplication::font());
        const int largeur = largeurTexte(metriques, texte, maximum);
        // An empty expected line with non-empty text means the width is clamped: 100 gives 100,
        // and -5 gives 0.
        if (ligneLaPlusLarge.isEmpty() && !texte.isEmpty()) {
            QCOMPARE(largeur, std::max(0, maximum));
            return;
        }
        // The width covers the widest line, with at most 2 pixels over, and stays within the
        // maximum; for empty text the advance is 0, so the width is 0 to 2.
        QCOMPARE(largeur >= metriques.horizontalAdvance(ligneLaPlusLarge), true);
        QVERIFY(largeur <= metriques.horizontalAdvance(ligneLaPlusLarge) + 2);
        QVERIFY(largeur <= maximum);
    }

    // The confirmation of a plan with long real names, as the user sees it in each scheme and
    // language: the application's colours of that scheme, lines whole up to the maximum width.
    void confirmationALEcran_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<Schema>("schema");
        // Four languages times two schemes make eight rows.
        for (const Language langue : {Language::fr, Language::en, Language::es, Language::de}) {
            QTest::addRow("jour %s", qPrintable(nom(langue))) << langue << Schema::clair;
            QTest::addRow("nuit %s", qPrintable(nom(langue))) << langue << Schema::sombre;
        }
    }

    void confirmationALEcran()
    {
        QFETCH(Language, langue);
        QFETCH(Schema, schema);
        PlanMiseAJourGenerale plan;
        plan.homebrew = {appDeFamille(u"Adobe Photoshop Lightroom Classic"_s, FamilleApp::homebrew),
                         appDeFamille(u"Visual Studio Code"_s, FamilleApp::homebrew)};
        plan.uneParUne = {appDeFamille(u"Parallels Desktop for Mac Pro Edition"_s, FamilleApp::sparkle)};
        plan.ouvertes = {appDeFamille(u"Google Chrome"_s, FamilleApp::homebrew)};
        // The palette source gives this scheme's desktop palette to the box.
        auto alertes = std::make_shared<AlertesSysteme>(ModeLancement::normal(), nullptr,
                                                        [schema] { return paletteBureau(schema); });
        std::optional<int> choix;
        alertes->presenter(ConfirmationToutMettreAJour::alerteConfirmation(plan, langue),
                           [&choix](int rang) { choix = rang; });
        QMessageBox *boite = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(boite));
        // fautesDeBoite describes each problem found with the box's colours and lines; empty means
        // none.
        const QString fautes = Ilvaren::Tests::fautesDeBoite(*boite, schema);
        QVERIFY2(fautes.isEmpty(), qPrintable(fautes));
        // No box the width of its short title, breaking each route every few words.
        QVERIFY2(boite->width() > 400, qPrintable(QString::number(boite->width())));
        // The screenshot name combines the scheme and the language.
        QVERIFY(Ilvaren::Tests::capturerBoite(
            *boite, u"toutmettreajour"_s,
            u"confirmation-"_s + (schema == Schema::sombre ? u"nuit-"_s : u"jour-"_s) + nom(langue)));
        // Escape answers with the last button, cancel, rank 1.
        QTest::keyClick(boite, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(choix.has_value(), 5000);
        QCOMPARE(*choix, 1);
    }

    // The alerts of a run take the palette of the appearance of the moment, and an alert open
    // when the appearance changes takes the new one.
    void alertesSuiventLApparence()
    {
        Composition::Communs &services = m_maison->preparerCommuns();
        // The composition's alerts must be system alerts for their palette to be read.
        auto *const systeme = dynamic_cast<AlertesSysteme *>(services.alertes.get());
        QVERIFY(systeme);
        services.apparence.forcerSchema(Schema::clair);
        // In the light scheme the window colour is the desktop's. In the dark scheme it comes from
        // Theme::panel and the text colour from Laque::encre.
        QCOMPARE(systeme->palette().color(QPalette::Window), paletteBureau(Schema::clair).color(QPalette::Window));
        services.apparence.forcerSchema(Schema::sombre);
        QCOMPARE(systeme->palette().color(QPalette::Window), Theme::panel.resoudre(Schema::sombre));
        QCOMPARE(systeme->palette().color(QPalette::WindowText), Laque::encre.resoudre(Schema::sombre));

        // This palette source reads systeme's current palette each time, so it follows the
        // appearance.
        AlertesSysteme ouverte(ModeLancement::normal(), nullptr, [systeme] { return systeme->palette(); });
        ouverte.presenter({u"Update all?"_s, u"Homebrew installs: Alpha"_s, {u"Update"_s, u"Cancel"_s}}, [](int) {});
        QMessageBox *boite = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())), 5000);
        QVERIFY(Ilvaren::Tests::fautesDeBoite(*boite, Schema::sombre).isEmpty());
        services.apparence.forcerSchema(Schema::clair);
        // repeindre reapplies the source's palette to the open box, and the next check expects the
        // light colours.
        ouverte.repeindre();
        QVERIFY(Ilvaren::Tests::fautesDeBoite(*boite, Schema::clair).isEmpty());
        QTest::keyClick(boite, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    }
};

QTEST_MAIN(TestToutMettreAJour)
#include "tst_toutmettreajour.moc"
