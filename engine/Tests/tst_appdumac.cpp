#include "Installees/AppDuMac.h"
#include "Installees/VersionProposee.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

AppDuMac exemple()
{
    return AppDuMac(u"/Applications/Outils/Foo Bar.app"_s, u"Foo Bar"_s, u"com.exemple.foo"_s, u"1.2"_s,
                    u"120"_s, FamilleApp::sparkle, u"https://exemple.com/flux.xml"_s, std::nullopt, true);
}

} // namespace

class TestAppDuMac : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clesCalculees()
    {
        const AppDuMac app = exemple();
        QCOMPARE(app.id(), u"/Applications/Outils/Foo Bar.app"_s);
        QCOMPARE(app.cleNotification(), u"com.exemple.foo"_s);
        QCOMPARE(app.nomFichier(), u"Foo Bar.app"_s);

        const AppDuMac sansIdentifiant(u"/Applications/Sans.app"_s, u"Sans"_s, QString(), QString(), QString(),
                                       FamilleApp::autre, std::nullopt, std::nullopt, true);
        QCOMPARE(sansIdentifiant.cleNotification(), u"/Applications/Sans.app"_s);
    }

    void egaliteSurLesSeizeChamps_data()
    {
        QTest::addColumn<int>("champ");
        for (int i = 0; i < 7; ++i)
            QTest::addRow("champ modifiable %d", i) << i;
    }

    void egaliteSurLesSeizeChamps()
    {
        QFETCH(int, champ);
        const AppDuMac a = exemple();
        AppDuMac b = exemple();
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        switch (champ) {
        case 0: b.appIPhone = true; break;
        case 1: b.itemId = 42; break;
        case 2: b.storeNonGere = true; break;
        case 3: b.setapp = true; break;
        case 4: b.microsoftID = u"MSWD2019"_s; break;
        case 5: b.electron = SourceElectron{QUrl(u"https://exemple.com/latest-mac.yml"_s)}; break;
        case 6: b.gestionnaire = Gestionnaire::lApp; break;
        }
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void champsFixes()
    {
        const AppDuMac a = exemple();
        const AppDuMac autreVersion(a.chemin(), a.nom(), a.identifiant(), u"1.3"_s, a.build(), a.famille(), a.flux(),
                                    a.cask(), a.autoPermiseParLApp());
        const AppDuMac autreCask(a.chemin(), a.nom(), a.identifiant(), a.version(), a.build(), a.famille(), a.flux(),
                                 u"foo"_s, a.autoPermiseParLApp());
        QVERIFY(a != autreVersion);
        QVERIFY(a != autreCask);
    }

    void nomsDesCas()
    {
        QCOMPARE(familleDepuisNom(u"appStore"), FamilleApp::appStore);
        QCOMPARE(familleDepuisNom(u"AppStore"), std::nullopt);
        QCOMPARE(gestionnaireDepuisNom(u"lApp"), Gestionnaire::lApp);
        QCOMPARE(gestionnaireDepuisNom(u"lapp"), std::nullopt);
        QStringList noms;
        for (FamilleApp f : allCases<FamilleApp>)
            noms << nom(f);
        QCOMPARE(noms, QStringList({u"appStore"_s, u"homebrew"_s, u"sparkle"_s, u"microsoft"_s, u"electron"_s,
                                    u"gereeAilleurs"_s, u"autre"_s}));
        for (FamilleApp f : allCases<FamilleApp>)
            QCOMPARE(familleDepuisNom(nom(f)), f);
    }

    void versionProposeeJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<VersionProposee>>("attendu");
        QTest::newRow("complet") << R"({"version":"1.2","affichage":"1.2 bêta","trackId":497799835})"_ba
                                 << std::optional(VersionProposee{u"1.2"_s, u"1.2 bêta"_s, 497799835});
        QTest::newRow("trackId nul") << R"({"version":"1","affichage":"1","trackId":null})"_ba
                                     << std::optional(VersionProposee{u"1"_s, u"1"_s, std::nullopt});
        QTest::newRow("clé inconnue") << R"({"version":"1","affichage":"1","autre":[1]})"_ba
                                      << std::optional(VersionProposee{u"1"_s, u"1"_s, std::nullopt});
        QTest::newRow("trackId texte") << R"({"version":"1","affichage":"1","trackId":"12"})"_ba
                                       << std::optional<VersionProposee>();
        QTest::newRow("trackId fractionnaire") << R"({"version":"1","affichage":"1","trackId":1.5})"_ba
                                               << std::optional<VersionProposee>();
        QTest::newRow("sans affichage") << R"({"version":"1"})"_ba << std::optional<VersionProposee>();
        QTest::newRow("version nombre") << R"({"version":1,"affichage":"1"})"_ba << std::optional<VersionProposee>();
        QTest::newRow("pas un objet") << R"(["1","1"])"_ba << std::optional<VersionProposee>();
    }

    void versionProposeeJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<VersionProposee>, attendu);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const QJsonValue valeur = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QCOMPARE(VersionProposee::depuisJson(valeur), attendu);
    }

    void versionProposeeEcriture()
    {
        const VersionProposee sans{u"2"_s, u"2.0"_s, std::nullopt};
        QCOMPARE(sans.enJson().keys(), QStringList({u"affichage"_s, u"version"_s}));
        const VersionProposee avec{u"2"_s, u"2.0"_s, 9007199254740993};
        QCOMPARE(VersionProposee::depuisJson(avec.enJson()), std::optional(avec));
        const auto relu = VersionProposee::depuisJson(
            QJsonDocument::fromJson(QJsonDocument(avec.enJson()).toJson()).object());
        QCOMPARE(relu, std::optional(avec));
    }

    void reponsesSource()
    {
        const VersionProposee v{u"1"_s, u"1"_s, std::nullopt};
        QVERIFY(ReponseSource::trouvee(v) != ReponseSource::trouvee(VersionProposee{u"1"_s, u"1.0"_s, std::nullopt}));
        QCOMPARE(ReponseSource::absente(), ReponseSource::absente());
        QVERIFY(ReponseSource::absente() != ReponseSource::erreur());
        QCOMPARE(ReponseSource::trouvee(v).version(), std::optional(v));
    }
};

QTEST_GUILESS_MAIN(TestAppDuMac)
#include "tst_appdumac.moc"
