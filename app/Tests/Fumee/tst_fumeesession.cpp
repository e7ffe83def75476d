// The Release executable in the moments a desktop session makes for it: launched twice at once
// (a double click, the login item beside a click), launched while a copy slow to start has not
// reached the bus yet, launched while the running copy is leaving, and the desktop's own portal
// switching the colour scheme while it runs. Each case runs in a process of its own (see
// CMakeLists.txt), with its own display, home and session bus; a bus with services started on
// demand holds only those the case chose.

#include "Bureau.h"
#include "Captures.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "SupportApp.h"
#include "SupportTests.h"
#include "UneSeuleIlvaren.h"

#include "Store/Etat.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Tessolin::Tests;
using namespace Ilvaren::Tests::Bureau;
using namespace std::chrono_literals;

namespace {

// A session bus of the case's own whose only services started on demand are those named, as the
// packages installed them, started with the environment of a desktop that `bureau` names.
class BusDeSession
{
public:
    BusDeSession(const QStringList &services, const QString &bureau)
    {
        const QString dossierServices = m_dossier.filePath(u"services"_s);
        if (!m_dossier.isValid() || !QDir().mkpath(dossierServices))
            return;
        for (const QString &service : services) {
            const QString fichier = service + u".service"_s;
            if (!QFile::copy(u"/usr/share/dbus-1/services/"_s + fichier, dossierServices + u'/' + fichier))
                return;
        }
        QFile configuration(m_dossier.filePath(u"bus.conf"_s));
        if (!configuration.open(QIODevice::WriteOnly))
            return;
        configuration.write(u"<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig>\n"
                            "  <type>session</type>\n"
                            "  <listen>unix:dir=%1</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <servicedir>%2</servicedir>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n"_s.arg(m_dossier.path(), dossierServices)
                                .toUtf8());
        configuration.close();
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(u"XDG_CURRENT_DESKTOP"_s, bureau);
        m_processus.setProcessEnvironment(environnement);
        m_processus.start(u"dbus-daemon"_s, {u"--config-file="_s + configuration.fileName(), u"--nofork"_s,
                                              u"--nopidfile"_s, u"--print-address=1"_s});
        if (!m_processus.waitForStarted(10000))
            return;
        if (!QTest::qWaitFor([this] { return m_processus.canReadLine(); }, 10000))
            return;
        m_adresse = QString::fromUtf8(m_processus.readLine()).trimmed();
    }

    ~BusDeSession()
    {
        m_processus.terminate();
        m_processus.waitForFinished(5000);
    }

    // Empty when it did not start.
    const QString &adresse() const { return m_adresse; }

private:
    QTemporaryDir m_dossier;
    QProcess m_processus;
    QString m_adresse;
};

bool surLeBus(qint64 pid)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(Ilvaren::UneSeuleIlvaren::prefixeNom.toString()
                                                                          + QString::number(pid));
}

bool estPrincipale(const Fenetre &f)
{
    return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale;
}

// What a user sees of a window: its mean lightness, 0 to 255.
std::optional<int> clarte(const Fenetre &fenetre, const QString &capture)
{
    bool nombre = false;
    const WId id = fenetre.id.toULongLong(&nombre);
    if (!nombre)
        return std::nullopt;
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(id).toImage();
    if (image.isNull())
        return std::nullopt;
    image.save(Ilvaren::Tests::dossierCaptures(u"session"_s) + u'/' + capture + u".png"_s);
    qint64 somme = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            somme += qGray(image.pixel(x, y));
    }
    return int(somme / (qint64(image.width()) * image.height()));
}

} // namespace

class TestFumeeSession : public QObject
{
    Q_OBJECT

    GestionnaireFenetres m_gestionnaire;

    // Ends the copy as the session's end does, and nothing of the executable is left.
    static void terminer(Copie &copie, const QString &executable)
    {
        copie.signaler(SIGTERM);
        if (!copie.processus().waitForFinished(30000))
            QFAIL(copie.raconter().constData());
        QCOMPARE(copie.processus().exitStatus(), QProcess::NormalExit);
        QCOMPARE(copie.processus().exitCode(), 0);
        QTRY_VERIFY(processusDe(executable).isEmpty());
        QVERIFY2(!fautesSurLaSortie().match(copie.sortie()).hasMatch(), qPrintable(copie.sortie()));
    }

    // Of two copies, the one that gave way has ended by itself; the other stays, alone, and
    // shows its main window at the other's request.
    static void uneSeuleReste(Copie &partante, Copie &restante, const QString &executable)
    {
        if (partante.processus().state() != QProcess::NotRunning && !partante.processus().waitForFinished(30000))
            QFAIL(partante.raconter().constData());
        QCOMPARE(partante.processus().exitStatus(), QProcess::NormalExit);
        QCOMPARE(partante.processus().exitCode(), 0);
        if (!attendreFenetre(estPrincipale, 30s))
            QFAIL(restante.raconter().constData());
        if (!restante.resteEnVie(1s))
            QFAIL(restante.raconter().constData());
        QCOMPARE(processusDe(executable), QList<qint64>{restante.processus().processId()});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(absenceExecutable().isEmpty(), qPrintable(absenceExecutable()));
        QVERIFY(m_gestionnaire.demarrer());
    }

    // Started twice within a few milliseconds, round after round: one copy stays, and it shows
    // its window.
    void ensemble_data()
    {
        QTest::addColumn<int>("tours");
        QTest::newRow("session_deux_lancements_ensemble") << 5;
    }

    void ensemble()
    {
        QFETCH(int, tours);
        reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());
        const QProcessEnvironment environnement = environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s);
        for (int tour = 0; tour < tours; ++tour) {
            QElapsedTimer ecart;
            ecart.start();
            std::array<std::unique_ptr<Copie>, 2> copies{std::make_unique<Copie>(executable, environnement),
                                                         std::make_unique<Copie>(executable, environnement)};
            qInfo("tour %d : lancées à %lld ms d'écart", tour + 1, ecart.elapsed());
            QVERIFY(copies[0]->processus().waitForStarted(10000) && copies[1]->processus().waitForStarted(10000));
            // The first copy that ends is the one that gave way.
            QTRY_VERIFY_WITH_TIMEOUT(!copies[0]->enVie() || !copies[1]->enVie(), 30000);
            const int partante = copies[0]->enVie() ? 1 : 0;
            uneSeuleReste(*copies[partante], *copies[1 - partante], executable);
            if (QTest::currentTestFailed())
                return;
            terminer(*copies[1 - partante], executable);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(attendreSansFenetre(estPrincipale, 15s));
        }
    }

    // The first copy is slow to reach the bus (a loaded machine at login): the second, launched
    // later, looks first and stays; once the first comes, the second gives way to it.
    void lente_data()
    {
        QTest::addColumn<int>("retardMs");
        QTest::newRow("session_premiere_copie_lente") << 2000;
    }

    void lente()
    {
        QFETCH(int, retardMs);
        reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());
        // The process is the copy from its start: its launch date is that of the script.
        const QString lente = QDir::homePath() + u"/lente"_s;
        QVERIFY(ecrireFichier(lente, u"#!/bin/sh\nsleep %1\nexec '%2'\n"_s.arg(retardMs / 1000.0).arg(executable).toUtf8()));
        QVERIFY(QFile::setPermissions(lente, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QProcessEnvironment environnement = environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s);

        Copie premiere(lente, environnement);
        QVERIFY(premiere.processus().waitForStarted(10000));
        QTest::qWait(300);
        Copie seconde(executable, environnement);
        QVERIFY(seconde.processus().waitForStarted(10000));
        // The second is on the bus, alone, before the first comes.
        QTRY_VERIFY_WITH_TIMEOUT(surLeBus(seconde.processus().processId()), retardMs);
        QVERIFY(!surLeBus(premiere.processus().processId()));

        uneSeuleReste(seconde, premiere, executable);
        if (QTest::currentTestFailed())
            return;
        terminer(premiere, executable);
    }

    // Launched while the running copy leaves (its user confirmed quitting during an update): the
    // new copy waits for it to end, then runs, and takes the next launch's request.
    void pendantLaSortie_data()
    {
        QTest::addColumn<QString>("langue");
        QTest::newRow("session_lancement_pendant_la_sortie") << u"fr"_s;
    }

    void pendantLaSortie()
    {
        QFETCH(QString, langue);
        const QString maison = QDir::homePath();
        const QString palette = preparerMaisonAvecBrewEnAttente();
        QVERIFY(!palette.isEmpty());
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());
        const QProcessEnvironment environnement = environnementDeBureau(langue, langue + u"_FR.UTF-8"_s);

        Copie partante(executable, environnement);
        QVERIFY(partante.processus().waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(maison + u"/brew-lance"_s) || !partante.enVie(),
                                  partante.raconter().constData(), 60000);
        QVERIFY(partante.enVie());
        // Quit, confirmed: it leaves the screen and waits for the tool.
        partante.signaler(SIGTERM);
        const std::optional<Fenetre> alerte = attendreFenetre([](const Fenetre &f) { return f.nom == u"Ilvaren"; }, 30s);
        if (!alerte)
            QFAIL(partante.raconter().constData());
        QVERIFY(taper(alerte->id, u"Return"_s));
        if (!attendreSansFenetre([](const Fenetre &) { return true; }, 15s))
            QFAIL(partante.raconter().constData());

        // Launched now, the new copy neither hands over to the leaving one nor runs beside it.
        Copie nouvelle(executable, environnement);
        QVERIFY(nouvelle.processus().waitForStarted(10000));
        if (!nouvelle.resteEnVie(3s))
            QFAIL(nouvelle.raconter().constData());
        QVERIFY(partante.enVie());
        QVERIFY(fenetresVisibles().isEmpty());

        // The tool ends: the leaving copy records its result and ends, then the new one runs.
        QVERIFY(ecrireFichier(maison + u"/brew-suite"_s, {}));
        if (partante.processus().state() != QProcess::NotRunning && !partante.processus().waitForFinished(30000))
            QFAIL(partante.raconter().constData());
        QCOMPARE(partante.processus().exitCode(), 0);
        if (!nouvelle.resteEnVie(2s))
            QFAIL(nouvelle.raconter().constData());
        QCOMPARE(Tessolin::lireEtat(fichierEtat()).resultats.value(palette).resultat.cas(),
                 Tessolin::ResultatAction::Cas::fait);

        // The next launch hands over to it.
        Copie suivante(executable, environnement);
        uneSeuleReste(suivante, nouvelle, executable);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Tessolin::lireEtat(fichierEtat()).resultats.value(palette).resultat.cas(),
                 Tessolin::ResultatAction::Cas::fait);
        terminer(nouvelle, executable);
    }

    // The desktop's portal with its GTK backend, which reads the scheme from the desktop's
    // settings: switched while the application runs, the window open changes its look.
    void portail_data()
    {
        QTest::addColumn<QString>("sombre");
        QTest::newRow("session_portail_du_bureau") << u"prefer-dark"_s;
    }

    void portail()
    {
        QFETCH(QString, sombre);
        const BusDeSession bus({u"org.freedesktop.portal.Desktop"_s, u"org.freedesktop.impl.portal.desktop.gtk"_s,
                                u"org.freedesktop.impl.portal.PermissionStore"_s, u"ca.desrt.dconf"_s},
                               u"GNOME"_s);
        QVERIFY(!bus.adresse().isEmpty());
        // The copy and the desktop's settings tool meet on it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.adresse().toUtf8());
        const auto schema = [](const QString &valeur) {
            return QProcess::execute(u"gsettings"_s,
                                     {u"set"_s, u"org.gnome.desktop.interface"_s, u"color-scheme"_s, valeur}) == 0;
        };
        QVERIFY(schema(u"prefer-light"_s));

        const QString executable = installer();
        QVERIFY(!executable.isEmpty());
        Copie ilvaren(executable, environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s));
        QVERIFY(ilvaren.processus().waitForStarted(10000));
        // The first launch shows the welcome window.
        const std::optional<Fenetre> accueil = attendreFenetre(
            [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurAccueil; }, 30s);
        if (!accueil)
            QFAIL(ilvaren.raconter().constData());
        // Let it draw what the portal answered first.
        QTest::qWait(1000);
        const std::optional<int> clair = clarte(*accueil, u"accueil-clair"_s);
        QVERIFY(clair);
        QVERIFY2(*clair > 150, qPrintable(QString::number(*clair)));

        QVERIFY(schema(sombre));
        std::optional<int> nuit;
        QTRY_VERIFY2_WITH_TIMEOUT((nuit = clarte(*accueil, u"accueil-sombre"_s)) && *nuit < 100,
                                  qPrintable(u"clarté %1\n"_s.arg(nuit.value_or(-1)) + QString::fromLocal8Bit(ilvaren.raconter())),
                                  15000);
        QVERIFY(schema(u"default"_s));
        std::optional<int> retour;
        QTRY_VERIFY2_WITH_TIMEOUT((retour = clarte(*accueil, u"accueil-retour"_s)) && *retour > 150,
                                  qPrintable(QString::number(retour.value_or(-1))), 15000);
        QVERIFY2(!journal().contains(u"Bus de session"_s), qPrintable(journal()));
        terminer(ilvaren, executable);
    }
};

QTEST_MAIN(TestFumeeSession)
#include "tst_fumeesession.moc"
