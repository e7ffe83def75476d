// The screens as assistive technology reads them inside the process, through QAccessible: what
// the accessibility bus serves is built from these interfaces.

#include "Captures.h"
#include "MaisonDeTest.h"

#include <QAccessible>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;

namespace {

QAccessibleInterface *interfaceDe(const Scene &scene, const QString &nom)
{
    QObject *objet = trouver(scene.racine(), nom);
    return objet ? QAccessible::queryAccessibleInterface(objet) : nullptr;
}

// Collects the state changes that the interfaces announce.
struct AnnoncesEtat {
    static inline QList<std::pair<QObject *, QAccessible::State>> recues;
    static void noter(QAccessibleEvent *evenement)
    {
        if (evenement->type() == QAccessible::StateChanged)
            recues.append({evenement->object(), static_cast<QAccessibleStateChangeEvent *>(evenement)->changedStates()});
    }
};

} // namespace

class TestAccessibiliteEcrans : public QObject
{
    Q_OBJECT

    std::unique_ptr<Composition> m_maison;
    // Qt Quick builds interfaces only while assistive technology listens: a bus of our own.
    QProcess m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_bus.start(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s});
        QVERIFY(m_bus.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 15000);
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole"_s));
        m_maison = std::make_unique<Composition>(optionsDeTest());
        appliquer(*m_maison, Ambiance::jour());
    }

    void cleanup() { m_maison.reset(); }

    // A control drawn disabled says so, follows its item when that changes, and keeps its name,
    // role and actions.
    void controleInactif_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("action");
        QTest::newRow("laque") << "BoutonLaque { ton: BoutonLaque.Blanc; text: \"Tout\" }"_ba << int(QAccessible::Button)
                               << QAccessibleActionInterface::pressAction();
        QTest::newRow("verre") << "BoutonVerre { teinte: Laque.accent; text: \"Tout\" }"_ba << int(QAccessible::Button)
                               << QAccessibleActionInterface::pressAction();
        QTest::newRow("rond") << "RondVerre { teinte: Laque.accent; taille: 30; symbole: \"info\"; Accessible.name: \"Tout\" }"_ba
                              << int(QAccessible::Button) << QAccessibleActionInterface::pressAction();
        QTest::newRow("interrupteur") << "Interrupteur { actif: true; hauteur: 22; Accessible.name: \"Tout\" }"_ba
                                      << int(QAccessible::CheckBox) << QAccessibleActionInterface::toggleAction();
        QTest::newRow("qt") << "Button { text: \"Tout\" }"_ba << int(QAccessible::Button)
                            << QAccessibleActionInterface::pressAction();
    }

    void controleInactif()
    {
        QFETCH(QByteArray, qml);
        QFETCH(int, role);
        QFETCH(QString, action);
        qml.insert(qml.indexOf('{') + 1, " objectName: \"controle\"; enabled: false;");
        const auto scene = montrerKit(*m_maison, "import QtQuick.Controls\nItem {\n" + qml + "\n}", QSize(300, 100));
        QObject *objet = trouver(scene->racine(), u"controle"_s);
        QVERIFY(objet);
        QAccessibleInterface *interface = interfaceDe(*scene, u"controle"_s);
        QVERIFY(interface && interface->isValid());
        QCOMPARE(interface->text(QAccessible::Name), u"Tout"_s);
        QCOMPARE(int(interface->role()), role);
        QVERIFY(interface->state().disabled);
        QVERIFY(!interface->state().focusable);
        QVERIFY(interface->actionInterface());
        QVERIFY(interface->actionInterface()->actionNames().contains(action));
        QVERIFY(interface->parent());
        QCOMPARE(QAccessible::queryAccessibleInterface(objet), interface);

        AnnoncesEtat::recues.clear();
        QAccessible::installUpdateHandler(&AnnoncesEtat::noter);
        objet->setProperty("enabled", true);
        QAccessible::installUpdateHandler(nullptr);
        QVERIFY(!interface->state().disabled);
        QVERIFY(interface->state().focusable);
        QVERIFY(std::ranges::any_of(AnnoncesEtat::recues,
                                    [objet](const auto &a) { return a.first == objet && a.second.disabled; }));
    }

    // The interfaces go with their items, and a new item gets a new one.
    void interfaceSuitSonElement()
    {
        auto scene = montrerKit(
            *m_maison, "BoutonLaque { objectName: \"controle\"; ton: BoutonLaque.Blanc; text: \"Tout\"; enabled: false }"_ba,
            QSize(300, 100));
        QAccessibleInterface *interface = interfaceDe(*scene, u"controle"_s);
        QVERIFY(interface);
        const QAccessible::Id id = QAccessible::uniqueId(interface);
        scene.reset();
        QVERIFY(!QAccessible::accessibleInterface(id));
    }
};

QTEST_MAIN(TestAccessibiliteEcrans)
#include "tst_accessibiliteecrans.moc"
