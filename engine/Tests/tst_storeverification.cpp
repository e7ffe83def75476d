/*
 * Qt Test cases for the store's check of available updates and its re-read of installed
 * applications. The check merges the proposed versions into the state, serves the Homebrew
 * catalogue even with some unreadable casks or a poorer download, prunes the state of departed
 * applications, and announces each new version once. The re-read compares a new listing with the
 * known applications and keeps or drops recorded results depending on when they were made. Banc
 * adds a network whose answers are set per URL, and ListageScripte replaces the listing with one
 * that can be held on its worker thread while the test changes the state. Time is the bench's
 * clock, moved with avancer(), so the dates expected in the state are exact.
 */
#include "Finir.h"
#include "Impression.h"
#include "ReseauFactice.h"
#include "StoreDeTest.h"
#include "SupportTests.h"

#include "Installees/CatalogueHomebrew.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tests::appDeTest;
using Tests::ReseauFactice;

// Lets the data columns carry an optional identifier, whose empty and absent forms are different
// rows.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The bench's network answers by exact URL, so the feed and the application built by electron()
// must agree on this form.
QUrl fluxDe(const QString &nom)
{
    return QUrl(u"https://127.0.0.1/"_s + nom + u".yml"_s);
}

// An Electron application whose feed is "https://127.0.0.1/<nom>.yml".
AppDuMac electron(const QString &nom, const QString &version = u"1.0"_s, std::optional<QString> identifiant = {},
                  std::optional<QString> chemin = {})
{
    // Wraps appDeTest with the Electron family and its feed; identifiant and chemin are passed
    // through unchanged when left empty.
    return appDeTest({.nom = nom, .famille = FamilleApp::electron, .version = version, .identifiant = identifiant,
                      .electron = SourceElectron{fluxDe(nom)}, .chemin = chemin});
}

QByteArray feed(const QString &version)
{
    // A feed that holds nothing but a version line: feed("2.0") gives "version: 2.0\n".
    return (u"version: "_s + version + u'\n').toUtf8();
}

VersionDatee datee(const QString &version, const QDateTime &date)
{
    // Puts the same string in both version fields of the proposal, with the third field empty,
    // dated as given.
    return VersionDatee{VersionProposee{version, version, std::nullopt}, date};
}

struct Banc : Tests::BancStore {
    // Set on the store in the constructor, so every request the store makes is answered from what
    // the test registered.
    std::shared_ptr<ReseauFactice> reseau = std::make_shared<ReseauFactice>();

    Banc() { store->reseau = reseau; }

    // True when the check, or the re-read, ended in time.
    bool verifier() { return Tests::finir(store->verifier()); }
    // Same as verifier(), for the re-read.
    bool relire() { return Tests::finir(store->relireInstallees()); }

    // Keeps, in order, only the announcements of available updates that the bench has recorded.
    QList<AnnonceMiseAJour> disponibles() const
    {
        QList<AnnonceMiseAJour> resultat;
        for (const AnnonceMiseAJour &annonce : *annonces) {
            if (annonce.cas() == AnnonceMiseAJour::Cas::disponibles)
                resultat.append(annonce);
        }
        return resultat;
    }
};

// A listing that answers one scripted list per call and may hold a call until released.
struct ListageScripte {
    // entrees gets one release per call that starts, so the test can wait until a listing is under
    // way; liberations lets a held call go on; appels counts calls atomically because the listing
    // runs off the main thread. Shared pointers keep them alive in the lambda's copies.
    std::shared_ptr<QSemaphore> entrees = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> liberations = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_int> appels = std::make_shared<std::atomic_int>(0);

    // Call i answers `listes[i]`; calls listed in `retenus` wait for a release.
    std::function<QList<AppDuMac>()> fonction(QList<QList<AppDuMac>> listes, QList<int> retenus)
    {
        return [=, entrees = entrees, liberations = liberations, appels = appels] {
            // Post-increment makes the first call number 0, the numbering used by listes and
            // retenus.
            const int numero = (*appels)++;
            entrees->release();
            // A held call waits up to 10 seconds for a release and answers an empty list if none
            // comes.
            if (retenus.contains(numero) && !liberations->tryAcquire(1, 10000))
                return QList<AppDuMac>();
            // A call beyond the scripted lists answers an empty list, as QList::value does for an
            // index out of range.
            return listes.value(numero);
        };
    }
};

} // namespace

class TestStoreVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fusion()
    {
        Banc banc;
        const QList<AppDuMac> apps{electron(u"Trouvee"_s), electron(u"Absente"_s), electron(u"Erreur"_s)};
        banc.installees->poser(apps);
        // Absente's feed has no version line and no answer is registered for Erreur's feed, while
        // Trouvee's offers 2.0.
        banc.reseau->repondre(fluxDe(u"Trouvee"_s), feed(u"2.0"_s));
        banc.reseau->repondre(fluxDe(u"Absente"_s), "name: absente\n");
        const QDateTime avant = *banc.horloge;
        banc.store->modifierEtat([&](Etat &etat) {
            etat.proposees.insert(apps.at(1).chemin(), datee(u"1.5"_s, avant));
            etat.proposees.insert(apps.at(2).chemin(), datee(u"1.7"_s, avant));
        });
        // Moves the clock one hour, so the date of a fresh proposal differs from the dates set
        // earlier.
        banc.avancer(3600);
        QSignalSpy drapeau(banc.store.get(), &VaviVaVidStore::verificationEnCoursChanged);

        QVERIFY(banc.verifier());

        const QDateTime moment = *banc.horloge;
        QCOMPARE(banc.store->apps(), apps);
        // Trouvee gets 2.0 dated at the check, Absente loses its 1.5 proposal, and Erreur keeps
        // 1.7 with its old date.
        QCOMPARE(banc.store->etat().proposees,
                 (QHash<QString, VersionDatee>{{apps.at(0).chemin(), datee(u"2.0"_s, moment)},
                                               {apps.at(2).chemin(), datee(u"1.7"_s, avant)}}));
        QCOMPARE(banc.store->etat().derniereVerification, std::optional(moment));
        QCOMPARE(banc.store->revision(), 1);
        QVERIFY(!banc.store->verificationEnCours());
        // Two signals: the check going on and then off. The journal stays empty.
        QCOMPARE(drapeau.count(), 2);
        QCOMPARE(lireEtat(banc.fichierEtat()), banc.store->etat());
        QCOMPARE(banc.journal(), QStringList());
    }

    // A catalogue where a cask cannot be read still serves every other cask, and the journal counts
    // the casks it left out.
    void catalogueAvecCasksIllisibles()
    {
        Banc banc;
        const AppDuMac alpha = appDeTest({.nom = u"Alpha"_s, .famille = FamilleApp::homebrew, .cask = u"alpha"_s});
        banc.installees->poser({alpha});
        // The first and third entries are ones the reader cannot take; alpha between them is still
        // read at 2.0.
        banc.reseau->repondre(CatalogueHomebrew::url(banc.store->hotes()),
                              R"([{"token":"brise","version":"1","x":"\ud800"},{"token":"alpha","version":"2.0"},
                                  {"token":"brise-aussi","version":"1","x":1.}])"_ba);

        QVERIFY(banc.verifier());

        QCOMPARE(banc.store->etat().proposees.value(alpha.chemin()).proposee.version, u"2.0"_s);
        QCOMPARE(banc.journal(), QStringList{u"Catalogue Homebrew : 2 casks illisibles ignorés"_s});
    }

    // A download that lost most of its casks leaves the cache in place, which serves the check;
    // the journal says why.
    void telechargementAppauvri()
    {
        Banc banc;
        const AppDuMac alpha = appDeTest({.nom = u"Alpha"_s, .famille = FamilleApp::homebrew, .cask = u"alpha"_s});
        banc.installees->poser({alpha});
        QByteArray cache = R"([{"token":"alpha","version":"1.5"})"_ba;
        // A cache of ten casks, alpha at 1.5 and nine others, written as the catalogue file.
        for (int i = 0; i < 9; ++i)
            cache += ",{\"token\":\"autre-"_ba + QByteArray::number(i) + "\",\"version\":\"1\"}"_ba;
        cache += "]"_ba;
        const QString fichier = banc.store->fichierCatalogue();
        QVERIFY(QDir().mkpath(QFileInfo(fichier).path()));
        {
            QFile f(fichier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(cache), cache.size());
            QVERIFY(f.flush());
            // Backdated by two days; the journal line shows that the check still downloaded and
            // compared.
            QVERIFY(f.setFileTime(banc.horloge->addDays(-2), QFileDevice::FileModificationTime));
        }
        // The download has one readable cask and two unreadable ones against ten in the cache, so
        // it is discarded; alpha's proposal comes from the cache, and the file stays byte for byte
        // the same.
        banc.reseau->repondre(CatalogueHomebrew::url(banc.store->hotes()),
                              R"([{"token":"alpha","version":"2.0"},{"token":"b","x":1.},{"token":"c","x":1.}])"_ba);

        QVERIFY(banc.verifier());

        QCOMPARE(banc.store->etat().proposees.value(alpha.chemin()).proposee.version, u"1.5"_s);
        QCOMPARE(banc.journal(), QStringList{u"Catalogue Homebrew : téléchargement écarté, 1 casks lisibles et 2 "
                                             "illisibles contre 10 dans le cache, gardé"_s});
        QFile f(fichier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), cache);
    }

    // Every map and the announced set keep only the installed application's entries; casksAuto
    // still holds partie, whose application is gone.
    void elagage()
    {
        Banc banc;
        const AppDuMac installee = electron(u"Installee"_s, u"1.0"_s, u"com.exemple.installee"_s);
        const QString partie = Tests::racineTemporaire() + u"/Applications/Partie.app"_s;
        banc.installees->poser({installee});
        const QDateTime d = *banc.horloge;
        banc.store->modifierEtat([&](Etat &etat) {
            for (const QString &chemin : {installee.chemin(), partie}) {
                etat.proposees.insert(chemin, datee(u"2.0"_s, d));
                etat.resultats.insert(chemin, ResultatDate{ResultatAction::fait(), d});
                etat.echecsAuto.insert(chemin, u"2.0"_s);
                etat.ignorees.insert(chemin, u"2.0"_s);
            }
            etat.notifiees = {u"com.exemple.installee|2.0"_s, u"com.exemple.partie|2.0"_s};
            etat.casksAuto = {u"partie"_s};
        });

        QVERIFY(banc.verifier());

        const Etat &etat = banc.store->etat();
        QCOMPARE(etat.proposees.keys(), QList<QString>{installee.chemin()});
        QCOMPARE(etat.resultats.keys(), QList<QString>{installee.chemin()});
        QCOMPARE(etat.echecsAuto.keys(), QList<QString>{installee.chemin()});
        QCOMPARE(etat.ignorees.keys(), QList<QString>{installee.chemin()});
        QCOMPARE(etat.notifiees, QSet<QString>{u"com.exemple.installee|2.0"_s});
        QCOMPARE(etat.casksAuto, QSet<QString>{u"partie"_s});
    }

    // An announced entry is "key|version", and a key may hold "|" itself.
    void elagageDesAnnonces_data()
    {
        QTest::addColumn<std::optional<QString>>("identifiant");
        QTest::addColumn<QString>("nomFichier");
        // A row is kept when the entry equals an installed key or starts with that key followed by
        // "|": "com.exemple|2.0" is dropped for the key "com.exemple|a", while "@|2.0|b" is kept
        // because it starts with the path and a bar. With an identifier that is present but empty,
        // the "@" rows show that the key is the bundle path.
        QTest::addColumn<QString>("entree"); // "@" stands for the bundle path
        QTest::addColumn<bool>("gardee");

        const std::optional<QString> simple(u"com.exemple.a"_s);
        const std::optional<QString> barre(u"com.exemple|a"_s);
        const std::optional<QString> aucun(QString{});
        QTest::newRow("clé installée") << simple << u"A"_s << u"com.exemple.a|2.0"_s << true;
        QTest::newRow("clé d'une app partie") << simple << u"A"_s << u"com.exemple.b|2.0"_s << false;
        QTest::newRow("sans barre, clé installée") << simple << u"A"_s << u"com.exemple.a"_s << true;
        QTest::newRow("sans barre, clé inconnue") << simple << u"A"_s << u"com.exemple.b"_s << false;
        QTest::newRow("identifiant avec une barre") << barre << u"A"_s << u"com.exemple|a|2.0"_s << true;
        QTest::newRow("début d'un identifiant avec une barre") << barre << u"A"_s << u"com.exemple|2.0"_s << false;
        QTest::newRow("chemin avec une barre") << aucun << u"Drôle|de nom"_s << u"@|2.0"_s << true;
        QTest::newRow("chemin avec une barre, autre version") << aucun << u"Drôle|de nom"_s << u"@|2.0|b"_s << true;
    }

    void elagageDesAnnonces()
    {
        QFETCH(std::optional<QString>, identifiant);
        QFETCH(QString, nomFichier);
        QFETCH(QString, entree);
        QFETCH(bool, gardee);

        Banc banc;
        const AppDuMac app = electron(nomFichier, u"1.0"_s, identifiant);
        banc.installees->poser({app});
        // Puts the real bundle path in place of the "@" marker before the entry is stored.
        entree.replace(u"@"_s, app.chemin());
        banc.store->modifierEtat([&](Etat &etat) { etat.notifiees.insert(entree); });
        QVERIFY(banc.verifier());
        QCOMPARE(banc.store->etat().notifiees.contains(entree), gardee);
    }

    void annonceUneFoisParVersion_data()
    {
        QTest::addColumn<std::optional<QString>>("identifiant");
        QTest::addColumn<QString>("nom");
        QTest::newRow("identifiant") << std::optional<QString>() << u"Simple"_s;
        QTest::newRow("chemin avec une barre") << std::optional(QString()) << u"Drôle|de nom"_s;
        QTest::newRow("identifiant avec une barre") << std::optional(u"com.exemple|drole"_s) << u"Drôle"_s;
    }

    void annonceUneFoisParVersion()
    {
        QFETCH(std::optional<QString>, identifiant);
        QFETCH(QString, nom);

        Banc banc;
        banc.ecouterAnnonces();
        const AppDuMac app = electron(nom, u"1.0"_s, identifiant);
        banc.installees->poser({app});
        banc.reseau->repondre(fluxDe(nom), feed(u"2.0"_s));

        // The second check finds the same 2.0 and announces nothing more; the announced set holds
        // the application's key joined to "2.0" by a bar.
        QVERIFY(banc.verifier());
        QVERIFY(banc.verifier());
        QCOMPARE(banc.disponibles(),
                 QList<AnnonceMiseAJour>{AnnonceMiseAJour::disponibles({Nouveaute{app, {u"2.0"_s, u"2.0"_s, {}}}})});
        QCOMPARE(banc.store->etat().notifiees, QSet<QString>{app.cleNotification() + u"|2.0"_s});

        // A newer version is announced again, giving a second announcement.
        banc.reseau->repondre(fluxDe(nom), feed(u"2.1"_s));
        QVERIFY(banc.verifier());
        QCOMPARE(banc.disponibles().size(), 2);
        QCOMPARE(banc.disponibles().last(),
                 AnnonceMiseAJour::disponibles({Nouveaute{app, {u"2.1"_s, u"2.1"_s, {}}}}));
    }

    void annonces()
    {
        Banc banc;
        const QList<AppDuMac> apps{
            electron(u"Zebre"_s),
            electron(u"Ignoree"_s),
            electron(u"A jour"_s, u"2.0"_s),
            appDeTest({.nom = u"Cask auto"_s, .famille = FamilleApp::homebrew, .cask = u"auto"_s}),
            appDeTest({.nom = u"Cask"_s, .famille = FamilleApp::homebrew, .cask = u"manuel"_s}),
            electron(u"Abeille"_s),
        };
        // Ignoree is ignored at 2.0 and A jour already has 2.0, so neither is ever announced; the
        // cask auto is marked as automatic.
        banc.installees->poser(apps);
        for (const QString &nom : {u"Zebre"_s, u"Ignoree"_s, u"A jour"_s, u"Abeille"_s})
            banc.reseau->repondre(fluxDe(nom), feed(u"2.0"_s));
        banc.reseau->repondre(CatalogueHomebrew::url(banc.store->hotes()),
                              R"([{"token": "auto", "version": "2.0"}, {"token": "manuel", "version": "2.0"}])");
        banc.brew->estDisponible = false; // nothing runs after the check
        banc.store->modifierEtat([&](Etat &etat) {
            etat.ignorees.insert(apps.at(1).chemin(), u"2.0"_s);
            etat.casksAuto.insert(u"auto"_s);
        });

        // Without anyone to tell, nothing counts as told.
        QVERIFY(banc.verifier());
        // Without a listener, no entry is added to the announced set, so the later checks still
        // announce.
        QVERIFY(banc.store->etat().notifiees.isEmpty());

        // Homebrew present: the cask set to "Auto" is upgraded, not announced.
        banc.brew->estDisponible = true;
        banc.ecouterAnnonces();
        QVERIFY(banc.verifier());
        const auto nouveaute = [&](int i) { return Nouveaute{apps.at(i), {u"2.0"_s, u"2.0"_s, {}}}; };
        // Zebre, the manual cask and Abeille are announced in the order of the list, not sorted by
        // name.
        QCOMPARE(banc.disponibles(),
                 QList<AnnonceMiseAJour>{AnnonceMiseAJour::disponibles({nouveaute(0), nouveaute(4), nouveaute(5)})});

        // Homebrew missing: it is announced like any other.
        banc.brew->estDisponible = false;
        QVERIFY(banc.verifier());
        // Only the automatic cask is new this time; the others were already announced and are not
        // repeated.
        QCOMPARE(banc.disponibles().size(), 2);
        QCOMPARE(banc.disponibles().last(), AnnonceMiseAJour::disponibles({nouveaute(3)}));

        // Nothing but those two reached the closure.
        QCOMPARE(banc.annonces->size(), 2);
    }

    void listeVide()
    {
        Banc banc;
        // The store knows one application, but the bench lists none, so the listing comes back
        // empty.
        banc.store->setApps({electron(u"A"_s)});
        const QDateTime d = *banc.horloge;
        Etat avant;
        avant.proposees.insert(u"/x.app"_s, datee(u"2.0"_s, d));
        avant.resultats.insert(u"/x.app"_s, ResultatDate{ResultatAction::ouvert(), d});
        avant.notifiees = {u"com.x|2.0"_s};
        avant.ignorees.insert(u"/x.app"_s, u"2.0"_s);
        banc.store->setEtat(avant);
        banc.avancer(60);

        QVERIFY(banc.verifier());

        QCOMPARE(banc.store->apps(), QList<AppDuMac>());
        Etat attendu = avant;
        attendu.derniereVerification = *banc.horloge;
        // An empty listing leaves the state as it was apart from the date of the check, and that
        // state is still written and logged, with one revision.
        QCOMPARE(banc.store->etat(), attendu);
        QCOMPARE(lireEtat(banc.fichierEtat()), attendu);
        QCOMPARE(banc.journal(), QStringList{u"Vérification : aucune app trouvée, l'état est gardé tel quel"_s});
        QCOMPARE(banc.store->revision(), 1);
    }

    void uneSeuleVerificationALaFois()
    {
        Banc banc;
        banc.installees->poser({electron(u"A"_s)});
        // Holds every request, so the first check stays in progress after listing once.
        banc.reseau->suspendre(true);

        auto premiere = banc.store->verifier();
        QVERIFY(banc.store->verificationEnCours());
        QTRY_VERIFY(banc.reseau->enAttente() > 0);
        auto seconde = banc.store->verifier();
        // A check asked while one is running returns a finished task at once and lists nothing
        // more: the count stays 1.
        QVERIFY(seconde.isReady());
        QCOMPARE(banc.installees->lectures(), 1);

        banc.reseau->suspendre(false);
        banc.reseau->libererTout();
        QVERIFY(Tests::finir(std::move(premiere)));
        QCOMPARE(banc.installees->lectures(), 1);
        QCOMPARE(banc.store->revision(), 1);
        QVERIFY(!banc.store->verificationEnCours());
    }

    // The listing runs off the main thread: it waits for the main thread's timer to tick.
    void filPrincipalLibre()
    {
        Banc banc;
        auto semaphore = std::make_shared<QSemaphore>();
        auto libere = std::make_shared<std::atomic_bool>(false);
        // The listing blocks until the semaphore is released on the third tick of the 5 ms timer
        // below; were it on the main thread, the timer could not tick and tryAcquire would fail
        // after 10 seconds.
        banc.store->lister = [semaphore, libere] {
            libere->store(semaphore->tryAcquire(1, 10000));
            return QList<AppDuMac>{electron(u"A"_s)};
        };
        int battements = 0;
        QTimer minuteur;
        connect(&minuteur, &QTimer::timeout, this, [&] {
            if (++battements == 3)
                semaphore->release();
        });
        minuteur.start(5);
        QVERIFY(banc.verifier());
        QVERIFY(libere->load());
        QVERIFY(battements >= 3);
    }

    void relecture()
    {
        Banc banc;
        const AppDuMac a = electron(u"A"_s, u"1.0"_s);
        const AppDuMac b = electron(u"B"_s, u"2.0"_s);
        const AppDuMac c = electron(u"C"_s, u"3.0"_s);
        const AppDuMac a2 = appDeTest({.nom = u"A"_s, .famille = FamilleApp::electron, .version = u"1.1"_s,
                                       .build = u"110"_s, .electron = SourceElectron{fluxDe(u"A"_s)}});
        const AppDuMac d = electron(u"D"_s, u"1.0"_s);
        // The store knows A with build 100, B and C; the disk now shows A at 1.1 (110), B
        // unchanged, and D, which the store never knew.
        banc.store->setApps({appDeTest({.nom = u"A"_s, .famille = FamilleApp::electron, .build = u"100"_s,
                                        .electron = SourceElectron{fluxDe(u"A"_s)}}),
                             b, c});
        const QDateTime t = *banc.horloge;
        banc.store->modifierEtat([&](Etat &etat) {
            for (const AppDuMac &app : {a, b, c, d}) {
                etat.resultats.insert(app.chemin(), ResultatDate{ResultatAction::echec(u"x"_s), t});
                etat.echecsAuto.insert(app.chemin(), u"9.0"_s);
            }
        });
        banc.avancer(60);
        banc.installees->poser({a2, b, d});

        QVERIFY(banc.relire());

        // A's change and D's arrival are logged before C's removal.
        QCOMPARE(banc.store->apps(), (QList<AppDuMac>{a2, b, d}));
        QCOMPARE(banc.journal(), (QStringList{u"A : 1.0 (100) → 1.1 (110), relu sur le disque"_s,
                                              u"D 1.0 : nouvelle app, relue sur le disque"_s,
                                              u"C : retirée du disque"_s}));
        // Results go with the version they were about; a gone application waits for the next check.
        QCOMPARE(QSet<QString>(banc.store->etat().resultats.keyBegin(), banc.store->etat().resultats.keyEnd()),
                 (QSet<QString>{b.chemin(), c.chemin()}));
        QCOMPARE(QSet<QString>(banc.store->etat().echecsAuto.keyBegin(), banc.store->etat().echecsAuto.keyEnd()),
                 (QSet<QString>{b.chemin(), c.chemin()}));
        QCOMPARE(banc.store->revision(), 1);
        QCOMPARE(lireEtat(banc.fichierEtat()), banc.store->etat());
    }

    // The listing matches what the store knows: no journal line, no state file written and no
    // etatChanged, yet the revision still moves, and with its cask marked automatic the cask reads
    // actif.
    void relectureSansChangement()
    {
        Banc banc;
        const AppDuMac cask = appDeTest({.nom = u"Cask"_s, .famille = FamilleApp::homebrew, .cask = u"c"_s});
        banc.store->setApps({cask});
        banc.installees->poser({cask});
        QCOMPARE(banc.store->etatAuto(cask), EtatAuto::inactif);
        banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"c"_s); });
        QSignalSpy etat(banc.store.get(), &VaviVaVidStore::etatChanged);

        QVERIFY(banc.relire());

        QCOMPARE(banc.journal(), QStringList());
        QVERIFY(!QFile::exists(banc.fichierEtat()));
        QCOMPARE(etat.count(), 0);
        QCOMPARE(banc.store->revision(), 1);
        QCOMPARE(banc.store->etatAuto(cask), EtatAuto::actif);
    }

    // A re-read on a store that has never listed reports every application as new.
    void relectureAvantToutListage()
    {
        Banc banc;
        banc.installees->poser({electron(u"A"_s), electron(u"B"_s, u"2.0"_s)});
        QVERIFY(banc.relire());
        QCOMPARE(banc.journal(), (QStringList{u"A 1.0 : nouvelle app, relue sur le disque"_s,
                                              u"B 2.0 : nouvelle app, relue sur le disque"_s}));
    }

    // A result recorded once the re-read's listing had started may be about the very change the
    // listing sees (an upgrade that has just finished): it stays. An older one goes.
    void relectureGardeLesResultatsRecents()
    {
        Banc banc;
        const AppDuMac recent = electron(u"Recent"_s, u"1.0"_s);
        const AppDuMac ancien = electron(u"Ancien"_s, u"1.0"_s);
        banc.store->setApps({recent, ancien});
        banc.store->modifierEtat([&](Etat &etat) {
            etat.resultats.insert(ancien.chemin(), ResultatDate{ResultatAction::fait(), *banc.horloge});
        });
        banc.avancer(10);

        ListageScripte listage;
        // Call 0, the re-read's listing, is held and returns both applications at 2.0.
        banc.store->lister = listage.fonction({{electron(u"Recent"_s, u"2.0"_s), electron(u"Ancien"_s, u"2.0"_s)}}, {0});
        auto relecture = banc.store->relireInstallees();
        QVERIFY(listage.entrees->tryAcquire(1, 10000));

        // Recent's result is recorded five seconds after the listing started, Ancien's ten seconds
        // before it; only Recent's is kept once both versions have changed.
        banc.avancer(5);
        const ResultatDate fait{ResultatAction::fait(), *banc.horloge};
        banc.store->modifierEtat([&](Etat &etat) { etat.resultats.insert(recent.chemin(), fait); });
        listage.liberations->release();
        QVERIFY(Tests::finir(std::move(relecture)));

        QCOMPARE(banc.store->etat().resultats, (QHash<QString, ResultatDate>{{recent.chemin(), fait}}));
    }

    // Nor does a result recorded after the listing that saw the old version, even well before the
    // re-read (an update of all re-lists only at its end): the change may be that update's own.
    void relectureGardeLesResultatsDepuisLeListage()
    {
        Banc banc;
        const AppDuMac recent = electron(u"Recent"_s, u"1.0"_s);
        const AppDuMac ancien = electron(u"Ancien"_s, u"1.0"_s);
        banc.store->modifierEtat([&](Etat &etat) {
            etat.resultats.insert(ancien.chemin(), ResultatDate{ResultatAction::fait(), *banc.horloge});
        });
        // Ancien's result predates the check's listing by one second; Recent's follows it by five,
        // and the re-read comes three seconds later: only Recent's is kept, in the state and in
        // its file.
        banc.avancer(1);
        banc.installees->poser({recent, ancien});
        QVERIFY(banc.verifier());
        banc.avancer(5);
        const ResultatDate fait{ResultatAction::fait(), *banc.horloge};
        banc.store->modifierEtat([&](Etat &etat) { etat.resultats.insert(recent.chemin(), fait); });
        banc.avancer(3);
        banc.installees->poser({electron(u"Recent"_s, u"2.0"_s), electron(u"Ancien"_s, u"2.0"_s)});

        QVERIFY(banc.relire());

        QCOMPARE(banc.store->etat().resultats, (QHash<QString, ResultatDate>{{recent.chemin(), fait}}));
        QCOMPARE(lireEtat(banc.fichierEtat()).resultats, banc.store->etat().resultats);
    }

    // A listing that ends after a later one has been assigned never replaces it.
    void listagesQuiSeDepassent()
    {
        Banc banc;
        ListageScripte listage;
        const QList<AppDuMac> ancienne{electron(u"A"_s, u"1.0"_s)};
        const QList<AppDuMac> recente{electron(u"A"_s, u"2.0"_s)};
        // Call 0 (the re-read, held) answers the old list and call 1 (the check) the new one.
        banc.store->lister = listage.fonction({ancienne, recente}, {0});

        auto lente = banc.store->relireInstallees();
        QVERIFY(listage.entrees->tryAcquire(1, 10000));
        // The check lists and assigns the newer list while the re-read's older listing is still
        // held.
        QVERIFY(banc.verifier());
        QCOMPARE(banc.store->apps(), recente);

        listage.liberations->release();
        // Released last, the older listing still finishes, but the store keeps the newer list.
        QVERIFY(Tests::finir(std::move(lente)));
        QCOMPARE(banc.store->apps(), recente);
    }
};

QTEST_GUILESS_MAIN(TestStoreVerification)
#include "tst_storeverification.moc"
