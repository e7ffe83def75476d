/*
 * Qt Test checks of TestHost::isActive, which decides from an environment and a "test framework
 * loaded" flag whether the process runs under a test host. The data-driven rows build a bare
 * QProcessEnvironment from "key=value" strings and compare the verdict. processusDeTest then
 * checks the real test process: it must be marked active and isolated, with its own home, display
 * and session bus.
 */
#include "SupportApp.h"
#include "SupportTests.h"
#include "TestHost.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// Lets QProcessEnvironment be stored in a QVariant, as Qt's metatype-based test machinery requires
// of its types.
Q_DECLARE_METATYPE(QProcessEnvironment)

class TestTestHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isActive_data()
    {
        QTest::addColumn<QStringList>("cles");
        QTest::addColumn<bool>("testLoaded");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("rien") << QStringList() << false << false;
        QTest::newRow("framework chargé") << QStringList() << true << true;
        // Any one of the three recognised keys is enough on its own, even with an empty value, as
        // the "bundle vide" row shows.
        QTest::newRow("configuration") << QStringList{u"XCTestConfigurationFilePath=/x"_s} << false << true;
        QTest::newRow("bundle vide") << QStringList{u"XCTestBundlePath="_s} << false << true;
        QTest::newRow("session") << QStringList{u"XCTestSessionIdentifier=1"_s} << false << true;
        // These rows expect exact, case-sensitive key names: a shorter neighbour or a lowercase
        // spelling does not count.
        QTest::newRow("clé voisine") << QStringList{u"XCTestBundle=1"_s, u"xctestbundlepath=1"_s} << false << false;
        QTest::newRow("aperçu seul") << QStringList{u"XCODE_RUNNING_FOR_PREVIEWS=1"_s} << false << false;
    }

    void isActive()
    {
        QFETCH(QStringList, cles);
        QFETCH(bool, testLoaded);
        QFETCH(bool, attendu);
        // Starts empty rather than from the process environment, so only the row's keys take part.
        QProcessEnvironment environnement;
        for (const QString &cle : cles)
            environnement.insert(cle.section(u'=', 0, 0), cle.section(u'=', 1));
        QCOMPARE(TestHost::isActive(environnement, testLoaded), attendu);
    }

    void processusDeTest()
    {
        // The support of every test executable marks the run, whatever the environment says,
        // and gives it a home, a display and a session bus of its own.
        QVERIFY(TestHost::isActive());
        // The home directory is redirected under the temporary root of the test support.
        QVERIFY(QDir::homePath().startsWith(Tessolin::Tests::racineTemporaire()));
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QCOMPARE(qEnvironmentVariable("DISPLAY"), Tests::affichagePrive());
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), Tests::busPrive());
        QVERIFY(Tests::busPrive().contains(Tessolin::Tests::racineTemporaire()));
        QVERIFY(!qEnvironmentVariableIsSet("XAUTHORITY"));
        QVERIFY(!qEnvironmentVariableIsSet("SESSION_MANAGER"));
    }
};

QTEST_MAIN(TestTestHost)
#include "tst_testhost.moc"
