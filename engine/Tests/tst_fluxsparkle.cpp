#include "Installees/FluxSparkle.h"

#include "FichiersDeTest.h"
#include "Finir.h"
#include "ReseauFactice.h"
#include "SupportTests.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(ReponseSource)

namespace {

const QByteArray entete = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<rss version=\"2.0\" xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\">\n"
                          "<channel><title>Exemple</title>\n"_ba;

QByteArray flux(const QByteArray &items)
{
    return entete + items + "\n</channel></rss>\n"_ba;
}

// An item with its version, and whatever else it needs, as elements.
QByteArray item(const QByteArray &version, const QByteArray &reste = {})
{
    return "<item><sparkle:version>"_ba + version + "</sparkle:version>"_ba + reste + "</item>\n"_ba;
}

QByteArray fixture(const QString &nom)
{
    return Tests::lireFichier(Tests::fixtures(nom));
}

QString texte(const std::optional<VersionProposee> &proposee)
{
    return proposee ? proposee->version + u" / "_s + proposee->affichage : u"rien"_s;
}

} // namespace

class TestFluxSparkle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void meilleur_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("attendu"); // "version / affichage", or "rien"
        const QByteArray court2 = "<sparkle:shortVersionString>2.0</sparkle:shortVersionString>"_ba;

        QTest::newRow("canal bêta ignoré") << item("1.0") + item("2.0", "<sparkle:channel>Beta</sparkle:channel>")
                                           << u"1.0 / 1.0"_s;
        QTest::newRow("canal Stable") << item("1.0") + item("2.0", "<sparkle:channel>Stable</sparkle:channel>")
                                      << u"2.0 / 2.0"_s;
        QTest::newRow("autres canaux stables")
            << item("1.0", "<sparkle:channel>production</sparkle:channel>")
                + item("2.0", "<sparkle:channel> RELEASE </sparkle:channel>")
                + item("3.0", "<sparkle:channel>nightly</sparkle:channel>")
            << u"2.0 / 2.0"_s;
        QTest::newRow("os windows ignoré") << item("1.0") + item("2.0", "<sparkle:os>windows</sparkle:os>")
                                           << u"1.0 / 1.0"_s;
        QTest::newRow("os macOS") << item("1.0") + item("2.0", "<sparkle:os>macOS</sparkle:os>") << u"2.0 / 2.0"_s;
        QTest::newRow("os en attribut de l'enclosure")
            << item("1.0") + item("2.0", "<enclosure url=\"https://x.test/a.zip\" sparkle:os=\"windows\"/>")
            << u"1.0 / 1.0"_s;
        QTest::newRow("système minimum")
            << item("1.0", "<sparkle:minimumSystemVersion>14</sparkle:minimumSystemVersion>")
                + item("2.0", "<sparkle:minimumSystemVersion>15.3</sparkle:minimumSystemVersion>")
                + item("3.0", "<sparkle:minimumSystemVersion>15.4</sparkle:minimumSystemVersion>")
            << u"2.0 / 2.0"_s;
        QTest::newRow("système minimum incomparable")
            << item("1.0") + item("2.0", "<sparkle:minimumSystemVersion>2024.1</sparkle:minimumSystemVersion>")
            << u"2.0 / 2.0"_s;
        QTest::newRow("le plus récent, où qu'il soit") << item("120") + item("130") + item("125") << u"130 / 130"_s;
        QTest::newRow("égalité : le premier")
            << item("130", "<sparkle:shortVersionString>1.3 a</sparkle:shortVersionString>")
                + item("130", "<sparkle:shortVersionString>1.3 b</sparkle:shortVersionString>")
            << u"130 / 1.3 a"_s;
        QTest::newRow("attributs de l'enclosure")
            << "<item><enclosure url=\"https://x.test/a.zip\" sparkle:version=\"200\" "
               "sparkle:shortVersionString=\"2.0\"/></item>"_ba
            << u"200 / 2.0"_s;
        QTest::newRow("élément après l'enclosure")
            << "<item><enclosure sparkle:version=\"200\"/><sparkle:version>201</sparkle:version></item>"_ba
            << u"201 / 201"_s;
        QTest::newRow("élément avant l'enclosure")
            << "<item><sparkle:version>201</sparkle:version>"
               "<enclosure sparkle:version=\"200\" sparkle:shortVersionString=\"2.0\"/></item>"_ba
            << u"201 / 2.0"_s;
        QTest::newRow("élément vide après l'enclosure")
            << item("1.0") + "<item><enclosure sparkle:version=\"200\"/><sparkle:version> </sparkle:version></item>"_ba
            << u"1.0 / 1.0"_s;
        QTest::newRow("enclosures des deltas")
            << "<item><sparkle:deltas><enclosure sparkle:version=\"500\" sparkle:shortVersionString=\"5.0\"/>"
               "</sparkle:deltas><enclosure sparkle:version=\"400\" sparkle:shortVersionString=\"4.0\"/></item>"_ba
            << u"400 / 4.0"_s;
        QTest::newRow("versions des deltas")
            << item("1.0") + "<item><sparkle:deltas><sparkle:version>9.0</sparkle:version></sparkle:deltas></item>"_ba
            << u"1.0 / 1.0"_s;
        QTest::newRow("mise à jour informative")
            << "<item><sparkle:informationalUpdate><sparkle:version>900</sparkle:version>"
               "<sparkle:shortVersionString>9.0</sparkle:shortVersionString></sparkle:informationalUpdate>"
               "<sparkle:version>410</sparkle:version></item>"_ba
                + "<item><sparkle:informationalUpdate><sparkle:version>950</sparkle:version>"
                  "</sparkle:informationalUpdate></item>"_ba
            << u"410 / 410"_s;
        QTest::newRow("blancs autour des textes")
            << "<item><sparkle:version>\n   2.0\t</sparkle:version><sparkle:shortVersionString>\n Deux "
               "</sparkle:shortVersionString></item>"_ba
            << u"2.0 / Deux"_s;
        QTest::newRow("section CDATA") << item("<![CDATA[2.0]]>", court2) << u"2.0 / 2.0"_s;
        QTest::newRow("préfixe tel qu'écrit")
            << item("1.0")
                + "<item xmlns:sp=\"https://exemple.com/xml-namespaces/sparkle\"><sp:version>9.0</sp:version></item>"_ba
            << u"1.0 / 1.0"_s;
        QTest::newRow("sans version lisible en tête") << item("beta") + item("2.0") + item("1.0") << u"2.0 / 2.0"_s;
        QTest::newRow("aucune version lisible") << item("nightly-a") + item("nightly-b") << u"nightly-a / nightly-a"_s;
        QTest::newRow("aucun item") << QByteArray() << u"rien"_s;
        QTest::newRow("seulement des items écartés")
            << item("2.0", "<sparkle:channel>beta</sparkle:channel>") + item("", "<sparkle:channel>beta</sparkle:channel>")
            << u"rien"_s;
    }

    void meilleur()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, attendu);
        QCOMPARE(texte(FluxSparkle::meilleur(flux(items), u"15.3.0"_s)), attendu);
    }

    // The page of a version is its own item's link, never the channel's.
    void lienDeLItemChoisi_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("lien");

        QTest::newRow("celui de l'item choisi")
            << item("1.0", "<link>https://x.test/1</link>") + item("2.0", "<link> https://x.test/2 </link>")
            << u"https://x.test/2"_s;
        QTest::newRow("aucun") << item("2.0") << QString();
    }

    void lienDeLItemChoisi()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, lien);
        const QByteArray document = entete + "<link>https://x.test/canal</link>"_ba + items + "</channel></rss>"_ba;
        const auto choisi = FluxSparkle::meilleurElement(document, u"15.3.0"_s);
        QVERIFY(choisi);
        QCOMPARE(choisi->lien, lien);
    }

    // Whatever the fault, the items finished before it count and the one being read does not.
    void documentFautif_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("attendu");
        const QByteArray debut = entete + item("1.0");

        QTest::newRow("coupé dans le troisième item") << fixture(u"appcast-coupe.xml"_s) << u"220 / 2.2"_s;
        QTest::newRow("coupé dans un item déjà lu") << debut + "<item><sparkle:version>5.0</sparkle:version>"_ba
                                                   << u"1.0 / 1.0"_s;
        QTest::newRow("balise fermante fausse")
            << debut + "<item><sparkle:version>5.0</sparkle:version></itme></channel></rss>"_ba << u"1.0 / 1.0"_s;
        QTest::newRow("UTF-8 invalide") << debut + "<item><title>\xC3\x28</title><sparkle:version>5.0</sparkle:version></item>"_ba
                                        << u"1.0 / 1.0"_s;
        QTest::newRow("UTF-8 invalide après une marque d'ordre")
            << "\xEF\xBB\xBF"_ba + debut + "<item><sparkle:version>5.0\xFF</sparkle:version></item>"_ba
            << u"1.0 / 1.0"_s;
        QTest::newRow("Latin-1 déclaré")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel>"_ba + item("1.0")
                + item("2.0", "<title>caf\xE9</title>") + "</channel></rss>"_ba
            << u"2.0 / 2.0"_s;
        QTest::newRow("entité non déclarée") << debut + "<item><title>&x;</title><sparkle:version>5.0</sparkle:version></item>"_ba
                                             << u"1.0 / 1.0"_s;
        QTest::newRow("imbrication profonde") << debut + "<item>"_ba + QByteArray("<a>").repeated(100000)
                                              << u"1.0 / 1.0"_s;
        QTest::newRow("pas du XML") << "{\"version\":\"1.0\"}"_ba << u"rien"_s;
        QTest::newRow("vide") << QByteArray() << u"rien"_s;
        QTest::newRow("type de document sans entités")
            << "<?xml version=\"1.0\"?><!DOCTYPE rss><rss><channel>"_ba + item("1.0") + "</channel></rss>"_ba
            << u"1.0 / 1.0"_s;
    }

    void documentFautif()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QString, attendu);
        QCOMPARE(texte(FluxSparkle::meilleur(octets, u"15.3.0"_s)), attendu);
    }

    // Declared entities could make a few bytes stand for gigabytes of text, nested or not.
    void entitesDeclarees_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QByteArray references;
        for (int i = 0; i < 5000; ++i)
            references += "&a;";
        QTest::newRow("imbriquées") << fixture(u"appcast-entites.xml"_s);
        QTest::newRow("répétées") << "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \""_ba + QByteArray(4000, 'x')
                + "\">]><rss><channel><item><title>"_ba + references
                + "</title><sparkle:version>1.0</sparkle:version></item></channel></rss>"_ba;
        QTest::newRow("déclarées par une entité paramètre")
            << "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY % p \"<!ENTITY a 'x'>\"> %p;]>"
               "<rss><channel><item><title>&a;</title><sparkle:version>1.0</sparkle:version></item></channel></rss>"_ba;
    }

    void entitesDeclarees()
    {
        QFETCH(QByteArray, octets);
        QVERIFY(!octets.isEmpty());
        QCOMPARE(texte(FluxSparkle::meilleur(octets, u"15.3.0"_s)), u"rien"_s);
    }

    void chercher_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<std::optional<QByteArray>>("reponse");
        QTest::addColumn<ReponseSource>("attendue");
        QTest::addColumn<bool>("demandee");
        const std::optional<QByteArray> appcast = flux(item("1.0") + item("2.0"));
        const ReponseSource trouvee = ReponseSource::trouvee(VersionProposee{u"2.0"_s, u"2.0"_s, std::nullopt});

        QTest::newRow("https") << u"https://exemple.test/appcast.xml"_s << appcast << trouvee << true;
        QTest::newRow("http jamais lu") << u"http://exemple.test/appcast.xml"_s << appcast << ReponseSource::absente()
                                        << false;
        QTest::newRow("HTTPS en capitales") << u"HTTPS://exemple.test/appcast.xml"_s << appcast
                                            << ReponseSource::absente() << false;
        QTest::newRow("blanc en tête") << u" https://exemple.test/appcast.xml"_s << appcast << ReponseSource::absente()
                                       << false;
        QTest::newRow("pas une adresse") << u"https://[::1/appcast.xml"_s << appcast << ReponseSource::absente()
                                         << false;
        QTest::newRow("requête en échec") << u"https://exemple.test/appcast.xml"_s << std::optional<QByteArray>()
                                          << ReponseSource::erreur() << true;
        QTest::newRow("réponse illisible") << u"https://exemple.test/appcast.xml"_s << std::optional("<html>"_ba)
                                           << ReponseSource::absente() << true;
    }

    void chercher()
    {
        QFETCH(QString, adresse);
        QFETCH(std::optional<QByteArray>, reponse);
        QFETCH(ReponseSource, attendue);
        QFETCH(bool, demandee);
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        reseau->repondreATout(reponse);

        const std::optional<ReponseSource> obtenue = Tests::finir(FluxSparkle::chercher(adresse, reseau)).valeur;
        QCOMPARE(reseau->demandes(), demandee ? QList<QUrl>{QUrl(adresse)} : QList<QUrl>());
        QVERIFY(obtenue == attendue);
    }
};

QTEST_GUILESS_MAIN(TestFluxSparkle)
#include "tst_fluxsparkle.moc"
