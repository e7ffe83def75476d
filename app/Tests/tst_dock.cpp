#include "Bureau.h"
#include "Dock.h"
#include "FenetresQml.h"
#include "MaisonDeTest.h"
#include "PremierPlan.h"
#include "Reglages.h"
#include "TestHost.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// The window's _NET_WM_STATE as the X server holds it, as task bars read it.
QString etatX(const QWindow &fenetre)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(fenetre.winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    xprop.waitForFinished(10000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

bool horsBarreDesTaches(const QWindow &fenetre)
{
    const QString etat = etatX(fenetre);
    return etat.contains(u"_NET_WM_STATE_SKIP_TASKBAR") && etat.contains(u"_NET_WM_STATE_SKIP_PAGER");
}

} // namespace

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
        const auto reglages = Tests::reglagesDeTest();
        Activation activation;
        reglages->setMontrerDansLeDock(false);
        QSignalSpy changements(&activation, &Activation::politiqueChanged);
        const auto poser = [&](bool accueilOuvert) {
            Dock::poserReel(Dock::regle(accueilOuvert, reglages->montrerDansLeDock()), ModeLancement::normal(),
                            activation);
        };

        // The welcome window opens: an icon while it is there, none once it closes.
        poser(true);
        QCOMPARE(activation.politique(), Politique::reguliere);
        poser(false);
        QCOMPARE(activation.politique(), Politique::accessoire);
        QCOMPARE(changements.count(), 1);

        // With the setting on, closing it keeps the icon.
        reglages->setMontrerDansLeDock(true);
        poser(true);
        poser(false);
        QCOMPARE(activation.politique(), Politique::reguliere);
    }

    void sansElement_data()
    {
        QTest::addColumn<Politique>("demandee");
        QTest::addColumn<Politique>("sansElement");
        QTest::addColumn<int>("changements");
        // Only a policy that hides the windows from the task bar gives way.
        QTest::newRow("accessoire") << Politique::accessoire << Politique::reguliere << 2;
        QTest::newRow("reguliere") << Politique::reguliere << Politique::reguliere << 0;
        QTest::newRow("interdite") << Politique::interdite << Politique::interdite << 0;
    }

    // While the status item has nowhere to show, the windows stay in the task bar; the policy
    // asked meanwhile is kept for when it can be shown again.
    void sansElement()
    {
        QFETCH(Politique, demandee);
        QFETCH(Politique, sansElement);
        QFETCH(int, changements);
        Activation activation;
        activation.setPolitique(demandee);
        QSignalSpy spy(&activation, &Activation::politiqueChanged);
        activation.setSansElement(true);
        QCOMPARE(activation.politique(), sansElement);
        activation.setSansElement(true);
        activation.setSansElement(false);
        QCOMPARE(activation.politique(), demandee);
        QCOMPARE(spy.count(), changements);

        // The setting changes while there is no item: nothing moves until the item is back.
        activation.setSansElement(true);
        activation.setPolitique(Politique::accessoire);
        QCOMPARE(activation.politique(), Politique::reguliere);
        activation.setSansElement(false);
        QCOMPARE(activation.politique(), Politique::accessoire);
    }

    void comptes()
    {
        Activation activation;
        const int dock = Dock::appelsAuSysteme();
        Dock::poserReel(Politique::accessoire, ModeLancement::normal(), activation);
        QCOMPARE(Dock::appelsAuSysteme(), dock + 1);

        // Under the test run of this process nothing is set and nothing counted.
        Dock::poserReel(Politique::reguliere, ModeLancement(TestHost::isActive(), false), activation);
        QCOMPARE(Dock::appelsAuSysteme(), dock + 1);
        QCOMPARE(activation.politique(), Politique::accessoire);
    }

    // With a window manager, as on a desktop: the windows of an accessory application stay out of
    // task bars and pagers, shown or not, and come back with the Dock setting.
    void barreDesTaches()
    {
        Tests::Bureau::GestionnaireFenetres gestionnaire;
        QVERIFY(gestionnaire.demarrer());

        Activation activation;
        Dock::poserReel(Politique::accessoire, ModeLancement::normal(), activation);
        QWindow fenetre;
        fenetre.resize(200, 120);
        FenetresQml::suivrePolitique(fenetre, activation);
        QCOMPARE(fenetre.flags() & Qt::WindowType_Mask, Qt::Tool);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QTRY_VERIFY_WITH_TIMEOUT(horsBarreDesTaches(fenetre), 5000);

        // The setting goes back on while the window is shown, then off again.
        Dock::poserReel(Politique::reguliere, ModeLancement::normal(), activation);
        QCOMPARE(fenetre.flags() & Qt::WindowType_Mask, Qt::Window);
        QTRY_VERIFY_WITH_TIMEOUT(fenetre.isExposed() && !etatX(fenetre).contains(u"SKIP_TASKBAR"), 5000);
        Dock::poserReel(Politique::accessoire, ModeLancement::normal(), activation);
        QTRY_VERIFY_WITH_TIMEOUT(fenetre.isExposed() && horsBarreDesTaches(fenetre), 5000);

        // Closed and shown again, as the windows of the application are.
        fenetre.hide();
        QTRY_VERIFY(!fenetre.isExposed());
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QTRY_VERIFY_WITH_TIMEOUT(horsBarreDesTaches(fenetre), 5000);
    }

    void premierPlan()
    {
        QWindow fenetre;
        fenetre.resize(100, 80);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        const int appels = PremierPlan::appelsAuSysteme();

        PremierPlan::activer(&fenetre, ModeLancement(TestHost::isActive(), false));
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels);

        PremierPlan::activer(&fenetre, ModeLancement::normal());
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels + 1);
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        PremierPlan::activer(nullptr, ModeLancement::normal());
        QCOMPARE(PremierPlan::appelsAuSysteme(), appels + 2);
    }
};

QTEST_MAIN(TestDock)
#include "tst_dock.moc"
