#include "Installees/SurveillanceInstallations.h"

#include <QCoro/QCoroTimer>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Tessolin;

namespace {

constexpr int attenteMax = 5000;

// Counts the runs of the action and notes when each one started.
struct Executions {
    QElapsedTimer horloge;
    QList<qint64> instants;

    Executions() { horloge.start(); }
    qsizetype nombre() const { return instants.size(); }
};

SurveillanceInstallations::Action compter(std::shared_ptr<Executions> executions)
{
    return [executions]() -> QCoro::Task<> {
        executions->instants.append(executions->horloge.elapsed());
        co_return;
    };
}

bool creerDossier(const QString &chemin)
{
    return QDir().mkpath(chemin);
}

bool ecrire(const QString &chemin, const QByteArray &octets = "x")
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size();
}

} // namespace

class TestSurveillanceInstallations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concerneUneApp_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("dossier des applications") << u"/Applications"_s << true;
        QTest::newRow("barre finale") << u"/Applications/"_s << true;
        QTest::newRow("sous-dossier") << u"/Applications/Outils/Réseau"_s << true;
        QTest::newRow("paquet") << u"/Applications/A.app"_s << true;
        QTest::newRow("paquet, barre finale") << u"/Applications/A.app/"_s << true;
        QTest::newRow("Contents") << u"/Applications/A.app/Contents"_s << true;
        QTest::newRow("Wrapper") << u"/Applications/A.app/Wrapper"_s << true;
        QTest::newRow("contents en minuscules") << u"/Applications/A.app/contents"_s << false;
        QTest::newRow("autre dossier du paquet") << u"/Applications/A.app/Autre"_s << false;
        QTest::newRow("ressources") << u"/Applications/A.app/Contents/Resources"_s << false;
        QTest::newRow("cadriciel") << u"/Applications/A.app/Contents/Frameworks/X.framework"_s << false;
        QTest::newRow("paquet imbriqué")
            << u"/Applications/A.app/Contents/Library/LoginItems/Aide.app"_s << true;
        QTest::newRow("dans le paquet imbriqué")
            << u"/Applications/A.app/Contents/Library/LoginItems/Aide.app/Contents/MacOS"_s << false;
        QTest::newRow("Contents du paquet imbriqué")
            << u"/Applications/A.app/Contents/Library/LoginItems/Aide.app/Contents"_s << true;
        QTest::newRow("extension en majuscules") << u"/Applications/A.APP/Contents/Resources"_s << true;
        QTest::newRow("doubles barres") << u"//Applications//A.app//Contents//"_s << true;
        QTest::newRow("vide") << QString() << true;
    }

    void concerneUneApp()
    {
        QFETCH(QString, chemin);
        QFETCH(bool, attendu);
        QCOMPARE(SurveillanceInstallations::concerneUneApp(chemin), attendu);
    }

    void unLotSansAppNeDeclencheRien()
    {
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(20ms, std::nullopt, compter(executions));
        surveillance.signaler(QStringList{u"/Applications/A.app/Contents/Resources"_s,
                                          u"/Applications/A.app/Contents/MacOS"_s});
        QVERIFY(!surveillance.attenteEnCours());
        surveillance.signaler(QStringList{u"/Applications/A.app/Contents/Resources"_s,
                                          u"/Applications/B.app"_s});
        QVERIFY(surveillance.attenteEnCours());
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        QVERIFY(!surveillance.attenteEnCours());
    }

    // Five additions, each seen as its own batch, push the first run back each time.
    void lotsRapprochesUneSeuleExecutionPuisLaRelance()
    {
        constexpr auto delai = 400ms;
        constexpr auto relance = 600ms;
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(delai, relance, compter(executions));
        surveillance.demarrer({racine.path()});
        QVERIFY(surveillance.surveille());

        qint64 dernierLot = 0;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(creerDossier(racine.filePath(u"App%1.app"_s.arg(i))));
            QTRY_VERIFY_WITH_TIMEOUT(surveillance.attenteEnCours(), attenteMax);
            dernierLot = executions->horloge.elapsed();
            if (i < 4)
                QTest::qWait(150);
        }
        // 600 ms after the first batch: without the restarts it would have run already.
        QCOMPARE(executions->nombre(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        QVERIFY(executions->instants.at(0) - dernierLot >= delai.count());
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 2, attenteMax);
        QVERIFY(executions->instants.at(1) - executions->instants.at(0) >= relance.count());
        QTRY_VERIFY_WITH_TIMEOUT(!surveillance.attenteEnCours(), attenteMax);
        QTest::qWait(200);
        QCOMPARE(executions->nombre(), 2);
    }

    void unLotPendantLaRelanceRecommenceTout()
    {
        constexpr auto delai = 200ms;
        constexpr auto relance = 700ms;
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(delai, relance, compter(executions));
        surveillance.demarrer({racine.path()});

        QVERIFY(creerDossier(racine.filePath(u"A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        QTest::qWait(100);
        const qint64 lot = executions->horloge.elapsed();
        surveillance.signaler(QStringList{racine.path()});

        // The pending second run is dropped; the whole wait starts over from the batch.
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 2, attenteMax);
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 3, attenteMax);
        QVERIFY(executions->instants.at(1) - lot >= delai.count());
        QVERIFY(executions->instants.at(2) - executions->instants.at(1) >= relance.count());
        QTRY_VERIFY_WITH_TIMEOUT(!surveillance.attenteEnCours(), attenteMax);
        QCOMPARE(executions->nombre(), 3);
    }

    void changementsDansUnPaquet_data()
    {
        QTest::addColumn<QString>("dossier");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<bool>("declenche");
        QTest::newRow("ressources") << u"A.app/Contents/Resources"_s << u"image.png"_s << false;
        QTest::newRow("cadriciel") << u"A.app/Contents/Frameworks/X.framework"_s << u"X"_s << false;
        QTest::newRow("Info.plist réécrit") << u"A.app/Contents"_s << u"Info.plist"_s << true;
        QTest::newRow("paquet iPhone") << u"B.app/Wrapper"_s << u"iTunesMetadata.plist"_s << true;
        QTest::newRow("sous-dossier") << u"Outils"_s << u"notes.txt"_s << true;
        QTest::newRow("second niveau") << u"Outils/Réseau"_s << u"notes.txt"_s << true;
        QTest::newRow("troisième niveau") << u"Outils/Réseau/Vieux"_s << u"notes.txt"_s << false;
        QTest::newRow("dossier caché") << u".cache"_s << u"notes.txt"_s << false;
    }

    void changementsDansUnPaquet()
    {
        QFETCH(QString, dossier);
        QFETCH(QString, fichier);
        QFETCH(bool, declenche);
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        QVERIFY(creerDossier(racine.filePath(dossier)));
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({racine.path()});

        QVERIFY(ecrire(racine.filePath(dossier + u'/' + fichier)));
        if (declenche) {
            QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        } else {
            QTest::qWait(300);
            QCOMPARE(executions->nombre(), 0);
            QVERIFY(!surveillance.attenteEnCours());
        }
    }

    void contentsRemplaceCompte()
    {
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        const QString paquet = racine.filePath(u"A.app"_s);
        QVERIFY(creerDossier(paquet + u"/Contents/MacOS"_s));
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({racine.path()});

        QVERIFY(creerDossier(paquet + u"/Nouveau/MacOS"_s));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        QVERIFY(QDir(paquet).rename(u"Contents"_s, u"Ancien"_s));
        QVERIFY(QDir(paquet).rename(u"Nouveau"_s, u"Contents"_s));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 2, attenteMax);

        // The new Contents is watched in its turn.
        QTRY_VERIFY_WITH_TIMEOUT(!surveillance.attenteEnCours(), attenteMax);
        QVERIFY(ecrire(paquet + u"/Contents/Info.plist"_s));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 3, attenteMax);
    }

    void arreterAnnuleUneExecutionEnAttente()
    {
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(150ms, 400ms, compter(executions));
        surveillance.demarrer({racine.path()});

        QVERIFY(creerDossier(racine.filePath(u"A.app"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(surveillance.attenteEnCours(), attenteMax);
        surveillance.arreter();
        QVERIFY(!surveillance.surveille());
        QVERIFY(!surveillance.attenteEnCours());
        QVERIFY(creerDossier(racine.filePath(u"B.app"_s)));
        QTest::qWait(400);
        QCOMPARE(executions->nombre(), 0);

        // Stopped during the long wait: the second run never comes.
        surveillance.demarrer({racine.path()});
        QVERIFY(surveillance.surveille());
        QVERIFY(creerDossier(racine.filePath(u"C.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        surveillance.arreter();
        surveillance.arreter();
        QTest::qWait(600);
        QCOMPARE(executions->nombre(), 1);
    }

    // A run already under way ends, but the one it would have led to does not happen.
    void arreterPendantLActionEmpecheLaRelance()
    {
        auto executions = std::make_shared<Executions>();
        auto finies = std::make_shared<int>(0);
        SurveillanceInstallations surveillance(
            10ms, 50ms, [executions, finies]() -> QCoro::Task<> {
                executions->instants.append(executions->horloge.elapsed());
                co_await QCoro::sleepFor(100ms);
                ++*finies;
            });
        surveillance.signaler();
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        surveillance.arreter();
        QTRY_COMPARE_WITH_TIMEOUT(*finies, 1, attenteMax);
        QTest::qWait(200);
        QCOMPARE(executions->nombre(), 1);
    }

    void detruitePendantLAction()
    {
        auto finies = std::make_shared<int>(0);
        auto commencees = std::make_shared<int>(0);
        auto surveillance = std::make_unique<SurveillanceInstallations>(
            10ms, 10ms, [commencees, finies]() -> QCoro::Task<> {
                ++*commencees;
                co_await QCoro::sleepFor(100ms);
                ++*finies;
            });
        surveillance->signaler();
        QTRY_COMPARE_WITH_TIMEOUT(*commencees, 1, attenteMax);
        surveillance.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*finies, 1, attenteMax);
        QTest::qWait(100);
        QCOMPARE(*commencees, 1);
    }

    void demarrerSansDossierExistant()
    {
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        const QString absent = racine.filePath(u"Applications"_s);
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({absent, racine.filePath(u"Autre"_s)});
        QVERIFY(!surveillance.surveille());
        surveillance.demarrer({});
        QVERIFY(!surveillance.surveille());

        // A later call may start it.
        QVERIFY(creerDossier(absent));
        surveillance.demarrer({absent});
        QVERIFY(surveillance.surveille());
        QVERIFY(creerDossier(absent + u"/A.app"_s));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
    }

    void secondDemarrerNeChangeRien()
    {
        QTemporaryDir premier;
        QTemporaryDir second;
        QVERIFY(premier.isValid() && second.isValid());
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({premier.path()});
        surveillance.demarrer({second.path()});
        QVERIFY(creerDossier(second.filePath(u"A.app"_s)));
        QTest::qWait(300);
        QCOMPARE(executions->nombre(), 0);
        QVERIFY(creerDossier(premier.filePath(u"A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
    }

    void dossiersCreesPlusTard()
    {
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({racine.path()});

        // One run after each change, and nothing pending any more.
        const auto attendre = [&](qsizetype n) {
            return QTest::qWaitFor(
                [&] { return executions->nombre() == n && !surveillance.attenteEnCours(); },
                attenteMax);
        };
        QVERIFY(creerDossier(racine.filePath(u"Outils"_s)));
        QVERIFY(attendre(1));
        QVERIFY(creerDossier(racine.filePath(u"Outils/Réseau"_s)));
        QVERIFY(attendre(2));
        QVERIFY(creerDossier(racine.filePath(u"Outils/Réseau/B.app"_s)));
        QVERIFY(attendre(3));
        QVERIFY(creerDossier(racine.filePath(u"Outils/Réseau/B.app/Contents"_s)));
        QVERIFY(attendre(4));
        QVERIFY(ecrire(racine.filePath(u"Outils/Réseau/B.app/Contents/Info.plist"_s)));
        QVERIFY(attendre(5));

        // A folder moved in with a bundle already inside it.
        QTemporaryDir ailleurs;
        QVERIFY(ailleurs.isValid());
        QVERIFY(creerDossier(ailleurs.filePath(u"Lot/C.app/Contents"_s)));
        QVERIFY(QFile::rename(ailleurs.filePath(u"Lot"_s), racine.filePath(u"Lot"_s)));
        QVERIFY(attendre(6));
        QVERIFY(ecrire(racine.filePath(u"Lot/C.app/Contents/Info.plist"_s)));
        QVERIFY(attendre(7));

        // A folder renamed is watched under its new name; nothing is left of the old one.
        QVERIFY(QFile::rename(racine.filePath(u"Outils"_s), racine.filePath(u"Divers"_s)));
        QVERIFY(attendre(8));
        QVERIFY(ecrire(racine.filePath(u"Divers/Réseau/B.app/Contents/Info.plist"_s)));
        QVERIFY(attendre(9));
        QVERIFY(creerDossier(racine.filePath(u"Divers/Neuf"_s)));
        QVERIFY(attendre(10));
        QVERIFY(creerDossier(racine.filePath(u"Divers/Neuf/E.app"_s)));
        QVERIFY(attendre(11));

        // Below the depth where bundles are found, nothing is watched.
        QVERIFY(creerDossier(racine.filePath(u"Divers/Réseau/Vieux"_s)));
        QVERIFY(attendre(12));
        QVERIFY(creerDossier(racine.filePath(u"Divers/Réseau/Vieux/D.app"_s)));
        QTest::qWait(300);
        QCOMPARE(executions->nombre(), 12);
    }

    void lienSymboliqueNonSuivi()
    {
        QTemporaryDir racine;
        QTemporaryDir cible;
        QVERIFY(racine.isValid() && cible.isValid());
        QVERIFY(creerDossier(cible.filePath(u"Dedans"_s)));
        QVERIFY(QFile::link(cible.path(), racine.filePath(u"Lien"_s)));
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({racine.path()});

        QVERIFY(creerDossier(cible.filePath(u"Dedans/A.app"_s)));
        QVERIFY(creerDossier(cible.filePath(u"B.app"_s)));
        QTest::qWait(300);
        QCOMPARE(executions->nombre(), 0);
    }

    // Events lost to a full queue may hide a folder created meanwhile: it is watched anyway.
    void debordementDeLaFile()
    {
        QFile limite(u"/proc/sys/fs/inotify/max_queued_events"_s);
        if (!limite.open(QIODevice::ReadOnly))
            QSKIP("no inotify queue limit to read");
        const int maximum = limite.readAll().trimmed().toInt();
        if (maximum <= 0 || maximum > 100000)
            QSKIP("inotify queue too long to fill in a test");

        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        QVERIFY(creerDossier(racine.filePath(u"Remplissage"_s)));
        auto executions = std::make_shared<Executions>();
        SurveillanceInstallations surveillance(50ms, std::nullopt, compter(executions));
        surveillance.demarrer({racine.path()});

        // No return to the event loop until the queue has overflowed.
        // Two events per new file, none merged with the one before.
        for (int i = 0; i <= maximum / 2 + 10; ++i) {
            QVERIFY(ecrire(racine.filePath(u"Remplissage/f%1"_s.arg(i))));
        }
        QVERIFY(creerDossier(racine.filePath(u"Tard"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), 1, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!surveillance.attenteEnCours(), attenteMax);
        // Drain what came after the overflow.
        QTest::qWait(200);
        const qsizetype avant = executions->nombre();
        QTRY_VERIFY_WITH_TIMEOUT(!surveillance.attenteEnCours(), attenteMax);

        QVERIFY(creerDossier(racine.filePath(u"Tard/A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(executions->nombre(), avant + 1, attenteMax);
    }
};

QTEST_GUILESS_MAIN(TestSurveillanceInstallations)
#include "tst_surveillanceinstallations.moc"
