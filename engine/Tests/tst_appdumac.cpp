/*
 * Tests AppDuMac and VersionProposee. AppDuMac is a value record built from an AppDuMac::Champs
 * aggregate, filled with designated initializers and read back through accessors, derived keys and
 * read-only meta-object properties. Each test builds its own records, most of them from the
 * baseline that exemple() returns, so no test depends on another or on call order. Along with the
 * derived keys, the checks cover that copies stay independent, that every one of the sixteen
 * fields feeds both operator== and qHash, and that clearing an optional field restores equality.
 * The last tests cover the JSON reading and writing of VersionProposee, including a 64-bit
 * trackId, and how ReponseSource values compare.
 */
#include "Installees/AppDuMac.h"
#include "Installees/VersionProposee.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// Baseline record with the usual fields set; the fields it leaves out, such as cask, itemId and
// electron, keep the Champs defaults, so a test that changes one field knows every other value.
AppDuMac::Champs exemple()
{
    return {.chemin = u"/Applications/Outils/Foo Bar.app"_s,
            .nom = u"Foo Bar"_s,
            .identifiant = u"com.exemple.foo"_s,
            .version = u"1.2"_s,
            .build = u"120"_s,
            .famille = FamilleApp::sparkle,
            .flux = u"https://exemple.com/flux.xml"_s,
            .autoPermiseParLApp = true};
}

} // namespace

class TestAppDuMac : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clesCalculees()
    {
        const AppDuMac app(exemple());
        // id gives back the path whole, the notification key takes the bundle identifier, and
        // nomFichier is the path's last component with its extension kept: "Foo Bar.app".
        QCOMPARE(app.id(), u"/Applications/Outils/Foo Bar.app"_s);
        QCOMPARE(app.cleNotification(), u"com.exemple.foo"_s);
        QCOMPARE(app.nomFichier(), u"Foo Bar.app"_s);

        // With no identifiant, the notification key falls back on the full path.
        const AppDuMac sansIdentifiant({.chemin = u"/Applications/Sans.app"_s, .nom = u"Sans"_s});
        QCOMPARE(sansIdentifiant.cleNotification(), u"/Applications/Sans.app"_s);
    }

    // The name is kept apart only when it is not the path's: either way it reads back as given.
    void nomCommeDonne_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("nom");
        QTest::newRow("celui du chemin") << u"/Applications/Foo Bar.app"_s << u"Foo Bar"_s;
        // A trailing slash on the path still leaves the given name readable as is.
        QTest::newRow("chemin terminé par une barre") << u"/Applications/Foo Bar.app/"_s << u"Foo Bar"_s;
        QTest::newRow("un autre") << u"/Applications/Foo Bar.app"_s << u"Foo"_s;
        QTest::newRow("vide") << u"/Applications/Foo Bar.app"_s << u""_s;
        QTest::newRow("avec .app") << u"/Applications/Foo Bar.app"_s << u"Foo Bar.app"_s;
        // The path has no ".app" here, so a name equal to its last component must still come back
        // unchanged.
        QTest::newRow("chemin sans .app") << u"/Applications/Foo"_s << u"Foo"_s;
    }

    void nomCommeDonne()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, nom);
        // Only chemin and nom are set, so every other field keeps its default and the checks below
        // turn on the name alone.
        const AppDuMac app({.chemin = chemin, .nom = nom});
        QCOMPARE(app.nom(), nom);
        const AppDuMac copie = app;
        QCOMPARE(copie.nom(), nom);
        // A copy must compare equal to its source, whichever way the name is stored.
        QCOMPARE(copie, app);
        const AppDuMac autre({.chemin = chemin, .nom = nom + u'x'});
        QVERIFY(autre != app);
        // The hash is checked as well as inequality: a name that differs by one character must
        // change qHash too, so the name feeds the hash however it is stored.
        QVERIFY(qHash(autre) != qHash(app));
    }

    // A copy keeps its own values when the other one changes; a field set and then cleared leaves
    // a record equal to one that never had it.
    void champsRaresModifies()
    {
        AppDuMac app(exemple());
        // Copy taken before any setter runs; the checks below prove the setters on app never reach
        // it.
        const AppDuMac avant = app;
        app.setItemId(42);
        app.setMicrosoftID(u"MSWD2019"_s);
        app.setElectron(SourceElectron{QUrl(u"https://exemple.com/latest-mac.yml"_s)});
        QCOMPARE(app.itemId(), std::optional<qint64>(42));
        QCOMPARE(app.microsoftID(), std::optional(u"MSWD2019"_s));
        // flux was set through exemple(); setting the other rare fields must leave it untouched.
        QCOMPARE(app.flux(), exemple().flux);
        QVERIFY(!avant.itemId() && !avant.microsoftID() && !avant.electron());
        QVERIFY(app != avant);

        // Clearing each rare field with std::nullopt must give a record that compares equal to the
        // copy and hashes like it, so a cleared optional and one never set cannot be told apart.
        app.setItemId(std::nullopt);
        app.setMicrosoftID(std::nullopt);
        app.setElectron(std::nullopt);
        QCOMPARE(app, avant);
        QCOMPARE(qHash(app), qHash(avant));

        // The same holds for a record that never had a flux or a cask; setting and clearing itemId
        // leaves both of them absent.
        AppDuMac simple({.chemin = u"/Applications/Simple.app"_s, .nom = u"Simple"_s});
        const AppDuMac simpleAvant = simple;
        simple.setItemId(7);
        simple.setItemId(std::nullopt);
        QCOMPARE(simple, simpleAvant);
        QVERIFY(!simple.flux() && !simple.cask());
    }

    void egaliteSurLesSeizeChamps_data()
    {
        QTest::addColumn<int>("champ");
        // One row per Champs field, sixteen in all; the row names count from 1 and the carried
        // index from 0, which is what the switch below uses.
        for (int i = 0; i < 16; ++i)
            QTest::addRow("champ %d", i + 1) << i;
    }

    void egaliteSurLesSeizeChamps()
    {
        QFETCH(int, champ);
        const AppDuMac a(exemple());
        // Two records built from the same Champs compare equal and hash alike, so any difference
        // below comes from the one field that the row changes.
        QCOMPARE(AppDuMac(exemple()), a);
        QCOMPARE(qHash(AppDuMac(exemple())), qHash(a));

        AppDuMac::Champs autres = exemple();
        switch (champ) {
        // Drops the "Outils" folder but keeps the same last component and so the same nomFichier:
        // the full path itself must take part in equality.
        case 0: autres.chemin = u"/Applications/Foo Bar.app"_s; break;
        case 1: autres.nom = u"Foo"_s; break;
        case 2: autres.identifiant = u"com.exemple.bar"_s; break;
        case 3: autres.version = u"1.3"_s; break;
        case 4: autres.build = u"121"_s; break;
        case 5: autres.famille = FamilleApp::autre; break;
        // reset makes flux absent instead of giving it another URL, so absence alone must count as
        // a difference.
        case 6: autres.flux.reset(); break;
        case 7: autres.cask = u"foo"_s; break;
        case 8: autres.autoPermiseParLApp = false; break;
        case 9: autres.appIPhone = true; break;
        case 10: autres.itemId = 42; break;
        case 11: autres.storeNonGere = true; break;
        case 12: autres.setapp = true; break;
        case 13: autres.microsoftID = u"MSWD2019"_s; break;
        case 14: autres.electron = SourceElectron{QUrl(u"https://exemple.com/latest-mac.yml"_s)}; break;
        case 15: autres.gestionnaire = Gestionnaire::lApp; break;
        }
        const AppDuMac b(autres);
        QVERIFY(a != b);
        // Unequal hashes are required for every field, not just inequality, so each field must
        // feed qHash.
        QVERIFY(qHash(a) != qHash(b));
    }

    // What a row of the screens reads: every field by name, none of them writable.
    void proprietes()
    {
        AppDuMac::Champs champs = exemple();
        // itemId and electron get values so that these optional properties are read back with
        // something in them.
        champs.itemId = 497799835;
        champs.electron = SourceElectron{QUrl(u"https://exemple.com/latest-mac.yml"_s)};
        const AppDuMac app(champs);
        const QMetaObject &meta = AppDuMac::staticMetaObject;
        // A missing or writable property yields a sentinel text, so the QCOMPARE below fails in
        // both cases rather than comparing an invalid value.
        const auto lire = [&](const char *nom) {
            const QMetaProperty propriete = meta.property(meta.indexOfProperty(nom));
            if (!propriete.isValid() || propriete.isWritable())
                return QVariant(u"<absente ou modifiable>"_s);
            return propriete.readOnGadget(&app);
        };
        // The count pins the full property set: adding or removing a property fails here even if
        // no read below names it.
        QCOMPARE(meta.propertyCount(), 18);
        QCOMPARE(lire("chemin"), QVariant(app.chemin()));
        QCOMPARE(lire("nom"), QVariant(u"Foo Bar"_s));
        QCOMPARE(lire("famille").value<FamilleApp>(), FamilleApp::sparkle);
        QCOMPARE(lire("flux"), QVariant(u"https://exemple.com/flux.xml"_s));
        // An absent cask reads as an empty QString inside a valid QVariant.
        QCOMPARE(lire("cask"), QVariant(QString()));
        QCOMPARE(lire("autoPermiseParLApp"), QVariant(true));
        QCOMPARE(lire("appIPhone"), QVariant(false));
        QCOMPARE(lire("itemId"), QVariant(qint64(497799835)));
        QCOMPARE(lire("electron"), QVariant(QUrl(u"https://exemple.com/latest-mac.yml"_s)));
        // gestionnaire exists and is read-only (otherwise lire would return the valid sentinel),
        // yet reading it while it is unset gives an invalid QVariant.
        QVERIFY(!lire("gestionnaire").isValid());
        QCOMPARE(lire("cleNotification"), QVariant(u"com.exemple.foo"_s));
        QCOMPARE(lire("nomFichier"), QVariant(u"Foo Bar.app"_s));
        champs.gestionnaire = Gestionnaire::setapp;
        const AppDuMac geree(champs);
        // Read directly this time, because the sentinel check of lire is not needed once the value
        // is set.
        const QMetaProperty gestionnaire = meta.property(meta.indexOfProperty("gestionnaire"));
        QCOMPARE(gestionnaire.readOnGadget(&geree).value<Gestionnaire>(), Gestionnaire::setapp);
    }

    void versionProposeeJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An empty attendu means that depuisJson must refuse the input.
        QTest::addColumn<std::optional<VersionProposee>>("attendu");
        QTest::newRow("complet") << R"({"version":"1.2","affichage":"1.2 bêta","trackId":497799835})"_ba
                                 << std::optional(VersionProposee{u"1.2"_s, u"1.2 bêta"_s, 497799835});
        // A null trackId reads as absent, and unknown keys are ignored; a trackId given as text or
        // as a fraction, a missing affichage, a numeric version or an array all refuse the whole
        // value.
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
        // Wraps whichever root the document has, so that the array row reaches depuisJson as an
        // array and is refused there.
        const QJsonValue valeur = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QCOMPARE(VersionProposee::depuisJson(valeur), attendu);
    }

    void versionProposeeEcriture()
    {
        const VersionProposee sans{u"2"_s, u"2.0"_s, std::nullopt};
        // An absent trackId writes no key at all rather than a null; the keys come back sorted,
        // hence affichage before version.
        QCOMPARE(sans.enJson().keys(), QStringList({u"affichage"_s, u"version"_s}));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; both the object round
        // trip and the one through serialized text must keep it.
        const VersionProposee avec{u"2"_s, u"2.0"_s, 9007199254740993};
        QCOMPARE(VersionProposee::depuisJson(avec.enJson()), std::optional(avec));
        const auto relu = VersionProposee::depuisJson(
            QJsonDocument::fromJson(QJsonDocument(avec.enJson()).toJson()).object());
        QCOMPARE(relu, std::optional(avec));
    }

    void reponsesSource()
    {
        const VersionProposee v{u"1"_s, u"1"_s, std::nullopt};
        // Two found proposals that differ only in their display text must differ as responses.
        QVERIFY(ReponseSource::trouvee(v) != ReponseSource::trouvee(VersionProposee{u"1"_s, u"1.0"_s, std::nullopt}));
        QCOMPARE(ReponseSource::absente(), ReponseSource::absente());
        QVERIFY(ReponseSource::absente() != ReponseSource::erreur());
        // version() gives back the proposal that trouvee was built with.
        QCOMPARE(ReponseSource::trouvee(v).version(), std::optional(v));
    }
};

QTEST_GUILESS_MAIN(TestAppDuMac)
#include "tst_appdumac.moc"
