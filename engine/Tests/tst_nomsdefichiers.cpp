#include "Plateforme/NomsDeFichiers.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

class TestNomsDeFichiers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever the bytes, the text read from them gives them back; what is not UTF-8 is shown as
    // U+FFFD, one for each such byte.
    void allerRetour_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("affiche");
        QTest::newRow("ASCII") << "/Applications/Foo Bar.app"_ba << u"/Applications/Foo Bar.app"_s;
        QTest::newRow("UTF-8") << "Caf\xc3\xa9 \xf0\x9f\x98\x80.app"_ba << u"Café 😀.app"_s;
        QTest::newRow("marque d'ordre en tête") << "\xef\xbb\xbf" "A.app"_ba << u"\uFEFFA.app"_s;
        QTest::newRow("octet seul") << "A\xff.app"_ba << u"A\uFFFD.app"_s;
        QTest::newRow("Latin-1") << "Caf\xe9.app"_ba << u"Caf\uFFFD.app"_s;
        QTest::newRow("séquence coupée") << "A\xe2\x82.app"_ba << u"A\uFFFD\uFFFD.app"_s;
        QTest::newRow("séquence coupée en fin") << "A\xc3"_ba << u"A\uFFFD"_s;
        QTest::newRow("forme trop longue") << "\xc0\xaf"_ba << u"\uFFFD\uFFFD"_s;
        // UTF-8 of the very code points that stand for raw bytes: raw bytes themselves.
        QTest::newRow("surrogat écrit en UTF-8") << "\xed\xb3\xbf"_ba << u"\uFFFD\uFFFD\uFFFD"_s;
        QTest::newRow("au-delà de U+10FFFF") << "\xf4\x90\x80\x80"_ba << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
        QTest::newRow("mêlés") << "\xf0\x9f\x98\x80\xff\xc3\xa9\x80"_ba << u"😀\uFFFDé\uFFFD"_s;
        QTest::newRow("vide") << QByteArray() << QString();
    }

    void allerRetour()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QString, affiche);
        const QString nom = Plateforme::nomDepuisOctets(octets);
        QCOMPARE(Plateforme::octetsDepuisNom(nom), octets);
        QCOMPARE(Plateforme::nomAffiche(nom), affiche);
        if (affiche.contains(QChar::ReplacementCharacter))
            QVERIFY(!nom.isValidUtf16());
        else
            QCOMPARE(nom, affiche);
    }

    // Two names that read alike as text stay two names.
    void nomsVoisins()
    {
        const QString ff = Plateforme::nomDepuisOctets("A\xff.app");
        const QString fe = Plateforme::nomDepuisOctets("A\xfe.app");
        QVERIFY(ff != fe);
        QCOMPARE(Plateforme::nomAffiche(ff), Plateforme::nomAffiche(fe));
        QVERIFY(Plateforme::nomDepuisOctets("\xef\xbb\xbf" "A") != Plateforme::nomDepuisOctets("A"));
    }
};

QTEST_GUILESS_MAIN(TestNomsDeFichiers)
#include "tst_nomsdefichiers.moc"
