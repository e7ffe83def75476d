/*
 * Qt Test suite for the QML engine setup. It checks that text bound in a QML fixture follows the
 * language chosen in the shared settings, and that an engine from nouveauMoteurQml loads nothing
 * from the network. It checks which environment variables and which names in a device folder lead
 * rendreEnLogiciel and processeurGraphique to choose software rendering, and that a real window
 * draws the expected pixels. init builds a fresh Composition with French chosen before each test
 * function, and cleanup drops it. Fixtures are loaded from the ILVAREN_FIXTURES folder through
 * creer.
 */
#include "MaisonDeTest.h"
#include "MoteurQml.h"
#include "Reglages.h"
#include "ServeurHttpTest.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

namespace {

// Builds the root object of a fixture file inside the given engine and hands its ownership to the
// caller. On failure it returns null and prints the component's errors, so the caller's QVERIFY
// fails with the reason in the log.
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

    // Returns a new engine equipped by the current composition, so its bindings read that
    // composition's settings; it needs init to have run first, since m_maison is null otherwise.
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
        // French is chosen before every function, which is why texteSuitLaLangue expects
        // "Vérifier" on every row before it switches language.
        m_maison->preparerCommuns().reglages.setLanguageChoice(u"fr"_s);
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
        // Until the language changes, each row sees the French text set by init, whatever its own
        // choice.
        QCOMPARE(objet->property("texte").toString(), u"Vérifier"_s);
        QCOMPARE(objet->property("donnee").toString(), u"c"_s);

        // The binding is evaluated again without being told.
        m_maison->preparerCommuns().reglages.setLanguageChoice(choix);
        QCOMPARE(objet->property("texte").toString(), attendu);
        // "allemand" must be true only on the "de" row.
        QCOMPARE(objet->property("allemand").toBool(), choix == u"de");
    }

    void reseauRefuse()
    {
        Tessolin::Tests::ServeurHttpTest serveur;
        QVERIFY(serveur.enEcoute());
        // The server answers 200 with bytes that are not an image. The test then waits up to 5 s
        // for Image.Error and requires that the server saw no request, so the error must come from
        // the engine refusing the network, not from a bad download.
        serveur.servir(u"/image.png"_s, Tessolin::Tests::ReponseHttp::avec(200, "pas une image"));

        const auto moteur = nouveauMoteurQml();
        const QUrl adresse = serveur.url(u"/image.png"_s);
        const auto objet = creer(*moteur, u"Image.qml"_s);
        QVERIFY(objet);
        objet->setProperty("source", adresse);
        QTRY_COMPARE_WITH_TIMEOUT(objet->property("status").toInt(), 3 /* Image.Error */, 5000);
        QVERIFY(serveur.requetes().isEmpty());
    }

    void renderer_data()
    {
        // "processeur" says whether a graphics device was found and "logiciel" is the expected
        // answer. The rows expect: no device gives software; "1", "True", llvmpipe or softpipe
        // give software; "0", an empty value or a hardware driver do not. An explicit
        // QT_QUICK_BACKEND or QSG_RHI_BACKEND never gives software, while an empty
        // QT_QUICK_BACKEND counts as no choice.
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("processeur");
        QTest::addColumn<bool>("logiciel");
        QTest::newRow("processeur") << QStringList() << true << false;
        QTest::newRow("aucun processeur") << QStringList() << false << true;
        QTest::newRow("Mesa en logiciel") << QStringList{u"LIBGL_ALWAYS_SOFTWARE=1"_s} << true << true;
        QTest::newRow("Mesa en logiciel, en toutes lettres") << QStringList{u"LIBGL_ALWAYS_SOFTWARE=True"_s} << true
                                                             << true;
        QTest::newRow("Mesa pas en logiciel") << QStringList{u"LIBGL_ALWAYS_SOFTWARE=0"_s} << true << false;
        QTest::newRow("Mesa, variable vide") << QStringList{u"LIBGL_ALWAYS_SOFTWARE="_s} << true << false;
        QTest::newRow("pilote llvmpipe") << QStringList{u"GALLIUM_DRIVER=llvmpipe"_s} << true << true;
        QTest::newRow("pilote softpipe") << QStringList{u"GALLIUM_DRIVER=softpipe"_s} << true << true;
        QTest::newRow("pilote matériel") << QStringList{u"GALLIUM_DRIVER=radeonsi"_s} << true << false;
        // The person's choice wins over every guess.
        QTest::newRow("choix de Qt Quick") << QStringList{u"QT_QUICK_BACKEND=rhi"_s} << false << false;
        QTest::newRow("choix de Qt Quick et Mesa en logiciel")
            << QStringList{u"QT_QUICK_BACKEND=rhi"_s, u"LIBGL_ALWAYS_SOFTWARE=1"_s} << true << false;
        QTest::newRow("choix de l'API") << QStringList{u"QSG_RHI_BACKEND=opengl"_s} << false << false;
        QTest::newRow("choix vide") << QStringList{u"QT_QUICK_BACKEND="_s} << false << true;
    }

    void renderer()
    {
        QFETCH(QStringList, variables);
        QFETCH(bool, processeur);
        QFETCH(bool, logiciel);
        // A default QProcessEnvironment is empty, so only the row's variables are seen.
        QProcessEnvironment environnement;
        for (const QString &variable : std::as_const(variables)) {
            // Each entry is split at its first '='. "LIBGL_ALWAYS_SOFTWARE=" therefore gives a
            // variable that is present but has an empty value.
            const qsizetype egal = variable.indexOf(u'=');
            environnement.insert(variable.left(egal), variable.mid(egal + 1));
        }
        QCOMPARE(rendreEnLogiciel(environnement, processeur), logiciel);
    }

    void peripheriquesGraphiques_data()
    {
        QTest::addColumn<QStringList>("noms");
        QTest::addColumn<bool>("present");
        // "-" means the dri folder is not created at all, unlike an empty list, which creates an
        // empty folder. The rows expect card0 and renderD128 to count as a device, and by-path or
        // controlD64 not to.
        QTest::newRow("dossier absent") << QStringList{u"-"_s} << false;
        QTest::newRow("dossier vide") << QStringList() << false;
        QTest::newRow("carte") << QStringList{u"card0"_s} << true;
        QTest::newRow("noeud de rendu") << QStringList{u"renderD128"_s} << true;
        QTest::newRow("autre chose") << QStringList{u"by-path"_s, u"controlD64"_s} << false;
    }

    void peripheriquesGraphiques()
    {
        QFETCH(QStringList, noms);
        QFETCH(bool, present);
        // The temporary root is removed when the function ends. Only the dri path under it is
        // handed to processeurGraphique.
        QTemporaryDir racine;
        const QString dossier = racine.filePath(u"dri"_s);
        if (noms != QStringList{u"-"_s}) {
            QVERIFY(QDir().mkpath(dossier));
            for (const QString &nom : std::as_const(noms)) {
                QFile fichier(dossier + u'/' + nom);
                // Opening for writing creates an empty file; only its name matters to the check.
                QVERIFY(fichier.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(processeurGraphique(dossier), present);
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
        // Dividing by the device pixel ratio compares logical sizes, so 120×80 holds at any
        // display scaling.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(120, 80));
        // Two sample points must show the fixture's colours, which proves that something was
        // actually rendered and not just that the window was sized.
        QCOMPARE(image.pixelColor(20, 20), QColor(u"#B3261E"_s));
        QCOMPARE(image.pixelColor(100, 60), QColor(Qt::white));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, calling init and cleanup
// around every test function and feeding every _data row.
QTEST_MAIN(TestMoteurQml)
#include "tst_moteurqml.moc"
