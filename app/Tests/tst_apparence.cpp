/*
 * Tests how Apparence reads the desktop's colour scheme, raised contrast and reduced-motion
 * settings, and how the QML side follows them. A fake portal, served on its own connection to the
 * session bus, answers Read calls from a table and emits SettingChanged on demand. This lets the
 * tests check the first reads, the changes that follow, and forced values outranking the
 * desktop's. A table-driven test checks the static parser lireReglage case by case, with no bus.
 * The last two tests load QML scenes over a Composition and check that the attached
 * Rendu.sansVerre, Rendu.forme, Laque and Theme values track the appearance directly.
 */
#include "Apparence.h"
#include "Captures.h"
#include "MaisonDeTest.h"
#include "RenduAttache.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;

namespace {

// The desktop portal's settings as a desktop serves them, on the test's own bus and on a
// connection of its own. Each value is wrapped in one variant more, as the portal does.
class PortailFactice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // A named connection of its own makes the portal's replies and signals come from a different
    // bus client than the Apparence under test, as a desktop's portal would. The object is
    // registered before the service name, so the path already answers when the name appears.
    explicit PortailFactice(QHash<QString, QVariant> valeurs)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"portail-factice"_s))
        , m_valeurs(std::move(valeurs))
    {
        // ExportAllSlots is what makes Read callable over the bus. Its trailing QDBusMessage
        // parameter is filled in by QtDBus, not by the caller.
        m_bus.registerObject(Apparence::cheminPortail, this, QDBusConnection::ExportAllSlots);
        m_bus.registerService(Apparence::servicePortail);
    }

    ~PortailFactice() override
    {
        // The name and object are released, then the named connection is closed, so the next
        // test's PortailFactice opens a fresh connection under the same name.
        m_bus.unregisterService(Apparence::servicePortail);
        m_bus.unregisterObject(Apparence::cheminPortail);
        QDBusConnection::disconnectFromBus(u"portail-factice"_s);
    }

    // The value is stored first, so any later Read returns the changed value too. The signal then
    // carries it wrapped once, where Read wraps twice.
    void changer(const QString &espace, const QString &cle, const QVariant &valeur)
    {
        // Keys join namespace and key with a space, e.g. "org.freedesktop.appearance
        // color-scheme", the same form as the constructor's table.
        m_valeurs.insert(espace + u' ' + cle, valeur);
        QDBusMessage signal = QDBusMessage::createSignal(Apparence::cheminPortail, Apparence::interfaceReglages,
                                                         u"SettingChanged"_s);
        signal << espace << cle << QVariant::fromValue(QDBusVariant(valeur));
        m_bus.send(signal);
    }

    // Counts every Read call, whether the key was found or not.
    int lectures = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString &espace, const QString &cle, const QDBusMessage &message)
    {
        ++lectures;
        const auto valeur = m_valeurs.constFind(espace + u' ' + cle);
        if (valeur == m_valeurs.cend()) {
            // The reply is marked delayed so QtDBus does not also send the empty QDBusVariant
            // returned below. The NotFound error sent here is then the only answer.
            message.setDelayedReply(true);
            m_bus.send(message.createErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"absent"_s));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*valeur)));
    }

private:
    QDBusConnection m_bus;
    QHash<QString, QVariant> m_valeurs;
};

} // namespace

class TestApparence : public QObject
{
    Q_OBJECT

    std::unique_ptr<Composition> m_maison;
    // Filled by the callbacks journal() hands out; cleanup requires it to stay empty.
    QStringList m_journal;

    // Where an appearance of the test tells what it cannot follow: nothing, checked at the end of
    // each function.
    std::function<void(const QString &)> journal()
    {
        return [this](const QString &ligne) { m_journal.append(ligne); };
    }

private Q_SLOTS:
    // Each function gets a composition of its own: its appearance and settings.
    void init() { m_maison = std::make_unique<Composition>(optionsDeTest()); }
    void cleanup()
    {
        m_maison.reset();
        QCOMPARE(m_journal, QStringList());
    }

    // First of this process's bus connections, before anything has made QtDBus meet the types
    // of the portal's signal: the changes are followed all the same.
    void suivieDesLaPremiereConnexion()
    {
        QStringList journal;
        Apparence apparence(QDBusConnection::sessionBus(), [&journal](const QString &ligne) { journal.append(ligne); });
        QVERIFY(apparence.suivie());
        QCOMPARE(journal, QStringList());
        // The watcher exists before the portal registers its name, so the registration cannot slip
        // by unseen. It may already be counted when the spy is checked.
        QDBusServiceWatcher arrivee(u"org.freedesktop.portal.Desktop"_s, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy inscrit(&arrivee, &QDBusServiceWatcher::serviceRegistered);
        // An empty table: every Read the appearance makes gets NotFound, and only the later signal
        // carries a value.
        PortailFactice portail({});
        // Signals count as the portal's once this process has heard who owns its name, as a
        // desktop's portal started long before is.
        QVERIFY(inscrit.count() > 0 || inscrit.wait(5000));
        // Sent as unsigned 1, the value the data table maps to Schema::sombre.
        portail.changer(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant::fromValue(1u));
        QTRY_VERIFY_WITH_TIMEOUT(apparence.sombre(), 5000);
    }

    void sansPortail()
    {
        // The test's bus has no portal: the defaults, once the calls have failed.
        Apparence apparence(QDBusConnection::sessionBus(), journal());
        // Right after construction nothing has been answered yet. pret turns true only once the
        // failing calls have come back through the event loop.
        QVERIFY(!apparence.pret());
        QTRY_VERIFY_WITH_TIMEOUT(apparence.pret(), 5000);
        QCOMPARE(apparence.valeurs(), (Apparence::Valeurs{Schema::aucun, false, false, false}));
        QVERIFY(!apparence.sombre());
    }

    void lectureDuPortailPuisSuivi()
    {
        PortailFactice portail({
            {u"org.freedesktop.appearance color-scheme"_s, QVariant::fromValue(1u)},
            {u"org.freedesktop.appearance contrast"_s, QVariant::fromValue(1u)},
            {u"org.gnome.desktop.interface enable-animations"_s, false},
        });
        Apparence apparence(QDBusConnection::sessionBus(), journal());
        QSignalSpy changements(&apparence, &Apparence::changee);
        // The three answers come later, through the event loop.
        QVERIFY(!apparence.sombre());
        QTRY_VERIFY_WITH_TIMEOUT(apparence.pret(), 5000);
        QCOMPARE(apparence.valeurs(), (Apparence::Valeurs{Schema::sombre, true, false, true}));
        // Five reads for three stored keys: two of the reads the appearance makes got NotFound and
        // still count here.
        QCOMPARE(portail.lectures, 5);

        // Followed as the desktop changes it.
        portail.changer(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant::fromValue(2u));
        // 2 is the value mapped to Schema::clair.
        QTRY_COMPARE_WITH_TIMEOUT(apparence.schema(), Schema::clair, 5000);
        portail.changer(u"org.freedesktop.appearance"_s, u"contrast"_s, QVariant::fromValue(0u));
        QTRY_VERIFY_WITH_TIMEOUT(!apparence.contrasteAccru(), 5000);

        // A forced value outranks the desktop's, and gives it back when released.
        const int avant = int(changements.count());
        apparence.forcerSchema(Schema::sombre);
        QVERIFY(apparence.sombre());
        // Forcing changes the result at once and emits changee exactly once. The identical second
        // call below emits nothing.
        QCOMPARE(changements.count(), avant + 1);
        apparence.forcerSchema(Schema::sombre);
        QCOMPARE(changements.count(), avant + 1);
        // The desktop now says "no preference" while sombre is forced. The contrast change after
        // it only marks that this signal has been processed.
        portail.changer(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QVariant::fromValue(0u));
        // Signals arrive in order: once the second is seen, the first was read.
        portail.changer(u"org.freedesktop.appearance"_s, u"contrast"_s, QVariant::fromValue(1u));
        QTRY_VERIFY_WITH_TIMEOUT(apparence.contrasteAccru(), 5000);
        QVERIFY(apparence.sombre());
        apparence.neRienForcer();
        // Once released, the schema is the desktop's last value, 0, which maps to aucun.
        QCOMPARE(apparence.schema(), Schema::aucun);
    }

    // lue is lireReglage's return. For example, "valeur inconnue" (7) is accepted yet leaves the
    // schema at aucun, while "pas un nombre" (a string) is refused.
    void valeursDuPortail_data()
    {
        QTest::addColumn<QString>("espace");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QVariant>("valeur");
        QTest::addColumn<bool>("lue");
        QTest::addColumn<int>("schema");
        QTest::addColumn<bool>("contraste");
        QTest::addColumn<bool>("mouvementReduit");
        const QString apparence = u"org.freedesktop.appearance"_s;
        const int aucun = int(Schema::aucun);
        QTest::newRow("sombre") << apparence << u"color-scheme"_s << QVariant::fromValue(1u) << true
                                << int(Schema::sombre) << false << false;
        QTest::newRow("clair") << apparence << u"color-scheme"_s << QVariant::fromValue(2u) << true
                               << int(Schema::clair) << false << false;
        QTest::newRow("sans préférence") << apparence << u"color-scheme"_s << QVariant::fromValue(0u) << true
                                         << int(Schema::aucun) << false << false;
        QTest::newRow("valeur inconnue") << apparence << u"color-scheme"_s << QVariant::fromValue(7u) << true
                                         << int(Schema::aucun) << false << false;
        QTest::newRow("pas un nombre") << apparence << u"color-scheme"_s << QVariant(u"dark"_s) << false
                                       << int(Schema::aucun) << false << false;
        QTest::newRow("autre clé") << apparence << u"accent-color"_s << QVariant::fromValue(1u) << false
                                   << int(Schema::aucun) << false << false;
        QTest::newRow("contraste") << apparence << u"contrast"_s << QVariant::fromValue(1u) << true << aucun << true
                                   << false;
        QTest::newRow("contraste de GNOME") << u"org.gnome.desktop.a11y.interface"_s << u"high-contrast"_s
                                            << QVariant(true) << true << aucun << true << false;
        QTest::newRow("animations de GNOME") << u"org.gnome.desktop.interface"_s << u"enable-animations"_s
                                             << QVariant(false) << true << aucun << false << true;
        // KDE's AnimationDurationFactor of 0.0 counts as reduced motion; 2.0 (slower animations)
        // does not.
        QTest::newRow("animations de KDE") << u"org.kde.kdeglobals.KDE"_s << u"AnimationDurationFactor"_s
                                           << QVariant(0.0) << true << aucun << false << true;
        QTest::newRow("animations de KDE lentes") << u"org.kde.kdeglobals.KDE"_s << u"AnimationDurationFactor"_s
                                                  << QVariant(2.0) << true << aucun << false << false;
    }

    void valeursDuPortail()
    {
        QFETCH(QString, espace);
        QFETCH(QString, cle);
        QFETCH(QVariant, valeur);
        QFETCH(bool, lue);
        QFETCH(int, schema);
        QFETCH(bool, contraste);
        QFETCH(bool, mouvementReduit);
        // Default-constructed, so each row also checks that the fields its setting does not touch
        // keep their defaults.
        Apparence::Valeurs valeurs;
        QCOMPARE(Apparence::lireReglage(valeurs, espace, cle, valeur), lue);
        QCOMPARE(int(valeurs.schema), schema);
        QCOMPARE(valeurs.contrasteAccru, contraste);
        QCOMPARE(valeurs.mouvementReduit, mouvementReduit);
    }

    // sansVerre set on a container reaches every component inside it, follows reparenting, and
    // the form follows the appearance without any other event.
    void sansVerreSurUnSousArbre()
    {
        // A day ambiance first, so that neither contrast nor transparency is forced and only
        // sansVerre decides the form.
        appliquer(*m_maison, Ambiance::jour());
        const auto scene = Scene::depuisTexte(*m_maison, R"(
            import QtQuick
            import Ilvaren.Kit
            Item {
                Item {
                    objectName: "conteneur"
                    Rendu.sansVerre: true
                    Item { Item { objectName: "dedans"; property int forme: Rendu.forme; property bool sansVerre: Rendu.sansVerre } }
                }
                Item { objectName: "dehors"; property int forme: Rendu.forme; property bool sansVerre: Rendu.sansVerre }
            })"_ba,
                                              QSize(100, 100));
        QVERIFY2(scene->erreurs().isEmpty(), qPrintable(scene->erreurs()));
        QObject *dedans = trouver(scene->racine(), u"dedans"_s);
        auto *dehors = qobject_cast<QQuickItem *>(trouver(scene->racine(), u"dehors"_s));
        auto *conteneur = qobject_cast<QQuickItem *>(trouver(scene->racine(), u"conteneur"_s));
        QVERIFY(dedans && dehors && conteneur);
        // Two levels below the container, the item already reads opaque; the sibling outside stays
        // on the material.
        QCOMPARE(dedans->property("forme").toInt(), int(RenduLaque::opaque));
        QVERIFY(dedans->property("sansVerre").toBool());
        QCOMPARE(dehors->property("forme").toInt(), int(RenduLaque::matiere));
        QVERIFY(!dehors->property("sansVerre").toBool());

        // Moved into the container, the outside item takes its value.
        dehors->setParentItem(conteneur);
        QCOMPARE(dehors->property("forme").toInt(), int(RenduLaque::opaque));

        // The container lets go: both go back to the material.
        RenduAttache::de(conteneur)->effacerSansVerre();
        QCOMPARE(dedans->property("forme").toInt(), int(RenduLaque::matiere));
        QCOMPARE(dehors->property("forme").toInt(), int(RenduLaque::matiere));

        // Forced raised contrast alone makes the form opaque, with no sansVerre set. Forced
        // transparency does the same for the other item once contrast is released.
        m_maison->preparerCommuns().apparence.forcerContraste(true);
        QCOMPARE(dedans->property("forme").toInt(), int(RenduLaque::opaque));
        m_maison->preparerCommuns().apparence.forcerContraste(false);
        m_maison->preparerCommuns().apparence.forcerTransparence(true);
        QCOMPARE(dehors->property("forme").toInt(), int(RenduLaque::opaque));
    }

    void paletteSuitLeSchema()
    {
        appliquer(*m_maison, Ambiance::jour());
        const auto scene = Scene::depuisTexte(*m_maison, R"(
            import QtQuick
            import Ilvaren.Kit
            Item { property color encre: Laque.encre; property color panel: Theme.panel })"_ba,
                                              QSize(10, 10));
        QVERIFY2(scene->erreurs().isEmpty(), qPrintable(scene->erreurs()));
        QCOMPARE(scene->racine()->property("encre").value<QColor>(), QColor(0x14, 0x14, 0x2B));
        // Forcing the schema on the shared appearance changes both the Laque and Theme colours
        // read by the scene, with no other event.
        m_maison->preparerCommuns().apparence.forcerSchema(Schema::sombre);
        QCOMPARE(scene->racine()->property("encre").value<QColor>(), QColor(0xF4, 0xF4, 0xFF));
        QCOMPARE(scene->racine()->property("panel").value<QColor>(), QColor(0x10, 0x1A, 0x2E));
    }
};

// Runs each private slot as a test function, with init and cleanup around each one.
QTEST_MAIN(TestApparence)
#include "tst_apparence.moc"
