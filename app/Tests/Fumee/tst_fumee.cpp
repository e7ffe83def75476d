// The Release executable, as people run it: built as `make run` builds it, started from a
// desktop session of its own (an X server with a window manager, a session bus, a home), the
// network limited to loopback, and driven only from outside, through the X server and the bus.
// Each case runs in a process of its own (see CMakeLists.txt), so each has its own display, bus
// and home.

#include "Bureau.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "ObservateurBarre.h"
#include "ServeurNotificationsTest.h"
#include "SupportApp.h"
#include "SupportTests.h"

#include "Store/Etat.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Tessolin::Tests;
using namespace Ilvaren::Tests::Bureau;
using namespace std::chrono_literals;

namespace {

struct Langue {
    QString code;
    QString locale;
    QString infobulle;
    QString reglages;
};

const QList<Langue> langues{
    {u"fr"_s, u"fr_FR.UTF-8"_s, u"Ilvaren. Mises à jour : %1"_s, u"Réglages"_s},
    {u"en"_s, u"en_GB.UTF-8"_s, u"Ilvaren. Updates: %1"_s, u"Settings"_s},
    {u"es"_s, u"es_ES.UTF-8"_s, u"Ilvaren. Actualizaciones: %1"_s, u"Ajustes"_s},
    {u"de"_s, u"de_DE.UTF-8"_s, u"Ilvaren. Updates: %1"_s, u"Einstellungen"_s},
};

} // namespace

class TestFumee : public QObject
{
    Q_OBJECT

    GestionnaireFenetres m_gestionnaire;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(absenceExecutable().isEmpty(), qPrintable(absenceExecutable()));
        // Only loopback: the cases run in a network namespace of their own.
        const QString interfaces = commande(u"ip"_s, {u"-o"_s, u"link"_s, u"show"_s});
        QVERIFY2(interfaces.split(u'\n').size() == 1 && interfaces.contains(u"lo:"_s), qPrintable(interfaces));

        // A desktop has a window manager: it gives windows the focus and draws their frames.
        QVERIFY(m_gestionnaire.demarrer());
    }

    void utilisateur_data()
    {
        QTest::addColumn<int>("langue");
        QTest::addColumn<bool>("installee");
        QTest::addColumn<bool>("premier");
        QTest::addColumn<bool>("barre");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<bool>("dock");
        // Every language meets each value of the four other choices, and every two of those
        // meet in each of their four combinations. Two later launches hide the Dock icon.
        QTest::newRow("fr_installee_premier_barre_notifs") << 0 << true << true << true << true << true;
        QTest::newRow("fr_construite_ensuite_sansdock") << 0 << false << false << false << false << false;
        QTest::newRow("en_installee_ensuite_barre") << 1 << true << false << true << false << true;
        QTest::newRow("en_construite_premier_notifs") << 1 << false << true << false << true << true;
        QTest::newRow("es_installee_premier") << 2 << true << true << false << false << true;
        QTest::newRow("es_construite_ensuite_barre_notifs") << 2 << false << false << true << true << true;
        QTest::newRow("de_installee_ensuite_notifs_sansdock") << 3 << true << false << false << true << false;
        QTest::newRow("de_construite_premier_barre") << 3 << false << true << true << false << true;
    }

    void utilisateur()
    {
        QFETCH(int, langue);
        QFETCH(bool, installee);
        QFETCH(bool, premier);
        QFETCH(bool, barre);
        QFETCH(bool, notifications);
        QFETCH(bool, dock);
        const Langue &l = langues.at(langue);
        const auto infobulleAttendue = [&l](int nombre) { return l.infobulle.arg(nombre); };

        // Where the tray and the notifications of the desktop would be, when it has them; made
        // before the application starts, which looks for them once.
        std::optional<Ilvaren::Tests::ObservateurEnFil> observateur;
        if (barre) {
            observateur.emplace();
            QVERIFY((*observateur).enregistre());
        }
        std::optional<Ilvaren::Tests::ServeurNotificationsTest> serveur;
        if (notifications) {
            serveur.emplace();
            QVERIFY(serveur->enregistrer());
        }

        const QString palette = preparerMaison();
        QVERIFY(!palette.isEmpty());
        if (!premier) {
            QSettings reglages = reglagesUtilisateur();
            reglages.setValue(u"ilvaren.premierLancementFait"_s, true);
            reglages.setValue(u"ilvaren.dock"_s, dock);
        }
        const QString executable = installee ? installer() : executableConstruit();
        QVERIFY(!executable.isEmpty());
        const QProcessEnvironment environnement = environnementDeBureau(l.code, l.locale);

        QElapsedTimer chrono;
        chrono.start();
        // Where the case stands, in its log: a slow step shows before it fails.
        const auto etape = [&chrono](const char *nom) { qInfo("%6lld ms  %s", chrono.elapsed(), nom); };
        Copie ilvaren(executable, environnement);
        QVERIFY(ilvaren.processus().waitForStarted(10000));

        // From the build tree, it first asks whether to quit or to continue anyway: the user
        // continues.
        if (!installee) {
            const auto estAlerte = [](const Fenetre &f) {
                return f.nom == u"Ilvaren" && f.taille.width() != largeurAccueil && f.taille.width() != largeurPrincipale;
            };
            const std::optional<Fenetre> alerte = attendreFenetre(estAlerte, 30s);
            if (!alerte)
                QFAIL(ilvaren.raconter().constData());
            QVERIFY(taper(alerte->id, u"Escape"_s));
            if (!attendreSansFenetre(estAlerte, 15s))
                QFAIL(ilvaren.raconter().constData());
        }

        etape("premier lancement");
        // The first check ends.
        const QString etat = fichierEtat();
        QTRY_VERIFY2_WITH_TIMEOUT(Tessolin::lireEtat(etat).derniereVerification.has_value() || !ilvaren.enVie(), ilvaren.raconter().constData(),
                                  60000);
        if (!ilvaren.enVie())
            QFAIL(ilvaren.raconter().constData());
        QCOMPARE(Tessolin::lireEtat(etat).proposees.value(palette).proposee.version, u"5.0"_s);

        etape("première vérification finie");
        // The first launch shows the welcome window; Return starts.
        if (premier) {
            const auto estAccueil = [](const Fenetre &f) {
                return f.nom == u"Ilvaren" && f.taille.width() == largeurAccueil;
            };
            const std::optional<Fenetre> accueil = attendreFenetre(estAccueil, 30s);
            if (!accueil)
                QFAIL(ilvaren.raconter().constData());
            QVERIFY(taper(accueil->id, u"Return"_s));
            if (!attendreSansFenetre(estAccueil, 15s))
                QFAIL(ilvaren.raconter().constData());
            QVERIFY(reglagesUtilisateur().value(u"ilvaren.premierLancementFait"_s).toBool());
            // It opens at login from where it is installed; a copy that went on from outside an
            // Applications folder refuses to.
            const QString entree = entreeOuverture();
            if (installee) {
                QFile fichier(entree);
                QVERIFY(fichier.open(QIODevice::ReadOnly));
                const QByteArray exec = "\nExec=\"" + QFile::encodeName(QFileInfo(executable).canonicalFilePath()) + "\"\n";
                QVERIFY2(fichier.readAll().contains(exec), exec.constData());
            } else {
                QVERIFY(!QFile::exists(entree));
            }
        }

        etape("accueil");
        // The status item, as the desktop's tray reads it.
        if (barre) {
            QTRY_VERIFY2_WITH_TIMEOUT(!(*observateur)->dernier().isEmpty(), ilvaren.raconter().constData(), 30000);
            const auto infobulle = [&] {
                return Ilvaren::Tests::titreInfobulle(
                    Ilvaren::Tests::proprieteBarre(**observateur, u"ToolTip"_s).value<QDBusArgument>());
            };
            QTRY_COMPARE_WITH_TIMEOUT(infobulle(), infobulleAttendue(1), 15000);
        }
        // A later launch tells of the new version through the desktop's notifications.
        if (notifications && !premier)
            QTRY_VERIFY2_WITH_TIMEOUT(!serveur->envois.isEmpty(), ilvaren.raconter().constData(), 15000);

        etape("élément de barre");
        // Started again, the new copy hands over to the running one, which shows its main window.
        {
            Copie seconde(executable, environnement);
            QVERIFY(seconde.processus().waitForFinished(30000));
            QCOMPARE(seconde.processus().exitStatus(), QProcess::NormalExit);
            QCOMPARE(seconde.processus().exitCode(), 0);
        }
        const std::optional<Fenetre> principale = attendreFenetre(
            [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale; }, 30s);
        if (!principale)
            QFAIL(ilvaren.raconter().constData());
        // Where the user puts it is kept for the next launch.
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"windowmove"_s, u"--sync"_s, principale->id, u"30"_s, u"40"_s}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(reglagesUtilisateur().value(u"Ilvaren.principale"_s).toRect().width(),
                                  largeurPrincipale, 10000);
        // Task bars and pagers show it only with the Dock setting on, or once the launch has
        // found nowhere to show the status item (it waits a little for a panel first).
        const auto etatX = [&principale] {
            return commande(u"xprop"_s, {u"-id"_s, principale->id, u"_NET_WM_STATE"_s});
        };
        QTRY_COMPARE_WITH_TIMEOUT(etatX().contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), !dock && barre, 10000);
        QCOMPARE(etatX().contains(u"_NET_WM_STATE_SKIP_PAGER"_s), !dock && barre);

        etape("fenêtre principale");
        // Its settings from the keyboard shortcut.
        QVERIFY(taper(principale->id, u"ctrl+comma"_s));
        if (!attendreFenetre([&l](const Fenetre &f) { return f.nom == l.reglages; }, 15s))
            QFAIL(ilvaren.raconter().constData());

        etape("réglages");
        // The panel opens when the tray activates the item.
        if (barre) {
            const QList<Fenetre> avant = fenetresVisibles();
            const QString refus = activerElement((*observateur)->connexion(), (*observateur)->dernier());
            QVERIFY2(refus.isEmpty(), qPrintable(refus));
            if (!attendreNouvelleFenetre(avant, 15s))
                QFAIL(ilvaren.raconter().constData());
        }

        etape("panneau");
        // The application is updated outside: the folder watcher sees it, the count of updates
        // changes, and the status item follows at its next refresh. The process stays up meanwhile.
        QVERIFY(FabriqueBundles::app(palette, FabriqueBundles::infos(u"com.exemple.palette"_s, u"5.0"_s)));
        if (barre) {
            QTRY_COMPARE_WITH_TIMEOUT(Ilvaren::Tests::titreInfobulle(Ilvaren::Tests::proprieteBarre(**observateur,
                                                                                                  u"ToolTip"_s)
                                                                       .value<QDBusArgument>()),
                                      infobulleAttendue(0), 20000);
        }
        etape("nouveau compte");
        if (!ilvaren.resteEnVie(30s))
            QFAIL(ilvaren.raconter().constData());

        etape("trente secondes");
        // SIGTERM ends it cleanly, and nothing of it is left.
        ilvaren.signaler(SIGTERM);
        if (!ilvaren.processus().waitForFinished(30000))
            QFAIL(ilvaren.raconter().constData());
        QCOMPARE(ilvaren.processus().exitStatus(), QProcess::NormalExit);
        QVERIFY2(ilvaren.processus().exitCode() == 0, ilvaren.raconter().constData());
        QTRY_VERIFY(processusDe(executable).isEmpty());
        QVERIFY2(!fautesSurLaSortie().match(ilvaren.sortie()).hasMatch(), qPrintable(ilvaren.sortie()));
    }

    // Quit while Homebrew upgrades an application set to "Auto": the user confirms, and the
    // application leaves the screen but lets the tool end and records its result before it
    // ends; asked again meanwhile, it stops the tool as its time limit would, and records that.
    void quitterPendantUneMiseAJour_data()
    {
        QTest::addColumn<bool>("interrompre");
        QTest::newRow("quitter_attendre_la_fin") << false;
        QTest::newRow("quitter_interrompre") << true;
    }

    void quitterPendantUneMiseAJour()
    {
        QFETCH(bool, interrompre);
        const Langue &l = langues.at(0);
        Ilvaren::Tests::ObservateurEnFil observateur;
        QVERIFY(observateur.enregistre());

        const QString maison = QDir::homePath();
        const QString palette = preparerMaisonAvecBrewEnAttente();
        QVERIFY(!palette.isEmpty());
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());

        Copie ilvaren(executable, environnementDeBureau(l.code, l.locale));
        QVERIFY(ilvaren.processus().waitForStarted(10000));

        // After the first check, the automatic run starts the tool.
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(maison + u"/brew-lance"_s) || !ilvaren.enVie(), ilvaren.raconter().constData(), 60000);
        QVERIFY(ilvaren.enVie());
        QTRY_VERIFY_WITH_TIMEOUT(!observateur->dernier().isEmpty(), 30000);
        const QString element = observateur->dernier();

        // Quit: the confirmation, answered with its default button.
        ilvaren.signaler(SIGTERM);
        const std::optional<Fenetre> alerte = attendreFenetre([](const Fenetre &f) { return f.nom == u"Ilvaren"; }, 30s);
        if (!alerte)
            QFAIL(ilvaren.raconter().constData());
        QVERIFY(taper(alerte->id, u"Return"_s));

        // Nothing of it on the screen any more, its status item gone, and still running.
        if (!attendreSansFenetre([](const Fenetre &) { return true; }, 15s))
            QFAIL(ilvaren.raconter().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(element), 15000);
        if (!ilvaren.resteEnVie(2s))
            QFAIL(ilvaren.raconter().constData());
        QVERIFY(!QFile::exists(maison + u"/brew-terme"_s));

        if (interrompre)
            ilvaren.signaler(SIGTERM);
        else
            QVERIFY(ecrireFichier(maison + u"/brew-suite"_s, {}));
        if (!ilvaren.processus().waitForFinished(30000))
            QFAIL(ilvaren.raconter().constData());
        QCOMPARE(ilvaren.processus().exitStatus(), QProcess::NormalExit);
        QVERIFY2(ilvaren.processus().exitCode() == 0, ilvaren.raconter().constData());
        QTRY_VERIFY(processusDe(executable).isEmpty());
        QCOMPARE(QFile::exists(maison + u"/brew-terme"_s), interrompre);

        const Tessolin::Etat etat = Tessolin::lireEtat(fichierEtat());
        QVERIFY2(etat.resultats.contains(palette), ilvaren.raconter().constData());
        const QString texte = journal();
        QVERIFY2(texte.contains(u"brew upgrade --cask --greedy palette : lancé"_s), qPrintable(texte));
        if (interrompre) {
            QCOMPARE(etat.resultats.value(palette).resultat.cas(), Tessolin::ResultatAction::Cas::delaiDepasse);
            QVERIFY2(texte.contains(u"[Tessolin] interrompue avant la fin"_s), qPrintable(texte));
        } else {
            QCOMPARE(etat.resultats.value(palette).resultat.cas(), Tessolin::ResultatAction::Cas::fait);
            QVERIFY2(texte.contains(u"brew upgrade --cask --greedy palette : code 0"_s), qPrintable(texte));
        }
    }
};

QTEST_MAIN(TestFumee)
#include "tst_fumee.moc"
