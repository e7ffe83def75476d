#include "IconeBarre.h"
#include "Reglages.h"

#include "MisesAJourDeTest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMutex>
#include <QThread>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Tessolin;
using namespace Tessolin::Tests;

namespace {

const QString serviceObservateur = u"org.kde.StatusNotifierWatcher"_s;

// A StatusNotifierWatcher with a host, on the test's private bus and a connection of its own:
// the application's status item registers itself here, as on a desktop with a tray. It lives
// in a thread of its own: Qt asks it whether a host runs with a call that blocks the main thread.
class Observateur : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hote SCRIPTABLE true)
    Q_PROPERTY(int ProtocolVersion READ version SCRIPTABLE true)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ elements SCRIPTABLE true)

public:
    Observateur()
        : m_connexion(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"observateur"_s))
    {
    }

    ~Observateur() override
    {
        m_connexion.unregisterObject(u"/StatusNotifierWatcher"_s);
        m_connexion.unregisterService(serviceObservateur);
        QDBusConnection::disconnectFromBus(u"observateur"_s);
    }

    bool enregistrer()
    {
        return m_connexion.registerObject(u"/StatusNotifierWatcher"_s, this,
                                          QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties)
            && m_connexion.registerService(serviceObservateur);
    }

    bool hote() const { return true; }
    int version() const { return 0; }
    QStringList elements() const
    {
        QMutexLocker verrou(&m_verrou);
        return m_elements;
    }

    QDBusConnection &connexion() { return m_connexion; }
    // The bus name of the item registered last.
    QString dernier() const
    {
        const QStringList liste = elements();
        return liste.isEmpty() ? QString() : liste.constLast();
    }

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        const QString nom = service.startsWith(u'/') ? message().service() : service;
        QMutexLocker verrou(&m_verrou);
        m_elements.append(nom);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &) {}

private:
    QDBusConnection m_connexion;
    mutable QMutex m_verrou;
    QStringList m_elements;
};

// One property of the item, asked over the bus as a host would.
QVariant propriete(Observateur &observateur, const QString &nom)
{
    QDBusMessage appel = QDBusMessage::createMethodCall(observateur.dernier(), u"/StatusNotifierItem"_s,
                                                        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    appel << u"org.kde.StatusNotifierItem"_s << nom;
    QDBusPendingCallWatcher attente(observateur.connexion().asyncCall(appel));
    if (!QTest::qWaitFor([&] { return attente.isFinished(); }, 5000) || attente.isError())
        return {};
    return attente.reply().arguments().value(0).value<QDBusVariant>().variant();
}

struct Image {
    int largeur = 0;
    int hauteur = 0;
    QByteArray octets;
};

QList<Image> images(const QDBusArgument &argument)
{
    QList<Image> liste;
    argument.beginArray();
    while (!argument.atEnd()) {
        Image image;
        argument.beginStructure();
        argument >> image.largeur >> image.hauteur >> image.octets;
        argument.endStructure();
        liste.append(image);
    }
    argument.endArray();
    return liste;
}

// The tooltip's title: the third field of (s a(iiay) s s).
QString titreInfobulle(const QDBusArgument &argument)
{
    QString icone;
    QString titre;
    QString texte;
    argument.beginStructure();
    argument >> icone;
    images(argument);
    argument >> titre >> texte;
    argument.endStructure();
    return titre;
}

// Whether the largest image shows the badge's red in its top-right corner. Pixels are ARGB32
// in network byte order.
bool rougeEnHautADroite(const QList<Image> &liste)
{
    const auto plusGrande = std::max_element(liste.cbegin(), liste.cend(),
                                             [](const Image &a, const Image &b) { return a.largeur < b.largeur; });
    if (plusGrande == liste.cend() || plusGrande->octets.size() < plusGrande->largeur * plusGrande->hauteur * 4)
        return false;
    const int x = plusGrande->largeur - plusGrande->largeur / 11;
    const int y = plusGrande->hauteur / 4;
    const auto *const pixel =
        reinterpret_cast<const uchar *>(plusGrande->octets.constData()) + (y * plusGrande->largeur + x) * 4;
    return pixel[0] > 200 && pixel[1] > 200 && pixel[2] < 100 && pixel[3] < 100;
}

} // namespace

class TestElementBarre : public QObject
{
    Q_OBJECT

private:
    QThread m_fil;
    Observateur *m_observateurFil = new Observateur;
    Observateur &m_observateur = *m_observateurFil;

private Q_SLOTS:
    // Before any tray icon exists: Qt looks for a host once.
    void initTestCase()
    {
        QVERIFY(m_observateur.enregistrer());
        m_fil.start();
        m_observateur.moveToThread(&m_fil);
    }

    // Gone in its own thread, as QtDBus wants.
    void cleanupTestCase()
    {
        QMetaObject::invokeMethod(m_observateurFil, [this] { delete m_observateurFil; }, Qt::BlockingQueuedConnection);
        m_fil.quit();
        m_fil.wait();
    }

    void cleanup() { AppSettings::shared().setLanguageChoice(u"auto"_s); }

    // The real item on the bus: its badge in the icon's pixels, its tooltip in four
    // languages, and a host's click opening the panel, a second one closing it.
    void surLeBus()
    {
        BancMisesAJour banc;
        IconeBarre icone(*banc.store);
        icone.sousTest = false;
        icone.installer();
        QTRY_VERIFY_WITH_TIMEOUT(!m_observateur.dernier().isEmpty(), 10000);

        AppSettings::shared().setLanguageChoice(u"fr"_s);
        IconeBarre::rafraichir(icone.item(), icone.pastille(), *banc.store);
        QTRY_COMPARE_WITH_TIMEOUT(titreInfobulle(propriete(m_observateur, u"ToolTip"_s).value<QDBusArgument>()),
                                  u"Ilvaren. Mises à jour : 0"_s, 5000);
        QVERIFY(!rougeEnHautADroite(images(propriete(m_observateur, u"IconPixmap"_s).value<QDBusArgument>())));

        QList<AppDuMac> apps;
        for (int rang = 0; rang < 7; ++rang)
            apps.append(appBrew(u"App %1"_s.arg(rang), u"cask%1"_s.arg(rang)));
        banc.installerAvecMiseAJour(apps);
        const QList<std::pair<QString, QString>> langues{{u"fr"_s, u"Ilvaren. Mises à jour : 7"_s},
                                                         {u"en"_s, u"Ilvaren. Updates: 7"_s},
                                                         {u"es"_s, u"Ilvaren. Actualizaciones: 7"_s},
                                                         {u"de"_s, u"Ilvaren. Updates: 7"_s}};
        for (const auto &[langue, texte] : langues) {
            AppSettings::shared().setLanguageChoice(langue);
            IconeBarre::rafraichir(icone.item(), icone.pastille(), *banc.store);
            QTRY_COMPARE_WITH_TIMEOUT(titreInfobulle(propriete(m_observateur, u"ToolTip"_s).value<QDBusArgument>()),
                                      texte, 5000);
        }
        QVERIFY(rougeEnHautADroite(images(propriete(m_observateur, u"IconPixmap"_s).value<QDBusArgument>())));

        // A host's click.
        const auto cliquer = [this] {
            QDBusMessage appel = QDBusMessage::createMethodCall(m_observateur.dernier(), u"/StatusNotifierItem"_s,
                                                                u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
            appel << 300 << 10;
            m_observateur.connexion().asyncCall(appel);
        };
        cliquer();
        QTRY_VERIFY_WITH_TIMEOUT(icone.popover() && icone.popover()->isVisible(), 5000);
        cliquer();
        QTRY_VERIFY_WITH_TIMEOUT(!icone.popover(), 5000);
    }
};

QTEST_MAIN(TestElementBarre)
#include "tst_elementbarre.moc"
