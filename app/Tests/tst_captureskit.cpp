/*
 * Renders the widget kit's QML fixtures in several looks and checks each one through both the
 * object tree and the captured pixels. Each slot applies an Ambiance to a fresh Composition built
 * in init, then builds a scene from a fixture file or an inline QML snippet. It then reads
 * properties of named objects or samples pixels of the capture. Captures are saved under the kit
 * folder with the ambiance's name, so every look can be inspected by eye. A matching QML engine
 * warning fails the running test, and cleanup drops the composition so no appearance carries over
 * to the next slot.
 */
#include "Captures.h"
#include "CartePhareMisesAJour.h"
#include "MaisonDeTest.h"
#include "FondLaque.h"
#include "Laque.h"
#include "TableauApps.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;

// Registers Ambiance with the meta-type system, which QTest::addColumn and QFETCH need before they
// can carry it as a data column.
Q_DECLARE_METATYPE(Ilvaren::Tests::Ambiance)

namespace {

QString fixture(const QString &nom)
{
    // The fixture folder comes from the ILVAREN_FIXTURES macro, and the name is joined to it with
    // a single slash.
    return QStringLiteral(ILVAREN_FIXTURES) + u'/' + nom;
}

// The main window's chips in that language, each with a count of its own.
QVariantList pucesDesFiltres(Language langue)
{
    // Builds one map per chip, holding its filter as an integer id and its title in the given
    // language, and passes the list to the gallery as its filtres property.
    QVariantList puces;
    // The count is 3 × filter + 1, so filter values 0, 1 and 2 get 1, 4 and 7. No two filters
    // share a count and no count is zero, so a chip showing the wrong number is easy to spot.
    const auto nombre = [](Tessolin::FiltreApps filtre) { return 3 * static_cast<int>(filtre) + 1; };
    for (const TableauApps::Puce &puce : TableauApps::rangeeDesFiltres(nombre, langue))
        puces.append(QVariantMap{{u"id"_s, static_cast<int>(puce.filtre)}, {u"titre"_s, puce.titre}});
    return puces;
}

// The ambiance is taken by value, so the preset passed in is left as it is and only the returned
// copy carries the three accessibility flags.
Ambiance avec(Ambiance ambiance, bool contraste, bool opaque, bool mouvement)
{
    ambiance.apparence.contrasteAccru = contraste;
    ambiance.apparence.transparenceReduite = opaque;
    ambiance.apparence.mouvementReduit = mouvement;
    return ambiance;
}


} // namespace

// Qt Test runs each private slot as a test and calls init before it and cleanup after it; a slot
// ending in _data supplies the rows of the slot with the same name.
class TestCapturesKit : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the appearance and settings its scenes read.
    std::unique_ptr<Composition> m_maison;

private Q_SLOTS:
    void init()
    {
        // A warning of the QML engine (a failed binding, an unknown symbol) is a fault.
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole"_s));
        // The composition is rebuilt from the shared test options, so an appearance applied by one
        // slot never reaches the next.
        m_maison = std::make_unique<Composition>(optionsDeTest());
    }

    void cleanup() { m_maison.reset(); }

    void galerie_data()
    {
        // There are eight rows: each language in day and night, increased contrast in both
        // schemes, and reduced transparency and reduced motion once each. Every row is named after
        // its ambiance.
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : {
                 Ambiance::jour(Language::fr),
                 Ambiance::nuit(Language::fr),
                 Ambiance::jour(Language::en),
                 Ambiance::nuit(Language::en),
                 avec(Ambiance::jour(Language::fr), true, false, false),
                 avec(Ambiance::nuit(Language::en), true, false, false),
                 avec(Ambiance::jour(Language::en), false, true, false),
                 avec(Ambiance::nuit(Language::fr), false, false, true),
             })
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    // Every component in each look, written to captures/kit/ for the eye; what the object tree
    // can tell is checked here.
    void galerie()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        // The window is 1280 × 880, and the chips go in as an initial property built for the row's
        // language.
        const auto scene = Scene::depuisFichier(*m_maison, fixture(u"GalerieKit.qml"_s), QSize(1280, 880),
                                                {{u"filtres"_s, pucesDesFiltres(ambiance.langue)}});
        // Load errors become the failure message before anything else is checked.
        QVERIFY2(scene->erreurs().isEmpty(), qPrintable(scene->erreurs()));
        QVERIFY(scene->afficher());

        // The hero cards' one sweep has played (or never starts).
        const QList<QObject *> heros{trouver(scene->racine(), u"heroZero"_s), trouver(scene->racine(), u"heroUne"_s),
                                     trouver(scene->racine(), u"heroDouze"_s)};
        // The sweep plays only when neither increased contrast nor reduced motion is set. For
        // example, the night English contrast row expects balaye to be false on all three cards.
        const bool balayage = !ambiance.apparence.contrasteAccru && !ambiance.apparence.mouvementReduit;
        for (QObject *hero : heros) {
            QVERIFY(hero);
            // Waits up to 5000 ms for any running sweep to end, so the capture saved below shows
            // settled cards.
            QTRY_VERIFY_WITH_TIMEOUT(!hero->property("enBalayage").toBool(), 5000);
            QCOMPARE(hero->property("balaye").toBool(), balayage);
        }
        // The capture is saved only after the sweeps finish; an empty returned path fails the row.
        QVERIFY(!scene->enregistrer(u"kit"_s, u"galerie-"_s + ambiance.nom()).isEmpty());

        const bool en = ambiance.langue == Language::en;
        // The up-to-date text comes from CartePhareMisesAJour for the row's language, while the
        // checking text just below is compared literally per language.
        QVERIFY(trouverTexte(scene->racine(), CartePhareMisesAJour::toutEstAJour(ambiance.langue)));
        QVERIFY(trouverTexte(scene->racine(), en ? u"Checking…"_s : u"Vérification en cours…"_s));
        // The compact card has its own language.
        QVERIFY(trouverTexte(scene->racine(), CartePhareMisesAJour::mot(3, Language::de)));

        // Only the cards with updates show their action.
        QVERIFY(!trouver(trouver(scene->racine(), u"heroZero"_s), u"action"_s)->property("active").toBool());
        // The hero without updates must have an inactive action and the hero with one must have an
        // active one.
        QVERIFY(trouver(trouver(scene->racine(), u"heroUne"_s), u"action"_s)->property("active").toBool());

        // The container without glass is opaque; the other one is material unless the look
        // itself asks for the opaque form.
        const bool opaque = ambiance.apparence.contrasteAccru || ambiance.apparence.transparenceReduite;
        // forme is compared as a raw integer. sansVerre must read 2 in every look, while
        // avecMatiere reads 2 when contrast or reduced transparency is on and 1 otherwise. So the
        // English day row with reduced transparency expects 2, and the plain French day row
        // expects 1.
        QCOMPARE(trouver(scene->racine(), u"sansVerre"_s)->property("forme").toInt(), 2);
        QCOMPARE(trouver(scene->racine(), u"avecMatiere"_s)->property("forme").toInt(), opaque ? 2 : 1);
    }

    void fondAuxCouleursDesCoins_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        // These rows use the default language, since only colours are read; the contrast rows
        // check that the mesh gives way to a single colour.
        QTest::newRow("jour") << Ambiance::jour();
        QTest::newRow("nuit") << Ambiance::nuit();
        QTest::newRow("jour-contraste") << avec(Ambiance::jour(), true, false, false);
        QTest::newRow("nuit-contraste") << avec(Ambiance::nuit(), true, false, false);
    }

    void fondAuxCouleursDesCoins()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        const QSize taille(240, 160);
        // A bare FondLaque fills a 240 × 160 window, so the corners of the image are the
        // background's corners.
        const auto scene = montrerKit(*m_maison, "FondLaque {}", taille);
        const QImage image = scene->capturer();
        QVERIFY(!image.isNull());
        QVERIFY(!scene->enregistrer(u"kit"_s, u"fond-"_s + ambiance.nom()).isEmpty());

        const Schema schema = ambiance.apparence.schema;
        const FondLaque::Maillage &maillage = FondLaque::pour(schema);
        // The pixel centres lie half a point in from each corner, and each is paired with the
        // index of the mesh entry the test expects there.
        const std::array<std::pair<QPointF, std::size_t>, 4> coins{{
            {{0.5, 0.5}, 0},
            {{taille.width() - 0.5, 0.5}, 2},
            {{0.5, taille.height() - 0.5}, 6},
            {{taille.width() - 0.5, taille.height() - 0.5}, 8},
        }};
        for (const auto &[point, rang] : coins) {
            // With increased contrast every corner must match the night theme colour resolved for
            // the scheme, not the mesh. Otherwise each corner must match its mesh entry within a
            // tolerance of 2.
            const QColor attendu = ambiance.apparence.contrasteAccru ? Theme::night.resoudre(schema)
                                                                      : maillage[rang].couleur();
            const QColor lu = pixel(image, point);
            // On failure, the message prints the read colour beside the expected one.
            QVERIFY2(proches(lu, attendu, 2),
                     qPrintable(u"%1 au lieu de %2"_s.arg(lu.name(), attendu.name())));
        }
        // Not a plain fill: the middle holds the mesh's middle colour.
        if (!ambiance.apparence.contrasteAccru)
            QVERIFY(proches(pixel(image, {taille.width() / 2.0, taille.height() / 2.0}), maillage[4].couleur(), 2));
    }

    void tuilePlusClaireEnHaut_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        QTest::newRow("jour") << Ambiance::jour();
        QTest::newRow("nuit") << Ambiance::nuit();
        QTest::newRow("contraste") << avec(Ambiance::jour(), true, false, false);
    }

    void tuilePlusClaireEnHaut()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        // A 64-point tile sits at (20, 20) on mid-grey in a 104 × 104 window, so the tile spans 20
        // to 84 on both axes.
        const auto scene = montrerKit(*m_maison, "Rectangle { color: \"#808080\"\n"
                                   "  TuileLaquee { x: 20; y: 20; symbole: \"checkmark\"; teinte: Teinte.General; taille: 64 } }",
                                   QSize(104, 104));
        const QImage image = scene->capturer();
        QVERIFY(!image.isNull());
        // Along the left side, clear of the rounded corners and of the symbol.
        const QColor haut = moyenne(image, QRectF(27, 33, 4, 4));
        // Both 4 × 4 squares start 7 points in from the tile's left edge (x 27). The upper one is
        // 13 points below the tile's top (y 33) and the lower one 47 points below it (y 67), and
        // each square's colour is averaged.
        const QColor bas = moyenne(image, QRectF(27, 67, 4, 4));
        if (ambiance.apparence.contrasteAccru) {
            // With increased contrast the tile is flat: top and bottom agree within 1, and both
            // equal the dark general lacquer within 2.
            QVERIFY(proches(haut, bas, 1));
            QVERIFY(proches(haut, Laque::sombre(Laque::Teinte::general).couleur(), 2));
        } else {
            // Without increased contrast, the top must be lighter than the bottom by more than
            // 0.05 in clarte.
            QVERIFY2(clarte(haut) > clarte(bas) + 0.05,
                     qPrintable(u"%1 en haut, %2 en bas"_s.arg(haut.name(), bas.name())));
        }
    }

    void boutonInactifAttenue_data()
    {
        QTest::addColumn<QByteArray>("bouton");
        QTest::addColumn<double>("opacite");
        QTest::addColumn<QPointF>("point");
        // The buttons expect an opacity of 0.45 and the round one 0.4. Each is sampled 6 or 8
        // points from its left edge at half its height.
        QTest::newRow("laque") << "BoutonLaque { ton: BoutonLaque.Indigo; text: \"Mettre à jour\" }"_ba << 0.45
                               << QPointF(6, 0.5);
        QTest::newRow("laque-blanc") << "BoutonLaque { ton: BoutonLaque.Blanc; text: \"Mettre à jour\" }"_ba << 0.45
                                     << QPointF(6, 0.5);
        QTest::newRow("verre") << "BoutonVerre { teinte: Laque.accent; text: \"Ouvrir\" }"_ba << 0.45 << QPointF(6, 0.5);
        QTest::newRow("rond") << "RondVerre { teinte: Laque.accent; taille: 40; symbole: \"info\" }"_ba << 0.4
                              << QPointF(8, 0.5);
    }

    // Over the same background, each pixel of a disabled button lies at the style's opacity
    // between the background and the enabled button.
    void boutonInactifAttenue()
    {
        QFETCH(QByteArray, bouton);
        QFETCH(double, opacite);
        QFETCH(QPointF, point);
        // Only the day look is used, since the check is relative to the enabled button over the
        // same background.
        appliquer(*m_maison, Ambiance::jour());
        // A green Rectangle holds a Column at (20, 20) with spacing 20. The row's button comes
        // first, then the same text with its final brace chopped, so that enabled: false and an
        // object name can be added. The three closing braces that follow end the button, the
        // Column and the Rectangle.
        const auto scene = montrerKit(*m_maison, "Rectangle { color: \"#2E7D32\"\n"
                                   "  Column { x: 20; y: 20; spacing: 20\n"
                                   "    " + bouton + "\n"
                                   "    " + bouton.chopped(1) + " ; enabled: false; objectName: \"inactif\" } } }",
                                   QSize(220, 140));
        const QImage image = scene->capturer();
        QVERIFY(!image.isNull());
        // Only the disabled copy carries an object name, so it is the one found here.
        auto *inactif = qobject_cast<QQuickItem *>(trouver(scene->racine(), u"inactif"_s));
        QVERIFY(inactif);
        const QRectF zoneInactive = rectDansFenetre(inactif);
        // The enabled button sits one height plus the 20-point spacing above the disabled one,
        // which holds as long as both copies lay out at the same height.
        const QRectF zoneActive = zoneInactive.translated(0, -(zoneInactive.height() + 20));
        // x in points from the left edge, y as a fraction of the height.
        const auto dans = [&](const QRectF &zone) {
            return QPointF(zone.left() + point.x(), zone.top() + point.y() * zone.height());
        };
        const QColor fond(u"#2E7D32"_s);
        const QColor actif = pixel(image, dans(zoneActive));
        const QColor attenue = pixel(image, dans(zoneInactive));
        // A point on the background would make the blend match trivially, so the enabled pixel
        // must differ from the background by more than 8.
        QVERIFY2(!proches(actif, fond, 8), "le point choisi n'est pas sur le bouton");
        // Each channel is blended linearly and rounded. For red, the background's 0x2E is 46; an
        // enabled value of 200 at 0.45 gives 46 + 0.45 × 154 = 115.3, which rounds to 115.
        const auto melange = [&](int f, int a) { return int(std::lround(f + opacite * (a - f))); };
        const QColor attendu(melange(fond.red(), actif.red()), melange(fond.green(), actif.green()),
                             melange(fond.blue(), actif.blue()));
        // A tolerance of 3 absorbs rounding and antialiasing; the message shows the enabled colour
        // too.
        QVERIFY2(proches(attenue, attendu, 3),
                 qPrintable(u"%1 au lieu de %2 (actif %3)"_s.arg(attenue.name(), attendu.name(), actif.name())));
    }

    void pastilleCacheeNeDessineRien()
    {
        appliquer(*m_maison, Ambiance::jour());
        // Two hidden badges, each still laid out with a size, sit above a visible badge at y 90
        // that serves as a control, all on mid-grey.
        const auto scene = montrerKit(*m_maison, "Rectangle { color: \"#808080\"\n"
                                   "  PastilleVersion { objectName: \"version\"; x: 20; y: 20; texte: \"2.4.1\"; visible: false }\n"
                                   "  PastilleStatut { objectName: \"statut\"; x: 20; y: 60; statut: \"miseAJour\"; visible: false }\n"
                                   "  PastilleVersion { objectName: \"temoin\"; x: 20; y: 90; texte: \"2.4.1\" } }",
                                   QSize(140, 130));
        const QImage image = scene->capturer();
        QVERIFY(!image.isNull());
        const QColor fond(u"#808080"_s);
        for (const QString &nom : {u"version"_s, u"statut"_s}) {
            auto *pastille = qobject_cast<QQuickItem *>(trouver(scene->racine(), nom));
            QVERIFY(pastille);
            // A nonzero size shows that the badge was laid out, so an unchanged area below means
            // it drew nothing rather than that it had no extent.
            QVERIFY(pastille->width() > 0 && pastille->height() > 0);
            // The area is grown by 2 points on each side to catch anything drawn just outside the
            // item's box, and with tolerance 0 not one pixel may differ from the grey.
            QCOMPARE(pixelsDifferents(image, rectDansFenetre(pastille).adjusted(-2, -2, 2, 2), fond, 0), 0);
        }
        // The same badge shown draws.
        auto *temoin = qobject_cast<QQuickItem *>(trouver(scene->racine(), u"temoin"_s));
        // The visible badge must change more than 20 pixels beyond a tolerance of 3, which shows
        // that the check above could have seen a badge.
        QVERIFY(pixelsDifferents(image, rectDansFenetre(temoin), fond, 3) > 20);
    }
};

// QTEST_MAIN creates the GUI application and runs the slots. The moc include is needed because a
// Q_OBJECT class is declared inside this .cpp.
QTEST_MAIN(TestCapturesKit)
#include "tst_captureskit.moc"
