// What the engine does on the platform outside a test run. This process is a test run, in which
// the opener, the activation, other applications' preferences, the package tools and the network
// client do nothing; each case starts the probe (Sonde/sonde_moteur.cpp), a process of the engine
// alone, with a home, a search path and tools made here, and reads what it did.

#include "Actions/ReglageSparkle.h"
#include "FichiersDeTest.h"
#include "ServeurHttpTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::ReponseHttp;
using Tessolin::Tests::ServeurHttpTest;

namespace {

bool ecrireOutil(const QString &chemin, const QByteArray &script)
{
    return Tests::ecrireFichier(chemin, script)
        && QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestMoteurHorsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dossier;

    QString chemin(const QString &nom) const { return m_dossier->filePath(nom); }
    // The probe's home, and the folder that comes first in its search path.
    QString maison() const { return chemin(u"maison"_s); }
    QString bin() const { return chemin(u"bin"_s); }
    // Where the opener that this test puts in the search path writes its arguments.
    QString trace() const { return chemin(u"trace"_s); }

    // The probe's standard output, or what went wrong; the event loop runs meanwhile, so the
    // servers of this process answer it.
    QString sonder(const QStringList &arguments)
    {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(u"HOME"_s, maison());
        environnement.insert(u"PATH"_s, bin() + u':' + environnement.value(u"PATH"_s));
        // A graphical password helper, which no tool may inherit.
        environnement.insert(u"SUDO_ASKPASS"_s, chemin(u"mot-de-passe"_s));
        QProcess sonde;
        sonde.setProcessEnvironment(environnement);
        sonde.start(QStringLiteral(SONDE_MOTEUR), arguments);
        if (!sonde.waitForStarted(10000))
            return u"pas lancée"_s;
        if (!QTest::qWaitFor([&sonde] { return sonde.state() == QProcess::NotRunning; }, 60000)) {
            sonde.kill();
            sonde.waitForFinished();
            return u"pas finie"_s;
        }
        if (sonde.exitStatus() != QProcess::NormalExit || sonde.exitCode() != 0)
            return u"échec, code %1 : "_s.arg(sonde.exitCode()) + QString::fromUtf8(sonde.readAllStandardError());
        return QString::fromUtf8(sonde.readAllStandardOutput());
    }

private Q_SLOTS:
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid());
        QVERIFY(QDir().mkpath(maison()));
        // The desktop's opener, as the probe finds it first in its search path.
        const QByteArray t = QFile::encodeName(trace());
        QVERIFY(ecrireOutil(bin() + u"/xdg-open"_s,
                            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + t + ".part' && mv '" + t + ".part' '" + t
                                + "'\n"));
    }

    void ouvrir_data()
    {
        QTest::addColumn<QString>("adresse");
        // The opener's arguments, none when it is not started.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("web") << u"https://exemple.com/a?b=c"_s << QStringList{u"https://exemple.com/a?b=c"_s};
        QTest::newRow("paquet") << u"file:///Applications/Mon%20App.app"_s
                                << QStringList{u"file:///Applications/Mon%20App.app"_s};
        QTest::newRow("option") << u"--help"_s << QStringList();
    }

    void ouvrir()
    {
        QFETCH(QString, adresse);
        QFETCH(QStringList, arguments);
        QCOMPARE(sonder({u"ouvrir"_s, adresse}), u"appelsOuvrir %1\n"_s.arg(arguments.isEmpty() ? 0 : 1));
        if (arguments.isEmpty()) {
            // Never started: nothing can come later.
            QVERIFY(!QFile::exists(trace()));
            return;
        }
        // Started detached: it may end after the probe.
        QTRY_COMPARE_WITH_TIMEOUT(Tests::lireFichier(trace()), (arguments.join(u'\n') + u'\n').toUtf8(), 10000);
    }

    // The activation is a counted no-op on this system: the count is what there is to see.
    void activer()
    {
        QCOMPARE(sonder({u"activer"_s, u"4242"_s, u"/Applications/Palette.app"_s, u"com.exemple.palette"_s}),
                 u"appelsActiver 1\n"_s);
    }

    void preference()
    {
        QCOMPARE(sonder({u"preference"_s, u"com.exemple.lueur"_s, u"SUAutomaticallyUpdate"_s}), QString());
        const QString fichier = maison() + u"/Library/Preferences/com.exemple.lueur.plist"_s;
        QCOMPARE(FichierPreferences::lire(fichier, u"SUAutomaticallyUpdate"_s), std::optional(QVariant(true)));
    }

    void brew_data()
    {
        QTest::addColumn<bool>("installe");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("installé") << true
                                  << u"disponible 1\ncode 0\nupgrade --cask --greedy palette\n"
                                     "1 1 /opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin sans\n"_s;
        QTest::newRow("absent") << false << u"disponible 0\ncode -1\n"_s;
    }

    void brew()
    {
        QFETCH(bool, installe);
        const QString outil = chemin(u"homebrew/bin/brew"_s);
        if (installe) {
            QVERIFY(ecrireOutil(outil, "#!/bin/sh\necho \"$@\"\n"
                                       "echo \"$HOMEBREW_NO_AUTO_UPDATE $NONINTERACTIVE $PATH "
                                       "${SUDO_ASKPASS-sans}\"\n"));
        }
        QTEST(sonder({u"brew"_s, outil, u"upgrade"_s, u"--cask"_s, u"--greedy"_s, u"palette"_s}), "attendu");
    }

    void microsoft()
    {
        const QString autoUpdate = chemin(u"Microsoft AutoUpdate.app"_s);
        QVERIFY(ecrireOutil(autoUpdate + u"/Contents/MacOS/msupdate"_s,
                            "#!/bin/sh\necho \"$@\"\necho \"${SUDO_ASKPASS-sans}\"\n"));
        QCOMPARE(sonder({u"microsoft"_s, autoUpdate, u"MSWD2019"_s}),
                 u"disponible 1\ncode 0\n--install --apps MSWD2019\nsans\n"_s);
    }

    void reseau()
    {
        ServeurHttpTest serveur;
        QVERIFY(serveur.enEcoute());
        serveur.servir(u"/donnees"_s, ReponseHttp::avec(200, "bonjour"_ba));
        QCOMPARE(sonder({u"reseau"_s, serveur.url(u"/donnees"_s).toString()}), u"corps bonjour\n"_s);
        QCOMPARE(serveur.requetes().size(), 1);
        QCOMPARE(serveur.requetes().first().entete("User-Agent"), std::optional("Sonde"_ba));
    }
};

QTEST_GUILESS_MAIN(TestMoteurHorsTest)
#include "tst_moteurhorstest.moc"
