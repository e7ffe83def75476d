#include "Installees/SurveillanceInstallations.h"

#include "FichiersDeTest.h"

#include <QCoro/QCoroTimer>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A watcher over a fresh temporary folder, counting its runs.
struct Banc {
    QTemporaryDir racine;
    std::shared_ptr<Executions> executions = std::make_shared<Executions>();
    SurveillanceInstallations surveillance;

    explicit Banc(std::chrono::milliseconds delai,
                  std::optional<std::chrono::milliseconds> relance = std::nullopt)
        : surveillance(delai, relance, compter(executions))
    {
    }

    bool demarrer() { return demarrer({racine.path()}); }
    // Started, and its watches in place.
    bool demarrer(const QStringList &dossiers)
    {
        surveillance.demarrer(dossiers);
        return racine.isValid() && pret() && surveillance.surveille();
    }
    bool pret()
    {
        return QTest::qWaitFor([this] { return !surveillance.enPreparation(); }, attenteMax);
    }
    QString chemin(const QString &relatif) const { return racine.filePath(relatif); }
    qsizetype nombre() const { return executions->nombre(); }
    qint64 instant(qsizetype i) const { return executions->instants.at(i); }
    qint64 maintenant() const { return executions->horloge.elapsed(); }
};

// The system's calls, but every watch past the first `accordees` is refused as the per-user
// limit refuses it; or, with `initialisation`, the stream itself is refused that way.
struct Limite {
    int accordees = 0;
    int refus = 0;
    std::optional<int> initialisation;
};

Plateforme::AppelsInotify limitees(std::shared_ptr<Limite> limite)
{
    Plateforme::AppelsInotify appels = Plateforme::AppelsInotify::reels();
    appels.initialiser = [reel = appels.initialiser, limite](int drapeaux) {
        if (limite->initialisation) {
            errno = *limite->initialisation;
            return -1;
        }
        return reel(drapeaux);
    };
    appels.ajouter = [reel = appels.ajouter, limite](int fd, const char *chemin, std::uint32_t masque) {
        if (limite->accordees <= 0) {
            ++limite->refus;
            errno = ENOSPC;
            return -1;
        }
        const int veille = reel(fd, chemin, masque);
        if (veille >= 0)
            --limite->accordees;
        return veille;
    };
    return appels;
}

bool creerDossier(const QString &chemin)
{
    return QDir().mkpath(chemin);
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
        Banc banc(20ms);
        banc.surveillance.signaler(QStringList{u"/Applications/A.app/Contents/Resources"_s,
                                               u"/Applications/A.app/Contents/MacOS"_s});
        QVERIFY(!banc.surveillance.attenteEnCours());
        banc.surveillance.signaler(QStringList{u"/Applications/A.app/Contents/Resources"_s,
                                               u"/Applications/B.app"_s});
        QVERIFY(banc.surveillance.attenteEnCours());
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QVERIFY(!banc.surveillance.attenteEnCours());
    }

    // Five additions, each seen as its own batch, push the first run back each time.
    void lotsRapprochesUneSeuleExecutionPuisLaRelance()
    {
        constexpr auto delai = 400ms;
        constexpr auto relance = 600ms;
        Banc banc(delai, relance);
        QVERIFY(banc.demarrer());

        qint64 dernierLot = 0;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(creerDossier(banc.chemin(u"App%1.app"_s.arg(i))));
            QTRY_VERIFY_WITH_TIMEOUT(banc.surveillance.attenteEnCours(), attenteMax);
            dernierLot = banc.maintenant();
            if (i < 4)
                QTest::qWait(150);
        }
        // 600 ms after the first batch: without the restarts it would have run already.
        QCOMPARE(banc.nombre(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QVERIFY(banc.instant(0) - dernierLot >= delai.count());
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 2, attenteMax);
        QVERIFY(banc.instant(1) - banc.instant(0) >= relance.count());
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QTest::qWait(200);
        QCOMPARE(banc.nombre(), 2);
    }

    void unLotPendantLaRelanceRecommenceTout()
    {
        constexpr auto delai = 200ms;
        constexpr auto relance = 700ms;
        Banc banc(delai, relance);
        QVERIFY(banc.demarrer());

        QVERIFY(creerDossier(banc.chemin(u"A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QTest::qWait(100);
        const qint64 lot = banc.maintenant();
        banc.surveillance.signaler(QStringList{banc.racine.path()});

        // The pending second run is dropped; the whole wait starts over from the batch.
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 2, attenteMax);
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 3, attenteMax);
        QVERIFY(banc.instant(1) - lot >= delai.count());
        QVERIFY(banc.instant(2) - banc.instant(1) >= relance.count());
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QCOMPARE(banc.nombre(), 3);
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
        Banc banc(50ms);
        QVERIFY(creerDossier(banc.chemin(dossier)));
        QVERIFY(banc.demarrer());

        QVERIFY(Tests::ecrireFichier(banc.chemin(dossier + u'/' + fichier), "x"));
        if (declenche) {
            QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        } else {
            QTest::qWait(300);
            QCOMPARE(banc.nombre(), 0);
            QVERIFY(!banc.surveillance.attenteEnCours());
        }
    }

    // Only the folders that the inventory reads are watched in a bundle: its "Contents", its
    // "Wrapper", or its own folder while it has neither.
    void contentsRemplaceCompte()
    {
        Banc banc(50ms);
        const QString paquet = banc.chemin(u"A.app"_s);
        QVERIFY(creerDossier(paquet + u"/Contents/MacOS"_s));
        QVERIFY(banc.demarrer());

        QVERIFY(creerDossier(paquet + u"/Nouveau/MacOS"_s));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 0);
        QVERIFY(QDir(paquet).rename(u"Contents"_s, u"Ancien"_s));
        QVERIFY(QDir(paquet).rename(u"Nouveau"_s, u"Contents"_s));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);

        // The new Contents is watched in its turn, and only it.
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QCOMPARE(banc.surveillance.veilles(), 2);
        QVERIFY(Tests::ecrireFichier(paquet + u"/Contents/Info.plist"_s, "x"));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 2, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QVERIFY(Tests::ecrireFichier(paquet + u"/Ancien/Info.plist"_s, "x"));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 2);

        // Removed: the bundle's own folder is watched until a Contents comes back.
        QVERIFY(QDir(paquet + u"/Contents"_s).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 3, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QCOMPARE(banc.surveillance.veilles(), 2);
        QVERIFY(creerDossier(paquet + u"/Contents"_s));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 4, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QVERIFY(Tests::ecrireFichier(paquet + u"/Contents/Info.plist"_s, "x"));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 5, attenteMax);
    }

    // One watch per folder and one per bundle: its Contents, else its Wrapper, else its own folder.
    void veillesTenues()
    {
        Banc banc(50ms);
        for (const QString &dossier : {u"A.app/Contents/MacOS"_s, u"B.app/Wrapper/Interne.app"_s, u"C.app"_s,
                                       u"D.app/Contents"_s, u"D.app/Wrapper"_s, u"Outils/Réseau/E.app/Contents"_s,
                                       u"Outils/Réseau/Vieux/F.app/Contents"_s, u".cache/G.app/Contents"_s})
            QVERIFY(creerDossier(banc.chemin(dossier)));
        QVERIFY(QFile::link(banc.chemin(u"A.app"_s), banc.chemin(u"Lien.app"_s)));
        QVERIFY(banc.demarrer());
        // The root, Outils, Réseau; A, B, C, D, E.
        QCOMPARE(banc.surveillance.veilles(), 8);

        QVERIFY(Tests::ecrireFichier(banc.chemin(u"B.app/Wrapper/iTunesMetadata.plist"_s), "x"));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QVERIFY(Tests::ecrireFichier(banc.chemin(u"D.app/Contents/Info.plist"_s), "x"));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 2, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QVERIFY(Tests::ecrireFichier(banc.chemin(u"C.app/Icon"_s), "x"));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 3, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);

        // A bundle moved away takes its watches with it.
        QTemporaryDir ailleurs;
        QVERIFY(ailleurs.isValid());
        QVERIFY(QFile::rename(banc.chemin(u"D.app"_s), ailleurs.filePath(u"D.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 4, attenteMax);
        QCOMPARE(banc.surveillance.veilles(), 7);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);
        QVERIFY(Tests::ecrireFichier(ailleurs.filePath(u"D.app/Contents/Info.plist"_s), "x"));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 4);
    }

    // Folder names are bytes: a folder that goes away takes its own watches, not those of a folder
    // whose name differs from it only in bytes that are not UTF-8.
    void dossiersAuxNomsVoisins()
    {
        Banc banc(50ms);
        const QByteArray racine = QFile::encodeName(banc.racine.path());
        for (const QByteArray &dossier : {"/Dossier\xfe"_ba, "/Dossier\xff"_ba}) {
            for (const QByteArray &sous : {QByteArray(), "/A.app"_ba, "/A.app/Contents"_ba})
                QCOMPARE(::mkdir((racine + dossier + sous).constData(), 0700), 0);
        }
        QVERIFY(banc.demarrer());
        // The root, the two folders, a bundle in each.
        QCOMPARE(banc.surveillance.veilles(), 5);

        for (const QByteArray &sous : {"/A.app/Contents"_ba, "/A.app"_ba, QByteArray()})
            QCOMPARE(::rmdir((racine + "/Dossier\xfe"_ba + sous).constData()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(banc.nombre() > 0 && !banc.surveillance.attenteEnCours(), attenteMax);
        QTRY_COMPARE_WITH_TIMEOUT(banc.surveillance.veilles(), 3, attenteMax);
        const qsizetype executions = banc.nombre();

        const QByteArray plist = racine + "/Dossier\xff/A.app/Contents/Info.plist"_ba;
        const int fd = ::open(plist.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), executions + 1, attenteMax);
        // A name the temporary folder can remove.
        QCOMPARE(::rename((racine + "/Dossier\xff"_ba).constData(), (racine + "/Dossier"_ba).constData()), 0);
    }

    // The watches are put in place while the main thread goes on: here each one waits for a
    // flag that only a main-thread timer raises. What changes meanwhile is seen once they are.
    void veillesPoseesHorsDuFilPrincipal()
    {
        Banc banc(50ms);
        QVERIFY(creerDossier(banc.chemin(u"A.app/Contents"_s)));
        auto feu = std::make_shared<std::atomic<bool>>(false);
        auto posees = std::make_shared<std::atomic<int>>(0);
        banc.surveillance.appels.ajouter = [reel = banc.surveillance.appels.ajouter, feu,
                                            posees](int fd, const char *chemin, std::uint32_t masque) {
            // The root at once, the others once the main thread has turned.
            QElapsedTimer garde;
            garde.start();
            while (posees->load() > 0 && !feu->load() && garde.elapsed() < attenteMax)
                QThread::msleep(1);
            ++*posees;
            return reel(fd, chemin, masque);
        };
        banc.surveillance.demarrer({banc.racine.path()});
        QVERIFY(banc.surveillance.surveille());
        QVERIFY(banc.surveillance.enPreparation());
        QCOMPARE(banc.surveillance.veilles(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(posees->load(), 1, attenteMax);
        // Seen by the root's watch, read once the others are in place.
        QVERIFY(creerDossier(banc.chemin(u"B.app"_s)));
        QTimer::singleShot(0, [feu] { *feu = true; });
        QVERIFY(banc.pret());
        QVERIFY(banc.surveillance.surveille());
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QTRY_COMPARE_WITH_TIMEOUT(banc.surveillance.veilles(), 3, attenteMax);
    }

    // Stopped or destroyed while the watches are being put in place: the worker gives up, and
    // nothing is watched or run.
    void arreteEnPreparation()
    {
        for (const bool detruire : {false, true}) {
            auto banc = std::make_unique<Banc>(20ms);
            for (int i = 0; i < 50; ++i)
                QVERIFY(creerDossier(banc->chemin(u"A%1.app/Contents"_s.arg(i))));
            auto posees = std::make_shared<std::atomic<int>>(0);
            banc->surveillance.appels.ajouter = [reel = banc->surveillance.appels.ajouter,
                                                 posees](int fd, const char *chemin, std::uint32_t masque) {
                QThread::msleep(5);
                ++*posees;
                return reel(fd, chemin, masque);
            };
            banc->surveillance.demarrer({banc->racine.path()});
            QTRY_VERIFY_WITH_TIMEOUT(posees->load() > 1, attenteMax);
            const auto executions = banc->executions;
            if (detruire) {
                banc.reset();
            } else {
                banc->surveillance.arreter();
                QVERIFY(!banc->surveillance.surveille());
                QVERIFY(!banc->surveillance.enPreparation());
                QCOMPARE(banc->surveillance.veilles(), 0);
            }
            QVERIFY(posees->load() < 50);
            if (banc)
                QVERIFY(creerDossier(banc->chemin(u"B.app"_s)));
            QTest::qWait(100);
            QCOMPARE(executions->nombre(), 0);
        }
    }

    // Bundles go by the hundred, so that the room of their names is taken back: those that stay
    // are still known by their own names, and each one moved out takes its watch with it.
    void nomsApresDesDeparts()
    {
        Banc banc(50ms);
        const auto nom = [](int i) { return u"Application de démonstration numéro %1.app"_s.arg(i); };
        constexpr int nombre = 300;
        for (int i = 0; i < nombre; ++i)
            QVERIFY(creerDossier(banc.chemin(nom(i) + u"/Contents"_s)));
        QVERIFY(banc.demarrer());
        QCOMPARE(banc.surveillance.veilles(), nombre + 1);

        for (int i = 0; i < nombre; i += 2)
            QVERIFY(QDir(banc.chemin(nom(i))).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(banc.surveillance.veilles(), nombre / 2 + 1, attenteMax);

        QTemporaryDir ailleurs;
        QVERIFY(ailleurs.isValid());
        for (int i = 1; i < nombre; i += 2)
            QVERIFY(QFile::rename(banc.chemin(nom(i)), ailleurs.filePath(nom(i))));
        QTRY_COMPARE_WITH_TIMEOUT(banc.surveillance.veilles(), 1, attenteMax);
    }

    void refusDuSysteme_data()
    {
        QTest::addColumn<int>("accordees");
        // The error of the stream's creation; 0 when it is made.
        QTest::addColumn<int>("initialisation");
        QTest::addColumn<bool>("surveille");
        QTest::newRow("la racine seule") << 1 << 0 << true;
        QTest::newRow("la racine et deux autres") << 3 << 0 << true;
        QTest::newRow("aucune veille") << 0 << 0 << false;
        QTest::newRow("aucun flux") << 100 << EMFILE << false;
    }

    // A watch refused leaves its folder unwatched; the watcher goes on with the others, and the
    // journal is told once for the whole start.
    void refusDuSysteme()
    {
        QFETCH(int, accordees);
        QFETCH(int, initialisation);
        QFETCH(bool, surveille);
        Banc banc(50ms);
        for (const QString &dossier : {u"A.app/Contents"_s, u"B.app/Contents"_s, u"Outils/C.app/Contents"_s})
            QVERIFY(creerDossier(banc.chemin(dossier)));
        auto limite = std::make_shared<Limite>(Limite{
            .accordees = accordees, .initialisation = initialisation ? std::optional(initialisation) : std::nullopt});
        auto lignes = std::make_shared<QStringList>();
        banc.surveillance.appels = limitees(limite);
        banc.surveillance.journal = [lignes](const QString &ligne) { lignes->append(ligne); };

        banc.surveillance.demarrer({banc.racine.path()});
        QVERIFY(banc.pret());
        QCOMPARE(banc.surveillance.surveille(), surveille);
        QCOMPARE(banc.surveillance.veilles(), surveille ? accordees : 0);
        const QString attendue = initialisation
            ? u"Surveillance des dossiers d'apps : certains dossiers ne sont pas surveillés (limite d'instances de surveillance du système atteinte)"_s
            : u"Surveillance des dossiers d'apps : certains dossiers ne sont pas surveillés (limite de surveillances du système atteinte)"_s;
        QCOMPARE(*lignes, QStringList{attendue});
        if (!surveille)
            return;

        // What is watched still tells; new folders past the limit are refused without a word.
        const int refusAvant = limite->refus;
        QVERIFY(creerDossier(banc.chemin(u"D.app/Contents"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QVERIFY(limite->refus > refusAvant);
        QCOMPARE(lignes->size(), 1);
        QCOMPARE(banc.surveillance.veilles(), accordees);

        // Told again after a new start.
        banc.surveillance.arreter();
        limite->accordees = 1;
        QVERIFY(banc.demarrer());
        QCOMPARE(lignes->size(), 2);
    }

    void arreterAnnuleUneExecutionEnAttente()
    {
        Banc banc(150ms, 400ms);
        QVERIFY(banc.demarrer());

        QVERIFY(creerDossier(banc.chemin(u"A.app"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(banc.surveillance.attenteEnCours(), attenteMax);
        banc.surveillance.arreter();
        QVERIFY(!banc.surveillance.surveille());
        QVERIFY(!banc.surveillance.attenteEnCours());
        QVERIFY(creerDossier(banc.chemin(u"B.app"_s)));
        QTest::qWait(400);
        QCOMPARE(banc.nombre(), 0);

        // Stopped during the long wait: the second run never comes.
        QVERIFY(banc.demarrer());
        QVERIFY(creerDossier(banc.chemin(u"C.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        banc.surveillance.arreter();
        banc.surveillance.arreter();
        QTest::qWait(600);
        QCOMPARE(banc.nombre(), 1);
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
        Banc banc(50ms);
        const QString absent = banc.chemin(u"Applications"_s);
        banc.surveillance.demarrer({absent, banc.chemin(u"Autre"_s)});
        QVERIFY(!banc.surveillance.surveille());
        banc.surveillance.demarrer({});
        QVERIFY(!banc.surveillance.surveille());

        // A later call may start it.
        QVERIFY(creerDossier(absent));
        QVERIFY(banc.demarrer({absent}));
        QVERIFY(creerDossier(absent + u"/A.app"_s));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
    }

    void secondDemarrerNeChangeRien()
    {
        Banc banc(50ms);
        QTemporaryDir second;
        QVERIFY(second.isValid());
        QVERIFY(banc.demarrer());
        banc.surveillance.demarrer({second.path()});
        QVERIFY(creerDossier(second.filePath(u"A.app"_s)));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 0);
        QVERIFY(creerDossier(banc.chemin(u"A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
    }

    void dossiersCreesPlusTard()
    {
        Banc banc(50ms);
        QVERIFY(banc.demarrer());

        // One run after each change, and nothing pending any more.
        const auto attendre = [&](qsizetype n) {
            return QTest::qWaitFor(
                [&] { return banc.nombre() == n && !banc.surveillance.attenteEnCours(); },
                attenteMax);
        };
        QVERIFY(creerDossier(banc.chemin(u"Outils"_s)));
        QVERIFY(attendre(1));
        QVERIFY(creerDossier(banc.chemin(u"Outils/Réseau"_s)));
        QVERIFY(attendre(2));
        QVERIFY(creerDossier(banc.chemin(u"Outils/Réseau/B.app"_s)));
        QVERIFY(attendre(3));
        QVERIFY(creerDossier(banc.chemin(u"Outils/Réseau/B.app/Contents"_s)));
        QVERIFY(attendre(4));
        QVERIFY(Tests::ecrireFichier(banc.chemin(u"Outils/Réseau/B.app/Contents/Info.plist"_s), "x"));
        QVERIFY(attendre(5));

        // A folder moved in with a bundle already inside it.
        QTemporaryDir ailleurs;
        QVERIFY(ailleurs.isValid());
        QVERIFY(creerDossier(ailleurs.filePath(u"Lot/C.app/Contents"_s)));
        QVERIFY(QFile::rename(ailleurs.filePath(u"Lot"_s), banc.chemin(u"Lot"_s)));
        QVERIFY(attendre(6));
        QVERIFY(Tests::ecrireFichier(banc.chemin(u"Lot/C.app/Contents/Info.plist"_s), "x"));
        QVERIFY(attendre(7));

        // A folder renamed is watched under its new name; nothing is left of the old one.
        QVERIFY(QFile::rename(banc.chemin(u"Outils"_s), banc.chemin(u"Divers"_s)));
        QVERIFY(attendre(8));
        QVERIFY(Tests::ecrireFichier(banc.chemin(u"Divers/Réseau/B.app/Contents/Info.plist"_s), "x"));
        QVERIFY(attendre(9));
        QVERIFY(creerDossier(banc.chemin(u"Divers/Neuf"_s)));
        QVERIFY(attendre(10));
        QVERIFY(creerDossier(banc.chemin(u"Divers/Neuf/E.app"_s)));
        QVERIFY(attendre(11));

        // Below the depth where bundles are found, nothing is watched.
        QVERIFY(creerDossier(banc.chemin(u"Divers/Réseau/Vieux"_s)));
        QVERIFY(attendre(12));
        QVERIFY(creerDossier(banc.chemin(u"Divers/Réseau/Vieux/D.app"_s)));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 12);
    }

    void lienSymboliqueNonSuivi()
    {
        Banc banc(50ms);
        QTemporaryDir cible;
        QVERIFY(cible.isValid());
        QVERIFY(creerDossier(cible.filePath(u"Dedans"_s)));
        QVERIFY(QFile::link(cible.path(), banc.chemin(u"Lien"_s)));
        QVERIFY(banc.demarrer());

        QVERIFY(creerDossier(cible.filePath(u"Dedans/A.app"_s)));
        QVERIFY(creerDossier(cible.filePath(u"B.app"_s)));
        QTest::qWait(300);
        QCOMPARE(banc.nombre(), 0);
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

        // Long enough that the batches read before the overflow make a single run.
        Banc banc(200ms);
        QVERIFY(creerDossier(banc.chemin(u"Remplissage"_s)));
        QVERIFY(banc.demarrer());

        // No return to the event loop until the queue has overflowed. Two events per new
        // file, none merged with the one before.
        for (int i = 0; i <= maximum / 2 + 10; ++i)
            QVERIFY(Tests::ecrireFichier(banc.chemin(u"Remplissage/f%1"_s.arg(i)), "x"));
        QVERIFY(creerDossier(banc.chemin(u"Tard"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 1, attenteMax);
        QTRY_VERIFY_WITH_TIMEOUT(!banc.surveillance.attenteEnCours(), attenteMax);

        QVERIFY(creerDossier(banc.chemin(u"Tard/A.app"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(banc.nombre(), 2, attenteMax);
    }
};

QTEST_GUILESS_MAIN(TestSurveillanceInstallations)
#include "tst_surveillanceinstallations.moc"
