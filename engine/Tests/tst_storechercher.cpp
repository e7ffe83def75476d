/*
 * Checks VaviVaVidStore::chercher, which takes a list of installed applications and returns, keyed
 * by each application's path, what its version source says: found with a version, absent, or an
 * error. The helpers in the anonymous namespace build the fake answers: an App Store lookup over a
 * table, a Sparkle appcast, a Microsoft property-list feed and a Homebrew index. They also run the
 * coroutine to completion through Tests::finir. Each test tells ReseauFactice what to serve, then
 * checks the result for each application and the exact requests the network saw, in order.
 * ReseauCompteur wraps the fake network to measure how many requests overlap.
 */
#include "Finir.h"
#include "ReseauFactice.h"
#include "StoreDeTest.h"

#include "Installees/CatalogueHomebrew.h"
#include "Installees/SourceMicrosoft.h"
#include "Plateforme/ListePropriete.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tests::appDeTest;
using Tests::ReseauFactice;

namespace {

// Each service gets its own loopback port, so the URLs that the fake network records and answers
// by keep the three services apart.
Hotes hotesDeTest()
{
    Hotes hotes;
    hotes.rechercheAppStore = QUrl(u"http://127.0.0.1:1"_s);
    hotes.catalogueCasks = QUrl(u"http://127.0.0.1:2"_s);
    hotes.fluxMicrosoft = QUrl(u"http://127.0.0.1:3"_s);
    return hotes;
}

// Builds the smallest appcast, with one item whose sparkle:version carries the build and whose
// shortVersionString carries the display, so appcast("210", "2.1") is expected back as version 210
// shown as 2.1.
QByteArray appcast(const QString &version, const QString &court)
{
    return (u"<rss xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\"><channel><item>"
            "<enclosure url=\"https://127.0.0.1/a.zip\" sparkle:version=\""_s
            + version + u"\" sparkle:shortVersionString=\""_s + court + u"\"/></item></channel></rss>"_s)
        .toUtf8();
}

// Serialises a one-entry list in the XML property-list format; the application name is the bundle
// file the feed entry is matched against, so a feed naming Microsoft Word.app answers only for
// Word.
QByteArray fluxMicrosoft(const QString &version, const QString &application)
{
    return Plateforme::ecrirePropriete(
        QVariantList{QVariantMap{{u"Update Version"_s, version}, {u"Application Name"_s, application}}},
        Plateforme::FormatPropriete::xml);
}

// The lookup service over a table of identifier -> version, answering what it holds of each query.
ReseauFactice::Reponse lookup(const QUrl &url, const QHash<QString, QString> &versions)
{
    const QUrlQuery requete(url);
    // A query by track number uses the id parameter and a query by bundle uses bundleId; each
    // carries a comma-separated list of identifiers.
    const bool parId = requete.hasQueryItem(u"id"_s);
    const QString liste = requete.queryItemValue(parId ? u"id"_s : u"bundleId"_s, QUrl::FullyDecoded);
    QJsonArray resultats;
    for (const QString &identifiant : liste.split(u',')) {
        // Bundle identifiers are matched in lower case, so Com.Exemple.Mac finds the entry
        // com.exemple.mac, while track numbers are matched exactly as sent.
        const QString cle = parId ? identifiant : identifiant.toLower();
        // Unknown identifiers are left out of results entirely, so com.exemple.macintrouvable gets
        // no entry and the test expects its application back as absent.
        if (!versions.contains(cle))
            continue;
        QJsonObject resultat{{u"version"_s, versions.value(cle)}};
        // Each result echoes the key that was asked for, trackId as a number or bundleId with its
        // original case, which lets a result be paired with its query.
        if (parId)
            resultat.insert(u"trackId"_s, identifiant.toLongLong());
        else
            resultat.insert(u"bundleId"_s, identifiant);
        resultats.append(resultat);
    }
    return QJsonDocument(QJsonObject{{u"results"_s, resultats}}).toJson();
}

// Expected value for a found version; an empty display falls back to the version, so
// trouvee("2.0") means version and display both 2.0, with no track number.
ReponseSource trouvee(const QString &version, const QString &affichage = {}, std::optional<qint64> trackId = {})
{
    return ReponseSource::trouvee({version, affichage.isEmpty() ? version : affichage, trackId});
}

// Parses a Homebrew catalogue JSON into the shared, read-only index that chercher takes.
std::shared_ptr<const CatalogueHomebrew::Index> index(const QByteArray &json)
{
    return std::make_shared<const CatalogueHomebrew::Index>(CatalogueHomebrew::analyser(json));
}

// Runs chercher to the end against the test hosts; a run that yields no value becomes an empty
// map, which the size check in chaqueFamille would then reject.
VaviVaVidStore::Reponses chercher(QList<AppDuMac> apps, std::shared_ptr<ReseauFactice> reseau,
                                  std::shared_ptr<const CatalogueHomebrew::Index> index,
                                  std::optional<QString> pays = std::nullopt)
{
    auto issue = Tests::finir(VaviVaVidStore::chercher(std::move(apps), reseau, std::move(pays),
                                                          std::move(index), hotesDeTest()));
    return issue.valeur.value_or(VaviVaVidStore::Reponses());
}

// Counts the requests under way, from their start until their answer or failure is back.
class ReseauCompteur final : public ReseauVaviVaVid
{
public:
    // Every request is forwarded to the wrapped network, which still records, holds and answers
    // it.
    explicit ReseauCompteur(std::shared_ptr<ReseauVaviVaVid> interne)
        : m_interne(std::move(interne))
    {
    }

    // Requests started and not yet finished.
    int enVol = 0;
    // Highest value enVol has reached.
    int maximum = 0;

    QCoro::Task<QByteArray> donnees(QUrl url) override
    {
        // Counted before the first suspension, so a request that is waiting on the inner network
        // is already included in enVol.
        maximum = std::max(maximum, ++enVol);
        // The guard's destructor runs whenever the coroutine leaves this scope, whether the inner
        // call returns or throws, so failed requests leave the count too.
        struct Decompte {
            int &enVol;
            ~Decompte() { --enVol; }
        } decompte{enVol};
        co_return co_await m_interne->donnees(std::move(url));
    }

private:
    std::shared_ptr<ReseauVaviVaVid> m_interne;
};

} // namespace

class TestStoreChercher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty list must give an empty map without touching the network, even with no catalogue.
    void listeVide()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        QVERIFY(chercher({}, reseau, nullptr).isEmpty());
        QCOMPARE(reseau->demandes(), QList<QUrl>());
    }

    void chaqueFamille()
    {
        using F = FamilleApp;
        // One application for each case of each family; the outcome expected for each is in
        // attendues, keyed by name.
        const QList<AppDuMac> apps{
            appDeTest({.nom = u"Mac par numéro"_s, .famille = F::appStore, .itemId = 111}),
            appDeTest({.nom = u"Mac"_s, .famille = F::appStore, .identifiant = u"Com.Exemple.Mac"_s}),
            appDeTest({.nom = u"Mac inconnue"_s, .famille = F::appStore, .storeNonGere = true}),
            appDeTest({.nom = u"Mac introuvable"_s, .famille = F::appStore}),
            appDeTest({.nom = u"iPhone"_s, .famille = F::appStore, .appIPhone = true}),
            appDeTest({.nom = u"iPhone par numéro"_s, .famille = F::appStore, .appIPhone = true, .itemId = 444}),
            appDeTest({.nom = u"Store sans identifiant"_s, .famille = F::appStore, .identifiant = QString()}),
            appDeTest({.nom = u"Sparkle"_s, .famille = F::sparkle, .flux = u"https://127.0.0.1/s.xml"_s}),
            appDeTest({.nom = u"Sparkle en panne"_s, .famille = F::sparkle, .flux = u"https://127.0.0.1/panne.xml"_s}),
            appDeTest({.nom = u"Sparkle en clair"_s, .famille = F::sparkle, .flux = u"http://127.0.0.1/s.xml"_s}),
            appDeTest({.nom = u"Sparkle sans flux"_s, .famille = F::sparkle}),
            appDeTest({.nom = u"Microsoft Word"_s, .famille = F::microsoft, .microsoftID = u"MSWD2019"_s}),
            appDeTest({.nom = u"Microsoft Excel"_s, .famille = F::microsoft, .microsoftID = u"XCEL2019"_s}),
            appDeTest({.nom = u"Microsoft Outlook"_s, .famille = F::microsoft, .microsoftID = u"OPIM2019"_s}),
            appDeTest({.nom = u"Microsoft sans identifiant"_s, .famille = F::microsoft}),
            appDeTest({.nom = u"Electron"_s, .famille = F::electron,
                       .electron = SourceElectron{QUrl(u"https://127.0.0.1/latest-mac.yml"_s)}}),
            appDeTest({.nom = u"Electron en panne"_s, .famille = F::electron,
                       .electron = SourceElectron{QUrl(u"https://127.0.0.1/panne.yml"_s)}}),
            appDeTest({.nom = u"Electron sans flux"_s, .famille = F::electron}),
            appDeTest({.nom = u"Gérée"_s, .famille = F::gereeAilleurs}),
            appDeTest({.nom = u"Cask"_s, .famille = F::homebrew, .cask = u"cask"_s}),
            appDeTest({.nom = u"Cask inconnu"_s, .famille = F::homebrew, .cask = u"ailleurs"_s}),
            appDeTest({.nom = u"Setapp"_s, .famille = F::autre, .cask = u"cask"_s, .setapp = true}),
        };

        auto reseau = std::make_shared<ReseauFactice>();
        // Keys are track numbers as text or bundle identifiers in lower case, the form that lookup
        // matches on.
        const QHash<QString, QString> store{{u"111"_s, u"2.0"_s},
                                            {u"com.exemple.mac"_s, u"3.0"_s},
                                            {u"com.exemple.iphone"_s, u"4.0"_s},
                                            {u"444"_s, u"5.0"_s}};
        // Anything without its own answer below fails with a transport error; this turns the
        // broken Sparkle feed, the broken Electron feed and Outlook's unanswered feed into erreur.
        reseau->repondreParDefaut([store](const QUrl &url) -> ReseauFactice::Reponse {
            if (url.path() == u"/lookup")
                return lookup(url, store);
            return ErreurReseau::Cas::transport;
        });
        reseau->repondre(QUrl(u"https://127.0.0.1/s.xml"_s), appcast(u"210"_s, u"2.1"_s));
        reseau->repondre(QUrl(u"https://127.0.0.1/latest-mac.yml"_s), "version: 1.4.2\n");
        reseau->repondre(SourceMicrosoft::url(u"MSWD2019"_s, hotesDeTest()),
                         fluxMicrosoft(u"16.90.24091630"_s, u"Microsoft Word.app"_s));
        // Excel's feed names Word's bundle, so it answers yet matches nothing.
        reseau->repondre(SourceMicrosoft::url(u"XCEL2019"_s, hotesDeTest()),
                         fluxMicrosoft(u"16.90.24091630"_s, u"Microsoft Word.app"_s));

        // The catalogue version 1.5,150 is expected back as 1.5, the part before the comma.
        const auto reponses = chercher(apps, reseau, index(R"([{"token": "cask", "version": "1.5,150"}])"));

        // The http feed is expected absente, not erreur, even though the default handler would
        // fail that URL.
        const QHash<QString, ReponseSource> attendues{
            {u"Mac par numéro"_s, trouvee(u"2.0"_s, {}, 111)},
            {u"Mac"_s, trouvee(u"3.0"_s)},
            {u"Mac inconnue"_s, ReponseSource::absente()},
            {u"Mac introuvable"_s, ReponseSource::absente()},
            {u"iPhone"_s, trouvee(u"4.0"_s)},
            {u"iPhone par numéro"_s, trouvee(u"5.0"_s, {}, 444)},
            {u"Store sans identifiant"_s, ReponseSource::absente()},
            {u"Sparkle"_s, trouvee(u"210"_s, u"2.1"_s)},
            {u"Sparkle en panne"_s, ReponseSource::erreur()},
            {u"Sparkle en clair"_s, ReponseSource::absente()},
            {u"Sparkle sans flux"_s, ReponseSource::absente()},
            {u"Microsoft Word"_s, trouvee(u"16.90.24091630"_s)},
            // The feed holds no entry for this bundle's file name.
            {u"Microsoft Excel"_s, ReponseSource::absente()},
            {u"Microsoft Outlook"_s, ReponseSource::erreur()},
            {u"Microsoft sans identifiant"_s, ReponseSource::absente()},
            {u"Electron"_s, trouvee(u"1.4.2"_s)},
            {u"Electron en panne"_s, ReponseSource::erreur()},
            {u"Electron sans flux"_s, ReponseSource::absente()},
            {u"Gérée"_s, ReponseSource::absente()},
            {u"Cask"_s, trouvee(u"1.5"_s)},
            {u"Cask inconnu"_s, ReponseSource::absente()},
            {u"Setapp"_s, ReponseSource::absente()},
        };
        // One answer per application, with none dropped and none extra.
        QCOMPARE(reponses.size(), apps.size());
        for (const AppDuMac &app : apps) {
            QVERIFY2(reponses.contains(app.chemin()), qPrintable(app.nom()));
            // An application left out of attendues falls back to an expected erreur.
            QVERIFY2(reponses.value(app.chemin(), ReponseSource::absente()) == attendues.value(app.nom(), ReponseSource::erreur()),
                     qPrintable(app.nom()));
        }

        // The four App Store calls, one after another and before anything else; nothing asked
        // for the application without an identifier nor for the unmanaged one.
        QStringList lookups;
        // Rebuilds each App Store request as its entity followed by id= or bundleId=, so the
        // requests can be compared in order.
        for (const QUrl &url : reseau->demandes()) {
            if (url.path() != u"/lookup")
                continue;
            const QUrlQuery requete(url);
            lookups.append(requete.queryItemValue(u"entity"_s) + u' '
                           + (requete.hasQueryItem(u"id"_s) ? u"id="_s + requete.queryItemValue(u"id"_s)
                                                            : u"bundleId="_s + requete.queryItemValue(u"bundleId"_s)));
        }
        // Mac applications go to desktopSoftware and iPhone ones to software; the two Mac bundle
        // identifiers share one comma-separated request and keep the case they were given.
        QCOMPARE(lookups, (QStringList{u"desktopSoftware id=111"_s,
                                       u"desktopSoftware bundleId=Com.Exemple.Mac,com.exemple.macintrouvable"_s,
                                       u"software bundleId=com.exemple.iphone"_s, u"software id=444"_s}));
        // The first four requests of all are these lookups, so the App Store is asked before any
        // feed.
        for (qsizetype i = 0; i < 4; ++i)
            QCOMPARE(reseau->demandes().at(i).path(), u"/lookup"_s);
    }

    void sansCatalogue()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        const QList<AppDuMac> apps{
            appDeTest({.nom = u"Cask"_s, .famille = FamilleApp::homebrew, .cask = u"cask"_s}),
            appDeTest({.nom = u"Autre"_s, .famille = FamilleApp::autre}),
            appDeTest({.nom = u"Setapp"_s, .famille = FamilleApp::autre, .setapp = true}),
        };
        const auto reponses = chercher(apps, reseau, nullptr);
        // With no Homebrew index, the cask and the family autre can only be erreur, while Setapp
        // stays absente; each fallback is the opposite of the expected value, so a missing entry
        // fails.
        QCOMPARE(reponses.value(apps.at(0).chemin(), ReponseSource::absente()), ReponseSource::erreur());
        QCOMPARE(reponses.value(apps.at(1).chemin(), ReponseSource::absente()), ReponseSource::erreur());
        QCOMPARE(reponses.value(apps.at(2).chemin(), ReponseSource::erreur()), ReponseSource::absente());
        // Four App Store calls of nothing send nothing.
        QCOMPARE(reseau->demandes(), QList<QUrl>());
    }

    // Thousands of look-ups that answer without waiting still let the main thread's event loop
    // turn: a timer due at once fires while they run, and every answer comes.
    void lesReponsesImmediatesRendentLaMain()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        QList<AppDuMac> apps;
        // Applications managed elsewhere need no request, so every answer is available at once.
        for (int i = 0; i < 2000; ++i)
            apps.append(appDeTest({.nom = u"Gérée %1"_s.arg(i), .famille = FamilleApp::gereeAilleurs}));
        auto issue = std::make_shared<std::optional<VaviVaVidStore::Reponses>>();
        // The coroutine lambda captures nothing and takes its inputs by value, so they are copied
        // into the coroutine frame instead of living in a lambda object that is gone after this
        // statement.
        auto tache = [](QList<AppDuMac> apps, std::shared_ptr<ReseauVaviVaVid> reseau,
                        std::shared_ptr<std::optional<VaviVaVidStore::Reponses>> issue) -> QCoro::Task<> {
            *issue = co_await VaviVaVidStore::chercher(std::move(apps), reseau, std::nullopt, nullptr, hotesDeTest());
        }(apps, reseau, issue);
        // The call has returned with no result yet, so chercher suspended on its own before
        // finishing.
        QVERIFY(!issue->has_value());
        bool tourne = false;
        // A zero-delay timer fires only when the event loop turns; it records whether that
        // happened before the result was set.
        QTimer::singleShot(0, [&tourne, issue] { tourne = !issue->has_value(); });
        // QTRY_VERIFY spins the event loop until the result arrives or its timeout passes.
        QTRY_VERIFY(issue->has_value());
        QVERIFY(tourne);
        QCOMPARE((*issue)->size(), apps.size());
    }

    // Holds every request, then lets them go one at a time: four run at once from the start,
    // never more, and they start in list order.
    void auPlusQuatreEnVol()
    {
        auto reseau = std::make_shared<ReseauFactice>();
        // Every feed serves the same appcast, so each Sparkle application is found.
        reseau->repondreParDefaut([](const QUrl &) -> ReseauFactice::Reponse { return appcast(u"2"_s, u"2"_s); });
        // Requests are held until they are released one by one below.
        reseau->suspendre(true);
        auto compteur = std::make_shared<ReseauCompteur>(reseau);

        QList<AppDuMac> apps;
        QList<QUrl> adresses;
        // Eleven feeds plus four applications managed elsewhere, added at i = 0, 3, 6 and 9, make
        // fifteen in all.
        for (int i = 0; i < 11; ++i) {
            const QString flux = u"https://127.0.0.1/%1.xml"_s.arg(i);
            adresses.append(QUrl(flux));
            apps.append(appDeTest({.nom = u"App %1"_s.arg(i), .famille = FamilleApp::sparkle, .flux = flux}));
            // Answers that need no request, mixed in.
            if (i % 3 == 0)
                apps.append(appDeTest({.nom = u"Gérée %1"_s.arg(i), .famille = FamilleApp::gereeAilleurs}));
        }

        auto issue = std::make_shared<std::optional<VaviVaVidStore::Reponses>>();
        auto tache = [](QList<AppDuMac> apps, std::shared_ptr<ReseauVaviVaVid> reseau,
                        std::shared_ptr<std::optional<VaviVaVidStore::Reponses>> issue) -> QCoro::Task<> {
            *issue = co_await VaviVaVidStore::chercher(std::move(apps), reseau, std::nullopt, nullptr, hotesDeTest());
        }(apps, compteur, issue);

        // Right after the start exactly four requests are waiting, although eleven are due.
        QCOMPARE(reseau->enAttente(), 4);
        while (!issue->has_value()) {
            // Waits until a held request exists or the search is over, then releases the oldest;
            // the loop ends once the result is set.
            QTRY_VERIFY(issue->has_value() || reseau->enAttente() > 0);
            reseau->libererPremiere();
        }
        // The wrapper saw at most four requests overlapping.
        QCOMPARE(compteur->maximum, 4);
        // Each feed was asked once, in the order of the list.
        QCOMPARE(reseau->demandes(), adresses);
        QCOMPARE((*issue)->size(), apps.size());
        for (const AppDuMac &app : apps)
            QCOMPARE((*issue)->value(app.chemin(), ReponseSource::erreur()).cas(),
                     app.famille() == FamilleApp::sparkle ? ReponseSource::Cas::trouvee : ReponseSource::Cas::absente);
    }
};

// Runs the tests inside a QCoreApplication, whose event loop the timers and QTRY waits need.
QTEST_GUILESS_MAIN(TestStoreChercher)
#include "tst_storechercher.moc"
