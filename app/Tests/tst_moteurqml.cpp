#include "MaisonDeTest.h"
#include "MoteurQml.h"
#include "Reglages.h"
#include "ServeurHttpTest.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

namespace {

std::unique_ptr<QObject> creer(QQmlEngine &moteur, const QString &fixture)
{
    QQmlComponent composant(&moteur, QUrl::fromLocalFile(QStringLiteral(ILVAREN_FIXTURES) + u'/' + fixture));
    std::unique_ptr<QObject> objet(composant.create());
    if (!objet)
        qWarning().noquote() << composant.errorString();
    return objet;
}

} // namespace

class TestMoteurQml : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own, whose settings its engines read.
    std::unique_ptr<Composition> m_maison;

    std::unique_ptr<QQmlApplicationEngine> moteurEquipe()
    {
        auto moteur = nouveauMoteurQml();
        m_maison->equiper(*moteur);
        return moteur;
    }

private Q_SLOTS:
    void init()
    {
        m_maison = std::make_unique<Composition>(Tests::optionsDeTest());
        m_maison->preparerServices().reglages.setLanguageChoice(u"fr"_s);
    }
    void cleanup() { m_maison.reset(); }

    void texteSuitLaLangue_data()
    {
        QTest::addColumn<QString>("choix");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("fr") << u"fr"_s << u"Vérifier"_s;
        QTest::newRow("en") << u"en"_s << u"Check"_s;
        QTest::newRow("es") << u"es"_s << u"Comprobar"_s;
        QTest::newRow("de") << u"de"_s << u"Prüfen"_s;
    }

    void texteSuitLaLangue()
    {
        QFETCH(QString, choix);
        QFETCH(QString, attendu);
        const auto moteur = moteurEquipe();
        const auto objet = creer(*moteur, u"Langue.qml"_s);
        QVERIFY(objet);
        QCOMPARE(objet->property("texte").toString(), u"Vérifier"_s);
        QCOMPARE(objet->property("donnee").toString(), u"c"_s);

        // The binding is evaluated again without being told.
        m_maison->preparerServices().reglages.setLanguageChoice(choix);
        QCOMPARE(objet->property("texte").toString(), attendu);
        QCOMPARE(objet->property("allemand").toBool(), choix == u"de");
    }

    void reseauRefuse()
    {
        Tessolin::Tests::ServeurHttpTest serveur;
        QVERIFY(serveur.enEcoute());
        serveur.servir(u"/image.png"_s, Tessolin::Tests::ReponseHttp::avec(200, "pas une image"));

        const auto moteur = nouveauMoteurQml();
        const QUrl adresse = serveur.url(u"/image.png"_s);
        const auto objet = creer(*moteur, u"Image.qml"_s);
        QVERIFY(objet);
        objet->setProperty("source", adresse);
        QTRY_COMPARE_WITH_TIMEOUT(objet->property("status").toInt(), 3 /* Image.Error */, 5000);
        QVERIFY(serveur.requetes().isEmpty());
    }

    void rendu()
    {
        // The X server and Mesa's software driver of the test support draw a real window.
        const auto moteur = nouveauMoteurQml();
        const auto objet = creer(*moteur, u"Fenetre.qml"_s);
        auto *fenetre = qobject_cast<QQuickWindow *>(objet.get());
        QVERIFY(fenetre);
        QVERIFY(QTest::qWaitForWindowExposed(fenetre));
        const QImage image = fenetre->grabWindow();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(120, 80));
        QCOMPARE(image.pixelColor(20, 20), QColor(u"#B3261E"_s));
        QCOMPARE(image.pixelColor(100, 60), QColor(Qt::white));
    }
};

QTEST_MAIN(TestMoteurQml)
#include "tst_moteurqml.moc"
