/*
 * Unit tests that pin the colour helpers: hex parsing into QColor, scheme-dependent resolution of
 * named colours, the teinte list with its dark variants, the phare gradients, and the FondLaque
 * background mesh with its interpolation and sampled image. Each data-driven slot has a _data twin
 * whose rows QTest feeds one at a time through QFETCH. memeCouleur compares components within one
 * 16-bit step, so expected values can be written as byte fractions.
 */
#include "FondLaque.h"
#include "Laque.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// Registering these types lets QTest::addColumn and QFETCH carry them as row values; without it
// the data columns for RVB and Schema would not compile.
Q_DECLARE_METATYPE(Ilvaren::Laque::RVB)
Q_DECLARE_METATYPE(Ilvaren::Schema)

namespace {

// Colours are stored with 16 bits per component.
bool memeCouleur(const QColor &couleur, double r, double v, double b)
{
    // One step of a 16-bit component, so a byte such as 7, read back as 7/255, still matches;
    // alpha must be exactly opaque.
    constexpr double ecart = 1.0 / 65535;
    return std::abs(couleur.redF() - r) <= ecart && std::abs(couleur.greenF() - v) <= ecart
        && std::abs(couleur.blueF() - b) <= ecart && couleur.alphaF() == 1.0f;
}

} // namespace

class TestLaque : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void couleurHex_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("b");
        const double gris = 0.5;
        QTest::newRow("six chiffres") << u"070c18"_s << 7 / 255.0 << 12 / 255.0 << 24 / 255.0;
        QTest::newRow("dièse") << u"#070c18"_s << 7 / 255.0 << 12 / 255.0 << 24 / 255.0;
        QTest::newRow("majuscules") << u"#F5F7FC"_s << 0xF5 / 255.0 << 0xF7 / 255.0 << 0xFC / 255.0;
        // Leading and trailing spaces and the semicolon are trimmed before parsing, leaving the
        // six digits 101a2e.
        QTest::newRow("rognée aux deux bouts") << u"  #101a2e; "_s << 0x10 / 255.0 << 0x1A / 255.0 << 0x2E / 255.0;
        // Three- and eight-digit forms are not accepted; like empty text, they fall back to grey
        // 0.5 on each component.
        QTest::newRow("trois chiffres") << u"fff"_s << gris << gris << gris;
        QTest::newRow("huit chiffres avec alpha") << u"ff070c18"_s << gris << gris << gris;
        QTest::newRow("vide") << QString() << gris << gris << gris;
        // Text holding no digits at all also gives the grey fallback.
        QTest::newRow("seulement des signes") << u"#;-"_s << gris << gris << gris;
        // Characters inside stay and count: "12 456" is six characters, scanned up to the space.
        QTest::newRow("espace intérieur") << u"12 456"_s << 0.0 << 0.0 << 0x12 / 255.0;
        // Six characters that do not start with a hex digit give black, not the grey fallback.
        QTest::newRow("lettre non hexadécimale") << u"zz0000"_s << 0.0 << 0.0 << 0.0;
        // The 0x prefix is read as part of the number, so the value is 0x001234: green gets 0x12
        // and blue gets 0x34.
        QTest::newRow("préfixe 0x") << u"0x1234"_s << 0.0 << 0x12 / 255.0 << 0x34 / 255.0;
        // A letter with its combining accent counts as one character.
        QTest::newRow("accent combinant") << u"abcde\u0301f"_s << 0x0A / 255.0 << 0xBC / 255.0 << 0xDE / 255.0;
    }

    void couleurHex()
    {
        QFETCH(QString, texte);
        QFETCH(double, r);
        QFETCH(double, v);
        QFETCH(double, b);
        const QColor couleur = Ilvaren::couleurHex(texte);
        // On failure the message shows the parsed colour's name, which makes a wrong channel easy
        // to spot.
        QVERIFY2(memeCouleur(couleur, r, v, b), qPrintable(couleur.name()));
    }

    void resolutionParSchema_data()
    {
        QTest::addColumn<Schema>("schema");
        QTest::addColumn<QColor>("encre");
        QTest::addColumn<QColor>("panel");
        QTest::newRow("clair") << Schema::clair << QColor(0x14, 0x14, 0x2B) << QColor(Qt::white);
        QTest::newRow("sombre") << Schema::sombre << QColor(0xF4, 0xF4, 0xFF) << QColor(0x10, 0x1A, 0x2E);
        // A desktop that states no preference reads as day.
        QTest::newRow("sans préférence") << Schema::aucun << QColor(0x14, 0x14, 0x2B) << QColor(Qt::white);
    }

    void resolutionParSchema()
    {
        QFETCH(Schema, schema);
        QFETCH(QColor, encre);
        QFETCH(QColor, panel);
        // Both named colours resolve through resoudre with the same scheme; comparing rgb() checks
        // only the packed value.
        QCOMPARE(Laque::encre.resoudre(schema).rgb(), encre.rgb());
        QCOMPARE(Theme::panel.resoudre(schema).rgb(), panel.rgb());
    }

    void teintes()
    {
        // Order matters: the tests fix the first, fifth and last of the ten teintes.
        QCOMPARE(Laque::toutesLesTeintes.size(), 10u);
        QCOMPARE(Laque::toutesLesTeintes.front(), Laque::Teinte::general);
        QCOMPARE(Laque::toutesLesTeintes[4], Laque::Teinte::microsoft);
        QCOMPARE(Laque::toutesLesTeintes.back(), Laque::Teinte::erreur);
        QCOMPARE(Laque::rvb(Laque::Teinte::lApp), Laque::RVB::octets(0x5A3BD6));
    }

    void teinteSombreSansArrondi_data()
    {
        QTest::addColumn<int>("teinte");
        QTest::addColumn<Laque::RVB>("attendu");
        // Expected values carry eight decimals because sombre works in doubles and is not snapped
        // to whole bytes.
        QTest::newRow("general") << int(Laque::Teinte::general) << Laque::RVB{0.18972549, 0.29262745, 0.70423529};
        QTest::newRow("aJour") << int(Laque::Teinte::aJour) << Laque::RVB{0.08360784, 0.44376471, 0.23796078};
    }

    void teinteSombreSansArrondi()
    {
        QFETCH(int, teinte);
        QFETCH(Laque::RVB, attendu);
        const Laque::RVB sombre = Laque::sombre(Laque::Teinte(teinte));
        // The 1e-8 tolerance matches the eight decimals written in the data rows.
        QVERIFY(std::abs(sombre.r - attendu.r) < 1e-8);
        QVERIFY(std::abs(sombre.v - attendu.v) < 1e-8);
        QVERIFY(std::abs(sombre.b - attendu.b) < 1e-8);
        // Not a whole byte.
        QVERIFY(std::abs(sombre.v * 255 - std::round(sombre.v * 255)) > 1e-3);
    }

    void degradesDesPhares()
    {
        // vert gives the same gradient whether the flag is set or not, while indigo changes with
        // it.
        QCOMPARE(Laque::degrade(Laque::Phare::vert, true), Laque::degrade(Laque::Phare::vert, false));
        QVERIFY(!(Laque::degrade(Laque::Phare::indigo, true) == Laque::degrade(Laque::Phare::indigo, false)));
        QCOMPARE(Laque::degrade(Laque::Phare::indigo, false).haut, Laque::RVB::octets(0x2A2890));
        QCOMPARE(Laque::degrade(Laque::Phare::indigo, true).bas, Laque::RVB::octets(0x6A4BE0));
        QCOMPARE(Laque::degrade(Laque::Phare::vert, false).bas, Laque::RVB::octets(0x0D8061));
    }

    void maillagePasseParSesPoints_data()
    {
        QTest::addColumn<Schema>("schema");
        QTest::newRow("jour") << Schema::clair;
        QTest::newRow("nuit") << Schema::sombre;
    }

    void maillagePasseParSesPoints()
    {
        QFETCH(Schema, schema);
        const FondLaque::Maillage &maillage = FondLaque::pour(schema);
        // Interpolation must pass through each control point: sampling at points[i] has to return
        // maillage[i] within 1e-9.
        for (std::size_t i = 0; i < FondLaque::points.size(); ++i) {
            const auto [x, y] = FondLaque::points[i];
            const Laque::RVB c = FondLaque::couleur(maillage, x, y);
            QVERIFY(std::abs(c.r - maillage[i].r) < 1e-9 && std::abs(c.v - maillage[i].v) < 1e-9
                    && std::abs(c.b - maillage[i].b) < 1e-9);
        }
        // Between two points the colour stays between theirs (no overshoot on this mesh's rows).
        const Laque::RVB milieu = FondLaque::couleur(maillage, 0.25, 0);
        // The 1e-3 slack allows small rounding just beyond the two endpoint colours.
        QVERIFY(milieu.r >= std::min(maillage[0].r, maillage[1].r) - 1e-3);
        QVERIFY(milieu.r <= std::max(maillage[0].r, maillage[1].r) + 1e-3);

        // The sampled image holds the corner colours in its corners.
        const QImage image = FondLaque::image(maillage, QSize(16, 12));
        // A 16×12 image puts mesh entries 0, 2, 6 and 8 in its corners, so the last pixel is at
        // column 15 and row 11, not at the size itself.
        QCOMPARE(image.pixelColor(0, 0).rgb(), maillage[0].couleur().rgb());
        QCOMPARE(image.pixelColor(15, 0).rgb(), maillage[2].couleur().rgb());
        QCOMPARE(image.pixelColor(0, 11).rgb(), maillage[6].couleur().rgb());
        QCOMPARE(image.pixelColor(15, 11).rgb(), maillage[8].couleur().rgb());
    }

    void tablesDuMaillage()
    {
        // Individual table entries are pinned so that a change to the mesh colours or to the point
        // layout is caught.
        QCOMPARE(FondLaque::jour[0], Laque::RVB::octets(0xE8F1FF));
        QCOMPARE(FondLaque::jour[4], Laque::RVB::octets(0xFBFCFF));
        QCOMPARE(FondLaque::nuit[8], Laque::RVB::octets(0x1A1030));
        // Point is wrapped in parentheses because the comma inside its braces would otherwise
        // split QCOMPARE's macro arguments.
        QCOMPARE(FondLaque::points[5], (FondLaque::Point{1, 0.5f}));
    }
};

// QTEST_GUILESS_MAIN starts a QCoreApplication, which is enough here because the tests only build
// colours and a QImage and open no window.
QTEST_GUILESS_MAIN(TestLaque)
#include "tst_laque.moc"
