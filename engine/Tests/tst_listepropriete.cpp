#include "Plateforme/ListePropriete.h"

#include "SupportTests.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Plateforme;

Q_DECLARE_METATYPE(Tessolin::Plateforme::FormatPropriete)

namespace {

QVariantMap arbre()
{
    return QVariantMap{
        {u"texte"_s, u"été"_s},
        {u"entier"_s, qint64(-42)},
        {u"grand"_s, qint64(9007199254740993)},
        {u"reel"_s, 1.5},
        {u"vrai"_s, true},
        {u"date"_s, QDateTime(QDate(2025, 3, 4), QTime(9, 5, 3), Qt::UTC)},
        {u"ancienne"_s, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
        {u"octets"_s, QByteArray("\x00\x01\xff", 3)},
        {u"liste"_s, QVariantList{u"a"_s, qint64(1), QVariantMap{{u"b"_s, false}}}},
        {u"vide"_s, QVariantMap()},
    };
}

// A binary document of `n` arrays each holding the next one.
QByteArray binaireImbrique(quint32 n, bool boucle = false)
{
    auto grosBoutiste = [](QByteArray &o, quint64 v, int taille) {
        for (int i = taille - 1; i >= 0; --i)
            o.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray octets = "bplist00";
    QList<quint64> decalages;
    for (quint32 i = 0; i < n; ++i) {
        decalages.append(quint64(octets.size()));
        const bool dernier = i + 1 == n;
        if (dernier && !boucle) {
            octets.append(char(0xA0));
        } else {
            octets.append(char(0xA1));
            grosBoutiste(octets, dernier ? 0 : i + 1, 4);
        }
    }
    const quint64 table = quint64(octets.size());
    for (quint64 d : decalages)
        grosBoutiste(octets, d, 4);
    octets.append(QByteArray(6, '\0'));
    octets.append(char(4));
    octets.append(char(4));
    grosBoutiste(octets, n, 8);
    grosBoutiste(octets, 0, 8);
    grosBoutiste(octets, table, 8);
    return octets;
}

} // namespace

class TestListePropriete : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allerRetour_data()
    {
        QTest::addColumn<FormatPropriete>("format");
        QTest::newRow("XML") << FormatPropriete::xml;
        QTest::newRow("binaire") << FormatPropriete::binaire;
    }

    void allerRetour()
    {
        QFETCH(FormatPropriete, format);
        const QByteArray octets = ecrirePropriete(arbre(), format);
        QVERIFY(!octets.isEmpty());
        const auto relu = lireDictionnaire(octets);
        QVERIFY(relu);
        const QVariantMap attendu = arbre();
        QCOMPARE(relu->keys(), attendu.keys());
        for (auto it = attendu.cbegin(); it != attendu.cend(); ++it) {
            const QVariant v = relu->value(it.key());
            QCOMPARE(v.metaType(), it.value().metaType());
            QVERIFY2(v == it.value(), qPrintable(it.key()));
        }
    }

    void illisible_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::newRow("vide") << QByteArray();
        QTest::newRow("texte") << "pas une liste"_ba;
        QTest::newRow("XML tronqué") << R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key><string>b)"_ba;
        QTest::newRow("binaire tronqué") << ecrirePropriete(arbre(), FormatPropriete::binaire).left(40);
        QTest::newRow("binaire imbriqué profondément") << binaireImbrique(200000);
        QTest::newRow("binaire qui se contient") << binaireImbrique(3, true);
        QFile cleAvecNul(Tests::fixtures(u"plist/cle-avec-nul.bplist"_s));
        QVERIFY(cleAvecNul.open(QIODevice::ReadOnly));
        QTest::newRow("clé binaire contenant NUL") << cleAvecNul.readAll();
        QTest::newRow("imbrication profonde") << "<plist><array>"_ba.repeated(1) + "<array>"_ba.repeated(100000)
                                                     + "</array>"_ba.repeated(100000) + "</array></plist>"_ba;
    }

    void illisible()
    {
        QFETCH(QByteArray, octets);
        QCOMPARE(lirePropriete(octets), std::nullopt);
    }

    void binaireImbriqueRaisonnable()
    {
        QVERIFY(lirePropriete(binaireImbrique(20)));
    }

    void racineQuiNEstPasUnDictionnaire()
    {
        const QByteArray liste = ecrirePropriete(QVariantList{u"a"_s}, FormatPropriete::xml);
        QVERIFY(lirePropriete(liste));
        QCOMPARE(lireDictionnaire(liste), std::nullopt);
    }

    void fichiers()
    {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Info.plist"_s);
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ecrirePropriete(arbre(), FormatPropriete::binaire));
        f.close();
        QVERIFY(lireFichierDictionnaire(chemin));

        const QString tube = dossier.filePath(u"tube.plist"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
        QCOMPARE(lireFichierDictionnaire(tube), std::nullopt);
        QCOMPARE(lireFichierDictionnaire(dossier.path()), std::nullopt);
        QCOMPARE(lireFichierDictionnaire(dossier.filePath(u"absent.plist"_s)), std::nullopt);

        const QString gros = dossier.filePath(u"gros.plist"_s);
        QFile g(gros);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.resize(8 * 1024 * 1024 + 1);
        g.close();
        QCOMPARE(lireFichierPropriete(gros), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestListePropriete)
#include "tst_listepropriete.moc"
