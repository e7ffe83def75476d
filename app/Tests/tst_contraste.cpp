/*
 * Checks the contrast measurement used on captures. It tests the ratio of two colours, the
 * threshold a text's size and weight calls for, and the measurement of a drawn text in a real
 * capture: the colour it is drawn in, the background, its source file, and whether it passes.
 * Scenes are built on a white rectangle so the expected background is always white.
 */
#include "Captures.h"
#include "Contraste.h"
#include "MaisonDeTest.h"

#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren::Tests;

// The measure of the captures' texts, on scenes whose colours are known.
class TestContraste : public QObject
{
    Q_OBJECT

    std::unique_ptr<Ilvaren::Composition> m_maison;

private Q_SLOTS:
    // A new Composition is built for each function and destroyed in cleanup, so no scene outlives
    // its function.
    void init() { m_maison = std::make_unique<Ilvaren::Composition>(optionsDeTest()); }
    void cleanup() { m_maison.reset(); }

    void rapport_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("attendu");
        // The ratio is symmetric and runs from 1 for identical colours to 21 for black against
        // white.
        QTest::newRow("noir_blanc") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("blanc_noir") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("meme") << QColor(0x777777) << QColor(0x777777) << 1.0;
        // The usual limits: #767676 is the lightest grey that reaches 4.5:1 on white.
        QTest::newRow("gris_767676") << QColor(0x767676) << QColor(Qt::white) << 4.54;
        // One step lighter than #767676 already drops below 4.5. The comparison is made after
        // rounding to two decimals.
        QTest::newRow("gris_777777") << QColor(0x777777) << QColor(Qt::white) << 4.48;
    }

    void rapport()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, attendu);
        // The ratio is rounded to two decimals, multiplying by 100, rounding and dividing, so
        // 4.5415 compares equal to 4.54.
        QCOMPARE(std::round(rapportContraste(a, b) * 100) / 100, attendu);
    }

    void seuil_data()
    {
        QTest::addColumn<qreal>("pixels");
        QTest::addColumn<bool>("gras");
        QTest::addColumn<double>("attendu");
        // The threshold drops from 4.5 to 3.0 between 18 and 19 px for bold text and between 23
        // and 24 px for regular text. Bold alone does not lower it at 13 px.
        QTest::newRow("corps") << 13.0 << false << 4.5;
        QTest::newRow("corps_gras") << 13.0 << true << 4.5;
        QTest::newRow("18px_gras") << 18.0 << true << 4.5;
        QTest::newRow("19px_gras") << 19.0 << true << 3.0;
        QTest::newRow("23px") << 23.0 << false << 4.5;
        QTest::newRow("24px") << 24.0 << false << 3.0;
    }

    void seuil()
    {
        QFETCH(qreal, pixels);
        QFETCH(bool, gras);
        QFETCH(double, attendu);
        QCOMPARE(seuilContraste(pixels, gras), attendu);
    }

    // One text over one background, drawn and measured: its colour as drawn (opacity laid
    // over the background), and whether it passes.
    void mesure_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QColor>("encre");
        QTest::addColumn<bool>("lisible");
        QTest::addColumn<bool>("mesure");
        QTest::newRow("gris_lisible") << QByteArray("color: '#767676'; font.pixelSize: 14") << QColor(0x767676) << true << true;
        QTest::newRow("gris_trop_clair") << QByteArray("color: '#949494'; font.pixelSize: 14") << QColor(0x949494) << false << true;
        // #000000 at half opacity over white is drawn #808080 (3.95:1).
        QTest::newRow("opacite") << QByteArray("color: 'black'; opacity: 0.5; font.pixelSize: 14") << QColor(0x808080) << false << true;
        // A colour with alpha 0x80 is about 0.502 opaque. Over white this gives 255 × (1 − 0.502)
        // ≈ 127, which is #7f7f7f, one step darker than the 0.5 opacity case.
        QTest::newRow("couleur_alpha") << QByteArray("color: '#80000000'; font.pixelSize: 14") << QColor(0x7f7f7f) << false << true;
        // Large text needs 3:1 only.
        QTest::newRow("grand") << QByteArray("color: '#949494'; font.pixelSize: 26") << QColor(0x949494) << true << true;
        // Neither a disabled control's text nor a hidden one is measured.
        QTest::newRow("inactif") << QByteArray("color: '#eeeeee'; enabled: false; font.pixelSize: 14") << QColor() << true << false;
        // A text that is hidden, or drawn at zero opacity, gives no measurement at all. A
        // measurement of zero is not what is expected.
        QTest::newRow("cache") << QByteArray("color: '#eeeeee'; visible: false; font.pixelSize: 14") << QColor() << true << false;
        QTest::newRow("transparent") << QByteArray("color: '#eeeeee'; opacity: 0; font.pixelSize: 14") << QColor() << true << false;
    }

    void mesure()
    {
        QFETCH(QByteArray, texte);
        QFETCH(QColor, encre);
        QFETCH(bool, lisible);
        QFETCH(bool, mesure);
        // Each row's property text is spliced into the Text element of the same scene.
        const auto scene = montrerKit(*m_maison, "Rectangle { color: 'white'; Text { x: 20; y: 20; objectName: 'texte'; "
                                      "text: 'Lisible ou pas'; "
                                          + texte + " } }",
                                      QSize(240, 80));
        QVERIFY(scene->erreurs().isEmpty());
        const QImage image = scene->capturer();
        QVERIFY(!image.isNull());
        const QList<MesureTexte> mesures = mesurerTextes(scene->racine(), image);
        // Every row expects either exactly one measurement or none.
        QCOMPARE(mesures.size(), mesure ? 1 : 0);
        if (!mesure)
            return;
        const MesureTexte &m = mesures.constFirst();
        // The colours read from the capture may differ from the expected ones by up to 2. The
        // failure message describes the whole measurement.
        QVERIFY2(proches(m.encre, encre, 2), qPrintable(m.decrire()));
        QVERIFY2(proches(m.fond, Qt::white, 2), qPrintable(m.decrire()));
        // The measurement names the file the text came from, here the scene built by the test.
        QCOMPARE(m.source, u"scene-de-test.qml"_s);
        QCOMPARE(m.lisible(), lisible);
    }
};

QTEST_MAIN(TestContraste)
#include "tst_contraste.moc"
