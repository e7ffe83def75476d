/*
 * Tests the property-list reader and writer of Plateforme. A tree holding each value kind must
 * survive writing in XML and binary form and reading back with the same types. Malformed or
 * hostile documents must read as nothing, and lireCles must give exactly those chosen keys that
 * the full dictionary reading gives. The anonymous namespace builds the inputs: binary documents
 * through ListeBinaireDeTest, whose objects are added, or reserved and then defined, and finally
 * assembled around a root reference; and XML strings that nest tags deeply or hide them. Deep
 * nesting, references that loop, double or share, and files that are not regular or are too large
 * are checked against their limits.
 */
#include "Plateforme/ListePropriete.h"

#include "ListeBinaireDeTest.h"
#include "SupportTests.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Plateforme;
using Tessolin::Tests::ListeBinaireDeTest;

// Lets FormatPropriete serve as a QTest data column.
Q_DECLARE_METATYPE(Tessolin::Plateforme::FormatPropriete)

namespace {

// Keys asked of lireCles: two that arbre holds, one it lacks, one holding an empty dictionary, and
// the empty key.
constexpr const char *clesChoisies[] = {"texte", "liste", "absente", "vide", ""};

// grand is 2^53 + 1, which a double cannot hold exactly, so it shows whether integers stay 64-bit;
// ancienne sits at the epoch; octets holds a zero byte and 0xff.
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

// `n` arrays, each holding the next one; the last holds the first again when `boucle`.
QByteArray binaireImbrique(quint32 n, bool boucle = false)
{
    ListeBinaireDeTest b;
    for (quint32 i = 0; i < n; ++i) {
        const bool dernier = i + 1 == n;
        // The references assume ajouter numbers objects 0, 1, 2 and so on in order, the root being
        // 0: with n = 3 and boucle, 0 holds 1, 1 holds 2 and 2 holds 0 again.
        b.ajouter(dernier && !boucle ? b.tableau({}) : b.tableau({dernier ? 0 : i + 1}));
    }
    return b.assembler(0);
}

// `niveaux` arrays, each holding the next one twice: the tree doubles at every level once every
// reference is expanded, while the document grows by a few bytes.
QByteArray binaireDoublant(int niveaux)
{
    ListeBinaireDeTest b;
    // Object i refers to object i + 1 twice, and the text feuille ends the chain as object
    // niveaux.
    for (int i = 0; i < niveaux; ++i)
        b.ajouter(b.tableau({quint64(i + 1), quint64(i + 1)}));
    b.ajouter(ListeBinaireDeTest::texte("feuille"));
    return b.assembler(0);
}

// A chain of `n` arrays, each holding the next, that the root lists from the last to the first:
// a walk that visits each object once meets every link near the root, while the expanded tree
// nests them all below it.
QByteArray chainePartagee(quint32 n)
{
    ListeBinaireDeTest b;
    // Reserving fixes each object's reference before its content exists, so the root and each link
    // can refer to objects defined later.
    const quint64 racine = b.reserver();
    QList<quint64> maillons;
    for (quint32 i = 0; i < n; ++i)
        maillons.append(b.reserver());
    for (quint32 i = 0; i < n; ++i)
        b.definir(maillons.at(i), i + 1 < n ? b.tableau({maillons.at(i + 1)}) : b.tableau({}));
    // For n = 3 the root holds m2, m1, m0 in that order, while m0 holds m1 and m1 holds m2. A walk
    // that visits each object once meets m2 at depth 1, yet expanding m0 nests all three arrays
    // under the root.
    b.definir(racine, b.tableau(QList<quint64>(maillons.crbegin(), maillons.crend())));
    return b.assembler(racine);
}

// A dictionary of `n` entries whose values are one shared text, as real files share strings.
QByteArray textesPartages(int n)
{
    ListeBinaireDeTest b;
    // The shared text is a single object; each entry's value refers to it, so n entries add n key
    // objects but one value.
    const quint64 partage = b.ajouter(ListeBinaireDeTest::texte("partagé"));
    QList<std::pair<quint64, quint64>> entrees;
    for (int i = 0; i < n; ++i)
        entrees.append({b.ajouter(ListeBinaireDeTest::texte("k" + QByteArray::number(i))), partage});
    return b.assembler(b.ajouter(b.dictionnaire(entrees)));
}

// 200,000 closing tags where the reader does not see closing tags, then 200,000 nested arrays.
QByteArray fermeturesCachees(const QByteArray &avant, const QByteArray &apres)
{
    constexpr int n = 200000;
    // A depth counter that wrongly counts the hidden closing tags drops 200,000 below zero, so the
    // 200,000 opening tags that follow never seem deeper than the root. A reader that skips the
    // construct sees 200,000 nested arrays and must refuse them.
    return "<plist><array>" + avant + "</array>"_ba.repeated(n) + apres + "<array>"_ba.repeated(n)
        + "</array>"_ba.repeated(n) + "</array></plist>";
}

// The XML declaration and DOCTYPE that property lists open with; each row appends its body and the
// closing plist tag.
const QByteArray entete = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n";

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
        // The tree goes out and back in the chosen format; the keys, each value and each value's
        // metatype must match, so an integer read back as a double, or a date read back as text,
        // fails.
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
        // 200,000 nested binary arrays, far beyond the 128 levels that still read in lisibles; the
        // three-object cycle must be refused rather than followed.
        QTest::newRow("binaire imbriqué profondément") << binaireImbrique(200000);
        QTest::newRow("binaire qui se contient") << binaireImbrique(3, true);
        // The fixture is read whole; as the row name says, its binary key holds a NUL byte.
        QFile cleAvecNul(Tests::fixtures(u"plist/cle-avec-nul.bplist"_s));
        QVERIFY(cleAvecNul.open(QIODevice::ReadOnly));
        QTest::newRow("clé binaire contenant NUL") << cleAvecNul.readAll();
        // repeated(1) keeps the one outer array, so the root nests 100,001 arrays.
        QTest::newRow("imbrication profonde") << "<plist><array>"_ba.repeated(1) + "<array>"_ba.repeated(100000)
                                                     + "</array>"_ba.repeated(100000) + "</array></plist>"_ba;
        // 129 levels with no plist element must fail, while 128 levels read in lisibles.
        QTest::newRow("XML à 129 niveaux") << "<array>"_ba.repeated(129) + "</array>"_ba.repeated(129);

        QTest::newRow("fermetures dans un commentaire") << fermeturesCachees("<!-- ", " -->");
        QTest::newRow("fermetures dans une section CDATA") << fermeturesCachees("<string><![CDATA[", "]]></string>");
        QTest::newRow("fermetures dans une instruction") << fermeturesCachees("<?x ", " ?>");
        QTest::newRow("fermetures entre guillemets d'une instruction")
            << fermeturesCachees("<?x a=\"?>", "\" ?>");
        QTest::newRow("fermetures dans le DOCTYPE") << fermeturesCachees("<!DOCTYPE plist [ ", " ]>");
        QTest::newRow("fermetures dans un attribut") << fermeturesCachees("<array a=\"", "\">");

        // 19 doublings expand to 2^19 = 524,288 leaves and 40 to 2^40, about 1.1 × 10^12, from a
        // document of a few hundred bytes; both must be refused, while 16 doublings (65,536
        // leaves) still read in lisibles.
        QTest::newRow("références doublées 19 fois") << binaireDoublant(19);
        QTest::newRow("références doublées 40 fois") << binaireDoublant(40);
        // Counting the root, 128 links nest 129 arrays and must fail; 127 links nest 128 and read
        // in lisibles.
        QTest::newRow("chaîne partagée de 128") << chainePartagee(128);
        QTest::newRow("chaîne partagée de 200 000") << chainePartagee(200000);
    }

    void illisible()
    {
        QFETCH(QByteArray, octets);
        // lireCles must also refuse each of these documents, so it never accepts what the full
        // reading rejects.
        QCOMPARE(lirePropriete(octets), std::nullopt);
        QCOMPARE(lireCles(octets, clesChoisies), std::nullopt);
    }

    // Comments, CDATA sections, instructions, the DOCTYPE and attributes may hold anything, tags
    // included; real files that use them still read.
    void lisibles_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<qsizetype>("elements"); // of the root
        // Each row's second value counts the root's direct members: entries of a dictionary, items
        // of an array. Read as tags, the 200 comments would open 400 unbalanced containers;
        // skipped, they leave a dictionary of one key.
        QTest::newRow("balises dans des commentaires")
            << entete + "<dict>" + "<!-- <array> <dict> -->"_ba.repeated(200)
                   + "<key>a</key><string>b</string></dict></plist>"
            << qsizetype(1);
        QTest::newRow("balises dans des sections CDATA")
            << entete + "<array>" + "<string><![CDATA[<array>]]></string>"_ba.repeated(200) + "</array></plist>"
            << qsizetype(200);
        // The instruction stands before the header, so the document opens with two instructions,
        // and its root array has one member.
        QTest::newRow("balises dans une instruction")
            << "<?x " + "<array>"_ba.repeated(200) + "?>" + entete + "<array><true/></array></plist>" << qsizetype(1);
        // The DOCTYPE's internal subset declares an entity whose value is 200 dict tags; the root
        // dictionary stays empty.
        QTest::newRow("balises dans le DOCTYPE")
            << "<!DOCTYPE plist [ <!ENTITY a \"" + "<dict>"_ba.repeated(200) + "\"> ]><plist><dict/></plist>"
            << qsizetype(0);
        QTest::newRow("balises dans un attribut")
            << "<plist><array a=\"" + "<array>"_ba.repeated(200) + "\"><false/></array></plist>" << qsizetype(1);
        QTest::newRow("XML à 128 niveaux") << "<array>"_ba.repeated(128) + "</array>"_ba.repeated(128) << qsizetype(1);
        QTest::newRow("binaire à 128 niveaux") << binaireImbrique(128) << qsizetype(1);
        // One value object shared by 1000 entries must still read, each entry expanded, giving
        // 1000 members.
        QTest::newRow("textes partagés") << textesPartages(1000) << qsizetype(1000);
        // Two members at the root, each holding the rest of the chain; 2^16 = 65,536 leaves once
        // expanded.
        QTest::newRow("références doublées 16 fois") << binaireDoublant(16) << qsizetype(2);
        QTest::newRow("chaîne partagée de 127") << chainePartagee(127) << qsizetype(127);
    }

    void lisibles()
    {
        QFETCH(QByteArray, octets);
        QFETCH(qsizetype, elements);
        const auto racine = lirePropriete(octets);
        QVERIFY(racine);
        // The root is either a map or a list here; toList on any other kind gives an empty list
        // and so a count of 0.
        const qsizetype lus = racine->metaType().id() == QMetaType::QVariantMap ? racine->toMap().size()
                                                                                  : racine->toList().size();
        QCOMPARE(lus, elements);
    }

    // Some keys of a document, as the whole reading gives them, or nothing where it gives nothing.
    void cles_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::newRow("XML") << ecrirePropriete(arbre(), FormatPropriete::xml);
        QTest::newRow("binaire") << ecrirePropriete(arbre(), FormatPropriete::binaire);
        // texte appears twice with values of different kinds; lireCles must keep the same one the
        // full reading keeps.
        QTest::newRow("clé répétée") << entete + "<dict><key>texte</key><string>a</string><key>texte</key><integer>2</integer>"
                                                  "<key>liste</key><array/></dict></plist>";
        QTest::newRow("clé vide") << entete + "<dict><key></key><string>a</string><key>vide</key><dict/></dict></plist>";
        // A key tag inside an array is malformed away from the chosen keys; whatever
        // lireDictionnaire decides, lireCles must decide the same.
        QTest::newRow("clé hors d'un dictionnaire, ailleurs")
            << entete + "<dict><key>texte</key><string>a</string><key>x</key><array><key>k</key></array></dict></plist>";
        // With an array root lireDictionnaire gives nothing, so lireCles must too.
        QTest::newRow("racine tableau") << ecrirePropriete(QVariantList{u"texte"_s}, FormatPropriete::xml);
        QTest::newRow("dictionnaire vide") << entete + "<dict/></plist>";
        // Read without libplist where the form is plain, by libplist otherwise: the same either way.
        const auto simple = [](const QByteArray &corps) { return "<plist><dict>" + corps + "</dict></plist>"; };
        // The character reference &#101; spells e, so t&#101;xte collides with texte once decoded,
        // and the second value tests all five predefined entities.
        QTest::newRow("entités nommées") << simple("<key>t&#101;xte</key><string>a</string>"
                                                   "<key>texte</key><string>&lt;&amp;&gt;&quot;&apos;</string>");
        QTest::newRow("référence de caractère") << simple("<key>texte</key><string>&#65;</string>");
        // A QString drops one leading byte-order mark, so these keys read as "texte" and "".
        QTest::newRow("clés ouvertes par une marque d'ordre")
            << simple("<key>texte</key><string>a</string><key>\xEF\xBB\xBFtexte</key><string>b</string>"
                      "<key>\xEF\xBB\xBF</key><integer>1</integer><key>\xEF\xBB\xBF\xEF\xBB\xBFvide</key><true/>");
        // libplist keeps a repeated key where it first stood, with its last value; of the two keys
        // that read as "texte", the one that stood later wins.
        QTest::newRow("clé répétée autour de sa copie marquée")
            << simple("<key>texte</key><string>a</string><key>\xEF\xBB\xBFtexte</key><string>b</string>"
                      "<key>texte</key><string>c</string>");
        QTest::newRow("copie marquée répétée autour de la clé")
            << simple("<key>\xEF\xBB\xBFtexte</key><string>a</string><key>texte</key><string>b</string>"
                      "<key>\xEF\xBB\xBFtexte</key><integer>3</integer><key>\xEF\xBB\xBF</key><false/><key></key><false/>"
                      "<key>\xEF\xBB\xBF</key><true/>");
        // &nbsp; is not one of XML's five predefined entities; it stands under an unchosen key,
        // and lireCles must still agree with the full reading on whether the document reads.
        QTest::newRow("entité inconnue ailleurs") << simple("<key>texte</key><string>a</string><key>x</key><string>&nbsp;</string>");
        QTest::newRow("esperluette seule") << simple("<key>texte</key><string>a & b</string>");
        // A leading zero, a 0x prefix, and 20 digits, more than 64 bits can hold: both readings
        // must treat each alike.
        QTest::newRow("entiers") << simple("<key>texte</key><integer>-42</integer><key>vide</key><integer>010</integer>"
                                           "<key>liste</key><integer>0x1F</integer><key></key><integer>99999999999999999999</integer>");
        QTest::newRow("booléens et textes vides") << simple("<key>texte</key><true/><key>vide</key><string/>"
                                                            "<key>liste</key><string></string><key></key><false/>");
        // Carriage returns, alone or before a line feed, must come through both readings the same
        // way.
        QTest::newRow("fins de ligne gardées") << simple("<key>texte</key><string>a\r\nb\rc</string>");
        QTest::newRow("clé répétée d'une autre sorte") << simple("<key>texte</key><string>a</string><key>texte</key><real>1.5</real>");
        QTest::newRow("autres sortes ailleurs") << simple("<key>r</key><real>-1.5e3</real><key>d</key><date>2024-01-02T03:04:05Z</date>"
                                                          "<key>o</key><data>AAEC\n/w==</data><key>texte</key><string>a</string>");
        QTest::newRow("formes libres ailleurs") << simple("<key>r</key><real>1.5x</real><key>d</key><date>hier</date>"
                                                          "<key>o</key><data>!!</data><key>texte</key><string>a</string>");
        QTest::newRow("commentaire") << simple("<key>texte</key><!-- x --><string>a</string>");
        QTest::newRow("guillemet seul dans le DOCTYPE")
            << "<!DOCTYPE plist PUBLIC x\">\n<plist version=\"1.0\"><dict><key>texte</key><string>a</string></dict></plist>"_ba;
        QTest::newRow("crochets dans un texte") << simple("<key>texte</key><string>a]]>b>c</string>");
        QTest::newRow("section CDATA") << simple("<key>texte</key><string><![CDATA[<a>]]></string>");
        QTest::newRow("attribut") << simple("<key>texte</key><string x=\"1\">a</string>");
        QTest::newRow("clé sans valeur") << simple("<key>texte</key><string>a</string><key>vide</key>");
        QTest::newRow("deux clés de suite") << simple("<key>texte</key><key>vide</key><string>a</string>");
        QTest::newRow("clé dans un tableau") << simple("<key>liste</key><array><key>k</key></array><key>texte</key><string>a</string>");
        QTest::newRow("suite après la fin") << simple("<key>texte</key><string>a</string>") + "<plist/>";
        // QByteArray(1, '\0') puts a real NUL byte in the text, which a string literal would have
        // ended at.
        QTest::newRow("NUL dans un texte") << simple("<key>texte</key><string>a") + QByteArray(1, '\0') + "b</string></dict></plist>";
        QTest::newRow("UTF-8 invalide") << simple("<key>texte</key><string>\xC3\x28</string>");
        QTest::newRow("valeur conteneur") << simple("<key>texte</key><array><string>a</string></array><key>vide</key><dict/>");
        // 127 arrays under the root dictionary make 128 levels, the most that reads; the last row
        // adds one more.
        QTest::newRow("imbrication au plus") << simple("<key>liste</key>" + "<array>"_ba.repeated(127) + "</array>"_ba.repeated(127)
                                                       + "<key>texte</key><string>a</string>");
        // The same for binary documents.
        const auto binaire = [](const std::function<QList<std::pair<quint64, quint64>>(ListeBinaireDeTest &)> &entrees,
                                int tailleReference = 4) {
            ListeBinaireDeTest liste(tailleReference);
            const QList<std::pair<quint64, quint64>> paires = entrees(liste);
            return liste.assembler(liste.ajouter(liste.dictionnaire(paires)));
        };
        // Adds the name as a text object and returns its reference, for use as a key or a value.
        const auto cle = [](ListeBinaireDeTest &l, QByteArrayView nom) { return l.ajouter(ListeBinaireDeTest::texte(nom)); };
        // One marker byte holding 0x60 ORed with the unit count, then each 16-bit unit high byte
        // first.
        const auto utf16 = [](std::initializer_list<quint16> unites) {
            QByteArray objet(1, char(0x60 | int(unites.size())));
            for (const quint16 u : unites)
                objet += char(u >> 8), objet += char(u & 0xFF);
            return objet;
        };
        QTest::newRow("binaire : clé répétée") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "texte"), cle(l, "a")}, {cle(l, "texte"), cle(l, "b")}};
        });
        QTest::newRow("binaire : entiers et booléens") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{
                {cle(l, "texte"), l.ajouter(QByteArray::fromHex("13fffffffffffffffe"))},
                {cle(l, "vide"), l.ajouter(QByteArray::fromHex("12ffffffff"))},
                {cle(l, "liste"), l.ajouter(QByteArray::fromHex("09"))},
                {cle(l, ""), l.ajouter(QByteArray::fromHex("14000000000000000000000000000000ff"))}};
        });
        QTest::newRow("binaire : texte UTF-16 demandé") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "texte"), l.ajouter(utf16({0x00e9, 0x0041}))}};
        });
        // 0xd800 with no low surrogate after it is not valid UTF-16; it sits under an unchosen
        // key.
        QTest::newRow("binaire : surrogat seul ailleurs") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "x"), l.ajouter(utf16({0xd800, 0x0041}))},
                                                      {cle(l, "texte"), cle(l, "a")}};
        });
        QTest::newRow("binaire : texte UTF-16 vide ailleurs") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "x"), l.ajouter(utf16({}))}, {cle(l, "texte"), cle(l, "a")}};
        });
        // The key vide is written in UTF-16 and must match the chosen key spelled in ASCII.
        QTest::newRow("binaire : clé UTF-16") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{l.ajouter(utf16({'v', 'i', 'd', 'e'})), cle(l, "a")}};
        });
        QTest::newRow("binaire : texte non ASCII") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "texte"), l.ajouter("\x52\xc3\xa9"_ba)}};
        });
        QTest::newRow("binaire : null et UID ailleurs") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "n"), l.ajouter(QByteArray(1, '\0'))},
                                                      {cle(l, "u"), l.ajouter(QByteArray::fromHex("8001"))},
                                                      {cle(l, "texte"), cle(l, "a")}};
        });
        // The binary counterpart of the XML rows with a byte-order mark opening a key.
        QTest::newRow("binaire : clé ouverte par une marque d'ordre") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "texte"), cle(l, "a")}, {cle(l, "\xEF\xBB\xBFtexte"), cle(l, "b")}};
        });
        QTest::newRow("binaire : références de 3 octets") << binaire([&](ListeBinaireDeTest &l) {
            return QList<std::pair<quint64, quint64>>{{cle(l, "texte"), cle(l, "a")}};
        }, 3);
        // One level past the imbrication au plus row: 129 levels.
        QTest::newRow("imbrication de trop") << simple("<key>liste</key>" + "<array>"_ba.repeated(128) + "</array>"_ba.repeated(128)
                                                       + "<key>texte</key><string>a</string>");
    }

    void cles()
    {
        QFETCH(QByteArray, octets);
        const auto tout = lireDictionnaire(octets);
        const auto choisies = lireCles(octets, clesChoisies);
        // Both readings must succeed or fail together; when both fail there is nothing more to
        // compare.
        QCOMPARE(choisies.has_value(), tout.has_value());
        if (!tout)
            return;
        // Built from the full reading: each chosen key the dictionary holds, with its value; keys
        // it lacks are left out, not mapped to an empty value.
        QVariantMap attendues;
        for (const char *cle : clesChoisies) {
            if (tout->contains(QString::fromUtf8(cle)))
                attendues.insert(QString::fromUtf8(cle), tout->value(QString::fromUtf8(cle)));
        }
        QCOMPARE(*choisies, attendues);
    }

    void racineQuiNEstPasUnDictionnaire()
    {
        const QByteArray liste = ecrirePropriete(QVariantList{u"a"_s}, FormatPropriete::xml);
        // The array root reads as a property list but not as a dictionary.
        QVERIFY(lirePropriete(liste));
        QCOMPARE(lireDictionnaire(liste), std::nullopt);
    }

    void fichiers()
    {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Info.plist"_s);
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written in binary form, the file must read back as a dictionary.
        f.write(ecrirePropriete(arbre(), FormatPropriete::binaire));
        f.close();
        QVERIFY(lireFichierDictionnaire(chemin));

        const QString tube = dossier.filePath(u"tube.plist"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
        // A pipe, the directory itself and a missing file all give nothing.
        QCOMPARE(lireFichierDictionnaire(tube), std::nullopt);
        QCOMPARE(lireFichierDictionnaire(dossier.path()), std::nullopt);
        QCOMPARE(lireFichierDictionnaire(dossier.filePath(u"absent.plist"_s)), std::nullopt);

        const QString gros = dossier.filePath(u"gros.plist"_s);
        QFile g(gros);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // resize pads the file with zero bytes to 8,388,609 bytes, one past 8 MiB; reading it must
        // give nothing.
        g.resize(8 * 1024 * 1024 + 1);
        g.close();
        QCOMPARE(lireFichierPropriete(gros), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestListePropriete)
#include "tst_listepropriete.moc"
