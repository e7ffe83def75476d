/*
 * Tests SourceAppStore's version lookups against a scripted fake network. Service plays the lookup
 * service: it parses each request's query, answers from per-storefront tables and can fail chosen
 * storefronts or identifiers, while the fake network records every URL sent. The tests cover
 * reading response JSON into versions keyed by identifier, and how queries are built and encoded.
 * They also cover batches of twenty, the fallback to the default storefront for identifiers a
 * country did not know, how a failed batch turns into errors, and that only one request is in
 * flight at a time.
 */
#include "Finir.h"
#include "ReseauFactice.h"

#include "Installees/SourceAppStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;

using Versions = QHash<QString, VersionProposee>;
Q_DECLARE_METATYPE(Versions)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ReponseSource::Cas)

namespace {

// Only the lookup host is set; each request is checked against this URL's scheme and host, with
// the path /lookup.
const Hotes hotes{.rechercheAppStore = QUrl(u"https://lookup.test"_s)};

// The service as the tests see it: for each storefront ("" is the default one), the versions it
// knows by identifier as the caller writes it.
struct Service {
    // Maps a storefront, as the still-encoded "country" value, to a table from identifier to
    // version text; the key "" is the storefront asked without a country.
    QHash<QString, QHash<QString, QString>> parVitrine;
    // Storefronts whose every request fails with a bad server response.
    QSet<QString> vitrinesEnPanne;
    // A request that asks any of these fails, whatever the storefront.
    QSet<QString> identifiantsEnPanne;

    // Wraps results in the {"results":[...]} envelope the reader expects, in compact form.
    static QByteArray reponse(const QJsonArray &resultats)
    {
        return QJsonDocument(QJsonObject{{u"results"_s, resultats}}).toJson(QJsonDocument::Compact);
    }

    // Reads the query: "id" or "bundleId" names the list and sets the key to answer with, each
    // comma-separated item is percent-decoded, and "country" picks the storefront, with "" when it
    // is absent. For example "bundleId=a%2Bb&entity=desktopSoftware" looks up "a+b" in storefront
    // "".
    ReseauFactice::Reponse operator()(const QUrl &url) const
    {
        QString cle;
        QStringList identifiants;
        QString vitrine;
        for (const QString &paire : url.query(QUrl::FullyEncoded).split(u'&')) {
            const QString nom = paire.section(u'=', 0, 0);
            const QString valeur = paire.section(u'=', 1);
            if (nom == u"id" || nom == u"bundleId") {
                cle = nom;
                // Splitting before decoding keeps an encoded comma (%2C) inside a single
                // identifier.
                for (const QString &brut : valeur.split(u','))
                    identifiants.append(QUrl::fromPercentEncoding(brut.toUtf8()));
            } else if (nom == u"country") {
                vitrine = valeur;
            }
        }
        const bool enPanne = std::any_of(identifiants.cbegin(), identifiants.cend(),
                                         [this](const QString &id) { return identifiantsEnPanne.contains(id); });
        // One failing identifier or storefront fails the whole request, so every identifier in
        // that batch is affected.
        if (enPanne || vitrinesEnPanne.contains(vitrine))
            return ErreurReseau::Cas::badServerResponse;
        const auto connues = parVitrine.value(vitrine);
        QJsonArray resultats;
        for (const QString &identifiant : identifiants) {
            const auto version = connues.constFind(identifiant);
            // Identifiers the storefront does not know are left out of the results.
            if (version == connues.cend())
                continue;
            QJsonObject resultat{{u"version"_s, *version}};
            // By id the answer carries a numeric trackId; by bundle it carries the identifier in
            // lowercase, so the client must map answers back to the caller's own spelling.
            if (cle == u"id")
                resultat.insert(u"trackId"_s, identifiant.toLongLong());
            else
                resultat.insert(u"bundleId"_s, identifiant.toLower());
            resultats.append(resultat);
        }
        return reponse(resultats);
    }
};

// Returns the decoded identifiers of a request, taking the list from the first query parameter,
// which is where every query these tests expect puts it.
QStringList identifiantsDe(const QUrl &url)
{
    const QString requete = url.query(QUrl::FullyEncoded);
    const QString liste = requete.section(u'&', 0, 0).section(u'=', 1);
    QStringList identifiants;
    for (const QString &brut : liste.split(u','))
        identifiants.append(QUrl::fromPercentEncoding(brut.toUtf8()));
    return identifiants;
}

// Decimal identifiers counting up from debut: numeros(21, 5) gives "21" to "25".
QStringList numeros(int debut, int nombre)
{
    QStringList liste;
    for (int i = debut; i < debut + nombre; ++i)
        liste.append(QString::number(i));
    return liste;
}

QHash<QString, QString> versionsPour(const QStringList &identifiants, const QString &version)
{
    QHash<QString, QString> versions;
    for (const QString &identifiant : identifiants)
        versions.insert(identifiant, version);
    return versions;
}

// Runs the lookup to completion; a task that ends without a value aborts the run, since every
// caller here expects an answer.
QHash<QString, ReponseSource> chercherTous(std::shared_ptr<ReseauFactice> reseau, QStringList identifiants,
                                           std::optional<QString> pays, bool iPhone, bool parId)
{
    auto issue = finir(SourceAppStore::chercherTous(identifiants, pays, reseau, iPhone, parId, hotes));
    if (!issue.valeur)
        qFatal("chercherTous did not answer");
    return *issue.valeur;
}

// A found response whose two version fields both hold version; trackId is set only for lookups by
// id.
ReponseSource trouvee(const QString &version, std::optional<qint64> trackId = std::nullopt)
{
    return ReponseSource::trouvee(VersionProposee{version, version, trackId});
}

} // namespace

class TestSourceAppStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lire_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("parId");
        QTest::addColumn<Versions>("attendu");
        const Versions rien;
        const VersionProposee v12{u"1.2"_s, u"1.2"_s, 42};

        // Each malformed envelope yields an empty map rather than an error.
        QTest::newRow("pas du JSON") << "<html>"_ba << false << rien;
        QTest::newRow("tableau au sommet") << R"([{"bundleId":"a","version":"1"}])"_ba << false << rien;
        QTest::newRow("sans results") << R"({"resultCount":1})"_ba << false << rien;
        QTest::newRow("results objet") << R"({"results":{"bundleId":"a","version":"1"}})"_ba << false << rien;
        // A single entry that is not an object also discards the valid entry beside it.
        QTest::newRow("un résultat qui n'est pas un objet")
            << R"({"results":[{"bundleId":"a","version":"1"},7]})"_ba << false << rien;
        // By bundle the map key is the lowercased bundleId, and the trackId is kept in the
        // version.
        QTest::newRow("par bundle, clé en minuscules")
            << R"({"results":[{"bundleId":"Com.Example.App","version":"1.2","trackId":42}]})"_ba << false
            << Versions{{u"com.example.app"_s, v12}};
        // By id the key is the decimal trackId, whatever bundleId says.
        QTest::newRow("par id, clé décimale")
            << R"({"results":[{"bundleId":"x","version":"1.2","trackId":42}]})"_ba << true << Versions{{u"42"_s, v12}};
        // By id the trackId must be an integral number; text or 42.5 leaves the entry out.
        QTest::newRow("par id, trackId texte ignoré")
            << R"({"results":[{"version":"1.2","trackId":"42"}]})"_ba << true << rien;
        QTest::newRow("par id, trackId fractionnaire ignoré")
            << R"({"results":[{"version":"1.2","trackId":42.5}]})"_ba << true << rien;
        // By bundle a text trackId does not drop the entry; it only leaves the version without a
        // trackId.
        QTest::newRow("par bundle, trackId texte absent de la version")
            << R"({"results":[{"bundleId":"a","version":"3","trackId":"42"}]})"_ba << false
            << Versions{{u"a"_s, VersionProposee{u"3"_s, u"3"_s, std::nullopt}}};
        QTest::newRow("bundleId non texte") << R"({"results":[{"bundleId":5,"version":"1"}]})"_ba << false << rien;
        // An empty, numeric or missing version gives no entry.
        QTest::newRow("version vide, nombre ou absente")
            << R"({"results":[{"bundleId":"a","version":""},{"bundleId":"b","version":2},{"bundleId":"c"}]})"_ba
            << false << rien;
        // After lowercasing, both keys are "a", and the later entry wins.
        QTest::newRow("le dernier l'emporte")
            << R"({"results":[{"bundleId":"A","version":"1"},{"bundleId":"a","version":"2"}]})"_ba << false
            << Versions{{u"a"_s, VersionProposee{u"2"_s, u"2"_s, std::nullopt}}};
        QTest::newRow("UTF-8 invalide") << "{\"results\":[{\"bundleId\":\"a\xff\",\"version\":\"1\"}]}"_ba << false
                                        << rien;
        // 100,000 nested arrays inside one entry; the expected result is still an empty map.
        QTest::newRow("imbrication profonde")
            << "{\"results\":[{\"bundleId\":\"a\",\"version\":\"1\",\"x\":" + QByteArray(100'000, '[')
                   + QByteArray(100'000, ']') + "}]}"
            << false << rien;
        QTest::newRow("vide") << QByteArray() << true << rien;
    }

    void lire()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, parId);
        QFETCH(Versions, attendu);
        QCOMPARE(parId ? SourceAppStore::lireTousParId(json) : SourceAppStore::lireTous(json), attendu);
    }

    void requetes_data()
    {
        QTest::addColumn<QStringList>("identifiants");
        QTest::addColumn<std::optional<QString>>("pays");
        QTest::addColumn<bool>("iPhone");
        QTest::addColumn<bool>("parId");
        QTest::addColumn<QStringList>("requetes");
        // With a country, that storefront's request comes first, then the same batch without a
        // country because nothing was found; Mac lookups use entity=desktopSoftware.
        QTest::newRow("Mac par bundle dans un pays")
            << QStringList{u"com.a"_s, u"Com.B"_s} << std::optional(u"fr"_s) << false << false
            << QStringList{u"bundleId=com.a,Com.B&entity=desktopSoftware&country=fr"_s,
                           u"bundleId=com.a,Com.B&entity=desktopSoftware"_s};
        // iPhone lookups use entity=software; with no country each batch is asked once.
        QTest::newRow("iPhone par id sans pays") << QStringList{u"12"_s, u"34"_s} << std::optional<QString>() << true
                                                 << true << QStringList{u"id=12,34&entity=software"_s};
        // Exact duplicates are sent once, but identifiers that differ only in case are both kept.
        QTest::newRow("doublon demandé une fois")
            << QStringList{u"com.a"_s, u"com.a"_s, u"COM.A"_s} << std::optional<QString>() << false << false
            << QStringList{u"bundleId=com.a,COM.A&entity=desktopSoftware"_s};
        // Identifiers come from strangers' bundles: none may add or change a key of the query.
        QTest::newRow("identifiants hostiles")
            << QStringList{u"x&country=us"_s, u"a+b"_s, u"c=d"_s, u"e#f"_s, u"g,h"_s, u"i j"_s, u"é%"_s}
            << std::optional<QString>() << false << false
            << QStringList{u"bundleId=x%26country%3Dus,a%2Bb,c%3Dd,e%23f,g%2Ch,i%20j,%C3%A9%25&entity=desktopSoftware"_s};
        // The country is percent-encoded too, so "fr&id=2" cannot add an id key.
        QTest::newRow("pays hostile") << QStringList{u"1"_s} << std::optional(u"fr&id=2"_s) << false << true
                                      << QStringList{u"id=1&entity=desktopSoftware&country=fr%26id%3D2"_s,
                                                     u"id=1&entity=desktopSoftware"_s};
    }

    // Nothing is found, so every storefront is asked: the queries show exactly what is sent.
    void requetes()
    {
        QFETCH(QStringList, identifiants);
        QFETCH(std::optional<QString>, pays);
        QFETCH(bool, iPhone);
        QFETCH(bool, parId);
        QFETCH(QStringList, requetes);
        auto reseau = std::make_shared<ReseauFactice>();
        // An empty service knows nothing, so every identifier is answered absent and every
        // storefront gets asked.
        reseau->repondreParDefaut(Service{});

        const auto reponses = chercherTous(reseau, identifiants, pays, iPhone, parId);

        QStringList envoyees;
        for (const QUrl &url : reseau->demandes()) {
            QCOMPARE(url.scheme(), u"https"_s);
            QCOMPARE(url.host(), u"lookup.test"_s);
            QCOMPARE(url.path(), u"/lookup"_s);
            envoyees.append(url.query(QUrl::FullyEncoded));
        }
        // Compares the fully encoded queries, so parameter order and the encoding of each
        // character are both checked.
        QCOMPARE(envoyees, requetes);
        // erreur as the fallback makes an identifier left out of the map fail the comparison.
        for (const QString &identifiant : identifiants)
            QCOMPARE(reponses.value(identifiant, ReponseSource::erreur()), ReponseSource::absente());
        // One answer per distinct identifier: duplicates share one key.
        QCOMPARE(reponses.size(), QSet<QString>(identifiants.begin(), identifiants.end()).size());
    }

    void identifiantHostileRetrouve()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        // The service stores the raw identifier, so a match shows that the client's encoding
        // decodes back to the same text and that the answer is keyed by it.
        reseau->repondreParDefaut(Service{{{u""_s, {{u"a+b&country=us"_s, u"2.0"_s}}}}, {}, {}});
        const auto reponses = chercherTous(reseau, {u"a+b&country=us"_s}, std::nullopt, false, false);
        QCOMPARE(reponses.value(u"a+b&country=us"_s, ReponseSource::erreur()), trouvee(u"2.0"_s));
    }

    void lotsDeVingt()
    {
        // 45 identifiers make batches of 20, 20 and 5; fr knows them all, so no default-storefront
        // request follows.
        const QStringList identifiants = numeros(1, 45);
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut(Service{{{u"fr"_s, versionsPour(identifiants, u"1.0"_s)}}, {}, {}});

        const auto reponses = chercherTous(reseau, identifiants, u"fr"_s, false, true);

        const auto demandes = reseau->demandes();
        QCOMPARE(demandes.size(), 3);
        QCOMPARE(identifiantsDe(demandes[0]), numeros(1, 20));
        QCOMPARE(identifiantsDe(demandes[1]), numeros(21, 20));
        QCOMPARE(identifiantsDe(demandes[2]), numeros(41, 5));
        QCOMPARE(reponses.size(), 45);
        // By id, the answer's trackId is the identifier as a number, here 45.
        QCOMPARE(reponses.value(u"45"_s, ReponseSource::erreur()), trouvee(u"1.0"_s, 45));
    }

    void vitrineParDefautPourLesManquants()
    {
        const QStringList identifiants = numeros(1, 20);
        auto reseau = std::make_shared<ReseauFactice>();
        // One batch of 20: fr knows 1 to 18 at 1.0, and the default storefront knows all 20 at
        // 2.0.
        reseau->repondreParDefaut(Service{{{u"fr"_s, versionsPour(numeros(1, 18), u"1.0"_s)},
                                           {u""_s, versionsPour(identifiants, u"2.0"_s)}},
                                          {}, {}});

        const auto reponses = chercherTous(reseau, identifiants, u"fr"_s, false, true);

        const auto demandes = reseau->demandes();
        QCOMPARE(demandes.size(), 2);
        // Only the two identifiers fr lacked are asked again without a country.
        QCOMPARE(demandes[1].query(QUrl::FullyEncoded), u"id=19,20&entity=desktopSoftware"_s);
        QCOMPARE(reponses.value(u"18"_s, ReponseSource::erreur()), trouvee(u"1.0"_s, 18));
        // 18 keeps fr's 1.0 and 19 gets the default storefront's 2.0, so an answer from the
        // country is not replaced.
        QCOMPARE(reponses.value(u"19"_s, ReponseSource::erreur()), trouvee(u"2.0"_s, 19));
    }

    void sansPaysUneRequeteParLot()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut(Service{});
        // 21 identifiers make batches of 20 and 1, each asked once since there is no country.
        chercherTous(reseau, numeros(1, 21), std::nullopt, true, true);
        QCOMPARE(reseau->demandes().size(), 2);
        for (const QUrl &url : reseau->demandes())
            QVERIFY(!url.query().contains(u"country"_s));
    }

    void casDesBundlesGarde()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        // The service stores the key with its capitals but answers with "com.example.app".
        reseau->repondreParDefaut(Service{{{u""_s, {{u"Com.Example.App"_s, u"3.1"_s}}}}, {}, {}});
        const auto reponses = chercherTous(reseau, {u"Com.Example.App"_s}, std::nullopt, false, false);
        QCOMPARE(reseau->demandes().size(), 1);
        // The identifier is sent in its original case.
        QCOMPARE(identifiantsDe(reseau->demandes().first()), QStringList{u"Com.Example.App"_s});
        // The answer is keyed by the caller's spelling, not by the lowercase one the service
        // returned.
        QCOMPARE(reponses.keys(), QStringList{u"Com.Example.App"_s});
        QCOMPARE(reponses.value(u"Com.Example.App"_s, ReponseSource::erreur()), trouvee(u"3.1"_s));
    }

    void echecsParLot_data()
    {
        QTest::addColumn<bool>("paysEnPanne");
        QTest::addColumn<bool>("defautEnPanne");
        QTest::addColumn<ReponseSource::Cas>("manquants");
        // When a request that was needed fails, identifiers still unknown become erreur rather
        // than absente.
        QTest::newRow("le pays échoue") << true << false << ReponseSource::Cas::erreur;
        QTest::newRow("la vitrine par défaut échoue") << false << true << ReponseSource::Cas::erreur;
        QTest::newRow("tout répond") << false << false << ReponseSource::Cas::absente;
    }

    // Of 25 identifiers, the default storefront knows 15 of the first batch and all 5 of the second.
    void echecsParLot()
    {
        QFETCH(bool, paysEnPanne);
        QFETCH(bool, defautEnPanne);
        QFETCH(ReponseSource::Cas, manquants);
        // The batches are 1 to 20 and 21 to 25; identifiers 16 to 20 are unknown in every
        // storefront.
        Service service{{{u""_s, versionsPour(numeros(1, 15) + numeros(21, 5), u"1.0"_s)}}, {}, {}};
        // Both fr requests fail; the known identifiers are then still found in the default
        // storefront.
        if (paysEnPanne)
            service.vitrinesEnPanne.insert(u"fr"_s);
        // fr now answers the known identifiers itself, which leaves only 16 to 20 for a
        // default-storefront request that fails.
        if (defautEnPanne) {
            // Only the first batch's request in the default storefront fails.
            service.parVitrine[u"fr"_s] = versionsPour(numeros(1, 15) + numeros(21, 5), u"1.0"_s);
            service.vitrinesEnPanne.insert(u""_s);
        }
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut(service);

        const auto reponses = chercherTous(reseau, numeros(1, 25), u"fr"_s, false, true);

        for (int i = 1; i <= 25; ++i) {
            const QString id = QString::number(i);
            // Identifiers 1 to 15 and 21 to 25 are known; 16 to 20 must take the row's expected
            // case.
            const bool connu = i <= 15 || i > 20;
            // The fallback is used only for an identifier the map lacks.
            const ReponseSource reponse = reponses.value(id, ReponseSource::trouvee({}));
            QCOMPARE(reponse.cas(), connu ? ReponseSource::Cas::trouvee : manquants);
        }
    }

    void unLotEnPanneNAffectePasLAutre()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        // Identifier 7 fails any request that contains it; the default storefront knows 1 to 24.
        reseau->repondreParDefaut(Service{{{u""_s, versionsPour(numeros(1, 24), u"1.0"_s)}}, {}, {u"7"_s}});

        const auto reponses = chercherTous(reseau, numeros(1, 25), std::nullopt, false, true);

        // No country, so each of the two batches is asked once and the failed batch is not
        // retried.
        QCOMPARE(reseau->demandes().size(), 2);
        // Every identifier of the failed batch, 1 to 20, is an error, even the ones the service
        // knows.
        QCOMPARE(reponses.value(u"1"_s, ReponseSource::absente()), ReponseSource::erreur());
        QCOMPARE(reponses.value(u"20"_s, ReponseSource::absente()), ReponseSource::erreur());
        QCOMPARE(reponses.value(u"21"_s, ReponseSource::absente()), trouvee(u"1.0"_s, 21));
        // 25 is unknown in a batch that did answer, so it is absent, not an error.
        QCOMPARE(reponses.value(u"25"_s, ReponseSource::erreur()), ReponseSource::absente());
    }

    void uneRequeteALaFois()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut(Service{});
        // Held requests wait until they are released one by one.
        reseau->suspendre(true);
        // 41 identifiers make three batches; nothing is found, so each batch sends a fr request
        // and then a default one, six in all.
        auto tache = SourceAppStore::chercherTous(numeros(1, 41), u"fr"_s, reseau, false, true, hotes);

        for (qsizetype attendues = 1; attendues <= 6; ++attendues) {
            QTRY_COMPARE(reseau->demandes().size(), attendues);
            // Exactly one request is pending at each step, so the next one is sent only after the
            // previous one has answered.
            QCOMPARE(reseau->enAttente(), 1);
            reseau->libererPremiere();
        }
        const auto issue = finir(std::move(tache));
        QVERIFY(issue.valeur);
        QCOMPARE(reseau->demandes().size(), 6);
    }

    // An empty list gives an empty answer without touching the network.
    void listeVide()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        QVERIFY(chercherTous(reseau, {}, u"fr"_s, false, false).isEmpty());
        QVERIFY(reseau->demandes().isEmpty());
    }

    void chercherUneApplicationMac()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut(Service{{{u""_s, {{u"Com.Mac.App"_s, u"5.0"_s}}}}, {}, {}});

        // The single lookup asks by bundle with entity=desktopSoftware; with no country one
        // request is sent.
        const auto trouveeMac = finir(SourceAppStore::chercher(u"Com.Mac.App"_s, std::nullopt, reseau, hotes));
        QCOMPARE(trouveeMac.valeur, std::optional(trouvee(u"5.0"_s)));
        // first() is this call's request; the second lookup below adds to the same recorded list.
        QCOMPARE(reseau->demandes().first().query(QUrl::FullyEncoded),
                 u"bundleId=Com.Mac.App&entity=desktopSoftware"_s);
        // A bundle the service does not know is reported absent, not as an error.
        const auto inconnue = finir(SourceAppStore::chercher(u"com.autre"_s, std::nullopt, reseau, hotes));
        QCOMPARE(inconnue.valeur, std::optional(ReponseSource::absente()));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSourceAppStore)
#include "tst_sourceappstore.moc"
