#include "Dock.h"
#include "PremierPlan.h"
#include "Reglages.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Politique = Activation::Politique;

class TestDock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regle_data()
    {
        QTest::addColumn<bool>("accueilOuvert");
        QTest::addColumn<bool>("montrer");
        QTest::addColumn<Politique>("politique");
        QTest::newRow("réglage montré") << false << true << Politique::reguliere;
        QTest::newRow("réglage caché") << false << false << Politique::accessoire;
        QTest::newRow("accueil, réglage caché") << true << false << Politique::reguliere;
        QTest::newRow("accueil, réglage montré") << true << true << Politique::reguliere;
    }

    void regle()
    {
        QFETCH(bool, accueilOuvert);
        QFETCH(bool, montrer);
        QTEST(Dock::regle(accueilOuvert, montrer), "politique");
    }

    void accueilAvecReglageCache()
    {
        AppSettings::shared().setMontrerDansLeDock(false);
        QSignalSpy changements(&Activation::partage(), &Activation::politiqueChanged);

        // The welcome window opens: an icon while it is there, none once it closes.
        Dock::accueilOuvert = true;
        Dock::poserReel(Dock::regle(), false);
        QCOMPARE(Activation::partage().politique(), Politique::reguliere);
        Dock::accueilOuvert = false;
        Dock::poserReel(Dock::regle(), false);
        QCOMPARE(Activation::partage().politique(), Politique::accessoire);
        QCOMPARE(changements.count(), 1);

        // With the setting on, closing it keeps the icon.
        AppSettings::shared().setMontrerDansLeDock(true);
        Dock::accueilOuvert = true;
        Dock::poserReel(Dock::regle(), false);
        Dock::accueilOuvert = false;
        Dock::poserReel(Dock::regle(), false);
        QCOMPARE(Activation::partage().politique(), Politique::reguliere);
    }

    void comptes()
    {
        const int dock = Dock::appelsAuSysteme();
        Dock::poserReel(Politique::accessoire, false);
        QCOMPARE(Dock::appelsAuSysteme(), dock + 1);

        // Under the test run of this process nothing is set and nothing counted.
        Dock::poserReel(Politique::reguliere);
        QCOMPARE(Dock::appelsAuSysteme(), dock + 1);
        QCOMPARE(Activation::partage().politique(), Politique::accessoire);
        Dock::poserReel(Politique::reguliere, false);
    }

    void premierPlan()
    {
        QWindow fenetre;
        fenetre.resize(100, 80);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        const int appels = PremierPlan::appelsAuSysteme();

        PremierPlan::activer(&fenetre);
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels);

        PremierPlan::activer(&fenetre, false);
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels + 1);
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        PremierPlan::activer(nullptr, false);
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels + 2);
    }
};

QTEST_MAIN(TestDock)
#include "tst_dock.moc"
