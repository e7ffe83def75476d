/*
 * Tests how the main window chooses, keeps and saves its frame, and whether it stops drawing once
 * it is at rest. CadrePrincipal::restaurer is checked as a pure function of a saved value, the
 * available screen areas and the primary one, and ModeLancement::gardeLeCadre over its two flags.
 * Then FenetrePrincipale objects are built over a test store. preparer creates the window, or
 * returns the same one on a second call, and fenetre() hands it back. The frame is read from the
 * QSettings given to the constructor and is found there again after the window closes.
 */
#include "ApplicationFactice.h"
#include "CadrePrincipal.h"
#include "FenetrePrincipale.h"
#include "MaisonDeTest.h"
#include "Magasin.h"
#include "ModeleTableau.h"
#include "StoreDeTest.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// Lets a QTest data column carry an optional frame; an empty one, named centre below, means
// restaurer returns no frame.
Q_DECLARE_METATYPE(std::optional<QRect>)

class TestFenetrePrincipale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The frame the window opens with, from the saved one and the screens present: a primary
    // screen of 1920 x 1080 (its menu bar and dock taken off) and one on its right.
    void restaurer_data()
    {
        QTest::addColumn<QVariant>("enregistre");
        QTest::addColumn<QList<QRect>>("zones");
        QTest::addColumn<std::optional<QRect>>("attendu");
        const QRect principale(0, 25, 1920, 1000);
        const QRect droite(1920, 0, 1280, 1024);
        const QList<QRect> deux{principale, droite};
        const std::optional<QRect> centre;

        QTest::newRow("nothing saved") << QVariant() << deux << centre;
        QTest::newRow("not a frame") << QVariant(u"10 10 900 620"_s) << deux << centre;
        QTest::newRow("empty frame") << QVariant(QRect(10, 10, 0, 620)) << deux << centre;
        QTest::newRow("on the primary screen")
            << QVariant(QRect(100, 80, 1000, 700)) << deux << std::optional(QRect(100, 80, 1000, 700));
        QTest::newRow("on the other screen")
            << QVariant(QRect(2100, 100, 900, 620)) << deux << std::optional(QRect(2100, 100, 900, 620));
        QTest::newRow("across both") << QVariant(QRect(1500, 100, 900, 620)) << deux
                                     << std::optional(QRect(1500, 100, 900, 620));
        // Only the size is raised, to 900 x 480, while the saved top-left corner is kept.
        QTest::newRow("smaller than the minimum: the minimum")
            << QVariant(QRect(100, 80, 400, 200)) << deux << std::optional(QRect(100, 80, 900, 480));
        // Centring on the primary area 0,25,1920,1000: x = (1920 − 1000) / 2 = 460, y = 25 + (1000
        // − 700) / 2 = 175.
        QTest::newRow("on a screen no longer connected: centred on the primary, same size")
            << QVariant(QRect(2100, 100, 1000, 700)) << QList<QRect>{principale}
            << std::optional(QRect(460, 175, 1000, 700));
        // The same centring with 900 x 620: x = (1920 − 900) / 2 = 510, y = 25 + (1000 − 620) / 2
        // = 215.
        QTest::newRow("above every screen") << QVariant(QRect(100, -900, 900, 620)) << deux
                                            << std::optional(QRect(510, 215, 900, 620));
        // Wider and taller than the primary's 1920 x 1000, so the result is that whole area,
        // 0,25,1920,1000.
        QTest::newRow("out of sight and larger than the primary: clamped to it")
            << QVariant(QRect(-3000, 0, 2560, 1400)) << deux << std::optional(principale);
        QTest::newRow("no screen at all") << QVariant(QRect(100, 80, 900, 620)) << QList<QRect>{} << centre;
    }

    void restaurer()
    {
        QFETCH(QVariant, enregistre);
        QFETCH(QList<QRect>, zones);
        QFETCH(std::optional<QRect>, attendu);
        // The first zone serves as the primary; with no zones, QList::value gives an empty QRect,
        // and the expected result is then no frame at all.
        QCOMPARE(CadrePrincipal::restaurer(enregistre, zones, zones.value(0)), attendu);
    }

    void garde_data()
    {
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("aPart");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("normal run") << false << false << true;
        QTest::newRow("test run") << true << false << false;
        QTest::newRow("separate data folder") << false << true << false;
        QTest::newRow("both") << true << true << false;
    }

    void garde()
    {
        QFETCH(bool, sousTest);
        QFETCH(bool, aPart);
        QFETCH(bool, attendu);
        // The frame is kept only in a normal run: either flag alone turns it off.
        QCOMPARE(ModeLancement(sousTest, aPart).gardeLeCadre(), attendu);
    }

    // In a test run the owner's window keeps no frame, and showing it does nothing.
    void sousTest()
    {
        Composition maison(Tests::optionsDeTest());
        FenetrePrincipale &principale = maison.preparerStoreEtFenetres().principale;
        QCOMPARE(principale.cadres(), nullptr);
        principale.montrer();
        QCOMPARE(principale.fenetre(), nullptr);
    }

    // A frame saved out of sight opens centred on the primary screen; later moves are saved
    // there, and a second show reuses the window with its search text.
    void cadreEnregistre()
    {
        QTemporaryDir dossier;
        QSettings cadres(dossier.filePath(u"cadres.ini"_s), QSettings::IniFormat);
        // Saved far off every screen, so the checks below expect the 950 x 640 size kept and
        // centred on the primary screen's available area.
        cadres.setValue(CadrePrincipal::nom, QRect(-5000, -5000, 950, 640));
        auto store = Magasin::fabriquerPourTests();
        Composition maison(Tests::optionsDeTest(store.get()));
        Composition::Communs &services = maison.preparerCommuns();
        Tests::ApplicationFactice application;
        FenetrePrincipale principale(*store, &cadres, maison.servicesLignes(), services.fenetres, application,
                                     ModeLancement::deTest());
        principale.preparer();
        QQuickWindow *const fenetre = principale.fenetre();
        QVERIFY(fenetre);
        const QRect zone = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(fenetre->geometry().size(), QSize(950, 640));
        QCOMPARE(fenetre->geometry().center(), zone.center());
        // 900 is the same minimum width that restaurer enforces in the data rows above.
        QCOMPARE(fenetre->minimumWidth(), 900);

        fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre));
        const QRect deplace(zone.topLeft() + QPoint(40, 60), QSize(1000, 700));
        // This moved frame, offset 40,60 from the area's corner and 1000 x 700, is what the
        // settings must hold after the close below.
        fenetre->setGeometry(deplace);
        QTRY_COMPARE(fenetre->geometry(), deplace);
        principale.tableau()->setRecherche(u"cadran"_s);
        fenetre->close();
        QTRY_VERIFY(!fenetre->isVisible());
        QCOMPARE(cadres.value(CadrePrincipal::nom).toRect(), deplace);

        // A second preparer returns the same window object, so state such as the search text
        // survives closing.
        principale.preparer();
        QCOMPARE(principale.fenetre(), fenetre);
        QCOMPARE(principale.tableau()->recherche(), u"cadran"_s);
        // The settings button asks the application for the settings window.
        principale.tableau()->demanderReglages();
        QCOMPARE(application.appels, QStringList{u"reglages"_s});

        // Without a place for frames nothing is read nor written.
        FenetrePrincipale autre(*store, nullptr, maison.servicesLignes(), services.fenetres, application,
                                ModeLancement::deTest());
        autre.preparer();
        QVERIFY(autre.fenetre());
        auto *const vue = autre.fenetre()->property("vue").value<QQuickItem *>();
        QVERIFY(vue);
        QCOMPARE(vue->size(), QSizeF(900, 620));
    }

    // Once its opening is over, a window that shows a long list and nothing changing draws no
    // more frames: nothing on it (nor in the rows beyond its edge) keeps moving.
    void reposSansImages()
    {
        auto store = Magasin::fabriquerPourTests();
        QList<Tessolin::AppDuMac> apps;
        Tessolin::Etat etat;
        const QList<Tessolin::FamilleApp> familles{Tessolin::FamilleApp::homebrew, Tessolin::FamilleApp::appStore,
                                                   Tessolin::FamilleApp::sparkle, Tessolin::FamilleApp::autre};
        // 500 rows cycle through the four families by rank % 4, with versions 1.0 to 1.6; only
        // homebrew rows get a cask name.
        for (int rang = 0; rang < 500; ++rang) {
            const Tessolin::FamilleApp famille = familles.at(rang % familles.size());
            apps.append(Tessolin::Tests::appDeTest(
                {.nom = u"Application %1"_s.arg(rang),
                 .famille = famille,
                 .version = u"1.%1"_s.arg(rang % 7),
                 .cask = famille == Tessolin::FamilleApp::homebrew ? std::optional(u"app%1"_s.arg(rang))
                                                                   : std::nullopt}));
            // Every third rank, 0, 3, … 498, has a proposed 9.0 update, 167 rows in all, so the
            // list mixes rows with and without updates.
            if (rang % 3 == 0)
                etat.proposees.insert(apps.constLast().chemin(),
                                      {{u"9.0"_s, u"9.0"_s, std::nullopt}, QDateTime::currentDateTimeUtc()});
        }
        store->setApps(apps);
        store->setEtat(etat);
        Composition maison(Tests::optionsDeTest(store.get()));
        Composition::Communs &services = maison.preparerCommuns();
        FenetrePrincipale principale(*store, nullptr, maison.servicesLignes(), services.fenetres,
                                     maison.application(), ModeLancement::deTest());
        principale.preparer();
        QQuickWindow *const fenetre = principale.fenetre();
        QVERIFY(fenetre);
        int images = 0;
        // Counts each swapped frame; the counter is reset before each quiet-spell check below.
        connect(fenetre, &QQuickWindow::frameSwapped, this, [&images] { ++images; });
        fenetre->show();
        fenetre->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(fenetre));
        // At least one frame must have been drawn, so a zero count later means drawing stopped,
        // not that it never started.
        QTRY_VERIFY(images > 0);

        // The opening's animations end within a few seconds; then a quiet spell of half a
        // second must come, with not one frame in it.
        bool calme = false;
        // Up to 20 tries of half a second each, about ten seconds in all; the loop stops at the
        // first half second without a frame.
        for (int essai = 0; essai < 20 && !calme; ++essai) {
            images = 0;
            QTest::qWait(500);
            calme = images == 0;
        }
        QVERIFY2(calme, qPrintable(u"%1 frames in the last half second"_s.arg(images)));
    }
};

QTEST_MAIN(TestFenetrePrincipale)
#include "tst_fenetreprincipale.moc"
