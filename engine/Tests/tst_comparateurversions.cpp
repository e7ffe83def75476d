/*
 * Data-driven Qt tests that pin down three behaviours: how ComparateurVersions compares two
 * version strings, how comparerAuCatalogue weighs an installed version plus its build against a
 * catalogue offer, and how FormatVersions::paire builds the two labels shown side by side. Each
 * _data slot fills a table whose columns the matching slot fetches by name with QFETCH and checks
 * with a single QCOMPARE. An empty optional in the expected column means no verdict, which is
 * distinct from equal.
 */
#include "Installees/ComparateurVersions.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using R = ComparateurVersions::Resultat;

// Lets the optional result type serve as a test-data column and be read back by QFETCH.
Q_DECLARE_METATYPE(std::optional<ComparateurVersions::Resultat>)

class TestComparateurVersions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comparer_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<std::optional<R>>("attendu");
        // Shared empty optional for every row that expects no verdict.
        const std::optional<R> aucune;
        QTest::newRow("zéro final") << u"1.2"_s << u"1.2.0"_s << std::optional(R::egale);
        QTest::newRow("numérique, pas lexical") << u"1.2.10"_s << u"1.2.9"_s << std::optional(R::plusRecente);
        QTest::newRow("V initial") << u"V2.0"_s << u"2.0.1"_s << std::optional(R::plusAncienne);
        QTest::newRow("build entre parenthèses") << u"2.0 (145)"_s << u"2.0"_s << std::optional(R::egale);
        QTest::newRow("virgule du catalogue") << u"1.2.3,456"_s << u"1.2.3"_s << std::optional(R::egale);
        QTest::newRow("deux dates") << u"2024.05"_s << u"2024.06"_s << std::optional(R::plusAncienne);
        // A date-like version such as 2024.05 only compares with another date; against an ordinary
        // version or a bare number, no verdict is expected.
        QTest::newRow("date contre ordinaire") << u"2024.05"_s << u"5.1"_s << aucune;
        // A bare number of 100 or more is not compared with a dotted version, while 7 is (1.2 is
        // older than 7). Two bare numbers, as in the 120 against 99 row, still compare
        // numerically.
        QTest::newRow("nombre nu de 100 ou plus") << u"1.2"_s << u"120"_s << aucune;
        QTest::newRow("nombre nu petit") << u"1.2"_s << u"7"_s << std::optional(R::plusAncienne);
        QTest::newRow("deux nombres nus") << u"120"_s << u"99"_s << std::optional(R::plusRecente);
        QTest::newRow("lettre") << u"1.2b3"_s << u"1.2"_s << aucune;
        QTest::newRow("morceau vide") << u"1..2"_s << u"1.2"_s << aucune;
        QTest::newRow("texte vide") << QString() << u"1.0"_s << aucune;
        QTest::newRow("espaces et tabulations") << u" \t1.5\t "_s << u"1.5"_s << std::optional(R::egale);
        // Only spaces and tabs are trimmed, so a trailing newline makes the input unreadable.
        QTest::newRow("saut de ligne non retiré") << u"1.5\n"_s << u"1.5"_s << aucune;
        QTest::newRow("chiffre non ASCII") << u"1.\u0663"_s << u"1.3"_s << aucune;
        // The largest unsigned 64-bit value still parses; the next row adds one and expects no
        // verdict.
        QTest::newRow("64 bits") << u"18446744073709551615"_s << u"18446744073709551614"_s << std::optional(R::plusRecente);
        QTest::newRow("au-delà de 64 bits") << u"18446744073709551616"_s << u"1"_s << aucune;
        QTest::newRow("nombre nu contre date") << u"7"_s << u"2024.1"_s << aucune;
        QTest::newRow("v seul") << u"v"_s << u"1"_s << aucune;
    }

    void comparer()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(std::optional<R>, attendu);
        QCOMPARE(ComparateurVersions::comparer(a, b), attendu);
    }

    void comparerAuCatalogue_data()
    {
        QTest::addColumn<QString>("installee");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("proposee");
        QTest::addColumn<std::optional<R>>("attendu");
        // When the installed version is a prefix of the offer, the build decides. A full build
        // equal to the offer gives egale, while a short or empty build gives no verdict.
        QTest::newRow("préfixe, build complet") << u"1.2"_s << u"1.2.3"_s << u"1.2.3"_s << std::optional(R::egale);
        QTest::newRow("préfixe, build court") << u"1.2"_s << u"45"_s << u"1.2.3"_s << std::optional<R>();
        QTest::newRow("préfixe, build illisible") << u"1.2"_s << QString() << u"1.2.3"_s << std::optional<R>();
        // When the installed version is not a prefix, the build is ignored and the versions
        // themselves are compared (2.0 with build 1 is newer than 1.9).
        QTest::newRow("pas un préfixe") << u"1.2"_s << u"1.3.0"_s << u"1.3"_s << std::optional(R::plusAncienne);
        QTest::newRow("plus récente") << u"2.0"_s << u"1"_s << u"1.9"_s << std::optional(R::plusRecente);
        QTest::newRow("build plus ancien") << u"1.2"_s << u"1.2.2"_s << u"1.2.3"_s << std::optional(R::plusAncienne);
    }

    void comparerAuCatalogue()
    {
        QFETCH(QString, installee);
        QFETCH(QString, build);
        QFETCH(QString, proposee);
        QFETCH(std::optional<R>, attendu);
        QCOMPARE(ComparateurVersions::comparerAuCatalogue(installee, build, proposee), attendu);
    }

    void paire_data()
    {
        QTest::addColumn<QString>("nouvelle");
        QTest::addColumn<std::optional<QString>>("buildPropose");
        QTest::addColumn<QString>("installeeAttendue");
        QTest::addColumn<QString>("nouvelleAttendue");
        // Builds are appended in parentheses only when the versions compare equal (3.1.0 against
        // 3.1), the offered build is non-empty, and the two builds differ.
        QTest::newRow("builds différents") << u"3.1.0"_s << std::optional(u"312"_s) << u"3.1 (310)"_s << u"3.1.0 (312)"_s;
        QTest::newRow("sans build proposé") << u"3.1.0"_s << std::optional<QString>() << u"3.1"_s << u"3.1.0"_s;
        QTest::newRow("build proposé vide") << u"3.1.0"_s << std::optional(QString()) << u"3.1"_s << u"3.1.0"_s;
        QTest::newRow("même build") << u"3.1.0"_s << std::optional(u"310"_s) << u"3.1"_s << u"3.1.0"_s;
        QTest::newRow("autre version") << u"3.2"_s << std::optional(u"312"_s) << u"3.1"_s << u"3.2"_s;
    }

    void paire()
    {
        QFETCH(QString, nouvelle);
        QFETCH(std::optional<QString>, buildPropose);
        QFETCH(QString, installeeAttendue);
        QFETCH(QString, nouvelleAttendue);
        // Every row uses the same installed version 3.1 with build 310.
        const auto p = FormatVersions::paire(u"3.1"_s, u"310"_s, nouvelle, buildPropose);
        QCOMPARE(p.installee, installeeAttendue);
        QCOMPARE(p.nouvelle, nouvelleAttendue);
    }
};

QTEST_GUILESS_MAIN(TestComparateurVersions)
#include "tst_comparateurversions.moc"
