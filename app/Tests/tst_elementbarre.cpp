#include "AccesBarre.h"
#include "ElementSni.h"
#include "IconeBarre.h"
#include "MaisonDeTest.h"
#include "ObservateurBarre.h"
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
using namespace Ilvaren::Tests;

namespace {

// Whether the largest image shows the badge's red in its top-right corner. Pixels are ARGB32
// in network byte order.
bool rougeEnHautADroite(const QList<ImageBarre> &liste)
{
    const auto plusGrande = std::max_element(liste.cbegin(), liste.cend(),
                                             [](const ImageBarre &a, const ImageBarre &b) { return a.largeur < b.largeur; });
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
    ObservateurEnFil m_fil;
    ObservateurBarre &m_observateur = *m_fil;

private Q_SLOTS:
    // Before any tray icon exists: Qt looks for a host once.
    void initTestCase() { QVERIFY(m_fil.enregistre()); }

    // The real item on the bus: its badge in the icon's pixels, its tooltip in four
    // languages, and a host's click opening the panel, a second one closing it.
    void surLeBus()
    {
        BancMisesAJour banc;
        // The status item of a composition over this store, shown as in a normal run.
        Composition maison(optionsDeTest(banc.store.get()));
        IconeBarre &icone = maison.preparerStoreEtFenetres().icone;
        AppSettings &reglages = maison.communs()->reglages;
        icone.mode = ModeLancement::normal();
        icone.installer();
        QTRY_VERIFY_WITH_TIMEOUT(!m_observateur.dernier().isEmpty(), 10000);

        reglages.setLanguageChoice(u"fr"_s);
        IconeBarre::rafraichir(AccesBarre::item(icone), AccesBarre::pastille(icone), *banc.store, reglages.language());
        QTRY_COMPARE_WITH_TIMEOUT(titreInfobulle(proprieteBarre(m_observateur, u"ToolTip"_s).value<QDBusArgument>()),
                                  u"Ilvaren. Mises à jour : 0"_s, 5000);
        QVERIFY(!rougeEnHautADroite(imagesBarre(proprieteBarre(m_observateur, u"IconPixmap"_s).value<QDBusArgument>())));

        QList<AppDuMac> apps;
        for (int rang = 0; rang < 7; ++rang)
            apps.append(appBrew(u"App %1"_s.arg(rang), u"cask%1"_s.arg(rang)));
        banc.installerAvecMiseAJour(apps);
        const QList<std::pair<QString, QString>> langues{{u"fr"_s, u"Ilvaren. Mises à jour : 7"_s},
                                                         {u"en"_s, u"Ilvaren. Updates: 7"_s},
                                                         {u"es"_s, u"Ilvaren. Actualizaciones: 7"_s},
                                                         {u"de"_s, u"Ilvaren. Updates: 7"_s}};
        for (const auto &[langue, texte] : langues) {
            reglages.setLanguageChoice(langue);
            IconeBarre::rafraichir(AccesBarre::item(icone), AccesBarre::pastille(icone), *banc.store,
                                   reglages.language());
            QTRY_COMPARE_WITH_TIMEOUT(titreInfobulle(proprieteBarre(m_observateur, u"ToolTip"_s).value<QDBusArgument>()),
                                      texte, 5000);
        }
        QVERIFY(rougeEnHautADroite(imagesBarre(proprieteBarre(m_observateur, u"IconPixmap"_s).value<QDBusArgument>())));

        // A host's click.
        const auto cliquer = [this] {
            QDBusMessage appel = QDBusMessage::createMethodCall(m_observateur.dernier(), u"/StatusNotifierItem"_s,
                                                                u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
            appel << 300 << 10;
            m_observateur.connexion().asyncCall(appel);
        };
        cliquer();
        QTRY_VERIFY_WITH_TIMEOUT(AccesBarre::popover(icone) && AccesBarre::popover(icone)->isVisible(), 5000);
        cliquer();
        QTRY_VERIFY_WITH_TIMEOUT(!AccesBarre::popover(icone), 5000);
    }

    // A watcher that comes after the item, as a panel at login, then goes and comes back, as
    // a restarted panel: each time it is there, the item registers with it, with the tooltip
    // and the icon it had; while it is away, the item says that it cannot be shown (this
    // display has no plain tray either).
    void hotesQuiVontEtViennent()
    {
        QVERIFY(m_observateur.lacherLeNom());
        ElementBarreSysteme element;
        int changements = 0;
        element.auChangement = [&changements] { ++changements; };
        element.poserInfobulle(u"Ilvaren. Updates: 3"_s);
        element.poserIcone(PastilleBarre::icone(u"3"_s, 12, true, false));
        QTRY_COMPARE_WITH_TIMEOUT(element.montre(), std::optional<bool>(false), 10000);
        QVERIFY(!element.sni());
        QCOMPARE(changements, 1);

        for (int tour = 0; tour < 2; ++tour) {
            QVERIFY(m_observateur.reprendreLeNom());
            QTRY_COMPARE_WITH_TIMEOUT(element.montre(), std::optional<bool>(true), 5000);
            QVERIFY(element.sni());
            QTRY_COMPARE_WITH_TIMEOUT(m_observateur.dernier(), element.sni()->service(), 5000);
            QCOMPARE(titreInfobulle(proprieteBarre(m_observateur, u"ToolTip"_s).value<QDBusArgument>()),
                     u"Ilvaren. Updates: 3"_s);
            QVERIFY(rougeEnHautADroite(imagesBarre(proprieteBarre(m_observateur, u"IconPixmap"_s).value<QDBusArgument>())));

            QVERIFY(m_observateur.lacherLeNom());
            QTRY_COMPARE_WITH_TIMEOUT(element.montre(), std::optional<bool>(false), 5000);
            QVERIFY(!element.sni());
        }
        QCOMPARE(changements, 5);
        QVERIFY(m_observateur.reprendreLeNom());
    }
};

QTEST_MAIN(TestElementBarre)
#include "tst_elementbarre.moc"
