// What the application's services do outside a test run. This process is a test run, in which
// the workspace opens nothing and the alerts show nothing; each case starts the probe
// (Sonde/sonde_ilvaren.cpp), the services in a process that is not a test run, on this test's X
// server and bus, with a home and a search path made here, and reads what it did.

#include "FichiersDeTest.h"
#include "SupportApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestServicesHorsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dossier;

    QString chemin(const QString &nom) const { return m_dossier->filePath(nom); }
    QString maison() const { return chemin(u"maison"_s); }
    QString configuration() const { return chemin(u"maison/.config"_s); }
    // Comes first in the probe's search path.
    QString bin() const { return chemin(u"bin"_s); }
    // Where the desktop's opener of this test writes its arguments.
    QString trace() const { return chemin(u"trace"_s); }

    // The probe's standard output, or what went wrong. With `cleDeTest`, a test runner's key is
    // in its environment.
    QString sonder(const QStringList &arguments, bool cleDeTest = false)
    {
        QProcessEnvironment environnement = Ilvaren::Tests::environnementEnfant();
        if (cleDeTest)
            environnement.insert(u"XCTestConfigurationFilePath"_s, QString());
        environnement.insert(u"HOME"_s, maison());
        environnement.insert(u"XDG_CONFIG_HOME"_s, configuration());
        environnement.insert(u"XDG_DATA_HOME"_s, chemin(u"maison/.local/share"_s));
        environnement.insert(u"XDG_CACHE_HOME"_s, chemin(u"maison/.cache"_s));
        environnement.insert(u"XDG_STATE_HOME"_s, chemin(u"maison/.local/state"_s));
        environnement.insert(u"PATH"_s, bin() + u':' + environnement.value(u"PATH"_s));
        QProcess sonde;
        sonde.setProcessEnvironment(environnement);
        sonde.start(QStringLiteral(SONDE_ILVAREN), arguments);
        if (!sonde.waitForStarted(10000))
            return u"pas lancée"_s;
        if (!QTest::qWaitFor([&sonde] { return sonde.state() == QProcess::NotRunning; }, 60000)) {
            sonde.kill();
            sonde.waitForFinished();
            return u"pas finie"_s;
        }
        if (sonde.exitStatus() != QProcess::NormalExit || sonde.exitCode() != 0)
            return u"échec, code %1 : "_s.arg(sonde.exitCode()) + QString::fromUtf8(sonde.readAll())
                + QString::fromUtf8(sonde.readAllStandardError());
        return QString::fromUtf8(sonde.readAllStandardOutput());
    }

private Q_SLOTS:
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid());
        QVERIFY(QDir().mkpath(configuration()));
        QVERIFY(QDir().mkpath(bin()));
        const QByteArray t = QFile::encodeName(trace());
        QFile opener(bin() + u"/xdg-open"_s);
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + t + ".part' && mv '" + t + ".part' '" + t + "'\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void ouvrir_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("ouverte");
        QTest::newRow("web") << u"https://exemple.com/a?b=c"_s << true;
        QTest::newRow("schéma sans application") << u"ilvaren-inconnu:page"_s << false;
    }

    // An address of the web goes to the desktop's opener exactly as written; one that no
    // application of the desktop takes goes nowhere.
    void ouvrir()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, ouverte);
        QCOMPARE(sonder({u"ouvrir"_s, adresse}),
                 ouverte ? u"ouvert 1\nappelsOuvrir 1\n"_s : u"ouvert 0\nappelsOuvrir 0\n"_s);
        if (!ouverte) {
            // Never started: nothing can come later.
            QVERIFY(!QFile::exists(trace()));
            return;
        }
        // Started detached: it may end after the probe.
        QTRY_COMPARE_WITH_TIMEOUT(Tessolin::Tests::lireFichier(trace()), (adresse + u'\n').toUtf8(), 10000);
    }

    void alertes_data()
    {
        QTest::addColumn<QString>("commande");
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("attendu");
        const QString quitter = u"message Ein Update läuft gerade. Trotzdem beenden?\n"
                                u"informatif Ilvaren wird beendet, sobald das laufende Update abgeschlossen ist, "
                                u"und hält sein Ergebnis fest.\n"
                                u"boutons Beenden|Abbrechen\n"_s;
        QTest::newRow("quitter : Beenden") << u"quitter"_s << u"Beenden"_s << quitter + u"reponse 1\n"_s;
        QTest::newRow("quitter : Abbrechen") << u"quitter"_s << u"Abbrechen"_s << quitter + u"reponse 0\n"_s;
        const QString garde = u"message Ilvaren in den Ordner „Programme“ verschieben\n"
                              u"informatif Ilvaren muss im Ordner „Programme“ liegen, um sich bei der Anmeldung "
                              u"zu öffnen und sich selbst zu aktualisieren. Ziehen Sie es in „Programme“ und "
                              u"öffnen Sie es dort.\n"
                              u"boutons Beenden|Trotzdem fortfahren\n"_s;
        QTest::newRow("garde : Beenden") << u"garde"_s << u"Beenden"_s << garde + u"reponse 0\nappels 1\n"_s;
        QTest::newRow("garde : Trotzdem fortfahren") << u"garde"_s << u"Trotzdem fortfahren"_s
                                                     << garde + u"reponse 1\nappels 1\n"_s;
    }

    // Each alert shows in the language of the settings and answers as its button says.
    void alertes()
    {
        QFETCH(QString, commande);
        QFETCH(QString, bouton);
        {
            QSettings reglages(configuration() + u"/oranthe/ilvaren.ini"_s, QSettings::IniFormat);
            reglages.setValue(u"ilvaren.langue"_s, u"de"_s);
        }
        QTEST(sonder({commande, bouton}), "attendu");
    }

    void cleDeTest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("ouvrir") << QStringList{u"ouvrir"_s, u"https://exemple.com/"_s} << u"ouvert 0\nappelsOuvrir 0\n"_s;
        QTest::newRow("quitter") << QStringList{u"quitter"_s, u"Quit"_s} << u"reponse 0\naucune alerte\n"_s;
        QTest::newRow("garde") << QStringList{u"garde"_s, u"Quit"_s} << u"reponse 1\naucune alerte\nappels 0\n"_s;
    }

    // A test runner's key makes a test run for every service, as for the launch: nothing is
    // opened, no alert shows, the confirmation says no and the guard lets the launch go on.
    void cleDeTest()
    {
        QFETCH(QStringList, arguments);
        QTEST(sonder(arguments, true), "attendu");
    }
};

QTEST_MAIN(TestServicesHorsTest)
#include "tst_serviceshorstest.moc"
