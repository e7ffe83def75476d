// The status item of the Release executable beside the desktop's real panels, started after it
// as they are at login, and restarted: a host of StatusNotifierItems (xfce4-panel with its
// status-notifier plugin), a plain system tray (tint2), none at all, and a real notification
// server (dunst). Each case has its own display, bus and home (see CMakeLists.txt); the bus has
// no service that could start by itself, so each component runs because the case starts it.

#include "Bureau.h"
#include "Captures.h"
#include "Contraste.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "SupportApp.h"
#include "SupportTests.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace Tessolin::Tests;
using namespace Ilvaren::Tests::Bureau;
using namespace std::chrono_literals;

namespace {

const QString serviceObservateur = u"org.kde.StatusNotifierWatcher"_s;
// Both panels are 30 pixels high along the top of the screen, in the dark colours they come
// with: xfce4-panel's #353535 and tint2's black.
constexpr int hauteurPanneau = 30;

enum class Hote { sni, plateau, aucun };

// A component of the desktop, started by the case and ended with it.
class Composant
{
public:
    Composant(const QString &programme, const QStringList &arguments)
    {
        m_processus.setProcessChannelMode(QProcess::MergedChannels);
        m_processus.start(programme, arguments);
    }
    ~Composant() { arreter(); }

    bool demarre() { return m_processus.waitForStarted(10000); }
    void arreter()
    {
        if (m_processus.state() == QProcess::NotRunning)
            return;
        m_processus.terminate();
        if (!m_processus.waitForFinished(10000)) {
            m_processus.kill();
            m_processus.waitForFinished(5000);
        }
    }

private:
    QProcess m_processus;
};

// One property of a bus object, asked without blocking the test's loop for long.
QVariant propriete(const QString &service, const QString &chemin, const QString &interface, const QString &nom)
{
    QDBusMessage appel =
        QDBusMessage::createMethodCall(service, chemin, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    appel << interface << nom;
    QDBusPendingCallWatcher attente(QDBusConnection::sessionBus().asyncCall(appel, 5000));
    if (!QTest::qWaitFor([&] { return attente.isFinished(); }, 6000) || attente.isError())
        return {};
    return attente.reply().arguments().value(0).value<QDBusVariant>().variant();
}

// The application's item as the watcher lists it ("name/path" or "name"), or nothing.
QString elementInscrit(qint64 pid)
{
    const QStringList elements = propriete(serviceObservateur, u"/StatusNotifierWatcher"_s, serviceObservateur,
                                           u"RegisteredStatusNotifierItems"_s)
                                     .toStringList();
    const QString prefixe = u"org.kde.StatusNotifierItem-%1-"_s.arg(pid);
    for (const QString &element : elements) {
        if (element.startsWith(prefixe))
            return element.section(u'/', 0, 0);
    }
    return {};
}

QString infobulle(const QString &service)
{
    const QVariant valeur =
        propriete(service, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, u"ToolTip"_s);
    const QDBusArgument argument = valeur.value<QDBusArgument>();
    QString icone;
    QString titre;
    argument.beginStructure();
    argument >> icone;
    argument.beginArray();
    while (!argument.atEnd()) {
        int largeur = 0;
        int hauteur = 0;
        QByteArray octets;
        argument.beginStructure();
        argument >> largeur >> hauteur >> octets;
        argument.endStructure();
    }
    argument.endArray();
    argument >> titre;
    return titre;
}

// The strip of the screen where the panels are.
QImage bandeau()
{
    QScreen *const ecran = QGuiApplication::primaryScreen();
    return ecran->grabWindow(0, 0, 0, ecran->geometry().width(), hauteurPanneau).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// What the symbol shows of itself on a panel: the grey pixels (the badge's red aside) that stand
// out at 3:1 or more from the panel's own colour, the commonest of the strip.
int pixelsLisibles(const QImage &image)
{
    QHash<QRgb, int> comptes;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++comptes[image.pixel(x, y)];
    }
    QRgb fond = 0;
    int plus = -1;
    for (auto it = comptes.cbegin(); it != comptes.cend(); ++it) {
        if (it.value() > plus) {
            plus = it.value();
            fond = it.key();
        }
    }
    int lisibles = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor couleur = image.pixelColor(x, y);
            const bool gris = std::abs(couleur.red() - couleur.green()) < 24 && std::abs(couleur.green() - couleur.blue()) < 24;
            if (gris && Ilvaren::Tests::rapportContraste(couleur, QColor(fond)) >= 3.0)
                ++lisibles;
        }
    }
    return lisibles;
}

bool enregistrerCapture(const QImage &image, const QString &nom)
{
    return image.save(Ilvaren::Tests::dossierCaptures(u"fumee"_s) + u"/"_s + nom + u".png"_s);
}

// Whether task bars list the window: its state as the window manager keeps it.
bool dansLaBarreDesTaches(const QString &id)
{
    return !commande(u"xprop"_s, {u"-id"_s, id, u"_NET_WM_STATE"_s}).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s);
}

QString xfconfd()
{
    const QStringList candidats = QDir(u"/usr/lib"_s).entryList({u"*-linux-*"_s}, QDir::Dirs);
    for (const QString &dossier : candidats) {
        const QString chemin = u"/usr/lib/%1/xfce4/xfconf/xfconfd"_s.arg(dossier);
        if (QFile::exists(chemin))
            return chemin;
    }
    return u"/usr/lib/xfce4/xfconf/xfconfd"_s;
}

// xfce4-panel as a session starts it: its settings daemon, then the panel, one dark panel along
// the top that holds only the status-notifier plugin, whose watcher and host are the desktop's.
class PanneauXfce
{
public:
    static bool configurer()
    {
        return ecrireFichier(
            qEnvironmentVariable("XDG_CONFIG_HOME") + u"/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"_s,
            R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="background-style" type="uint" value="1"/>
      <property name="background-rgba" type="array">
        <value type="double" value="0.207843"/>
        <value type="double" value="0.207843"/>
        <value type="double" value="0.207843"/>
        <value type="double" value="1.000000"/>
      </property>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="sntray"/>
  </property>
</channel>
)"_ba);
    }

    bool demarrer()
    {
        if (!m_reglages) {
            m_reglages = std::make_unique<Composant>(xfconfd(), QStringList{});
            const bool pret = m_reglages->demarre() && QTest::qWaitFor([] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.xfce.Xfconf"_s).value();
            }, 10000);
            if (!pret)
                return false;
        }
        m_panneau = std::make_unique<Composant>(u"xfce4-panel"_s, QStringList{u"--disable-wm-check"_s});
        return m_panneau->demarre();
    }
    void arreter() { m_panneau.reset(); }

private:
    std::unique_ptr<Composant> m_reglages;
    std::unique_ptr<Composant> m_panneau;
};

bool configurerTint2(const QString &chemin)
{
    return ecrireFichier(chemin, R"(rounded = 0
border_width = 0
background_color = #000000 100
border_color = #000000 0

panel_items = S
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 0 4
panel_position = top center horizontal
panel_layer = top
panel_background_id = 1
wm_menu = 0
panel_dock = 0
strut_policy = follow_size
systray_padding = 4 4 4
systray_background_id = 0
systray_icon_size = 22
systray_icon_asb = 100 0 0
)"_ba);
}

} // namespace

Q_DECLARE_METATYPE(Hote)

class TestFumeeBarre : public QObject
{
    Q_OBJECT

    GestionnaireFenetres m_gestionnaire;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(absenceExecutable().isEmpty(), qPrintable(absenceExecutable()));
        QVERIFY(m_gestionnaire.demarrer());
    }

    // A later launch with the Dock setting off, the panel started only once the application
    // runs: until it comes, the main window is the way in and stays in the task bar; once the
    // item is in the panel, with its tooltip and a symbol that reads on the dark panel, the
    // task bar lets the window go; the panel restarted, the item comes back into it.
    void barre_data()
    {
        QTest::addColumn<Hote>("hote");
        QTest::addColumn<bool>("notifications");
        QTest::newRow("barre_sni_tardif_redemarre") << Hote::sni << false;
        QTest::newRow("barre_plateau_tardif_redemarre") << Hote::plateau << false;
        QTest::newRow("barre_sans_plateau_dunst") << Hote::aucun << true;
    }

    void barre()
    {
        QFETCH(Hote, hote);
        QFETCH(bool, notifications);

        std::optional<Composant> dunst;
        if (notifications) {
            dunst.emplace(u"dunst"_s, QStringList{});
            QVERIFY(dunst->demarre());
            QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus()
                                         .interface()
                                         ->isServiceRegistered(u"org.freedesktop.Notifications"_s)
                                         .value(),
                                     10000);
        }
        QVERIFY(!preparerMaison().isEmpty());
        {
            QSettings reglages = reglagesUtilisateur();
            reglages.setValue(u"ilvaren.premierLancementFait"_s, true);
            reglages.setValue(u"ilvaren.dock"_s, false);
        }
        const QString executable = installer();
        QVERIFY(!executable.isEmpty());
        QVERIFY(PanneauXfce::configurer());
        const QString configTint2 = QDir::homePath() + u"/tint2rc"_s;
        QVERIFY(configurerTint2(configTint2));

        Copie ilvaren(executable, environnementDeBureau(u"en"_s, u"en_GB.UTF-8"_s));
        QVERIFY(ilvaren.processus().waitForStarted(10000));
        const qint64 pid = ilvaren.processus().processId();

        // Nowhere to show the item: the main window opens by itself, and stays in the task bar
        // although the Dock setting is off.
        const std::optional<Fenetre> principale = attendreFenetre(
            [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale; }, 30s);
        if (!principale)
            QFAIL(ilvaren.raconter().constData());
        QVERIFY(dansLaBarreDesTaches(principale->id));

        if (hote == Hote::aucun) {
            // The desktop's notification server shows the update on the screen.
            QVERIFY2(QTest::qWaitFor([] { return commande(u"dunstctl"_s, {u"count"_s, u"displayed"_s}).toInt() > 0; },
                                     15000),
                     ilvaren.raconter().constData());
            QVERIFY(!commande(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"^Dunst$"_s}).isEmpty());
            QVERIFY(ilvaren.resteEnVie(2s));
            QVERIFY(dansLaBarreDesTaches(principale->id));
        }

        PanneauXfce xfce;
        std::optional<Composant> tint2;
        const auto demarrer = [&] {
            if (hote == Hote::sni)
                return xfce.demarrer();
            tint2.emplace(u"tint2"_s, QStringList{u"-c"_s, configTint2});
            return tint2->demarre();
        };
        const auto arreter = [&] {
            if (hote == Hote::sni)
                xfce.arreter();
            else
                tint2.reset();
        };
        for (int tour = 0; hote != Hote::aucun && tour < 2; ++tour) {
            const QString suffixe = tour == 0 ? u"tardif"_s : u"redemarre"_s;
            QVERIFY(demarrer());
            QString element;
            if (hote == Hote::sni) {
                // The watcher knows the item, with its tooltip.
                QVERIFY2(QTest::qWaitFor([&] { return !(element = elementInscrit(pid)).isEmpty(); }, 20000),
                         ilvaren.raconter().constData());
                QTRY_COMPARE_WITH_TIMEOUT(infobulle(element), u"Ilvaren. Updates: 1"_s, 10000);
            }
            // The item shown, the window leaves the task bar as the setting asks.
            QTRY_VERIFY2_WITH_TIMEOUT(!dansLaBarreDesTaches(principale->id), ilvaren.raconter().constData(), 20000);

            // The symbol reads on the dark panel.
            int lisibles = 0;
            QImage capture;
            // The panel draws the item once it has read its icon.
            const bool lu = QTest::qWaitFor([&] {
                capture = bandeau();
                return (lisibles = pixelsLisibles(capture)) >= 20;
            }, 15000);
            QVERIFY(enregistrerCapture(capture, u"barre-%1-%2"_s.arg(hote == Hote::sni ? u"xfce"_s : u"tint2"_s, suffixe)));
            QVERIFY2(lu, qPrintable(u"%1 pixels lisibles"_s.arg(lisibles)));

            if (hote == Hote::sni && tour == 0) {
                // The host's click opens the panel.
                const QList<Fenetre> avant = fenetresVisibles();
                const QString refus = activerElement(QDBusConnection::sessionBus(), element);
                QVERIFY2(refus.isEmpty(), qPrintable(refus));
                if (!attendreNouvelleFenetre(avant, 15s))
                    QFAIL(ilvaren.raconter().constData());
                QVERIFY(taper(principale->id, u"Escape"_s));
            }

            // The panel goes: the window is the way in again.
            arreter();
            if (hote == Hote::sni)
                QTRY_VERIFY_WITH_TIMEOUT(
                    !QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceObservateur).value(), 15000);
            QTRY_VERIFY2_WITH_TIMEOUT(dansLaBarreDesTaches(principale->id), ilvaren.raconter().constData(), 15000);
        }

        QVERIFY(ilvaren.enVie());
        ilvaren.signaler(SIGTERM);
        if (!ilvaren.processus().waitForFinished(30000))
            QFAIL(ilvaren.raconter().constData());
        QVERIFY2(ilvaren.processus().exitCode() == 0, ilvaren.raconter().constData());
        QVERIFY2(!fautesSurLaSortie().match(ilvaren.sortie()).hasMatch(), qPrintable(ilvaren.sortie()));
    }
};

QTEST_MAIN(TestFumeeBarre)
#include "tst_fumeebarre.moc"
