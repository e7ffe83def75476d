#include "Actions/ReglageSparkle.h"

#include "StockageFactice.h"
#include "Plateforme/ListePropriete.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::StockageFactice;

namespace {

const QString cleVerifications = u"SUEnableAutomaticChecks"_s;
const QString cleMiseAJour = u"SUAutomaticallyUpdate"_s;
const QString cleDerniere = u"SULastCheckTime"_s;

AppDuMac app(const QString &identifiant, FamilleApp famille = FamilleApp::sparkle, bool autoPermise = true,
             const QString &chemin = u"/Applications/Exemple.app"_s)
{
    return AppDuMac({.chemin = chemin,
                     .nom = u"Exemple"_s,
                     .identifiant = identifiant,
                     .version = u"1.0"_s,
                     .build = u"1"_s,
                     .famille = famille,
                     .flux = u"https://exemple.com/appcast.xml"_s,
                     .autoPermiseParLApp = autoPermise});
}

void ecrireFichier(const QString &chemin, const QByteArray &octets)
{
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(octets), octets.size());
}

QByteArray lireFichier(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString preferences()
{
    return QDir::homePath() + u"/Library/Preferences"_s;
}

} // namespace

class TestReglageSparkle : public QObject
{
    Q_OBJECT

    QTemporaryDir dossier;
    std::shared_ptr<StockageFactice> stockage;

    ReglageSparkle reglage()
    {
        ReglageSparkle r(stockage, dossier.filePath(u"Containers"_s));
        r.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };
        return r;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dossier.isValid());
        stockage = std::make_shared<StockageFactice>();
        QVERIFY(QDir().mkpath(dossier.filePath(u"Containers/com.exemple.bac"_s)));
        ecrireFichier(dossier.filePath(u"Containers/com.exemple.fichier"_s), "x");
    }

    void valeursParDefaut()
    {
        const ReglageSparkle r;
        QVERIFY(std::dynamic_pointer_cast<StockageCFPreferences>(r.stockage));
        QCOMPARE(r.conteneurs, QDir::homePath() + u"/Library/Containers"_s);
        QVERIFY(r.parDefaut);
    }

    void possible_data()
    {
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("autoPermise");
        QTest::addColumn<bool>("possible");
        QTest::addColumn<bool>("verification");
        QTest::newRow("possible") << u"com.exemple.app"_s << FamilleApp::sparkle << true << true << true;
        QTest::newRow("tirets et soulignés") << u"com.ex-emple.mon_app2"_s << FamilleApp::sparkle << true << true << true;
        QTest::newRow("identifiant vide") << QString() << FamilleApp::sparkle << true << false << false;
        QTest::newRow("conteneur dossier") << u"com.exemple.bac"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("conteneur fichier") << u"com.exemple.fichier"_s << FamilleApp::sparkle << true << false << false;
        // The check of the update itself depends on neither.
        QTest::newRow("autre famille") << u"com.exemple.app"_s << FamilleApp::homebrew << true << false << true;
        QTest::newRow("interdit par l'app") << u"com.exemple.app"_s << FamilleApp::sparkle << false << false << true;
        QTest::newRow("remontée") << u"../x"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("barre oblique") << u"a/b"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("point") << u"."_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("deux points") << u".."_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("absolu") << u"/etc"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("lettre non ASCII") << u"com.exemple.caf\u00e9"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("espace") << u"com.exemple.app "_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("nul") << u"com.exemple\u0000x"_s << FamilleApp::sparkle << true << false << false;
    }

    void possible()
    {
        QFETCH(QString, identifiant);
        QFETCH(FamilleApp, famille);
        QFETCH(bool, autoPermise);
        QFETCH(bool, possible);
        QFETCH(bool, verification);
        const ReglageSparkle r = reglage();
        const AppDuMac a = app(identifiant, famille, autoPermise);
        QCOMPARE(r.possible(a), possible);
        if (!possible)
            QCOMPARE(r.etat(a), EtatAuto::regleDansLApp);
        r.poser(true, a);
        QCOMPARE(stockage->ecritures.size(), possible ? 2 : 0);
        stockage->ecritures.clear();
        r.demanderVerification(a);
        QCOMPARE(stockage->ecritures.size(), verification ? 1 : 0);
    }

    void etat_data()
    {
        QTest::addColumn<QVariantMap>("domaine");
        QTest::addColumn<QVariantMap>("infoPlist");
        QTest::addColumn<EtatAuto>("attendu");
        const QVariant oui(true);
        QTest::newRow("rien nulle part") << QVariantMap{} << QVariantMap{} << EtatAuto::inactif;
        QTest::newRow("les deux dans le domaine")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, oui}} << QVariantMap{} << EtatAuto::actif;
        QTest::newRow("repli sur Info.plist")
            << QVariantMap{{cleVerifications, oui}} << QVariantMap{{cleMiseAJour, oui}} << EtatAuto::actif;
        QTest::newRow("le domaine l'emporte")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, false}} << QVariantMap{{cleMiseAJour, oui}}
            << EtatAuto::inactif;
        QTest::newRow("vérifications coupées") << QVariantMap{{cleMiseAJour, oui}} << QVariantMap{} << EtatAuto::inactif;
        QTest::newRow("textes et nombres")
            << QVariantMap{{cleVerifications, u" YES\t"_s}, {cleMiseAJour, qint64(1)}} << QVariantMap{} << EtatAuto::actif;
        QTest::newRow("valeur illisible du domaine, pas de repli")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, QVariantList{}}} << QVariantMap{{cleMiseAJour, oui}}
            << EtatAuto::inactif;
    }

    void etat()
    {
        QFETCH(QVariantMap, domaine);
        QFETCH(QVariantMap, infoPlist);
        QFETCH(EtatAuto, attendu);
        const QString bundle = dossier.filePath(u"Exemple.app"_s);
        QFile::remove(bundle + u"/Contents/Info.plist"_s);
        if (!infoPlist.isEmpty())
            ecrireFichier(bundle + u"/Contents/Info.plist"_s,
                          Plateforme::ecrirePropriete(infoPlist, Plateforme::FormatPropriete::xml));
        for (auto it = domaine.cbegin(); it != domaine.cend(); ++it)
            stockage->valeurs.insert({u"com.exemple.app"_s, it.key()}, it.value());

        ReglageSparkle r(stockage, dossier.filePath(u"Containers"_s));
        QCOMPARE(r.etat(app(u"com.exemple.app"_s, FamilleApp::sparkle, true, bundle)), attendu);
        // Both keys are always read, the first one first.
        QCOMPARE(stockage->lectures, (QStringList{cleVerifications, cleMiseAJour}));
    }

    void infoPlistIllisible()
    {
        const QString bundle = dossier.filePath(u"Casse.app"_s);
        ecrireFichier(bundle + u"/Contents/Info.plist"_s, "<plist><dict><key>SUAutomaticallyUpdate");
        QCOMPARE(ReglageSparkle::valeurInfoPlist(app(u"a.b"_s, FamilleApp::sparkle, true, bundle), cleMiseAJour),
                 std::optional<QVariant>());
        QCOMPARE(ReglageSparkle::valeurInfoPlist(app(u"a.b"_s, FamilleApp::sparkle, true, dossier.filePath(u"Absente.app"_s)),
                                                 cleMiseAJour),
                 std::optional<QVariant>());
    }

    void poser()
    {
        const ReglageSparkle r = reglage();
        const AppDuMac a = app(u"com.exemple.app"_s);
        using E = StockageFactice::Ecriture;
        r.poser(false, a);
        QCOMPARE(stockage->ecritures, (QList<E>{{cleMiseAJour, QVariant(false), u"com.exemple.app"_s}}));
        stockage->ecritures.clear();
        r.poser(true, a);
        QCOMPARE(stockage->ecritures, (QList<E>{{cleVerifications, QVariant(true), u"com.exemple.app"_s},
                                                {cleMiseAJour, QVariant(true), u"com.exemple.app"_s}}));
        QCOMPARE(r.etat(a), EtatAuto::actif);
    }

    void demanderVerification()
    {
        const ReglageSparkle r = reglage();
        r.demanderVerification(app(u"com.exemple.app"_s));
        QCOMPARE(stockage->ecritures.size(), 1);
        const auto &ecriture = stockage->ecritures.constFirst();
        QCOMPARE(ecriture.cle, cleDerniere);
        QCOMPARE(ecriture.domaine, u"com.exemple.app"_s);
        QVERIFY(ecriture.valeur);
        QCOMPARE(ecriture.valeur->metaType(), QMetaType::fromType<QDateTime>());
        QCOMPARE(ecriture.valeur->toDateTime().toMSecsSinceEpoch(), 0);
    }

    void stockageLitSansEcrireSousTest()
    {
        const QString fichier = preferences() + u"/com.exemple.lu.plist"_s;
        const QByteArray octets =
            Plateforme::ecrirePropriete(QVariantMap{{cleMiseAJour, true}}, Plateforme::FormatPropriete::binaire);
        ecrireFichier(fichier, octets);
        StockageCFPreferences cf;
        QCOMPARE(StockageCFPreferences::fichier(u"com.exemple.lu"_s), fichier);
        QCOMPARE(cf.lire(cleMiseAJour, u"com.exemple.lu"_s), std::optional(QVariant(true)));
        QCOMPARE(cf.lire(cleVerifications, u"com.exemple.lu"_s), std::optional<QVariant>());
        QCOMPARE(cf.lire(cleMiseAJour, u"com.exemple.absent"_s), std::optional<QVariant>());

        cf.ecrire(cleMiseAJour, QVariant(false), u"com.exemple.lu"_s);
        cf.ecrire(cleMiseAJour, QVariant(false), u"com.exemple.neuf"_s);
        QCOMPARE(lireFichier(fichier), octets);
        QVERIFY(!QFile::exists(preferences() + u"/com.exemple.neuf.plist"_s));
    }

    void stockageRefuseLesDomainesHostiles_data()
    {
        QTest::addColumn<QString>("domaine");
        QTest::addColumn<QString>("fichier");
        QTest::newRow("remontée") << u"../x"_s << u"Library/x.plist"_s;
        QTest::newRow("sous-dossier") << u"a/b"_s << u"Library/Preferences/a/b.plist"_s;
        QTest::newRow("point") << u"."_s << u"Library/Preferences/..plist"_s;
        QTest::newRow("vide") << QString() << u"Library/Preferences/.plist"_s;
    }

    void stockageRefuseLesDomainesHostiles()
    {
        QFETCH(QString, domaine);
        QFETCH(QString, fichier);
        ecrireFichier(QDir::homePath() + u'/' + fichier,
                      Plateforme::ecrirePropriete(QVariantMap{{cleMiseAJour, true}}, Plateforme::FormatPropriete::xml));
        QVERIFY(!domaineAcceptable(domaine));
        QCOMPARE(StockageCFPreferences::fichier(domaine), QString());
        QCOMPARE(StockageCFPreferences().lire(cleMiseAJour, domaine), std::optional<QVariant>());
    }

    void fichierPreferences()
    {
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.ecrit.plist"_s);
        QVERIFY(FichierPreferences::ecrire(fichier, u"autre"_s, QVariant(u"garde"_s)));
        const QDateTime epoque = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        QVERIFY(FichierPreferences::ecrire(fichier, cleDerniere, QVariant(epoque)));
        QVERIFY(FichierPreferences::ecrire(fichier, cleMiseAJour, QVariant(true)));
        QVERIFY(lireFichier(fichier).startsWith("bplist00"));
        QCOMPARE(Plateforme::lireFichierDictionnaire(fichier),
                 std::optional(QVariantMap{{u"autre"_s, u"garde"_s}, {cleDerniere, epoque}, {cleMiseAJour, true}}));

        QVERIFY(FichierPreferences::ecrire(fichier, cleMiseAJour, std::nullopt));
        QCOMPARE(FichierPreferences::lire(fichier, cleMiseAJour), std::optional<QVariant>());
        QCOMPARE(FichierPreferences::lire(fichier, u"autre"_s), std::optional(QVariant(u"garde"_s)));
    }

    void fichierPreferencesIllisibleGarde()
    {
        // Replacing a file that cannot be read would lose every other setting of the application.
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.casse.plist"_s);
        ecrireFichier(fichier, "pas une liste de propriétés");
        QVERIFY(!FichierPreferences::ecrire(fichier, cleMiseAJour, QVariant(true)));
        QCOMPARE(lireFichier(fichier), QByteArray("pas une liste de propriétés"));
    }
};

QTEST_GUILESS_MAIN(TestReglageSparkle)
#include "tst_reglagesparkle.moc"
