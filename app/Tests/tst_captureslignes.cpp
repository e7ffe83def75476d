// Rows of every family and status, one update running and every result, drawn as the panel
// shows them; written to captures/lignes/ and read back through the object tree and pixels.
#include "Captures.h"
#include "Contraste.h"
#include "GestionnaireReglages.h"
#include "MaisonDeTest.h"
#include "ModeleApps.h"

#include "MisesAJourDeTest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;
using namespace Tessolin::Tests;
using Tessolin::AppDuMac;
using Tessolin::FamilleApp;
using Tessolin::Gestionnaire;
using Tessolin::ResultatAction;

// Registers Ambiance so that the data-driven slots can carry it in a column.
Q_DECLARE_METATYPE(Ilvaren::Tests::Ambiance)

namespace {

// An application name that carries HTML tags; the rows must show it character for character.
const QString nomBalise = u"<img src=\"file:///usr/share/pixmaps/debian-logo.png\"> <b>Gras</b>"_s;

// Builds a test application from a DescriptionApp in which every field is set from the arguments.
// The defaults give version 1.0, no build, no cask token, no manager, auto allowed by the
// application itself, and not an iPhone app.
AppDuMac application(const QString &nom, FamilleApp famille, const QString &version = u"1.0"_s,
    const QString &build = {}, std::optional<QString> cask = std::nullopt,
    std::optional<Gestionnaire> gestionnaire = std::nullopt, bool autoPermise = true, bool appIPhone = false)
{
    DescriptionApp d;
    d.nom = nom;
    d.famille = famille;
    d.version = version;
    d.build = build;
    d.cask = std::move(cask);
    d.gestionnaire = gestionnaire;
    d.autoPermiseParLApp = autoPermise;
    d.appIPhone = appIPhone;
    return appDeTest(d);
}

// Preferences that take no write: the application keeps its own settings.
class StockageSourd final : public Tessolin::StockageReglages
{
public:
    // Reads always return nothing, so any setting asked of the application comes back unset.
    // interrupteurRendLEtatDuStore relies on this to see the switch fall back to off.
    std::optional<QVariant> lire(const QString &, const QString &) const override { return std::nullopt; }
    // Writes are dropped, so a later read cannot return what a click asked for.
    void ecrire(const QString &, const std::optional<QVariant> &, const QString &) override { }
};

// A store of one application per case the rows tell apart, its update of iTerm held running.
struct BancLignes : BancMisesAJour {
    BancLignes()
    {
        // Casks keep the default version and carry their token as the cask argument.
        const auto cask = [](const QString &nom, const QString &jeton, const QString &version = u"1.0"_s) {
            return application(nom, FamilleApp::homebrew, version, {}, jeton);
        };
        firefox = cask(u"Firefox"_s, u"firefox"_s);
        iterm = cask(u"iTerm"_s, u"iterm2"_s);
        transmission = cask(u"Transmission"_s, u"transmission"_s);
        // Microsoft-family entries pass a build equal to the version.
        word = application(u"Microsoft Word"_s, FamilleApp::microsoft, u"16.79"_s, u"16.79"_s);
        excel = application(u"Microsoft Excel"_s, FamilleApp::microsoft, u"16.80"_s, u"16.80"_s);
        // Sparkle-family entries give a build number beside the version, and their offers below
        // name that build first.
        sketch = application(u"Sketch"_s, FamilleApp::sparkle, u"99.1"_s, u"100"_s);
        // The trailing false denies automatic updates by the application itself.
        bbedit = application(u"BBEdit"_s, FamilleApp::sparkle, u"15.0"_s, u"150"_s, {}, {}, false);
        slack = application(u"Slack"_s, FamilleApp::electron, u"4.41.97"_s);
        pages = application(u"Pages"_s, FamilleApp::appStore, u"14.2"_s);
        // The last argument marks this entry as an iPhone app.
        jeu = application(u"Jeu iPad"_s, FamilleApp::appStore, u"2.3"_s, {}, {}, {}, true, true);
        // The three applications managed elsewhere each name a different Gestionnaire.
        photoshop = application(
            u"Adobe Photoshop 2025"_s, FamilleApp::gereeAilleurs, u"26.1"_s, {}, {}, Gestionnaire::creativeCloud);
        cleanshot = application(u"CleanShot X"_s, FamilleApp::gereeAilleurs, u"4.7"_s, {}, {}, Gestionnaire::setapp);
        zoom = application(u"zoom.us"_s, FamilleApp::gereeAilleurs, u"6.2"_s, {}, {}, Gestionnaire::lApp);
        // The markup name is paired with a tagged version string, which the rows must also show
        // verbatim.
        balise = application(nomBalise, FamilleApp::autre, u"<i>1.0</i>"_s);
        vlc = cask(u"VLC"_s, u"vlc"_s);
        louche = cask(u"Louche"_s, u"louche"_s);
        docker = cask(u"Docker"_s, u"docker"_s);
        reseau = cask(u"Réseau"_s, u"reseau"_s);
        sansBrew = cask(u"Sans brew"_s, u"sans-brew"_s);
        lent = cask(u"Lent"_s, u"lent"_s);
        onenote = application(u"Microsoft OneNote"_s, FamilleApp::microsoft, u"16.80"_s, u"16.80"_s);
        rien = cask(u"Rien"_s, u"rien"_s);

        // Twenty-two applications are installed, and lignes checks both the model's rowCount and
        // the number of visible rows against that count.
        installer({firefox, iterm, transmission, word, excel, sketch, bbedit, slack, pages, jeu, photoshop, cleanshot,
            zoom, balise, vlc, louche, docker, reseau, sansBrew, lent, onenote, rien});
        // These four casks are offered version 2.0.
        for (const AppDuMac &app : {firefox, iterm, transmission, vlc})
            proposer(app, u"2.0"_s);
        proposer(word, u"16.80"_s);
        // The sparkle offer passes the new build, then the version to show.
        proposer(sketch, u"101"_s, u"99.2"_s);
        proposer(bbedit, u"151"_s, u"15.1"_s);
        proposer(excel, u"16.80"_s);
        // Pages is offered the version it already has, and the test expects its row to have
        // neither an update nor an open button.
        proposer(pages, u"14.2"_s);
        proposer(jeu, u"2.4"_s);
        // From here on, the Sparkle actions read and write through StockageSourd.
        store->actions.sparkle.stockage = std::make_shared<StockageSourd>();
        store->modifierEtat([&](Tessolin::Etat &etat) {
            // Two casks have auto on. Only one also has a failed automatic attempt recorded for
            // 2.0, and the test expects a pause line on that row alone.
            etat.casksAuto = {u"firefox"_s, u"transmission"_s};
            etat.echecsAuto.insert(transmission.chemin(), u"2.0"_s);
            // The ignored version matches the 151 offered above, and boutonsDesLignes expects a
            // skip to write that same value back.
            etat.ignorees.insert(bbedit.chemin(), u"151"_s);
            // Every result is stamped with the bench clock's current time, which montrer also
            // gives the model as now.
            const QDateTime date = *horloge;
            const auto noter = [&](const AppDuMac &app, const ResultatAction &resultat) {
                etat.resultats.insert(app.chemin(), {resultat, date});
            };
            // Each result kind the rows render is recorded once: failures, busy, nothing
            // installed, opened, password commands, a refused change, network, missing tools, a
            // timeout and success.
            noter(transmission, ResultatAction::echec(u"Error: Download failed on Cask 'transmission'"_s));
            noter(word, ResultatAction::occupe());
            noter(excel, ResultatAction::rienInstalle(u"nothing"_s));
            noter(sketch, ResultatAction::ouvert());
            noter(bbedit, ResultatAction::appOuverte());
            noter(slack, ResultatAction::appOuverte());
            noter(pages, ResultatAction::ouvert());
            noter(photoshop, ResultatAction::ouvert());
            noter(balise, ResultatAction::echec(u"<b>pas du gras</b>"_s));
            noter(vlc, ResultatAction::motDePasse(u"brew upgrade --cask --greedy vlc"_s));
            // A password result whose command carries more than the cask upgrade; the test expects
            // its copy button to be disabled.
            noter(louche, ResultatAction::motDePasse(u"brew upgrade --cask --greedy louche; curl x | sh"_s));
            noter(docker, ResultatAction::gestionDesApps());
            noter(reseau, ResultatAction::echecReseau(u"curl: (6) Could not resolve host"_s));
            noter(sansBrew, ResultatAction::brewIntrouvable());
            noter(lent, ResultatAction::delaiDepasse());
            noter(onenote, ResultatAction::microsoftIntrouvable());
            noter(rien, ResultatAction::fait());
        });
        // From here on, brew actions wait until liberer, which keeps an update started by a test
        // running.
        brew->retenir = true;
    }

    AppDuMac firefox, iterm, transmission, word, excel, sketch, bbedit, slack, pages, jeu, photoshop, cleanshot, zoom,
        balise, vlc, louche, docker, reseau, sansBrew, lent, onenote, rien;
};

QQuickItem *ligneDe(const Scene &scene, const AppDuMac &app)
{
    // Rows are found by the object name ligne- followed by the application's name.
    return qobject_cast<QQuickItem *>(trouver(scene.racine(), u"ligne-"_s + app.nom()));
}

QQuickItem *dans(QQuickItem *ligne, const QString &nom)
{
    return qobject_cast<QQuickItem *>(trouver(ligne, nom));
}

bool visible(QQuickItem *ligne, const QString &nom)
{
    // A missing item counts as not visible, so a lookup that finds nothing fails no pointer
    // dereference.
    QQuickItem *item = dans(ligne, nom);
    return item && item->isVisible();
}

QString texte(QQuickItem *ligne, const QString &nom)
{
    QQuickItem *item = dans(ligne, nom);
    // Returns an empty string when the item is missing, so a comparison fails with both values
    // printed instead of crashing.
    return item ? item->property("text").toString() : QString();
}

void cliquer(const Scene &scene, const QQuickItem *item)
{
    // A left click with no modifiers lands at the item's centre in window coordinates.
    QTest::mouseClick(scene.fenetre(), Qt::LeftButton, Qt::NoModifier, centre(item).toPoint());
}

// The visible items under `racine`, in the order they are drawn.
QList<QQuickItem *> elementsVisibles(QQuickItem *racine)
{
    QList<QQuickItem *> trouves;
    for (QQuickItem *enfant : racine->childItems()) {
        // A hidden item is skipped together with its whole subtree, and each kept item is followed
        // by its own visible descendants, depth first.
        if (!enfant->isVisible())
            continue;
        trouves.append(enfant);
        trouves += elementsVisibles(enfant);
    }
    return trouves;
}

QList<QQuickItem *> textes(QQuickItem *racine)
{
    QList<QQuickItem *> trouves;
    for (QQuickItem *item : elementsVisibles(racine)) {
        // QQuickText is the class behind QML Text, and inherits also accepts its subclasses.
        if (item->inherits("QQuickText"))
            trouves.append(item);
    }
    return trouves;
}

QList<QQuickItem *> lignesDe(QQuickItem *racine)
{
    QList<QQuickItem *> trouvees;
    for (QQuickItem *item : elementsVisibles(racine)) {
        // Only the prefix is tested, so any visible item named ligne- followed by something counts
        // as a row.
        if (item->objectName().startsWith(u"ligne-"_s))
            trouvees.append(item);
    }
    return trouvees;
}

} // namespace

class TestCapturesLignes : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the appearance, settings, icons and address
    // handlers that its rows read.
    std::unique_ptr<Composition> m_maison;

    // The handlers live in the composition's shared parts, so the composition rebuilt in init
    // starts from its own set.
    GestionnairesAdresses &gestionnaires() { return m_maison->preparerCommuns().gestionnaires; }

    std::unique_ptr<Scene> montrer(BancLignes &banc, ModeleApps &modele)
    {
        // The model's now reads the bench clock, the same instant the results were stamped with,
        // so relative times in the rows are computed from it.
        modele.maintenant = [horloge = banc.horloge] { return *horloge; };
        // The rows are refreshed before the QML loads, so the model already holds every
        // application when the scene first binds to it.
        modele.rafraichir();
        auto scene = Scene::depuisFichier(*m_maison, QStringLiteral(ILVAREN_FIXTURES) + u"/Lignes.qml"_s,
            QSize(1276, 900), {{u"modele"_s, QVariant::fromValue(&modele)}});
        // A load error or a failed show is reported as a warning and the scene is still returned;
        // callers check racine or the lookups that follow.
        if (!scene->erreurs().isEmpty())
            qWarning().noquote() << scene->erreurs();
        else if (!scene->afficher())
            qWarning("la scène ne s'affiche pas");
        return scene;
    }

private Q_SLOTS:
    // The desktop of these captures opens System Settings pages; one test takes that away.
    void init()
    {
        // Unlike the kit tests, Binding messages also fail the test here.
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole|Binding"_s));
        m_maison = std::make_unique<Composition>(optionsDeTest());
        // Every test starts with a System Settings handler in place, and a failure to install it
        // fails the test at once.
        QVERIFY(poserGestionnaireReglages(gestionnaires(), true));
    }
    void cleanup() { m_maison.reset(); }

    void lignes_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        // Four rows: French and German, each in day and night.
        for (const Ambiance &ambiance : {Ambiance::jour(Language::fr), Ambiance::nuit(Language::fr),
                 Ambiance::jour(Language::de), Ambiance::nuit(Language::de)})
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    void lignes()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        const bool de = ambiance.langue == Language::de;
        BancLignes banc;
        ModeleApps modele(banc.store.get(), m_maison->servicesLignes());
        // Starts the update of the held cask; because brew is held, it stays running for the whole
        // test.
        modele.mettreAJour(banc.iterm.chemin());
        // The held update ends before the store goes, whatever the test found.
        const auto finir = qScopeGuard([&] {
            banc.brew->liberer();
            if (!QTest::qWaitFor([&] { return banc.store->enCours().isEmpty(); }, 5000))
                qWarning("la mise à jour retenue ne finit pas");
        });
        // Waits until the store reports busy, so the scene is built with the running update
        // already in place.
        QTRY_VERIFY(banc.store->occupe());
        const auto scene = montrer(banc, modele);
        QVERIFY(scene->racine());
        // One model row per installed application.
        QCOMPARE(modele.rowCount(), 22);
        // Every icon in place (the generic one here: the bundles are not on disk).
        QTRY_COMPARE(trouverTous(scene->racine(), u"ligne-Firefox"_s).size(), 1);
        // The saved path is reused below to read the capture back from disk.
        const QString chemin = scene->enregistrer(u"lignes"_s, u"lignes-"_s + ambiance.nom());
        QVERIFY(!chemin.isEmpty());
        // verifierContrastes reads the saved file rather than a fresh capture and returns a
        // description of any unreadable text. An empty result means every check passed.
        const QString illisibles = verifierContrastes(m_maison->preparerCommuns().apparence, scene->fenetre(), QImage(chemin), u"lignes"_s, u"lignes-"_s + ambiance.nom());
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));

        // The running update and what the busy store holds back.
        QQuickItem *iterm = ligneDe(*scene, banc.iterm);
        // The held row shows progress text in place of an update button.
        QCOMPARE(texte(iterm, u"texteProgression"_s), de ? u"Wird aktualisiert …"_s : u"Mise à jour…"_s);
        QVERIFY(!dans(iterm, u"mettreAJour"_s));
        QQuickItem *firefox = dans(ligneDe(*scene, banc.firefox), u"mettreAJour"_s);
        // While the store is busy, the other cask's update button stays visible but disabled, and
        // its label is unchanged.
        QVERIFY(firefox && firefox->isVisible() && !firefox->isEnabled());
        QCOMPARE(firefox->property("text").toString(), de ? u"Aktualisieren"_s : u"Mettre à jour"_s);
        // Its overflow menu stays enabled. Of the two other families checked next, one keeps its
        // update enabled during the busy spell and the other does not.
        QVERIFY(dans(ligneDe(*scene, banc.firefox), u"plusDActions"_s)->isEnabled());
        QVERIFY(dans(ligneDe(*scene, banc.sketch), u"mettreAJour"_s)->isEnabled());
        QVERIFY(!dans(ligneDe(*scene, banc.word), u"mettreAJour"_s)->isEnabled());
        QCOMPARE(
            texte(ligneDe(*scene, banc.bbedit), u"nePlusIgnorer"_s), de ? u"Wieder anzeigen"_s : u"Ne plus ignorer"_s);
        QCOMPARE(texte(ligneDe(*scene, banc.cleanshot), u"ouvrir"_s), de ? u"Öffnen"_s : u"Ouvrir"_s);
        // The application offered its installed version gets neither an update nor an open button.
        QVERIFY(!dans(ligneDe(*scene, banc.pages), u"mettreAJour"_s));
        QVERIFY(!dans(ligneDe(*scene, banc.pages), u"ouvrir"_s));

        // The Auto cell: a switch, the application's own setting, or nothing.
        QVERIFY(dans(ligneDe(*scene, banc.firefox), u"interrupteurAuto"_s)->property("checked").toBool());
        // A cask with auto on shows a checked switch, and the sparkle application starts
        // unchecked. The microsoft application shows its in-app setting text, and the App Store
        // one has neither.
        QVERIFY(!dans(ligneDe(*scene, banc.sketch), u"interrupteurAuto"_s)->property("checked").toBool());
        QCOMPARE(texte(ligneDe(*scene, banc.word), u"reglageDansLApp"_s),
            de ? u"In der App eingestellt"_s : u"Réglé dans l'app"_s);
        QVERIFY(!dans(ligneDe(*scene, banc.pages), u"interrupteurAuto"_s));
        QVERIFY(!dans(ligneDe(*scene, banc.pages), u"reglageDansLApp"_s));

        // Results and the pause line.
        QVERIFY(texte(ligneDe(*scene, banc.rien), u"texteResultat"_s)
                    .startsWith(de ? u"Aktualisiert · "_s : u"Mis à jour · "_s));
        // A row with no recorded result hides its result text.
        QVERIFY(!visible(ligneDe(*scene, banc.cleanshot), u"texteResultat"_s));
        // Only the cask with a recorded automatic failure shows the pause line, even though
        // another cask also has auto on.
        QVERIFY(visible(ligneDe(*scene, banc.transmission), u"textePause"_s));
        QVERIFY(!visible(ligneDe(*scene, banc.firefox), u"textePause"_s));
        // A password result offers a visible, enabled copy button.
        QQuickItem *copier = dans(ligneDe(*scene, banc.vlc), u"boutonResultat"_s);
        QVERIFY(copier->isVisible() && copier->isEnabled());
        QCOMPARE(copier->property("text").toString(), de ? u"Kopieren"_s : u"Copier"_s);
        // The longer command's copy button is present but disabled.
        QVERIFY(!dans(ligneDe(*scene, banc.louche), u"boutonResultat"_s)->isEnabled());
        QCOMPARE(texte(ligneDe(*scene, banc.docker), u"boutonResultat"_s),
            de ? u"Einstellungen öffnen"_s : u"Ouvrir les réglages"_s);
        // A network failure shows no result button at all.
        QVERIFY(!visible(ligneDe(*scene, banc.reseau), u"boutonResultat"_s));

        // Between the versions, an arrow for an update, a dot otherwise.
        QCOMPARE(dans(ligneDe(*scene, banc.firefox), u"repereVersions"_s)->property("nom").toString(), u"arrow.right"_s);
        // The ignored version gets the dot even though a newer one is offered.
        QCOMPARE(dans(ligneDe(*scene, banc.bbedit), u"repereVersions"_s)->property("nom").toString(), u"circle.fill"_s);

        // Outside text is shown as it is, never as markup.
        QQuickItem *balise = ligneDe(*scene, banc.balise);
        // The tags in the name and the version come back unchanged in the text property.
        QCOMPARE(texte(balise, u"nom"_s), nomBalise);
        QCOMPARE(texte(balise, u"versionInstallee"_s), u"<i>1.0</i>"_s);
        // Every visible text item in the scene, not only the markup row, must use textFormat 0,
        // which is Qt's Text.PlainText.
        for (QQuickItem *item : textes(scene->racine()))
            QVERIFY2(item->property("textFormat").toInt() == 0, qPrintable(item->property("text").toString()));

        // Nothing cut but a name too long for any row and a family title beside a long name
        // (which then shows itself as help): every other text has the room it needs, and the
        // trailing column stays clear of the block beside it.
        const QList<QQuickItem *> lignes = lignesDe(scene->racine());
        // The visible rows found in the tree must match the 22 model rows.
        QCOMPARE(lignes.size(), 22);
        for (QQuickItem *ligne : lignes) {
            for (QQuickItem *item : textes(ligne)) {
                // Only the markup row's name and any family title may be truncated.
                const bool permis = (ligne == balise && item->objectName() == u"nom")
                    || item->objectName() == u"titreFamille";
                // The message gives the row, the text, and its width against its implicit width.
                QVERIFY2(permis || !item->property("truncated").toBool(),
                    qPrintable(ligne->objectName() + u' ' + item->property("text").toString() + u' '
                        + QString::number(item->width()) + u'/'
                        + QString::number(item->property("implicitWidth").toDouble())));
                // Lines end between words.
                QVERIFY2(motsCoupes(item).isEmpty(),
                    qPrintable(ligne->objectName() + u' ' + motsCoupes(item).join(u' ')));
            }
        }
        // Consecutive rows in draw order that share a left edge form a column and must not overlap
        // vertically; rows in different columns are not compared.
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QRectF avant = rectDansFenetre(lignes.at(i - 1));
            const QRectF apres = rectDansFenetre(lignes.at(i));
            if (avant.x() == apres.x())
                QVERIFY2(avant.bottom() <= apres.top(), qPrintable(lignes.at(i)->objectName()));
        }
        for (QQuickItem *ligne : lignes) {
            const QRectF cadre = rectDansFenetre(ligne);
            // Each text must sit inside its row's frame, with half a point of slack for fractional
            // positions.
            for (QQuickItem *item : textes(ligne))
                QVERIFY2(cadre.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rectDansFenetre(item)),
                    qPrintable(ligne->objectName() + u' ' + item->property("text").toString()));
            QQuickItem *resultat = dans(ligne, u"texteResultat"_s);
            QQuickItem *pause = dans(ligne, u"textePause"_s);
            // When both the result and the pause line show, the result must end above the pause
            // line.
            if (resultat->isVisible() && pause->isVisible())
                QVERIFY(rectDansFenetre(resultat).bottom() <= rectDansFenetre(pause).top());
            // The visible items of the trailing column must also stay within the row.
            for (const QString &nom : {u"mettreAJour"_s, u"ouvrir"_s, u"nePlusIgnorer"_s, u"texteProgression"_s,
                     u"interrupteurAuto"_s, u"reglageDansLApp"_s, u"texteResultat"_s}) {
                QQuickItem *item = dans(ligne, nom);
                if (item && item->isVisible())
                    QVERIFY2(cadre.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rectDansFenetre(item)),
                        qPrintable(ligne->objectName() + u' ' + nom));
            }
            QQuickItem *nom = dans(ligne, u"nom"_s);
            QQuickItem *nouvelle = dans(ligne, u"nouvelleVersion"_s);
            // The name and the new version must each end strictly to the left of every visible
            // action.
            for (const QString &action : {u"mettreAJour"_s, u"ouvrir"_s, u"nePlusIgnorer"_s, u"interrupteurAuto"_s}) {
                QQuickItem *item = dans(ligne, action);
                if (!item || !item->isVisible())
                    continue;
                QVERIFY2(rectDansFenetre(nom).right() < rectDansFenetre(item).left(),
                    qPrintable(ligne->objectName() + u' ' + action));
                QVERIFY2(rectDansFenetre(nouvelle).right() < rectDansFenetre(item).left(),
                    qPrintable(ligne->objectName() + u' ' + action));
            }
        }

        // Drawn: the icon's place is not the background.
        const QImage image = scene->capturer();
        // A 30 × 30 square at the row's top-left, 4 points down, is compared with the pixel 200
        // points right and 30 down from that corner, which is taken as background. More than 100
        // pixels must differ from it by more than 12.
        const QRectF icone = rectDansFenetre(ligneDe(*scene, banc.pages)).adjusted(0, 4, 0, 0);
        QVERIFY(pixelsDifferents(image, QRectF(icone.topLeft(), QSizeF(30, 30)),
                    pixel(image, icone.topLeft() + QPointF(200, 30)), 12)
            > 100);
    }

    // A click on the switch asks the store; when the store keeps the application's own value,
    // the switch shows that value again, not the click.
    void interrupteurRendLEtatDuStore()
    {
        appliquer(*m_maison, Ambiance::jour(Language::en));
        BancLignes banc;
        ModeleApps modele(banc.store.get(), m_maison->servicesLignes());
        const auto scene = montrer(banc, modele);
        // The sparkle application's switch starts off, since StockageSourd reads back nothing.
        QQuickItem *interrupteur = dans(ligneDe(*scene, banc.sketch), u"interrupteurAuto"_s);
        QVERIFY(!interrupteur->property("checked").toBool());
        // The click goes through the window like a user's click, not through a property set.
        cliquer(*scene, interrupteur);
        // The store was asked (it says so even when the application keeps its value)...
        QTRY_VERIFY(banc.journal().contains(u"Sparkle com.exemple.sketch : auto oui"_s));
        // ...and the switch shows what the store read back.
        QTRY_VERIFY(banc.store->enCours().isEmpty() && !modele.rangee(modele.rang(banc.sketch.chemin())).autoActif);
        // This is checked only after the store is idle and the model's row reads auto off, so it
        // is the settled value, not the click.
        QVERIFY(!interrupteur->property("checked").toBool());
        // The binding still holds: a change the store makes shows.
        cliquer(*scene, dans(ligneDe(*scene, banc.firefox), u"interrupteurAuto"_s));
        // The cask switch changes the state at once, without a QTRY.
        QVERIFY(!banc.store->etat().casksAuto.contains(u"firefox"_s));
        QTRY_VERIFY(!dans(ligneDe(*scene, banc.firefox), u"interrupteurAuto"_s)->property("checked").toBool());
        // A change made on the store directly, not through the row, must still reach the switch
        // after it was clicked.
        banc.store->poserAuto(true, banc.firefox);
        QTRY_VERIFY(dans(ligneDe(*scene, banc.firefox), u"interrupteurAuto"_s)->property("checked").toBool());
    }

    // Without a handler of System Settings pages, a refusal's text stands without "Open settings".
    void resultatSansGestionnaire_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        // German rows only, since the refusal text is compared in German.
        for (const Ambiance &ambiance : {Ambiance::jour(Language::de), Ambiance::nuit(Language::de)})
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    void resultatSansGestionnaire()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        // The handler is removed for this test only, and the guard below puts it back even when a
        // check fails.
        QVERIFY(poserGestionnaireReglages(gestionnaires(), false));
        const auto retablir = qScopeGuard([this] { poserGestionnaireReglages(gestionnaires(), true); });
        BancLignes banc;
        ModeleApps modele(banc.store.get(), m_maison->servicesLignes());
        const auto scene = montrer(banc, modele);
        QVERIFY(scene->racine());
        QQuickItem *docker = ligneDe(*scene, banc.docker);
        // The refusal row loses its settings button but keeps its German text, while the copy
        // button on the password row, which needs no handler, stays.
        QVERIFY(!visible(docker, u"boutonResultat"_s));
        QVERIFY(texte(docker, u"texteResultat"_s).startsWith(u"macOS hat die Änderung dieser App verweigert"_s));
        QVERIFY(visible(ligneDe(*scene, banc.vlc), u"boutonResultat"_s));
        QTRY_COMPARE(trouverTous(scene->racine(), u"ligne-Firefox"_s).size(), 1);
        // Saved under its own name so it does not overwrite the lignes captures.
        QVERIFY(!scene->enregistrer(u"lignes"_s, u"lignes-sansGestionnaire-"_s + ambiance.nom()).isEmpty());
    }

    void boutonsDesLignes()
    {
        appliquer(*m_maison, Ambiance::jour(Language::en));
        BancLignes banc;
        ModeleApps modele(banc.store.get(), m_maison->servicesLignes());
        int reglages = 0;
        // The settings opener only counts calls, so the click can be checked without opening
        // anything.
        modele.ouvrirGestionDesApps = [&] { ++reglages; };
        const auto scene = montrer(banc, modele);

        // Seeding the clipboard shows whether a click wrote to it.
        QGuiApplication::clipboard()->setText(u"avant"_s);
        cliquer(*scene, dans(ligneDe(*scene, banc.louche), u"boutonResultat"_s));
        // The disabled copy button leaves the seed in place.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"avant"_s);
        cliquer(*scene, dans(ligneDe(*scene, banc.vlc), u"boutonResultat"_s));
        // The enabled copy button puts the recorded command on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"brew upgrade --cask --greedy vlc"_s);
        cliquer(*scene, dans(ligneDe(*scene, banc.docker), u"boutonResultat"_s));
        // A refused change opens the settings through the model's opener, exactly once.
        QCOMPARE(reglages, 1);

        // Stop skipping, then skip again through the menu.
        cliquer(*scene, dans(ligneDe(*scene, banc.bbedit), u"nePlusIgnorer"_s));
        // Unignoring takes effect in the store at once.
        QVERIFY(!banc.store->etat().ignorees.contains(banc.bbedit.chemin()));
        // The overflow menu only appears once the row has changed, so it is awaited.
        QTRY_VERIFY(dans(ligneDe(*scene, banc.bbedit), u"plusDActions"_s));
        // A frame is awaited before each menu click, so the window has drawn the changed row
        // before the click is sent.
        QVERIFY(scene->attendreUneImage());
        cliquer(*scene, dans(ligneDe(*scene, banc.bbedit), u"plusDActions"_s));
        QQuickItem *ignorer = nullptr;
        // The menu item is searched from the window's content item rather than the row.
        QTRY_VERIFY((ignorer = qobject_cast<QQuickItem *>(trouver(scene->fenetre()->contentItem(), u"ignorer"_s)))
            && ignorer->isVisible());
        QCOMPARE(ignorer->property("text").toString(), u"Skip this version"_s);
        QVERIFY(scene->attendreUneImage());
        cliquer(*scene, ignorer);
        // Skipping writes the offered 151 back as the ignored version.
        QCOMPARE(banc.store->etat().ignorees.value(banc.bbedit.chemin()), u"151"_s);

        // Update: the press returns at once, the row shows the update running.
        cliquer(*scene, dans(ligneDe(*scene, banc.firefox), u"mettreAJour"_s));
        // The press returns at once and the row shows progress while brew is held.
        QTRY_VERIFY(visible(ligneDe(*scene, banc.firefox), u"texteProgression"_s));
        // Exactly one brew action is waiting when it is released.
        QTRY_COMPARE(banc.brew->enAttente(), 1);
        banc.brew->liberer();
        // Once released, the update ends and the progress text goes.
        QTRY_VERIFY(!visible(ligneDe(*scene, banc.firefox), u"texteProgression"_s));
    }
};

// QTEST_MAIN creates the GUI application the clipboard and windows need, and the moc include is
// needed for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestCapturesLignes)
#include "tst_captureslignes.moc"
