// The Release executable, as people run it: built as `make run` builds it, started from a
// desktop session of its own (an X server with a window manager, a session bus, a home), the
// network limited to loopback, and driven only from outside, through the X server and the bus.
// Each case runs in a process of its own (see CMakeLists.txt), so each has its own display, bus
// and home.

#include "FabriqueBundles.h"
#include "ObservateurBarre.h"
#include "ServeurNotificationsTest.h"
#include "SupportApp.h"
#include "SupportTests.h"

#include "Store/Etat.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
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
using namespace std::chrono_literals;

namespace {

const QString executableConstruit = QStringLiteral(ILVAREN_RELEASE);
const QString dossierConstruction = QStringLiteral(ILVAREN_RELEASE_CONSTRUCTION);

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

// The widths the windows open at on a first launch; their heights grow by the menu bar's while
// the application shows one.
constexpr int largeurAccueil = 520;
constexpr int largeurPrincipale = 900;

// What the application writes on its standard error only when something is wrong.
const QRegularExpression fautesSurLaSortie(
    u"QString::arg|TypeError|ReferenceError|is not defined|Cannot read property|Binding loop|Cannot assign|"
    u"Unable to assign|QQmlComponent|failed to load component|AddressSanitizer|runtime error"_s);

// One command of the desktop's tools, its output.
QString commande(const QString &programme, const QStringList &arguments)
{
    QProcess processus;
    processus.start(programme, arguments);
    if (!processus.waitForFinished(10000))
        return {};
    return QString::fromUtf8(processus.readAllStandardOutput()).trimmed();
}

struct Fenetre {
    QString id;
    QString nom;
    QSize taille;
};

// The application's windows that the X server shows now: two runs of xdotool, whatever their
// number.
QList<Fenetre> fenetresVisibles()
{
    const QStringList recherche{u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"^ilvaren$"_s};
    const QStringList geometries = commande(u"xdotool"_s, recherche + QStringList{u"getwindowgeometry"_s, u"--shell"_s, u"%@"_s})
                                       .split(u'\n', Qt::SkipEmptyParts);
    const QStringList noms = commande(u"xdotool"_s, recherche + QStringList{u"getwindowname"_s, u"%@"_s}).split(u'\n');
    QList<Fenetre> fenetres;
    for (const QString &ligne : geometries) {
        const qsizetype egal = ligne.indexOf(u'=');
        const QStringView cle = QStringView(ligne).left(egal);
        const QString valeur = ligne.mid(egal + 1);
        if (cle == u"WINDOW")
            fenetres.append({valeur, noms.value(fenetres.size()), {}});
        else if (!fenetres.isEmpty() && cle == u"WIDTH")
            fenetres.last().taille.setWidth(valeur.toInt());
        else if (!fenetres.isEmpty() && cle == u"HEIGHT")
            fenetres.last().taille.setHeight(valeur.toInt());
    }
    return fenetres;
}

// The first window shown that meets `critere`, looked for a few times a second until `delai`.
std::optional<Fenetre> attendreFenetre(const std::function<bool(const Fenetre &)> &critere,
                                       std::chrono::milliseconds delai)
{
    QDeadlineTimer limite(delai);
    do {
        for (const Fenetre &f : fenetresVisibles()) {
            if (critere(f))
                return f;
        }
        QTest::qWait(250);
    } while (!limite.hasExpired());
    return std::nullopt;
}

// Whether no window shown meets `critere` before `delai`.
bool attendreSansFenetre(const std::function<bool(const Fenetre &)> &critere, std::chrono::milliseconds delai)
{
    QDeadlineTimer limite(delai);
    do {
        if (std::ranges::none_of(fenetresVisibles(), critere))
            return true;
        QTest::qWait(250);
    } while (!limite.hasExpired());
    return false;
}

QString decrireFenetres()
{
    QStringList lignes;
    for (const Fenetre &f : fenetresVisibles())
        lignes.append(u"%1 « %2 » %3x%4"_s.arg(f.id, f.nom).arg(f.taille.width()).arg(f.taille.height()));
    return lignes.join(u", "_s);
}

// Gives the window the focus through the window manager, then types on the keyboard.
bool taper(const QString &id, const QString &touches)
{
    QProcess::execute(u"xdotool"_s, {u"windowactivate"_s, u"--sync"_s, id});
    return QProcess::execute(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, touches}) == 0;
}

// The processes that run this executable.
QList<qint64> processusDe(const QString &executable)
{
    QList<qint64> pids;
    const QString cible = QFileInfo(executable).canonicalFilePath();
    QDirIterator dossiers(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (dossiers.hasNext()) {
        dossiers.next();
        bool nombre = false;
        const qint64 pid = dossiers.fileName().toLongLong(&nombre);
        if (nombre && QFileInfo(dossiers.filePath() + u"/exe"_s).symLinkTarget() == cible)
            pids.append(pid);
    }
    return pids;
}


// A home with one application that has an update, a catalogue fresh enough to keep the check
// off the network, and an application whose feed nobody serves. Answers the first one's path.
QString preparerMaison()
{
    const QString maison = QDir::homePath();
    if (!maison.startsWith(racineTemporaire()))
        return {};
    const QString palette = maison + u"/Applications/Palette.app"_s;
    using FabriqueBundles::infos;
    QVariantMap lueur = infos(u"com.exemple.lueur"_s, u"2.0"_s, u"200"_s);
    lueur.insert(u"SUFeedURL"_s, u"https://127.0.0.1:9/appcast.xml"_s);
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME") + u"/com.oranthe.ilvaren/cask.json"_s;
    const bool fait = FabriqueBundles::app(palette, infos(u"com.exemple.palette"_s, u"4.2"_s))
        && FabriqueBundles::app(maison + u"/Applications/Lueur.app"_s, lueur)
        && FabriqueBundles::ecrire(
            cache, R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba);
    return fait ? palette : QString();
}

// Installed as `make install` installs it, into the home's own programs folder; the installed
// executable, or nothing.
QString installer()
{
    const QString prefixe = QDir::homePath() + u"/.local"_s;
    QProcess installation;
    installation.setProcessChannelMode(QProcess::MergedChannels);
    installation.start(u"cmake"_s, {u"--install"_s, dossierConstruction, u"--prefix"_s, prefixe});
    if (!installation.waitForFinished(60000) || installation.exitCode() != 0) {
        qWarning("%s", installation.readAll().constData());
        return {};
    }
    const QString executable = prefixe + u"/bin/ilvaren"_s;
    return QFileInfo(executable).isExecutable() ? executable : QString();
}

// The environment of a desktop session in that language, nothing of the test's.
QProcessEnvironment environnementDeBureau(const Langue &langue)
{
    QProcessEnvironment environnement;
    for (const char *variable : {"HOME", "PATH", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        environnement.insert(QString::fromLatin1(variable), qEnvironmentVariable(variable));
    environnement.insert(u"LANG"_s, langue.locale);
    environnement.insert(u"LANGUAGE"_s, langue.code);
    environnement.insert(u"XDG_SESSION_TYPE"_s, u"x11"_s);
    return environnement;
}

QString journal()
{
    QFile fichier(qEnvironmentVariable("XDG_STATE_HOME") + u"/Ilvaren/Ilvaren.log"_s);
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
}

// A copy of the application started from the desktop, and all it has said on its standard
// output and error.
class Copie
{
public:
    Copie(const QString &executable, const QProcessEnvironment &environnement)
    {
        m_processus.setProcessChannelMode(QProcess::MergedChannels);
        m_processus.setProcessEnvironment(environnement);
        m_processus.setWorkingDirectory(QDir::homePath());
        m_processus.start(executable, {});
    }

    QProcess &processus() { return m_processus; }

    bool enVie()
    {
        lire();
        return m_processus.state() == QProcess::Running;
    }

    // Whether it is still running after `duree`, looked at a few times a second.
    bool resteEnVie(std::chrono::milliseconds duree)
    {
        const QDeadlineTimer limite(duree);
        while (!limite.hasExpired()) {
            if (!enVie())
                return false;
            QTest::qWait(250);
        }
        return enVie();
    }

    void signaler(int signal) { ::kill(static_cast<pid_t>(m_processus.processId()), signal); }

    const QString &sortie()
    {
        lire();
        return m_sortie;
    }

    // What the screen, the process and its journal said, for a failure's message.
    QByteArray raconter()
    {
        return u"fenêtres : [%1]\nsortie :\n%2\njournal :\n%3"_s.arg(decrireFenetres(), sortie(), journal()).toLocal8Bit();
    }

private:
    void lire() { m_sortie += QString::fromUtf8(m_processus.readAllStandardOutput()); }

    QProcess m_processus;
    QString m_sortie;
};

QString fichierEtat()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + u"/Ilvaren/etat.json"_s;
}


QSettings reglagesUtilisateur()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, u"ilvaren"_s);
}

} // namespace

class TestFumee : public QObject
{
    Q_OBJECT

    std::unique_ptr<QProcess> m_gestionnaire;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(executableConstruit).isExecutable(),
                 qPrintable(executableConstruit + u" manque : make test le construit comme make run"_s));
        // Only loopback: the cases run in a network namespace of their own.
        const QString interfaces = commande(u"ip"_s, {u"-o"_s, u"link"_s, u"show"_s});
        QVERIFY2(interfaces.split(u'\n').size() == 1 && interfaces.contains(u"lo:"_s), qPrintable(interfaces));

        // A desktop has a window manager: it gives windows the focus and draws their frames.
        m_gestionnaire = std::make_unique<QProcess>();
        m_gestionnaire->setProcessChannelMode(QProcess::MergedChannels);
        m_gestionnaire->start(u"openbox"_s, {u"--sm-disable"_s});
        QVERIFY(m_gestionnaire->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            commande(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s), 15000);
    }

    void cleanupTestCase()
    {
        if (m_gestionnaire) {
            m_gestionnaire->terminate();
            m_gestionnaire->waitForFinished(5000);
        }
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
        const QString executable = installee ? installer() : executableConstruit;
        QVERIFY(!executable.isEmpty());
        const QProcessEnvironment environnement = environnementDeBureau(l);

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
            const QString entree = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart/com.oranthe.ilvaren.desktop"_s;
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
        // Task bars and pagers show it only with the Dock setting on.
        const QString etatX = commande(u"xprop"_s, {u"-id"_s, principale->id, u"_NET_WM_STATE"_s});
        QCOMPARE(etatX.contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s), !dock);
        QCOMPARE(etatX.contains(u"_NET_WM_STATE_SKIP_PAGER"_s), !dock);

        etape("fenêtre principale");
        // Its settings from the keyboard shortcut.
        QVERIFY(taper(principale->id, u"ctrl+comma"_s));
        if (!attendreFenetre([&l](const Fenetre &f) { return f.nom == l.reglages; }, 15s))
            QFAIL(ilvaren.raconter().constData());

        etape("réglages");
        // The panel opens when the tray activates the item.
        if (barre) {
            const QList<Fenetre> avant = fenetresVisibles();
            QDBusMessage activer = QDBusMessage::createMethodCall(
                (*observateur)->dernier(), u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
            activer << 640 << 0;
            QDBusPendingCallWatcher attente((*observateur)->connexion().asyncCall(activer));
            QTRY_VERIFY(attente.isFinished());
            QVERIFY2(!attente.isError(), qPrintable(attente.error().message()));
            const auto nouvelle = [&avant](const Fenetre &f) {
                return std::ranges::none_of(avant, [&f](const Fenetre &a) { return a.id == f.id; });
            };
            if (!attendreFenetre(nouvelle, 15s))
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
        QCOMPARE(ilvaren.processus().exitCode(), 0);
        QTRY_VERIFY(processusDe(executable).isEmpty());
        QVERIFY2(!fautesSurLaSortie.match(ilvaren.sortie()).hasMatch(), qPrintable(ilvaren.sortie()));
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

        // Homebrew where the Mac has it (/opt is this case's own): it says it runs, waits to be
        // let go, then installs the new version; SIGTERM ends it, leaving a mark.
        const QString maison = QDir::homePath();
        const QString palette = preparerMaison();
        QVERIFY(!palette.isEmpty());
        QVERIFY(FabriqueBundles::lienCask(u"/opt/homebrew/Caskroom"_s, u"palette"_s, u"4.2"_s, palette));
        QVERIFY(FabriqueBundles::ecrire(u"/opt/homebrew/bin/brew"_s,
                                        "#!/bin/sh\n"
                                        "trap 'touch \"$HOME/brew-terme\"; exit 143' TERM\n"
                                        "echo \"$*\" > \"$HOME/brew-lance\"\n"
                                        "echo '==> Upgrading palette'\n"
                                        "while [ ! -e \"$HOME/brew-suite\" ]; do sleep 0.1; done\n"
                                        "cat > \"$HOME/Applications/Palette.app/Contents/Info.plist\" <<'FIN'\n"
                                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                        "<key>CFBundleIdentifier</key><string>com.exemple.palette</string>"
                                        "<key>CFBundleShortVersionString</key><string>5.0</string></dict></plist>\n"
                                        "FIN\n"
                                        "echo '==> palette 5.0 installed'\n"_ba));
        QVERIFY(QFile::setPermissions(u"/opt/homebrew/bin/brew"_s,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(FabriqueBundles::ecrire(fichierEtat(), R"({"casksAuto": ["palette"]})"_ba));
        reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());

        Copie ilvaren(executable, environnementDeBureau(l));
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
            QVERIFY(FabriqueBundles::ecrire(maison + u"/brew-suite"_s, {}));
        if (!ilvaren.processus().waitForFinished(30000))
            QFAIL(ilvaren.raconter().constData());
        QCOMPARE(ilvaren.processus().exitStatus(), QProcess::NormalExit);
        QCOMPARE(ilvaren.processus().exitCode(), 0);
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
