/*
 * Tests CatalogueHomebrew, which reads the cask catalogue from JSON bytes and matches installed
 * apps against it. nettoyer trims build and hash suffixes off versions. analyser and lire turn a
 * JSON array into EntreeCask values (token, version, app names, identifiers to quit). A cask whose
 * own text is faulty is left out and counted in illisibles, while a document that is not an array
 * of objects is refused whole; the result must not depend on the run size given to lire. Index
 * finds casks by token and by app name, and correspondance uses it to pick the cask for an
 * AppDuMac. charger is a coroutine, driven to its end by finir, that serves a cache file younger
 * than one day or downloads through the fake network, falls back on the cache and replaces it only
 * after a full, good write.
 */
#include "Installees/CatalogueHomebrew.h"

#include "FichiersDeTest.h"
#include "Finir.h"
#include "LimiteDeTaille.h"
#include "ReseauFactice.h"
#include "SupportTests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <functional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::finir;

// Declared so that optional values can be carried in QTest data columns.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Wraps an artifacts value in a one-cask catalogue (token "t", version "1"), so that the app and
// identifier tests always get exactly one entry.
QByteArray unCask(const QByteArray &artefacts)
{
    return R"([{"token":"t","version":"1","artifacts":)"_ba + artefacts + "}]"_ba;
}

// Token list in catalogue order, used to compare catalogues by which casks they hold and in what
// order.
QStringList jetons(const QList<EntreeCask> &casks)
{
    QStringList liste;
    for (const EntreeCask &cask : casks)
        liste.append(cask.jeton());
    return liste;
}

// Version fixed at "1.0", so that the index and match tests vary only tokens, app names and
// identifiers.
EntreeCask cask(const QString &jeton, const QStringList &apps, const QStringList &identifiants = {})
{
    return EntreeCask{jeton, u"1.0"_s, apps, identifiants};
}

// The two catalogues carry different tokens, which tells which source charger used; the network
// one has blanks and a trailing newline, so a byte-for-byte comparison shows the cache holds the
// download as received.
const QByteArray catalogueCache = R"([{"token":"depuis-cache","version":"1.0"}])"_ba;
const QByteArray catalogueReseau = R"([ {"token": "depuis-reseau", "version": "2.0"} ]
)"_ba;
// Fixed instant passed to charger; cache ages are measured from it, never from the clock.
const QDateTime maintenant = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

void ecrire(const QString &chemin, const QByteArray &octets, const QDateTime &modification)
{
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    QCOMPARE(fichier.write(octets), octets.size());
    // Written out first, or the close would date the file anew.
    QVERIFY(fichier.flush());
    // The cache's age as charger sees it is maintenant minus this time; for example
    // addSecs(-86400) makes it exactly one day old.
    QVERIFY(fichier.setFileTime(modification, QFileDevice::FileModificationTime));
}

} // namespace

class TestCatalogueHomebrew : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nettoyer_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("attendue");
        // A comma cuts off the build; then a last hyphen followed by seven or more hex digits, in
        // either case, is removed. Six digits, a non-hex character or a hyphen at the very start
        // leave the text as it is.
        QTest::newRow("build après la virgule") << u"1.2.3,4567"_s << u"1.2.3"_s;
        QTest::newRow("empreinte de 7") << u"2.0-a1b2c3d"_s << u"2.0"_s;
        QTest::newRow("empreinte en capitales") << u"2.0-A1B2C3D4"_s << u"2.0"_s;
        QTest::newRow("six chiffres seulement") << u"2.0-a1b2c3"_s << u"2.0-a1b2c3"_s;
        QTest::newRow("pas hexadécimal") << u"2.0-beta12x"_s << u"2.0-beta12x"_s;
        QTest::newRow("tiret en tête") << u"-abcdef123"_s << u"-abcdef123"_s;
        // Nothing before the comma leaves an empty version.
        QTest::newRow("virgule en tête") << u",9"_s << QString();
        QTest::newRow("latest") << u"latest"_s << u"latest"_s;
        // The comma comes first: "3.1,99-abcdef12" loses ",99-abcdef12" in one cut, and
        // "3.1-abcdef12,99" first loses ",99" and then the hash.
        QTest::newRow("virgule avant l'empreinte") << u"3.1-abcdef12,99"_s << u"3.1"_s;
        QTest::newRow("empreinte après la virgule") << u"3.1,99-abcdef12"_s << u"3.1"_s;
        // Only the text after the last hyphen is tested; "rc" is not hex, so the earlier hash
        // stays.
        QTest::newRow("seul le dernier tiret compte") << u"1-abcdef12-rc"_s << u"1-abcdef12-rc"_s;
        QTest::newRow("tiret final vide") << u"1.0-"_s << u"1.0-"_s;
        // Digits outside ASCII do not count as hex digits, and surrounding blanks are not trimmed.
        QTest::newRow("chiffres arabes") << u"1.0-\u0661\u0662\u0663\u0664\u0665\u0666\u0667"_s
                                         << u"1.0-\u0661\u0662\u0663\u0664\u0665\u0666\u0667"_s;
        QTest::newRow("rien d'autre n'est retouché") << u" 1.0 "_s << u" 1.0 "_s;
    }

    void nettoyer()
    {
        QFETCH(QString, version);
        QFETCH(QString, attendue);
        QCOMPARE(CatalogueHomebrew::nettoyer(version), attendue);
    }

    void echantillon()
    {
        QFile fichier(Tests::fixtures(u"casks-echantillon.json"_s));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QList<EntreeCask> casks = CatalogueHomebrew::analyser(fichier.readAll());
        // The fixture holds three casks; the last one has no artifacts and still comes out, with
        // empty app and identifier lists.
        QCOMPARE(casks.size(), 3);
        QVERIFY(casks[0]
                == (EntreeCask{u"editeur-notes"_s,
                               u"4.2.1"_s,
                               {u"Éditeur de notes.app"_s},
                               {u"org.exemple.notes"_s, u"org.exemple.notes.aide"_s, u"org.exemple.notes.agent"_s}}));
        QVERIFY(casks[1]
                == (EntreeCask{u"suite-bureau@beta"_s, u"2025.3"_s, {u"Tableur.app"_s, u"Traitement.app"_s}, {}}));
        QVERIFY(casks[2] == (EntreeCask{u"sans-artefacts"_s, u"latest"_s, {}, {}}));
    }

    void apps_data()
    {
        QTest::addColumn<QByteArray>("artefacts");
        QTest::addColumn<QStringList>("attendues");
        QTest::newRow("une cible remplace les noms")
            << R"([{"app":["Foo.app",{"target":"Bar.app"}]}])"_ba << QStringList{u"Bar.app"_s};
        QTest::newRow("cible dans un dossier")
            << R"([{"app":[{"target":"~/Applications/Foo Bar.app"}]}])"_ba << QStringList{u"Foo Bar.app"_s};
        QTest::newRow("noms seuls, dernier composant")
            << R"([{"app":["Foo.app","Outils/Baz.app/"]}])"_ba << QStringList{u"Foo.app"_s, u"Baz.app"_s};
        QTest::newRow("objet sans cible") << R"([{"app":["Foo.app",{"autre":"Bar.app"}]}])"_ba
                                          << QStringList{u"Foo.app"_s};
        QTest::newRow("cible qui n'est pas un texte")
            << R"([{"app":["Foo.app",{"target":["Bar.app"]}]}])"_ba << QStringList{u"Foo.app"_s};
        QTest::newRow("artefacts dans l'ordre")
            << R"([{"app":["A.app"]},{"zap":[{"trash":"x"}]},{"app":[{"target":"B.app"}]}])"_ba
            << QStringList{u"A.app"_s, u"B.app"_s};
        QTest::newRow("entier au-delà de 64 bits à côté")
            << R"([{"taille":18446744073709551616,"app":["A.app",{"target":"B.app","n":-99999999999999999999}]}])"_ba
            << QStringList{u"B.app"_s};
        QTest::newRow("app qui n'est pas une liste") << R"([{"app":"A.app"}])"_ba << QStringList();
        QTest::newRow("clé répétée : la dernière") << R"([{"app":["A.app"],"app":["B.app"]}])"_ba
                                                   << QStringList{u"B.app"_s};
        // A non-object among the artifacts drops every app of the cask, even those found in an
        // earlier artefact, yet the cask itself stays.
        QTest::newRow("artefact qui n'est pas un objet") << R"([{"app":["A.app"]},["B.app"]])"_ba << QStringList();
        QTest::newRow("artefacts qui ne sont pas une liste") << R"({"app":["A.app"]})"_ba << QStringList();
    }

    void apps()
    {
        QFETCH(QByteArray, artefacts);
        QFETCH(QStringList, attendues);
        const QList<EntreeCask> casks = CatalogueHomebrew::analyser(unCask(artefacts));
        QCOMPARE(casks.size(), 1);
        QCOMPARE(casks[0].apps(), attendues);
    }

    void identifiants_data()
    {
        QTest::addColumn<QByteArray>("artefacts");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("texte puis liste")
            << R"([{"uninstall":[{"quit":"com.a"},{"quit":["com.b","com.c"]}]}])"_ba
            << QStringList{u"com.a"_s, u"com.b"_s, u"com.c"_s};
        QTest::newRow("liste mêlée ignorée")
            << R"([{"uninstall":[{"quit":["com.b",7]},{"quit":"com.a"}]}])"_ba << QStringList{u"com.a"_s};
        QTest::newRow("quit d'un autre type") << R"([{"uninstall":[{"quit":{"id":"com.a"}},{"quit":null}]}])"_ba
                                              << QStringList();
        QTest::newRow("élément qui n'est pas un objet")
            << R"([{"uninstall":[{"quit":"com.a"},"com.b"]}])"_ba << QStringList();
        QTest::newRow("uninstall qui n'est pas une liste") << R"([{"uninstall":{"quit":"com.a"}}])"_ba
                                                           << QStringList();
        QTest::newRow("autres clés ignorées")
            << R"([{"uninstall":[{"signal":["TERM","com.x"],"launchctl":"com.y"}]}])"_ba << QStringList();
        QTest::newRow("d'un artefact à l'autre")
            << R"([{"uninstall":[{"quit":"com.a"}]},{"zap":[{"quit":"com.z"}]},{"uninstall":[{"quit":"com.b"}]}])"_ba
            << QStringList{u"com.a"_s, u"com.b"_s};
    }

    void identifiants()
    {
        QFETCH(QByteArray, artefacts);
        QFETCH(QStringList, attendus);
        const QList<EntreeCask> casks = CatalogueHomebrew::analyser(unCask(artefacts));
        QCOMPARE(casks.size(), 1);
        QCOMPARE(casks[0].identifiants(), attendus);
    }

    // Whatever else they hold, the casks that come out and their order.
    void lisible_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("jeton ou version d'un autre type")
            << R"([{"token":"a","version":"1"},{"token":2,"version":"1"},{"version":"1"},
                  {"token":"c","version":null},{"token":"d","version":"2"}])"_ba
            << QStringList{u"a"_s, u"d"_s};
        QTest::newRow("clé répétée : la dernière")
            << R"([{"token":"a","version":"1","token":"b"},{"token":"c","version":"1","version":3}])"_ba
            << QStringList{u"b"_s};
        QTest::newRow("blancs autour") << " \r\n\t[ {\"token\":\"a\",\"version\":\"1\"} ,\n{\"token\":\"b\",\"version\":\"1\"} ]\n "_ba
                                       << QStringList{u"a"_s, u"b"_s};
        // Escapes are decoded, including a surrogate pair, into the same text that raw UTF-8
        // gives.
        QTest::newRow("échappements") << R"([{"token":"caf\u00e9 \ud83d\ude00","version":"1"}])"_ba
                                      << QStringList{u"café 😀"_s};
        QTest::newRow("UTF-8") << R"([{"token":"café","version":"1"}])"_ba << QStringList{u"café"_s};
        // A byte-order mark before the whole document is skipped.
        QTest::newRow("marque d'ordre UTF-8") << "\xEF\xBB\xBF[{\"token\":\"a\",\"version\":\"1\"}]"_ba
                                              << QStringList{u"a"_s};
        QTest::newRow("nombres immenses") << R"([{"token":"a","version":"1","n":[-123456789012345678901234567890e-3,
                                               123456789012345678901234567890]},{"token":"b","version":"1"}])"_ba
                                          << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("imbrication raisonnable") << "[{\"token\":\"a\",\"version\":\"1\",\"x\":"_ba + QByteArray(200, '[')
                + QByteArray(200, ']') + "}]"_ba
                                                 << QStringList{u"a"_s};
        // A cask may hold 511 nested arrays; at 512 it becomes unreadable (see caskIllisible).
        QTest::newRow("imbrication au plus") << "[{\"token\":\"a\",\"version\":\"1\",\"x\":"_ba + QByteArray(511, '[')
                + QByteArray(511, ']') + "}]"_ba
                                             << QStringList{u"a"_s};
        // A number whose value QJsonDocument refuses is still accepted, since the cask is kept.
        QTest::newRow("grand nombre lu par nous, refusé par QJsonDocument")
            << R"([{"token":"a","version":"1","x":1e-400}])"_ba << QStringList{u"a"_s};
        QTest::newRow("tableau vide") << "[]"_ba << QStringList();
    }

    void lisible()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QStringList, attendus);
        QCOMPARE(jetons(CatalogueHomebrew::analyser(octets)), attendus);
    }

    // Anything that is not a JSON array made only of objects gives no cask at all.
    void illisible_data()
    {
        // Each row is refused whole. A non-object element makes the entire document unreadable,
        // unlike a faulty cask, and deep or endless nesting must end with no cask.
        const QByteArray bon = R"({"token":"a","version":"1"})"_ba;
        QTest::addColumn<QByteArray>("octets");
        QTest::newRow("vide") << QByteArray();
        QTest::newRow("objet") << bon;
        QTest::newRow("texte") << R"("[]")"_ba;
        QTest::newRow("élément qui n'est pas un objet") << "["_ba + bon + ",2]"_ba;
        QTest::newRow("tableau dans le tableau") << "["_ba + bon + ",[]]"_ba;
        QTest::newRow("virgule finale") << "["_ba + bon + ",]"_ba;
        QTest::newRow("accolade de trop") << "["_ba + bon + "}]"_ba;
        QTest::newRow("tronqué") << "["_ba + bon + ","_ba + bon.first(12);
        QTest::newRow("sans crochet final") << "["_ba + bon;
        QTest::newRow("suite après le tableau") << "["_ba + bon + "] x"_ba;
        QTest::newRow("deux tableaux") << "["_ba + bon + "][]"_ba;
        QTest::newRow("texte non fermé") << "[{\"token\":\"a\",\"version\":\"1}"_ba;
        QTest::newRow("texte non fermé au milieu") << "["_ba + bon + ",{\"token\":\"b\",\"version\":\"1}, "_ba + bon + "]"_ba;
        QTest::newRow("crochet non fermé au milieu") << "["_ba + bon + R"(,{"token":"b","x":[1}, )"_ba + bon + "]"_ba;
        QTest::newRow("octets nuls") << QByteArray(64, '\0');
        QTest::newRow("imbrication profonde en tête") << QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::newRow("imbrication ouverte sans fin") << "[{\"x\":"_ba + QByteArray(1000000, '{');
    }

    void illisible()
    {
        QFETCH(QByteArray, octets);
        // The refusal must give an empty Catalogue whatever the run size, including zero.
        QCOMPARE(CatalogueHomebrew::lire(octets), CatalogueHomebrew::Catalogue());
        QCOMPARE(CatalogueHomebrew::lire(octets, 0), CatalogueHomebrew::Catalogue());
    }

    // A cask whose own text is not JSON, between two good ones: it alone is left out, and counted.
    void caskIllisible_data()
    {
        QTest::addColumn<QByteArray>("cask");
        // Each row breaks strict JSON inside a single cask: a trailing comma, a missing colon,
        // crossed brackets, a bad literal, a leading zero, a bare decimal point, a bad escape, a
        // lone surrogate, a raw control character, invalid UTF-8, or 512 levels of nesting.
        QTest::newRow("virgule dans l'objet") << R"({"token":"x","version":"1",})"_ba;
        QTest::newRow("deux-points manquant") << R"({"token":"x","version" "1"})"_ba;
        QTest::newRow("crochets croisés") << R"({"token":"x","version":"1","x":[1}])"_ba;
        QTest::newRow("littéral faux") << R"({"token":"x","version":"1","x":tru})"_ba;
        QTest::newRow("nombre à zéro de tête") << R"({"token":"x","version":"1","x":01})"_ba;
        QTest::newRow("nombre sans décimales après le point") << R"({"token":"x","version":"1","x":1.})"_ba;
        QTest::newRow("nombre immense sans décimales")
            << R"({"token":"x","version":"1","x":123456789012345678901234567890.})"_ba;
        QTest::newRow("échappement faux") << R"({"token":"x","version":"1","x":"\q"})"_ba;
        QTest::newRow("surrogat seul") << R"({"token":"x","version":"1","x":"\ud800"})"_ba;
        QTest::newRow("surrogat seul dans le jeton") << R"({"token":"\ud800","version":"1"})"_ba;
        QTest::newRow("tabulation dans un texte") << "{\"token\":\"x\",\"version\":\"1\",\"x\":\"a\tb\"}"_ba;
        QTest::newRow("saut de ligne dans le jeton") << "{\"token\":\"x\ny\",\"version\":\"1\"}"_ba;
        QTest::newRow("UTF-8 invalide") << "{\"token\":\"x\",\"version\":\"1\",\"x\":\"\xC3\x28\"}"_ba;
        QTest::newRow("UTF-8 tronqué dans le jeton") << "{\"token\":\"x\xE2\x82\",\"version\":\"1\"}"_ba;
        QTest::newRow("512 tableaux imbriqués")
            << "{\"token\":\"x\",\"version\":\"1\",\"x\":"_ba + QByteArray(512, '[') + QByteArray(512, ']') + "}"_ba;
        QTest::newRow("512 objets imbriqués")
            << "{\"token\":\"x\",\"version\":\"1\",\"x\":"_ba + "{\"y\":"_ba.repeated(511) + "{}"_ba
                + QByteArray(511, '}') + "}"_ba;
        QTest::newRow("imbrication très profonde")
            << "{\"token\":\"x\",\"version\":\"1\",\"x\":"_ba + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"_ba;
    }

    void caskIllisible()
    {
        QFETCH(QByteArray, cask);
        // The faulty cask sits between two good ones; tailleSuite, 0 and 8 are each given as the
        // run size, and the result must be the same for all three.
        const QByteArray octets = R"([{"token":"a","version":"1"}, )"_ba + cask + R"(, {"token":"b","version":"2"}])"_ba;
        for (const size_t suite : {CatalogueHomebrew::tailleSuite, size_t(0), size_t(8)}) {
            const CatalogueHomebrew::Catalogue lu = CatalogueHomebrew::lire(octets, suite);
            QCOMPARE(jetons(lu.casks), (QStringList{u"a"_s, u"b"_s}));
            QCOMPARE(lu.illisibles, 1);
        }
        // Alone, it leaves a catalogue without casks.
        const CatalogueHomebrew::Catalogue seul = CatalogueHomebrew::lire("["_ba + cask + "]"_ba);
        QCOMPARE(seul.casks, QList<EntreeCask>());
        QCOMPARE(seul.illisibles, 1);
    }

    // A fault in one cask that a fault in a later one offsets: the brackets and quotes of the
    // whole document balance, but those of each cask between the two do not, as read from the
    // first. Every cask between them is kept all the same, and each faulty one counts.
    void fautesQuiSeCompensent_data()
    {
        QTest::addColumn<QByteArray>("premiere");
        QTest::addColumn<QByteArray>("seconde");
        QTest::addColumn<int>("entre"); // good casks between the two
        // Each of these has a stray quote; the one in the first cask opens a string that the stray
        // quote in the second closes.
        const QByteArray guillemetX = "{\"token\":\"x\",\"version\":\"1\",\"x\":\"a\"\"}"_ba;
        const QByteArray guillemetY = "{\"token\":\"y\",\"version\":\"1\",\"y\":\"b\"\"}"_ba;
        // The missing ']' of the first is made up for by the extra ']' of the second, so the whole
        // document balances.
        const QByteArray crochetManquant = "{\"token\":\"x\",\"version\":\"1\",\"x\":[1}"_ba;
        const QByteArray crochetDeTrop = "{\"token\":\"y\",\"version\":\"1\",\"y\":1]}"_ba;
        QTest::newRow("deux guillemets de trop") << guillemetX << guillemetY << 40;
        // Here the token of x is left open and the version of y closes a quote too early, so the
        // quotes pair up across the casks in between.
        QTest::newRow("guillemet ouvert puis guillemet fermé") << "{\"token\":\"x,\"version\":\"1\"}"_ba
                                                               << "{\"token\":\"y\",\"version\":\"1}"_ba << 40;
        QTest::newRow("crochet manquant puis crochet de trop") << crochetManquant << crochetDeTrop << 40;
        QTest::newRow("côte à côte") << guillemetX << guillemetY << 0;
        QTest::newRow("un seul entre eux") << crochetManquant << crochetDeTrop << 1;
    }

    void fautesQuiSeCompensent()
    {
        QFETCH(QByteArray, premiere);
        QFETCH(QByteArray, seconde);
        QFETCH(int, entre);
        QStringList attendus;
        QByteArray octets = "["_ba;
        const auto bon = [&](const QString &jeton) {
            // Each good cask ends with a comma and a newline, and its token is added to the
            // expected list in the same order.
            octets += "{\"token\":\""_ba + jeton.toUtf8() + "\",\"version\":\"1\",\"artifacts\":[{\"app\":[\"A.app\"]}]},"_ba + '\n';
            attendus.append(jeton);
        };
        for (int i = 0; i < 5; ++i)
            bon(u"avant-%1"_s.arg(i));
        octets += premiere + ",\n"_ba;
        for (int i = 0; i < entre; ++i)
            bon(u"entre-%1"_s.arg(i));
        octets += seconde + ",\n"_ba;
        for (int i = 0; i < 5; ++i)
            bon(u"apres-%1"_s.arg(i));
        // Removes the last ",\n" so that the array closes without a trailing comma.
        octets.chop(2);
        octets += "]"_ba;
        // With sizes 48 and 300 as well, run boundaries fall among the casks between the two
        // faults, and the result must not change.
        for (const size_t suite : {CatalogueHomebrew::tailleSuite, size_t(0), size_t(48), size_t(300)}) {
            const CatalogueHomebrew::Catalogue lu = CatalogueHomebrew::lire(octets, suite);
            QCOMPARE(jetons(lu.casks), attendus);
            QCOMPARE(lu.illisibles, 2);
        }
        // The first alone leaves the document unbalanced: it is refused whole.
        const QByteArray seule = octets.replace(seconde, R"({"token":"y","version":"1"})"_ba);
        QCOMPARE(CatalogueHomebrew::lire(seule), CatalogueHomebrew::Catalogue());
        QCOMPARE(CatalogueHomebrew::lire(seule, 0), CatalogueHomebrew::Catalogue());
    }

    // Catalogues of several runs, each read in runs of the usual size, in small runs and cask by
    // cask: the three readings agree, whatever leads a run astray.
    void grandCatalogue_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<bool>("lisible");
        QTest::addColumn<QList<int>>("illisibles"); // the casks left out
        // Escapes, quotes and brackets inside texts, on every offset of a 64-byte block.
        const QByteArray piege = "\\\\\\\"}]{[\\\\"_ba; // \\ \" }]{[ \\ as written in JSON
        const auto catalogue = [](const std::function<QByteArray(int)> &cask, const QByteArray &separateur = ",\n") {
            QByteArray octets = "["_ba;
            // 500 casks per catalogue, joined by the separator, with no separator after the last
            // one.
            for (int i = 0; i < 500; ++i)
                octets += (i > 0 ? separateur : QByteArray()) + cask(i);
            return octets + "]"_ba;
        };
        // Cask i has token cask-i, version 1.i and app cask-i.app; avant goes before desc to plant
        // faults, and artefacts follows the app artefact.
        const auto ordinaire = [&](int i, const QByteArray &avant = {}, const QByteArray &artefacts = {}) {
            const QByteArray jeton = "cask-"_ba + QByteArray::number(i);
            return "{\"token\":\""_ba + jeton + "\","_ba + avant + "\"desc\":\""_ba + QByteArray(i % 130, 'x') + piege
                + "\",\"version\":\"1."_ba + QByteArray::number(i) + "\",\"artifacts\":[{\"app\":[\""_ba + jeton
                + ".app\"]}"_ba + artefacts + "]}"_ba;
        };
        const QList<int> aucun;
        QTest::newRow("textes piégés") << catalogue([&](int i) { return ordinaire(i); }) << true << aucun;
        QTest::newRow("blancs entre les casks")
            << catalogue([&](int i) { return ordinaire(i); }, " \r\n\t,\n  "_ba) << true << aucun;
        // Artefact objects that begin with a token key sit inside every cask; they must not come
        // out as casks of their own.
        QTest::newRow("objets internes ouverts par token") << catalogue([&](int i) {
            return ordinaire(i, {}, R"(,{"token":"interne"},{"token":"encore"})"_ba);
        }) << true << aucun;
        QTest::newRow("token en second") << catalogue([&](int i) {
            // token is not the first key here, and desc takes 100 to 149 bytes.
            return "{\"version\":\"1\",\"token\":\"t"_ba + QByteArray::number(i) + "\",\"desc\":\""_ba
                + QByteArray(100 + i % 50, 'y') + "\"}"_ba;
        }) << true << aucun;
        QTest::newRow("entier au-delà de 64 bits au milieu") << catalogue([&](int i) {
            return ordinaire(i, i == 250 ? "\"n\":18446744073709551616,"_ba : QByteArray());
        }) << true << aucun;
        QTest::newRow("imbrication au plus au milieu") << catalogue([&](int i) {
            return ordinaire(i, i == 250 ? "\"x\":"_ba + QByteArray(511, '[') + QByteArray(511, ']') + ","_ba : QByteArray());
        }) << true << aucun;
        QTest::newRow("cask illisible vers la fin") << catalogue([&](int i) {
            return ordinaire(i, i == 480 ? "\"x\":tru,"_ba : QByteArray());
        }) << true << QList<int>{480};
        // One of each of these faults, spread over several runs.
        const QHash<int, QByteArray> fautes{{0, "\"x\":\"a\tb\","_ba},
                                            {1, "\"x\":\"\\ud800\","_ba},
                                            {130, "\"x\":1.,"_ba},
                                            {131, "\"x\":"_ba + QByteArray(512, '[') + QByteArray(512, ']') + ","_ba},
                                            {260, "\"x\":"_ba + "{\"y\":"_ba.repeated(512) + "1"_ba + QByteArray(512, '}') + ","_ba},
                                            {499, "\"x\":1.,"_ba}};
        QTest::newRow("casks illisibles de toutes sortes") << catalogue([&](int i) {
            return ordinaire(i, fautes.value(i));
        }) << true << QList<int>{0, 1, 130, 131, 260, 499};
        QTest::newRow("guillemet de trop dans deux casks, loin l'un de l'autre") << catalogue([&](int i) {
            // The two stray quotes pair up across the 299 casks between them, which must all be
            // kept.
            return ordinaire(i, i == 100 || i == 400 ? "\"x\":\"a\"\","_ba : QByteArray());
        }) << true << QList<int>{100, 400};
        QTest::newRow("crochet manquant puis crochet de trop") << catalogue([&](int i) {
            return ordinaire(i, i == 120 ? "\"x\":[1,"_ba : i == 260 ? "\"x\":1],"_ba : QByteArray());
        }) << true << QList<int>{120, 260};
        QTest::newRow("élément qui n'est pas un objet au milieu") << catalogue([&](int i) {
            // A non-object element refuses the whole catalogue, so lisible is false and no cask
            // counts as unreadable.
            return i == 250 ? "[]"_ba : ordinaire(i);
        }) << false << aucun;
        QTest::newRow("imbrication trop profonde au milieu") << catalogue([&](int i) {
            // Nesting of 600 levels makes only that cask unreadable; the rest of the catalogue is
            // read.
            return ordinaire(i, i == 250 ? "\"x\":"_ba + QByteArray(600, '[') + QByteArray(600, ']') + ","_ba : QByteArray());
        }) << true << QList<int>{250};
        // chopped(1) drops the closing ']' before ",]" is added, which leaves a trailing comma
        // that refuses everything.
        QTest::newRow("virgule finale") << catalogue([&](int i) { return ordinaire(i); }).chopped(1) + ",]"_ba << false << aucun;
    }

    void grandCatalogue()
    {
        QFETCH(QByteArray, octets);
        QFETCH(bool, lisible);
        QFETCH(QList<int>, illisibles);
        // The catalogue must span more than two runs of tailleSuite, so that run boundaries fall
        // inside it.
        QVERIFY(octets.size() > 2 * qsizetype(CatalogueHomebrew::tailleSuite));
        const CatalogueHomebrew::Catalogue lu = CatalogueHomebrew::lire(octets);
        // A refused document gives no casks; the rows that refuse it have an empty illisibles
        // list, so zero is expected in both fields.
        QCOMPARE(lu.casks.size(), lisible ? 500 - illisibles.size() : 0);
        QCOMPARE(lu.illisibles, illisibles.size());
        QCOMPARE(CatalogueHomebrew::lire(octets, 0), lu);
        QCOMPARE(CatalogueHomebrew::lire(octets, 300), lu);
        if (lisible) {
            // The others all stay, in their order.
            QStringList attendus;
            for (int i = 0; i < 500; ++i) {
                if (!illisibles.contains(i))
                    attendus.append(lu.casks.first().jeton().startsWith(u"cask-") ? u"cask-%1"_s.arg(i) : u"t%1"_s.arg(i));
            }
            QCOMPARE(jetons(lu.casks), attendus);
            const EntreeCask &dernier = lu.casks.last();
            // The last cask's version checks that the end of the catalogue was read; for example
            // cask-499 must give "1.499", and a "t" token gives "1".
            QCOMPARE(dernier.version(), dernier.jeton().startsWith(u"cask-") ? u"1."_s + dernier.jeton().mid(5) : u"1"_s);
        }
    }

    // An entry keeps its texts when the list and the index it came from are gone.
    void survie()
    {
        std::optional<EntreeCask> garde;
        {
            const CatalogueHomebrew::Index index(CatalogueHomebrew::analyser(
                R"([{"token":"a","version":"1.0","artifacts":[{"app":["A.app"]},{"uninstall":[{"quit":"com.a"}]}]}])"_ba));
            // The entry is copied out of the index, whose scope ends just below; its texts must
            // still be there once the index and the parsed list are gone.
            garde = index.parJeton(u"a"_s);
        }
        QVERIFY(garde);
        QCOMPARE(*garde, (EntreeCask{u"a"_s, u"1.0"_s, {u"A.app"_s}, {u"com.a"_s}}));
        // The same texts split between apps and identifiers in another way must make the entries
        // unequal.
        QVERIFY(*garde != (EntreeCask{u"a"_s, u"1.0"_s, {}, {u"A.app"_s, u"com.a"_s}}));
        QCOMPARE(EntreeCask(), (EntreeCask{{}, {}, {}, {}}));
    }

    // A byte-order mark opening a token or a name is part of it: the entry gives it back, and the
    // index finds the cask by what the entry gives.
    void marqueDOrdreDansLesTextes()
    {
        const QList<EntreeCask> casks = CatalogueHomebrew::analyser(
            "[{\"token\":\"\xEF\xBB\xBF" "foo\",\"version\":\"\xEF\xBB\xBF" "1\","
            "\"artifacts\":[{\"app\":[\"\xEF\xBB\xBF" "Foo.app\"]}]},{\"token\":\"foo\",\"version\":\"2\"}]"_ba);
        QCOMPARE(casks.size(), 2);
        const EntreeCask &marque = casks.first();
        QCOMPARE(marque.jeton(), u"\uFEFFfoo"_s);
        QCOMPARE(marque.version(), u"\uFEFF1"_s);
        QCOMPARE(marque.apps(), QStringList{u"\uFEFFFoo.app"_s});
        QCOMPARE(marque, (EntreeCask{u"\uFEFFfoo"_s, u"\uFEFF1"_s, {u"\uFEFFFoo.app"_s}, {}}));
        const CatalogueHomebrew::Index index(casks);
        QCOMPARE(index.parJeton(marque.jeton()), marque);
        QCOMPARE(index.parJeton(u"foo"_s), casks.last());
        // parApp with the marked app name finds only the marked cask.
        QCOMPARE(index.parApp(marque.apps().first()), QList<EntreeCask>{marque});
    }

    void index()
    {
        // Two entries share the token "foo", and the first one lists Foo.app twice.
        const QList<EntreeCask> casks{
            cask(u"foo"_s, {u"Foo.app"_s, u"Foo.app"_s, u"Aide.app"_s}),
            cask(u"foo-nightly"_s, {u"Foo.app"_s}),
            EntreeCask{u"foo"_s, u"2.0"_s, {u"foo.app"_s}, {}},
        };
        const CatalogueHomebrew::Index index(casks);
        // The shared token counts once in nombreJetons, and parJeton gives the last entry that has
        // it.
        QCOMPARE(index.nombreJetons(), 2);
        QCOMPARE(index.parJeton(u"foo"_s), casks[2]);
        QCOMPARE(index.parJeton(u"foo-nightly"_s), casks[1]);
        // Token lookup is case-sensitive.
        QCOMPARE(index.parJeton(u"Foo"_s), std::nullopt);
        // parApp gives every cask that has the app, in catalogue order and each once, including
        // casks[0], which parJeton no longer reaches.
        QCOMPARE(index.parApp(u"Foo.app"_s), (QList<EntreeCask>{casks[0], casks[1]}));
        QCOMPARE(index.parApp(u"Aide.app"_s), QList<EntreeCask>{casks[0]});
        // App lookup is case-sensitive too: "foo.app" finds only the cask that spells it that way.
        QCOMPARE(index.parApp(u"foo.app"_s), QList<EntreeCask>{casks[2]});
        QCOMPARE(index.parApp(u"Inconnue.app"_s), QList<EntreeCask>());
    }

    void correspondance_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<std::optional<QString>>("caskApp");
        QTest::addColumn<QString>("attendu"); // empty: no match
        const std::optional<QString> aucun;
        // Among the casks that list the file name, the one that alone quits the bundle identifier
        // wins, wherever the app's folder is.
        QTest::newRow("le cask qui quitte l'identifiant")
            << u"/Applications/Foo.app"_s << u"com.foo"_s << aucun << u"foo-quitte"_s;
        QTest::newRow("dans un sous-dossier") << u"/Applications/Outils/Foo.app"_s << u"com.foo"_s << aucun
                                              << u"foo-quitte"_s;
        // The identifier is compared case-sensitively; no token comes from the name either, so
        // there is no match.
        QTest::newRow("identifiant à la casse près") << u"/Applications/Foo.app"_s << u"com.FOO"_s << aucun
                                                     << QString();
        // Two casks quit the same identifier, and the result is no match rather than either of
        // them.
        QTest::newRow("deux casks quittent l'identifiant")
            << u"/Applications/Double.app"_s << u"com.double"_s << aucun << QString();
        // Failing the identifier, the file name gives a token, lowercase with words joined by a
        // hyphen ("Foo Bar" to foo-bar), and that cask must list the name.
        QTest::newRow("jeton tiré du nom") << u"/Applications/Foo Bar.app"_s << u"com.autre"_s << aucun
                                           << u"foo-bar"_s;
        // The token taken from "Qux Bar" is not quxbar, so that cask is not found.
        QTest::newRow("jeton sans tiret") << u"/Applications/Qux Bar.app"_s << u"com.qux"_s << aucun << QString();
        QTest::newRow("nom de fichier inconnu") << u"/Applications/Inconnue.app"_s << u"com.foo"_s << aucun
                                                << QString();
        // A file name that differs only in case matches nothing, not even through the identifier
        // com.foo.
        QTest::newRow("nom à la casse près") << u"/Applications/foo.app"_s << u"com.foo"_s << aucun << QString();
        QTest::newRow("jeton du Caskroom") << u"/Applications/Autre.app"_s << u"com.x"_s
                                           << std::optional(u"foo-sans-id"_s) << u"foo-sans-id"_s;
        QTest::newRow("jeton du Caskroom inconnu, nom connu")
            << u"/Applications/Foo Bar.app"_s << u"com.autre"_s << std::optional(u"disparu"_s) << QString();
    }

    void correspondance()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, identifiant);
        QFETCH(std::optional<QString>, caskApp);
        QFETCH(QString, attendu);
        const CatalogueHomebrew::Index index(QList<EntreeCask>{
            cask(u"foo-quitte"_s, {u"Foo.app"_s}, {u"com.foo"_s}),
            cask(u"foo-sans-id"_s, {u"Foo.app"_s}),
            cask(u"foo"_s, {u"Autre Foo.app"_s}),
            cask(u"double-a"_s, {u"Double.app"_s}, {u"com.double"_s}),
            cask(u"double-b"_s, {u"Double.app"_s}, {u"com.aide"_s, u"com.double"_s}),
            cask(u"foo-bar"_s, {u"Foo Bar.app"_s}),
            cask(u"quxbar"_s, {u"Qux Bar.app"_s}),
        });
        // nom is the same in every row, so any token taken from the name comes from the path's
        // file name.
        const AppDuMac app({.chemin = chemin, .nom = u"nom"_s, .identifiant = identifiant, .cask = caskApp});
        const std::optional<EntreeCask> trouve = CatalogueHomebrew::correspondance(app, index);
        QCOMPARE(trouve ? trouve->jeton() : QString(), attendu);
    }

    void url()
    {
        Hotes hotes;
        hotes.catalogueCasks = QUrl(u"https://127.0.0.1:4443"_s);
        // The path /api/cask.json is added to the host set in Hotes.
        QCOMPARE(CatalogueHomebrew::url(hotes), QUrl(u"https://127.0.0.1:4443/api/cask.json"_s));
        // Without Hotes, the default host is reached over HTTPS.
        QCOMPARE(CatalogueHomebrew::url().scheme(), u"https"_s);
        QCOMPARE(CatalogueHomebrew::url().path(), u"/api/cask.json"_s);
    }

    void fraicheur_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("telecharge");
        // The cache serves while it is less than 86400 seconds old; at exactly one day, or with a
        // modification time in the future, it is downloaded again.
        QTest::newRow("un jour moins une seconde") << qint64(86399) << false;
        QTest::newRow("un jour") << qint64(86400) << true;
        QTest::newRow("à l'instant") << qint64(0) << false;
        QTest::newRow("une seconde dans le futur") << qint64(-1) << true;
        QTest::newRow("une heure dans le futur") << qint64(-3600) << true;
        QTest::newRow("une semaine") << qint64(7 * 86400) << true;
    }

    void fraicheur()
    {
        QFETCH(qint64, age);
        QFETCH(bool, telecharge);
        QTemporaryDir dossier;
        const QString cache = dossier.filePath(u"cask.json"_s);
        ecrire(cache, catalogueCache, maintenant.addSecs(-age));
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(catalogueReseau);
        Hotes hotes;
        // The fake network answers every request, so this host only sets which URL the request
        // must use.
        hotes.catalogueCasks = QUrl(u"https://127.0.0.1:9"_s);

        // finir runs the coroutine to its end; valeur is set once it has finished, and the
        // optional inside it holds the catalogue if there is one.
        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant, hotes));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        QVERIFY(casks);
        if (telecharge) {
            QCOMPARE(reseau->demandes(), QList<QUrl>{CatalogueHomebrew::url(hotes)});
            QCOMPARE(jetons(casks->casks), QStringList{u"depuis-reseau"_s});
            // The download replaces the cache byte for byte.
            QCOMPARE(Tests::lireFichier(cache), catalogueReseau);
        } else {
            QCOMPARE(reseau->demandes().size(), 0);
            QCOMPARE(jetons(casks->casks), QStringList{u"depuis-cache"_s});
        }
    }

    // A fresh file that holds no cask, or is no regular file at all, does not stop the
    // download; a pipe in its place must not block the reading.
    void cacheFraisInutilisable_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("autre");
        // A fresh file with no cask, or one that is not JSON, does not count as a cache that
        // serves.
        QTest::newRow("tableau vide") << "[]"_ba << QString();
        QTest::newRow("pas du JSON") << "<html>"_ba << QString();
        QTest::newRow("un dossier à sa place") << QByteArray() << u"dossier"_s;
        QTest::newRow("un tube à sa place") << QByteArray() << u"tube"_s;
    }

    void cacheFraisInutilisable()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QString, autre);
        QTemporaryDir temporaire;
        const QString cache = temporaire.filePath(u"cask.json"_s);
        if (autre == u"dossier")
            QVERIFY(QDir().mkdir(cache));
        else if (autre == u"tube")
            QCOMPARE(::mkfifo(QFile::encodeName(cache).constData(), 0600), 0);
        else
            ecrire(cache, octets, maintenant);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(catalogueReseau);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        // Exactly one request, whichever kind of unusable file is in place.
        QCOMPARE(reseau->demandes().size(), 1);
        QVERIFY(casks);
        QCOMPARE(jetons(casks->casks), QStringList{u"depuis-reseau"_s});
    }

    // A failed download, or one without any cask, falls back on the cache of any age and
    // leaves it as it was.
    void repli_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("reponse");
        // An empty response stands for a failed download.
        QTest::newRow("pas de réseau") << std::optional<QByteArray>();
        QTest::newRow("tableau vide") << std::optional("[]"_ba);
        QTest::newRow("pas du JSON") << std::optional("<html>erreur</html>"_ba);
        // A download whose every cask is skipped counts as failed, just as an empty array does.
        QTest::newRow("aucun cask lisible") << std::optional(R"([{"token":1,"version":"1"}])"_ba);
    }

    void repli()
    {
        QFETCH(std::optional<QByteArray>, reponse);
        QTemporaryDir dossier;
        const QString cache = dossier.filePath(u"cask.json"_s);
        const QDateTime modification = maintenant.addDays(-7);
        ecrire(cache, catalogueCache, modification);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(reponse);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        QCOMPARE(reseau->demandes().size(), 1);
        QVERIFY(casks);
        QCOMPARE(jetons(casks->casks), QStringList{u"depuis-cache"_s});
        QCOMPARE(Tests::lireFichier(cache), catalogueCache);
        // An unchanged modification time shows that the cache was not rewritten, not even with the
        // same bytes.
        QCOMPARE(QFileInfo(cache).lastModified(), modification);
    }

    void rienDuTout()
    {
        QTemporaryDir dossier;
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        const auto lu = finir(CatalogueHomebrew::charger(reseau, dossier.filePath(u"cask.json"_s), maintenant));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        QCOMPARE(reseau->demandes().size(), 1);
        // With neither cache nor network, charger still finishes, but without a catalogue.
        QVERIFY(!casks);
    }

    // The cache holds the download byte for byte, in a folder made for it, with nothing
    // left beside it.
    void ecritureDuCache()
    {
        QTemporaryDir dossier;
        // The folders on this path do not exist yet; charger must create them.
        const QString cache = dossier.filePath(u"Caches/Tessolin/cask.json"_s);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(catalogueReseau);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        QVERIFY(casks);
        QCOMPARE(Tests::lireFichier(cache), catalogueReseau);
        // Hidden entries are listed too, so that a temporary file left behind would show.
        QCOMPARE(QDir(dossier.filePath(u"Caches/Tessolin"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"cask.json"_s});
    }

    // A write cut short (here by a file size limit) replaces nothing and leaves nothing beside
    // the cache; the casks of the download are used all the same.
    void ecritureCoupee()
    {
        QTemporaryDir dossier;
        const QString cache = dossier.filePath(u"cask.json"_s);
        const QDateTime modification = maintenant.addDays(-7);
        ecrire(cache, catalogueCache, modification);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(catalogueReseau);

        std::optional<std::optional<CatalogueHomebrew::Catalogue>> casks;
        {
            // LimiteDeTaille caps file size at half of the download while it is in scope, and
            // posee confirms the cap was set, so writing the full download must fail.
            const Tests::LimiteDeTaille limite(catalogueReseau.size() / 2);
            QVERIFY(limite.posee());
            casks = finir(CatalogueHomebrew::charger(reseau, cache, maintenant)).valeur;
        }
        QVERIFY(casks && *casks);
        // The failed write does not stop the downloaded casks from being used.
        QCOMPARE(jetons((*casks)->casks), QStringList{u"depuis-reseau"_s});
        QCOMPARE(Tests::lireFichier(cache), catalogueCache);
        QCOMPARE(QFileInfo(cache).lastModified(), modification);
        // The older cache is still the only file, with neither a partial copy nor a temporary file
        // next to it.
        QCOMPARE(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"cask.json"_s});
    }

    // A download where some casks cannot be read is the catalogue all the same: it replaces the
    // cache, and says how many casks it left out.
    void telechargementAvecCasksIllisibles()
    {
        QTemporaryDir dossier;
        const QString cache = dossier.filePath(u"cask.json"_s);
        ecrire(cache, catalogueCache, maintenant.addDays(-7));
        // b holds a raw tab and c a bare decimal point; each is counted as unreadable rather than
        // skipped as incomplete.
        const QByteArray telecharge = "[{\"token\":\"a\",\"version\":\"1\"},{\"token\":\"b\",\"x\":\"\t\"},"
                                      "{\"token\":\"c\",\"x\":1.},{\"token\":\"d\",\"version\":\"2\"}]"_ba;
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(telecharge);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant));
        QVERIFY(lu.valeur && *lu.valeur);
        const CatalogueHomebrew::Catalogue &catalogue = **lu.valeur;
        QCOMPARE(jetons(catalogue.casks), (QStringList{u"a"_s, u"d"_s}));
        QCOMPARE(catalogue.illisibles, 2);
        // Having some unreadable casks does not stop the download from replacing the cache.
        QCOMPARE(Tests::lireFichier(cache), telecharge);
    }

    // A download that lost most of its casks to faults does not replace a cache that holds far
    // more: the cache's casks serve, and the download is set aside with what it could read.
    void telechargementAppauvri_data()
    {
        // The cache and the download both hold ten casks; with five readable the download replaces
        // the cache, with four it does not.
        QTest::addColumn<int>("lisibles"); // of the ten casks downloaded, against ten in the cache
        QTest::addColumn<bool>("remplace");
        QTest::newRow("deux sur dix") << 2 << false;
        QTest::newRow("quatre sur dix") << 4 << false;
        QTest::newRow("la moitié") << 5 << true;
        QTest::newRow("tous") << 10 << true;
    }

    void telechargementAppauvri()
    {
        QFETCH(int, lisibles);
        QFETCH(bool, remplace);
        QTemporaryDir dossier;
        const QString cache = dossier.filePath(u"cask.json"_s);
        QByteArray ancien = "["_ba;
        QByteArray telecharge = "["_ba;
        for (int i = 0; i < 10; ++i) {
            const QByteArray n = QByteArray::number(i);
            ancien += (i > 0 ? ","_ba : QByteArray()) + "{\"token\":\"ancien-"_ba + n + "\",\"version\":\"1\"}"_ba;
            telecharge += (i > 0 ? ","_ba : QByteArray())
                + (i < lisibles ? "{\"token\":\"nouveau-"_ba + n + "\",\"version\":\"2\"}"_ba
                                : "{\"token\":\"brise-"_ba + n + "\",\"version\":\"2\",\"x\":1.}"_ba);
        }
        ancien += "]"_ba;
        telecharge += "]"_ba;
        const QDateTime modification = maintenant.addDays(-2);
        ecrire(cache, ancien, modification);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(telecharge);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, cache, maintenant));
        QVERIFY(lu.valeur && *lu.valeur);
        const CatalogueHomebrew::Catalogue &catalogue = **lu.valeur;
        if (remplace) {
            QCOMPARE(catalogue.casks.size(), lisibles);
            QCOMPARE(catalogue.illisibles, 10 - lisibles);
            // No ecarte is reported once the download has replaced the cache.
            QCOMPARE(catalogue.ecarte, std::nullopt);
            QCOMPARE(Tests::lireFichier(cache), telecharge);
        } else {
            QCOMPARE(catalogue.casks.size(), 10);
            QCOMPARE(catalogue.casks.first().jeton(), u"ancien-0"_s);
            // ecarte records how many casks of the rejected download were readable and how many
            // were not.
            QCOMPARE(catalogue.ecarte, (CatalogueHomebrew::Catalogue::Ecarte{lisibles, 10 - lisibles}));
            QCOMPARE(Tests::lireFichier(cache), ancien);
            // The kept cache is neither rewritten nor touched.
            QCOMPARE(QFileInfo(cache).lastModified(), modification);
        }
    }

    void cacheImpossibleAEcrire()
    {
        QTemporaryDir dossier;
        // A regular file stands where the cache's folder should be, so the cache path below it can
        // never be created.
        const QString obstacle = dossier.filePath(u"fichier"_s);
        ecrire(obstacle, "x"_ba, maintenant);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(catalogueReseau);

        const auto lu = finir(CatalogueHomebrew::charger(reseau, obstacle + u"/cask.json"_s, maintenant));
        QVERIFY(lu.valeur);
        const auto &casks = *lu.valeur;
        QVERIFY(casks);
        // The downloaded casks are still returned when the cache cannot be written.
        QCOMPARE(jetons(casks->casks), QStringList{u"depuis-reseau"_s});
        // The file blocking the path is left as it was.
        QCOMPARE(Tests::lireFichier(obstacle), "x"_ba);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueHomebrew)
#include "tst_cataloguehomebrew.moc"
