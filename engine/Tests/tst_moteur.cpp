// The whole engine over a Mac made of temporary folders: real bundles, a real Caskroom, the real
// inventory, the real transport against loopback servers, the real state file, cache and journal.
// Only the tools (Homebrew, Microsoft AutoUpdate), the opening of applications and pages, the
// question whether an application runs, other applications' preferences and the clock stand in.
// The test functions tell one story; each starts from a new Mac and first replays the steps
// before its own, so that it also runs alone.

#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "Finir.h"
#include "Impression.h"
#include "MisesAJourDeTest.h"
#include "ReseauDeTest.h"
#include "ServeurHttpTest.h"

#include "Plateforme/ListePropriete.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Tessolin;
using namespace Tessolin::Tests;
using Plateforme::FormatPropriete;

namespace {

// --- What the outside services serve

const QByteArray catalogue = R"([
  {"token": "cadran", "version": "2.0,200",
   "artifacts": [{"app": ["Cadran.app"]}, {"uninstall": [{"quit": "com.exemple.cadran"}]}]},
  {"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]},
  {"token": "carnet-pro", "version": "9.9",
   "artifacts": [{"app": ["Carnet.app"]}, {"uninstall": [{"quit": "org.ailleurs.carnet"}]}]}
]
)"_ba;

const QByteArray reponseLookup =
    R"({"resultCount": 1, "results": [{"bundleId": "com.exemple.notespro", "trackId": 123456, "version": "1.1"}]})"_ba;

// Plain literals: moc misreads a raw string that holds an XML declaration.
const QByteArray appcast =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<rss version=\"2.0\" xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\"><channel>\n"
    "<item><title>2.2 beta</title><sparkle:channel>beta</sparkle:channel>"
    "<enclosure url=\"https://127.0.0.1/lueur-220.zip\" sparkle:version=\"220\" sparkle:shortVersionString=\"2.2\"/>"
    "</item>\n"
    "<item><title>2.1</title>"
    "<enclosure url=\"https://127.0.0.1/lueur-210.zip\" sparkle:version=\"210\" sparkle:shortVersionString=\"2.1\"/>"
    "</item>\n"
    "</channel></rss>\n"_ba;

const QByteArray fluxElectron = "version: 3.1.0\npath: Tisseur-3.1.0-mac.zip\n"_ba;

const QString buildWord = u"16.80.24091630"_s;

QByteArray fluxMicrosoft()
{
    const QVariantList entrees{
        QVariantMap{{u"Update Version"_s, u"16.99.25010000"_s}, {u"Application Name"_s, u"Microsoft Excel.app"_s}},
        QVariantMap{{u"Update Version"_s, buildWord},
                    {u"Application Name"_s, u"Microsoft Word.app"_s},
                    {u"Minimum OS"_s, u"13.0"_s},
                    {u"Title"_s, u"Microsoft Word Update 16.80"_s}},
    };
    return Plateforme::ecrirePropriete(entrees, FormatPropriete::xml);
}

// --- Small readings

QDateTime aLaSeconde(const QDateTime &date)
{
    // Removes only the milliseconds. For example, 10:15:30.437 becomes 10:15:30.000, which is the
    // precision the state file keeps.
    return date.addMSecs(-date.time().msec());
}

// The state as the file keeps it: dates to the second.
Etat aLaSeconde(Etat etat)
{
    // The state is taken by value, so the live state is left as it was. The last check is optional
    // and is truncated only when present. Each date is cut to the second so the result compares
    // equal to what lireEtat reads back.
    if (etat.derniereVerification)
        etat.derniereVerification = aLaSeconde(*etat.derniereVerification);
    for (VersionDatee &proposee : etat.proposees)
        proposee.date = aLaSeconde(proposee.date);
    for (ResultatDate &resultat : etat.resultats)
        resultat.date = aLaSeconde(resultat.date);
    return etat;
}

// A whole check asks every service over loopback, TLS included.
constexpr auto delaiVerification = 20s;

// Returns the path each received request asked for. The tests use it to count fetches and to check
// which feeds were reached.
QList<QByteArray> chemins(const ServeurHttpTest &serveur)
{
    QList<QByteArray> resultat;
    for (const RequeteRecue &requete : serveur.requetes())
        resultat.append(requete.chemin());
    return resultat;
}

// --- The Mac

// The outside services, up before the store that is pointed at them.
struct Services {
    ServeurHttpTest serveurStore;
    ServeurHttpTest serveurCasks;
    ServeurHttpTest serveurMicrosoft;
    // Publishers' own servers: appcasts and Electron feeds are https only.
    ServeurHttpTest serveurEditeurs{ServeurHttpTest::Mode::tls};

    // Only the store, the cask catalogue and the Microsoft feed go through Hotes. The publishers'
    // server is reached through the addresses that installer writes into the bundles themselves.
    Hotes hotes() const
    {
        Hotes hotes;
        hotes.rechercheAppStore = serveurStore.origine();
        hotes.catalogueCasks = serveurCasks.origine();
        hotes.fluxMicrosoft = serveurMicrosoft.origine();
        return hotes;
    }
};

// Base classes are built before members, so the path fields below are not yet set while BancStore
// is being constructed. The configurer therefore derives every path from dossier itself, and gets
// the same values as the fields.
struct Mac : Services, BancStore {
    QString applications = dossier.filePath(u"Applications"_s);
    QString applicationsUtilisateur = dossier.filePath(u"Utilisateur/Applications"_s);
    QString caskroom = dossier.filePath(u"Caskroom"_s);
    // The list is shared, so the opening action captures its own reference to it. The tests read
    // the same list through the Mac.
    std::shared_ptr<QStringList> ouverts = std::make_shared<QStringList>();
    // Turns false at the first bundle that fails to build. The && short-circuits the later steps,
    // and init stops the test on it.
    bool pret = true;

    Mac()
        : BancStore({.configurer =
                         [this](VaviVaVidStore::Configuration &configuration) {
                             configuration.hotes = hotes();
                             configuration.dossiers = {dossier.filePath(u"Applications"_s),
                                                       dossier.filePath(u"Utilisateur/Applications"_s)};
                             configuration.caskrooms = {dossier.filePath(u"Caskroom"_s)};
                         },
                     .inventaireReel = true})
    {
        // The routes are set before installer runs, and the engine only sends requests when
        // verifier is called.
        serveurStore.servir(u"/lookup"_s, ReponseHttp::avec(200, reponseLookup));
        serveurCasks.servir(u"/api/cask.json"_s, ReponseHttp::avec(200, catalogue));
        // The check is expected to give Word the identifier MSWD2019, the word this path ends
        // with.
        serveurMicrosoft.servir(u"/pr/C1297A47-86C4-4C1F-97FA-950631F94777/MacAutoupdate/0409MSWD2019.xml"_s,
                                ReponseHttp::avec(200, fluxMicrosoft()));
        serveurEditeurs.servir(u"/lueur/appcast.xml"_s, ReponseHttp::avec(200, appcast));
        serveurEditeurs.servir(u"/tisseur/latest-mac.yml"_s, ReponseHttp::avec(200, fluxElectron));

        // Runs after the publishers' server exists, because Lueur's feed address and Tisseur's
        // Electron configuration embed that server's URL.
        installer();

        // The engine's own client refuses every request under a test run.
        store->reseau = std::make_shared<ReseauDeTest>(u"Tessolin"_s, hotes().urlCatalogue());
        // The "Tessolin" given here is the User-Agent that the verification test expects on the
        // lookup request.
        store->pays = u"fr"_s;
        // Opening only records the address. The test of updating everything expects exactly the
        // store's updates page here.
        store->actions.ouvrir = [ouverts = ouverts](const QString &adresse) { ouverts->append(adresse); };
        // Dates with a fraction of a second, which the state file must not keep.
        *horloge = QDateTime::currentDateTimeUtc();
        // Example: a check at 10:15:30.437 must be written as 10:15:30Z.
        horloge->setTime(QTime(horloge->time().hour(), horloge->time().minute(), horloge->time().second(), 437));
        ecouterAnnonces();
    }

    void poser(const QString &chemin, const QVariantMap &infos, FormatPropriete format)
    {
        // Once pret is false, the bundle factory is no longer called for later bundles.
        pret = pret && FabriqueBundles::app(chemin, infos, format);
    }

    void installer()
    {
        using FabriqueBundles::infos;
        const QString notes = applications + u"/Notes Pro.app"_s;
        // The check is expected to list this bundle as appStore, and to look it up by its
        // identifier with country "fr".
        poser(notes, infos(u"com.exemple.notespro"_s, u"1.0"_s, u"100"_s), FormatPropriete::binaire);
        pret = pret && FabriqueBundles::recu(notes);

        const QString cadran = applications + u"/Cadran.app"_s;
        poser(cadran, infos(u"com.exemple.cadran"_s, u"1.0"_s, u"1.0"_s), FormatPropriete::xml);
        // Cadran becomes homebrew with cask "cadran". The catalogue's "2.0,200" is expected to be
        // offered as version and display "2.0".
        pret = pret && FabriqueBundles::lienCask(caskroom, u"cadran"_s, u"1.0"_s, cadran, FabriqueBundles::Lien::relatif);

        QVariantMap lueur = infos(u"com.exemple.lueur"_s, u"2.0"_s, u"200"_s);
        // The appcast holds a 2.2 beta item and a 2.1 item. The check is expected to offer 210
        // displayed as "2.1", so the beta item is not taken.
        lueur.insert(u"SUFeedURL"_s, serveurEditeurs.url(u"/lueur/appcast.xml"_s).toString());
        poser(applications + u"/Lueur.app"_s, lueur, FormatPropriete::binaire);

        const QString tisseur = applicationsUtilisateur + u"/Tisseur.app"_s;
        poser(tisseur, infos(u"com.exemple.tisseur"_s, u"3.1.0"_s, u"3.1.0"_s), FormatPropriete::xml);
        // With this generic provider, the engine fetches latest-mac.yml under the given URL. It
        // offers 3.1.0, equal to the installed version, so Tisseur stays aJour.
        pret = pret
            && FabriqueBundles::configElectron(
                   tisseur, "provider: generic\nurl: " + serveurEditeurs.url(u"/tisseur/"_s).toEncoded() + '\n');

        // The build given here is the "avant" that the journal line reports after Microsoft's
        // update.
        poser(applications + u"/Microsoft Word.app"_s, infos(u"com.microsoft.Word"_s, u"16.79"_s, u"16.79.23111019"_s),
              FormatPropriete::binaire);
        // Listed as gereeAilleurs, with the gestionnaire creativeCloud.
        poser(applications + u"/Adobe Photoshop.app"_s, infos(u"com.adobe.Photoshop"_s, u"25.0"_s),
              FormatPropriete::xml);
        // The bundle sits in a subfolder of Applications and is still listed.
        poser(applications + u"/Adobe Creative Cloud/Creative Cloud.app"_s,
              infos(u"com.adobe.acc.AdobeCreativeCloud"_s, u"6.0"_s), FormatPropriete::binaire);
        // Palette has no tool (autre), yet the catalogue's palette 5.0 makes it miseAJour.
        // Updating everything puts it among uneParUne.
        poser(applications + u"/Palette.app"_s, infos(u"com.exemple.palette"_s, u"4.2"_s), FormatPropriete::xml);
        // A cask of the catalogue installs a "Carnet.app", but one that quits another identifier.
        poser(applications + u"/Carnet.app"_s, infos(u"com.exemple.carnet"_s, u"1.3"_s), FormatPropriete::binaire);
    }

    // The listed application of this name; a record that matches nothing otherwise.
    AppDuMac app(const QString &nom) const
    {
        // Linear scan by display name; the first match wins.
        for (const AppDuMac &app : store->apps()) {
            if (app.nom() == nom)
                return app;
        }
        // A record that holds only the name, so lookups on it find nothing listed.
        return AppDuMac({.nom = nom});
    }

    // One line per listed application: name, family, version, status.
    QStringList portrait() const
    {
        QStringList lignes;
        for (const AppDuMac &app : store->apps())
            lignes.append(app.nom() + u" | "_s + nom(app.famille()) + u" | "_s + app.version() + u" | "_s
                          + nom(store->statut(app)));
        return lignes;
    }

    // The journal, durations of a run left out.
    QStringList lignesJournal() const
    {
        // For example, "après 1.4 s" becomes "après … s". Only durations with one decimal digit
        // match the pattern.
        static const QRegularExpression duree(u"après [0-9]+\\.[0-9] s"_s);
        QStringList lignes = journal();
        for (QString &ligne : lignes)
            ligne.replace(duree, u"après … s"_s);
        return lignes;
    }

    QDateTime proposeeLe(const QString &nom) const
    {
        // QHash::value returns a default VersionDatee for an unknown path, and so a default date.
        return store->etat().proposees.value(app(nom).chemin()).date;
    }

    // --- The steps of the story

    bool verifier() { return finir(store->verifier(), delaiVerification); }

    // The effect is set before the update starts, and captures the bundle's path at call time.
    // Without it the reread version would stay 1.0 and the status would not become aJour. The call
    // uses finir's default wait.
    bool mettreAJourCadran()
    {
        // The upgrade replaces the bundle's Info.plist, as the real tool does.
        brew->effet = [chemin = app(u"Cadran"_s).chemin()] {
            FabriqueBundles::app(chemin, FabriqueBundles::infos(u"com.exemple.cadran"_s, u"2.0"_s, u"2.0"_s));
        };
        return finir(store->mettreAJour(app(u"Cadran"_s)));
    }

    std::optional<IssueToutMettreAJour> toutMettreAJour(const PlanMiseAJourGenerale &plan)
    {
        // Rewrites Word with buildWord. The journal then reports that build as read back, and the
        // status becomes aJour.
        microsoft->effet = [chemin = app(u"Microsoft Word"_s).chemin()] {
            FabriqueBundles::app(chemin, FabriqueBundles::infos(u"com.microsoft.Word"_s, u"16.80"_s, buildWord),
                                 FormatPropriete::binaire);
        };
        // Uses the long wait of a whole check. The value is empty if the run did not finish.
        return finir(store->toutMettreAJour(plan), delaiVerification).valeur;
    }
};

} // namespace

// Each slot rebuilds a new Mac in init and replays the earlier steps of the story itself. Because
// of that, slots can be run one at a time or in any order.
class TestMoteur : public QObject
{
    Q_OBJECT

private:
    // Destroyed in cleanup, so no servers, folders or engine state carry over between slots.
    std::unique_ptr<Mac> mac;

private Q_SLOTS:
    // Runs once, before any test function. The publishers' server is the one server here in TLS
    // mode.
    void initTestCase() { faireConfianceAutoriteDeTest(); }

    void init()
    {
        mac = std::make_unique<Mac>();
        // False means a bundle, a receipt, a cask link or an Electron configuration could not be
        // written.
        QVERIFY(mac->pret);
        // A server that is not listening would turn every later comparison into noise, so the test
        // stops here.
        for (const ServeurHttpTest *serveur :
             {&mac->serveurStore, &mac->serveurCasks, &mac->serveurMicrosoft, &mac->serveurEditeurs})
            QVERIFY(serveur->enEcoute());
    }

    void cleanup() { mac.reset(); }

    void verification()
    {
        VaviVaVidStore &store = *mac->store;
        QVERIFY(mac->verifier());
        // The clock moves only through avancer, so this instant dates everything the check
        // records.
        const QDateTime premiereVerification = *mac->horloge;

        // Carnet is inconnue because the catalogue's Carnet.app cask quits another identifier.
        // Tisseur is aJour because its feed offers its own version.
        QCOMPARE(mac->portrait(), (QStringList{
                                      u"Adobe Photoshop | gereeAilleurs | 25.0 | gereeAilleurs"_s,
                                      u"Cadran | homebrew | 1.0 | miseAJour"_s,
                                      u"Carnet | autre | 1.3 | inconnue"_s,
                                      u"Creative Cloud | gereeAilleurs | 6.0 | gereeAilleurs"_s,
                                      u"Lueur | sparkle | 2.0 | miseAJour"_s,
                                      u"Microsoft Word | microsoft | 16.79 | miseAJour"_s,
                                      u"Notes Pro | appStore | 1.0 | miseAJour"_s,
                                      u"Palette | autre | 4.2 | miseAJour"_s,
                                      u"Tisseur | electron | 3.1.0 | aJour"_s,
                                  }));
        QCOMPARE(mac->app(u"Cadran"_s).cask(), std::optional(u"cadran"_s));
        QCOMPARE(mac->app(u"Microsoft Word"_s).microsoftID(), std::optional(u"MSWD2019"_s));
        QCOMPARE(mac->app(u"Tisseur"_s).electron(),
                 std::optional(SourceElectron{mac->serveurEditeurs.url(u"/tisseur/latest-mac.yml"_s)}));
        QCOMPARE(mac->app(u"Adobe Photoshop"_s).gestionnaire, std::optional(Gestionnaire::creativeCloud));

        // Each service was asked once, as the engine builds its addresses.
        const QList<RequeteRecue> lookups = mac->serveurStore.requetes();
        QCOMPARE(lookups.size(), 1);
        // The query is compared byte for byte, order included. "fr" comes from the country set in
        // the Mac's constructor.
        QCOMPARE(lookups.first().requete(), "bundleId=com.exemple.notespro&entity=desktopSoftware&country=fr"_ba);
        QCOMPARE(lookups.first().entete("User-Agent"), std::optional("Tessolin"_ba));
        QCOMPARE(chemins(mac->serveurCasks), QList<QByteArray>{"/api/cask.json"_ba});
        QCOMPARE(mac->serveurMicrosoft.requetes().size(), 1);
        // Two requests in total: Lueur's appcast and Tisseur's feed, one each.
        QCOMPARE(chemins(mac->serveurEditeurs).size(), 2);
        QVERIFY(chemins(mac->serveurEditeurs).contains("/lueur/appcast.xml"_ba));
        QVERIFY(chemins(mac->serveurEditeurs).contains("/tisseur/latest-mac.yml"_ba));

        // One announcement of every application to update, in list order.
        const auto nouveaute = [&](const QString &nom, const QString &version, const QString &affichage,
                                   std::optional<qint64> trackId = {}) {
            return Nouveaute{mac->app(nom), VersionProposee{version, affichage, trackId}};
        };
        const QList<Nouveaute> nouveautes{
            nouveaute(u"Cadran"_s, u"2.0"_s, u"2.0"_s),
            nouveaute(u"Lueur"_s, u"210"_s, u"2.1"_s),
            nouveaute(u"Microsoft Word"_s, buildWord, u"16.80"_s),
            nouveaute(u"Notes Pro"_s, u"1.1"_s, u"1.1"_s, 123456),
            nouveaute(u"Palette"_s, u"5.0"_s, u"5.0"_s),
        };
        // Exactly one announcement listing five applications. Tisseur is up to date, and Carnet,
        // Photoshop and Creative Cloud have no offer.
        QCOMPARE(*mac->annonces, QList<AnnonceMiseAJour>{AnnonceMiseAJour::disponibles(nouveautes)});

        // The state: every version found, dated by the check; what was announced.
        QHash<QString, VersionDatee> proposees;
        for (const Nouveaute &n : nouveautes)
            proposees.insert(n.app.chemin(), VersionDatee{n.proposee, premiereVerification});
        // Tisseur's offer is recorded even though it is not newer. It has no trackId, as only the
        // store lookup supplies one.
        proposees.insert(mac->app(u"Tisseur"_s).chemin(),
                         VersionDatee{VersionProposee{u"3.1.0"_s, u"3.1.0"_s, std::nullopt}, premiereVerification});
        QCOMPARE(store.etat().proposees, proposees);
        // Each key is identifier, "|", offered version. For example, Lueur is keyed by its build
        // 210, not by "2.1".
        QCOMPARE(store.etat().notifiees,
                 (QSet<QString>{u"com.exemple.cadran|2.0"_s, u"com.exemple.lueur|210"_s,
                                u"com.microsoft.Word|"_s + buildWord, u"com.exemple.notespro|1.1"_s,
                                u"com.exemple.palette|5.0"_s}));
        QCOMPARE(store.etat().derniereVerification, std::optional(premiereVerification));

        // The file holds the same state, dates to the second, every "/" escaped.
        QCOMPARE(lireEtat(mac->fichierEtat()), aLaSeconde(store.etat()));
        // The raw bytes are checked as well as the decoded state.
        const QByteArray octets = lireFichier(mac->fichierEtat());
        QVERIFY(octets.contains("\\/Applications\\/Cadran.app"));
        // Removing every escaped slash must leave no slash at all.
        QVERIFY(!QByteArray(octets).replace("\\/", "").contains('/'));
        QVERIFY(octets.contains("\"derniereVerification\" : \""
                                + aLaSeconde(premiereVerification).toString(Qt::ISODate).toUtf8() + '"'));
        // Captures any quoted value that starts like a date. Each one must have seconds and a Z,
        // with no fraction.
        static const QRegularExpression date(u"\"(\\d{4}-\\d\\d-\\d\\dT[^\"]*)\""_s);
        qsizetype dates = 0;
        for (const QRegularExpressionMatch &trouvee : date.globalMatch(QString::fromUtf8(octets))) {
            QVERIFY2(QRegularExpression(uR"re(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)re"_s).match(trouvee.captured(1)).hasMatch(),
                     qPrintable(trouvee.captured(1)));
            ++dates;
        }
        // Six offers, five announced plus Tisseur, and the last check make seven dates. The
        // results are still empty, so they add none.
        QCOMPARE(dates, proposees.size() + 1);

        // The catalogue is cached exactly as it was served.
        QCOMPARE(lireFichier(store.fichierCatalogue()), catalogue);
        // A check launches nothing, so it writes no journal line.
        QCOMPARE(mac->lignesJournal(), QStringList());
        // A check calls no tool.
        QVERIFY(mac->brew->appels.isEmpty());
        QVERIFY(mac->microsoft->appels.isEmpty());
    }

    void miseAJourDuCask()
    {
        VaviVaVidStore &store = *mac->store;
        QVERIFY(mac->verifier());
        const AppDuMac cadran = mac->app(u"Cadran"_s);

        // Replays the update of the cask, with the effect that rewrites Cadran's Info.plist.
        QVERIFY(mac->mettreAJourCadran());

        // The only call, and its arguments are checked in order.
        QCOMPARE(mac->brew->appels, (QList<QStringList>{{u"upgrade"_s, u"--cask"_s, u"--greedy"_s, u"cadran"_s}}));
        QCOMPARE(casDe(store.etat(), cadran), std::optional(ResultatAction::Cas::fait));
        // The version is read again from the Info.plist that the brew effect rewrote.
        QCOMPARE(mac->app(u"Cadran"_s).version(), u"2.0"_s);
        QCOMPARE(store.statut(mac->app(u"Cadran"_s)), StatutApp::aJour);
        QVERIFY(store.enCours().isEmpty());
        QVERIFY(!store.occupe());
        // The action's result is written to the file as well, and it matches the live state.
        QCOMPARE(lireEtat(mac->fichierEtat()), aLaSeconde(store.etat()));
        QCOMPARE(casDe(lireEtat(mac->fichierEtat()), cadran), std::optional(ResultatAction::Cas::fait));
        QCOMPARE(mac->lignesJournal(), (QStringList{u"brew upgrade --cask --greedy cadran : lancé"_s,
                                                    u"brew upgrade --cask --greedy cadran : code 0"_s}));
        // Still the one announcement from the check: an update announces nothing new.
        QCOMPARE(mac->annonces->size(), 1);
        QVERIFY(mac->ouverts->isEmpty());
    }

    void toutMettreAJour()
    {
        VaviVaVidStore &store = *mac->store;
        QVERIFY(mac->verifier());
        QVERIFY(mac->mettreAJourCadran());
        const AppDuMac word = mac->app(u"Microsoft Word"_s);
        const AppDuMac notes = mac->app(u"Notes Pro"_s);
        // Counted so that only the lines written by updating everything are compared.
        const qsizetype lignesAvant = mac->lignesJournal().size();

        // Cadran is already up to date, so homebrew is empty. Lueur (sparkle) and Palette (autre)
        // are left to be done one at a time.
        const PlanMiseAJourGenerale plan = store.planToutMettreAJour(mac->enCours());
        QCOMPARE(noms(plan.homebrew), QStringList());
        QCOMPARE(noms(plan.microsoft), QStringList{u"Microsoft Word"_s});
        QCOMPARE(noms(plan.store), QStringList{u"Notes Pro"_s});
        QCOMPARE(noms(plan.uneParUne), (QStringList{u"Lueur"_s, u"Palette"_s}));
        QCOMPARE(noms(plan.sansOutil), QStringList());
        QCOMPARE(noms(plan.ouvertes), QStringList());

        // Expected to report the plan as launched.
        QCOMPARE(mac->toutMettreAJour(plan), IssueToutMettreAJour::lance(plan));

        // The store's share is handled only by opening its updates page. Notes Pro therefore stays
        // miseAJour with the result ouvert.
        QCOMPARE(*mac->ouverts, QStringList{u"macappstore://showUpdatesPage"_s});
        QCOMPARE(mac->microsoft->appels, QStringList{u"MSWD2019"_s});
        QCOMPARE(mac->brew->appels.size(), 1);
        // The build is read back from the bundle that the Microsoft effect rewrote.
        QCOMPARE(mac->app(u"Microsoft Word"_s).build(), buildWord);
        QCOMPARE(store.statut(mac->app(u"Microsoft Word"_s)), StatutApp::aJour);
        QCOMPARE(store.statut(mac->app(u"Notes Pro"_s)), StatutApp::miseAJour);
        QVERIFY(!store.toutEnCours());
        QVERIFY(store.enCours().isEmpty());

        const Etat surDisque = lireEtat(mac->fichierEtat());
        QCOMPARE(surDisque, aLaSeconde(store.etat()));
        QCOMPARE(casDe(surDisque, word), std::optional(ResultatAction::Cas::fait));
        QCOMPARE(casDe(surDisque, notes), std::optional(ResultatAction::Cas::ouvert));
        QCOMPARE(casDe(surDisque, mac->app(u"Cadran"_s)), std::optional(ResultatAction::Cas::fait));
        // The three results are Cadran, Word and Notes Pro. Lueur and Palette get none.
        QCOMPARE(surDisque.resultats.size(), 3);

        // The journal lines give the full command, arguments included.
        const QString msupdate = u"msupdate --install --apps MSWD2019"_s;
        QCOMPARE(mac->lignesJournal().mid(lignesAvant),
                 (QStringList{
                     u"Tout mettre à jour : 0 Homebrew, 1 Microsoft, 1 Store, 2 une par une, 0 ouvertes, 0 sans outil"_s,
                     u"Store : page Mises à jour ouverte"_s,
                     msupdate + u" : lancé"_s,
                     msupdate + u" : code 0"_s,
                     msupdate + u" : a rendu la main après … s ; build relu aussitôt : "_s + buildWord
                         + u" (avant : 16.79.23111019, proposé : "_s + buildWord + u")"_s,
                     u"Tout mettre à jour : 1 faites, 0 échecs, 0 sautées"_s,
                 }));
    }

    void secondeVerification()
    {
        VaviVaVidStore &store = *mac->store;
        QVERIFY(mac->verifier());
        QVERIFY(mac->mettreAJourCadran());
        QVERIFY(mac->toutMettreAJour(store.planToutMettreAJour(mac->enCours())));
        // Snapshots taken before the second check, so the test can show that the check changes
        // none of them.
        const QSet<QString> notifiees = store.etat().notifiees;
        const auto resultats = store.etat().resultats;
        const QStringList journal = mac->journal();
        // One hour, which is less than the day that keeps the catalogue cache fresh.
        mac->avancer(3600);

        // The second check.
        QVERIFY(mac->verifier());

        QCOMPARE(mac->portrait(), (QStringList{
                                      u"Adobe Photoshop | gereeAilleurs | 25.0 | gereeAilleurs"_s,
                                      u"Cadran | homebrew | 2.0 | aJour"_s,
                                      u"Carnet | autre | 1.3 | inconnue"_s,
                                      u"Creative Cloud | gereeAilleurs | 6.0 | gereeAilleurs"_s,
                                      u"Lueur | sparkle | 2.0 | miseAJour"_s,
                                      u"Microsoft Word | microsoft | 16.80 | aJour"_s,
                                      u"Notes Pro | appStore | 1.0 | miseAJour"_s,
                                      u"Palette | autre | 4.2 | miseAJour"_s,
                                      u"Tisseur | electron | 3.1.0 | aJour"_s,
                                  }));
        // Nothing new to announce: the versions still pending were announced by the first check.
        QCOMPARE(mac->annonces->size(), 1);
        // Nothing is added to the keys already announced.
        QCOMPARE(store.etat().notifiees, notifiees);
        // The check leaves the action results untouched.
        QCOMPARE(store.etat().resultats, resultats);
        // The cache is a day fresh: the catalogue is not downloaded again.
        QCOMPARE(mac->serveurCasks.requetes().size(), 1);
        // The store is asked once on each check; there is no cache for it here.
        QCOMPARE(mac->serveurStore.requetes().size(), 2);
        // The offer is unchanged, but its date moves to this check's instant, even though it came
        // from the cache.
        QCOMPARE(mac->proposeeLe(u"Palette"_s), *mac->horloge);
        QCOMPARE(lireEtat(mac->fichierEtat()), aLaSeconde(store.etat()));
        // A check writes no journal line.
        QCOMPARE(mac->journal(), journal);
    }

    void catalogueEnPanne()
    {
        VaviVaVidStore &store = *mac->store;
        QVERIFY(mac->verifier());
        // From here the catalogue answers 500. Served through the same route, this replaces the
        // earlier answer.
        mac->serveurCasks.servir(u"/api/cask.json"_s, ReponseHttp::avec(500, "panne"_ba));
        // Taken before the failure, so the test can show that the listing does not change.
        const QStringList portrait = mac->portrait();

        // A fresh cache is used without asking the service.
        mac->avancer(3600);
        QVERIFY(mac->verifier());
        QCOMPARE(mac->serveurCasks.requetes().size(), 1);
        QCOMPARE(mac->proposeeLe(u"Palette"_s), *mac->horloge);

        // An old cache is used once the download fails, and stays as it was.
        QFile cache(store.fichierCatalogue());
        // setFileTime works only on an open file, hence the ReadWrite open.
        QVERIFY(cache.open(QIODevice::ReadWrite));
        // Two days back, older than a day, so the next check tries the download first.
        const QDateTime ancien = mac->horloge->addDays(-2);
        QVERIFY(cache.setFileTime(ancien, QFileDevice::FileModificationTime));
        cache.close();
        mac->avancer(3600);

        QVERIFY(mac->verifier());

        // The second request is the failed download.
        QCOMPARE(mac->serveurCasks.requetes().size(), 2);
        // Without the cache the catalogue's applications would keep the dates of the check before.
        QCOMPARE(mac->proposeeLe(u"Palette"_s), *mac->horloge);
        QCOMPARE(mac->proposeeLe(u"Cadran"_s), *mac->horloge);
        QCOMPARE(mac->portrait(), portrait);
        QCOMPARE(lireFichier(store.fichierCatalogue()), catalogue);
        // The modification time is untouched, so the cache was not rewritten after the failure.
        QCOMPARE(QFileInfo(store.fichierCatalogue()).lastModified().toUTC(), ancien);
        // Falling back to the cache announces nothing new.
        QCOMPARE(mac->annonces->size(), 1);
    }

    // Outside text never forges a line of the journal: a bundle whose folder name, identifier and
    // version hold a line feed and a date, read by the real inventory, listed anew and updated, and
    // a tool whose output starts with a date. Every dated line is one the engine wrote.
    void journalSansLigneForgee()
    {
        QVERIFY(mac->verifier());
        // A line feed followed by a dated text. Written raw, it would start a line of its own that
        // looks dated.
        const QString faux = u"\n2026-01-01 00:00:00 FORGED"_s;
        const QString hostile = mac->applications + u"/Hostile"_s + faux + u".app"_s;
        QVERIFY(FabriqueBundles::app(
            hostile, FabriqueBundles::infos(u"com.exemple.hostile"_s + faux, u"1.0"_s + faux, u"1.0"_s)));
        QVERIFY(FabriqueBundles::configElectron(
            hostile, "provider: generic\nurl: " + mac->serveurEditeurs.url(u"/tisseur/"_s).toEncoded() + '\n'));
        // The journal is removed so that only the lines written from here on are read.
        QFile::remove(mac->store->actions.journal.fichier);

        // Rereading the disk lists the hostile bundle as new. This writes the first expected line.
        QVERIFY(finir(mac->store->relireInstallees()));
        const AppDuMac app = mac->app(u"Hostile"_s + faux);
        QCOMPARE(app.identifiant(), u"com.exemple.hostile"_s + faux);
        // Updating this Electron bundle launches it, which writes the second expected line.
        QVERIFY(finir(mac->store->mettreAJour(app)));
        // The tool's output is expected in the journal only after a two-space indent, so it never
        // starts with a date.
        mac->brew->parDefaut.texte = u"2026-01-01 00:00:00 FORGED BY THE TOOL\n==> Upgrading cadran\n"_s;
        QVERIFY(mac->mettreAJourCadran());

        // "YYYY-MM-DD HH:MM:SS " is twenty characters, which mid(20) strips before comparing.
        static const QRegularExpression date(u"^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "_s);
        QStringList entrees;
        QStringList autres;
        const QString journal = QString::fromUtf8(lireFichier(mac->store->actions.journal.fichier));
        for (const QString &ligne : journal.split(u'\n', Qt::SkipEmptyParts)) {
            if (date.match(ligne).hasMatch())
                entrees.append(ligne.mid(20));
            else
                autres.append(ligne);
        }
        // The line feed is expected as a backslash and an n. The text stays inside the engine's
        // own line.
        const QString echappe = u"\\n2026-01-01 00:00:00 FORGED"_s;
        QCOMPARE(entrees, (QStringList{
                              u"Hostile"_s + echappe + u" 1.0"_s + echappe + u" : nouvelle app, relue sur le disque"_s,
                              u"Electron com.exemple.hostile"_s + echappe + u" : app lancée"_s,
                              u"brew upgrade --cask --greedy cadran : lancé"_s,
                              u"brew upgrade --cask --greedy cadran : code 0"_s,
                          }));
        QCOMPARE(autres, (QStringList{u"  2026-01-01 00:00:00 FORGED BY THE TOOL"_s, u"  ==> Upgrading cadran"_s}));
    }

    // The publishers' host accepts connections and then says nothing, not even the TLS handshake:
    // its feeds time out, and their connection goes with them, so that the next check, once the
    // host answers again, reaches it on a new one.
    void hoteQuiSeBloque()
    {
        // The ReseauDeTest set in the Mac's constructor, cast so its real client's inactivity
        // delay can be changed.
        auto reseau = std::dynamic_pointer_cast<ReseauDeTest>(mac->store->reseau);
        QVERIFY(reseau);
        // Short enough for the silent connections to time out well inside the check's wait.
        reseau->reel.delaiInactivite = 300ms;
        // Makes the publishers' server accept connections without answering. rendreMuettes(0)
        // below restores answers.
        mac->serveurEditeurs.rendreMuettes(100);

        QVERIFY(mac->verifier());
        // No offer for Lueur, since its appcast timed out.
        QVERIFY(!mac->store->proposee(mac->app(u"Lueur"_s)));
        // Connections were made, but no request was ever read on them.
        QVERIFY(mac->serveurEditeurs.connexions() >= 1);
        QVERIFY(mac->serveurEditeurs.requetes().isEmpty());
        // Waits until every connection that timed out has been closed on the server's side.
        QTRY_COMPARE(mac->serveurEditeurs.connexionsOuvertes(), 0);

        mac->serveurEditeurs.rendreMuettes(0);
        // A loaded machine may take more than the short time-out to answer.
        reseau->reel.delaiInactivite = ReseauReel::delaiInactiviteParDefaut;
        // Counted before the second check, so the test can see a new connection.
        const int avant = mac->serveurEditeurs.connexions();
        mac->avancer(3600);
        QVERIFY(mac->verifier());
        // value_or gives an empty offer when none exists, so the comparison fails instead of
        // reading an absent value.
        QCOMPARE(mac->store->proposee(mac->app(u"Lueur"_s)).value_or(VersionProposee{}).version, u"210"_s);
        QCOMPARE(chemins(mac->serveurEditeurs).size(), 2);
        // More connections than before means the answers came over a new connection, not a reused
        // one.
        QVERIFY(mac->serveurEditeurs.connexions() > avant);
    }
};

// No GUI application object; the event loop runs for the servers and the engine.
QTEST_GUILESS_MAIN(TestMoteur)
#include "tst_moteur.moc"
