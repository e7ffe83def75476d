/*
 * Checks the names and properties that the engine exposes to its screens. Each enumeration's case
 * names are compared in order against a fixed list, and each must parse back only from its exact
 * spelling. The raw-value readers are checked for case sensitivity. Each value type's and the
 * store's meta-object must list exactly the expected properties, all but objectName read-only with
 * a valid meta type. Once the store has registered its types, they must be found by name, and a
 * value must survive a QVariant round trip. Each _data slot builds rows that the matching slot
 * reads back by column name.
 */
#include "Actions/ResultatAction.h"
#include "Impression.h"
#include "Store/VaviVaVidStore.h"

#include <QMetaProperty>
#include <QTest>

// Lets a meta-object pointer serve as a QTest data column: addColumn and QFETCH in
// proprietesEnLecture need the type known to the meta-type system.
Q_DECLARE_METATYPE(const QMetaObject *)

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

template<class E>
QStringList nomsDe()
{
    // Filled in the order allCases yields, so the comparison in nomsDocumentes checks order as
    // well as spelling; an enumeration with no cases gives an empty list.
    QStringList noms;
    for (const E cas : allCases<E>())
        noms.append(nom(cas));
    return noms;
}

// Every case read back from its own name, and nothing from another spelling of it.
template<class E>
bool relusParLeurNom()
{
    for (const E cas : allCases<E>()) {
        const QString texte = nom(cas);
        // The exact name must map back to this very case; if two cases shared a name, one of them
        // would fail here.
        if (Plateforme::casDepuisNom<E>(texte) != cas)
            return false;
        // Built from the enumeration's own meta name, so for FamilleApp the case appStore gives
        // FamilleApp::appStore; that text, the upper-cased name and the name with a trailing space
        // must all parse to nothing.
        const QString avecPortee = QString::fromLatin1(QMetaEnum::fromType<E>().enumName()) + u"::"_s + texte;
        if (Plateforme::casDepuisNom<E>(avecPortee) || Plateforme::casDepuisNom<E>(texte.toUpper())
            || Plateforme::casDepuisNom<E>(texte + u' '))
            return false;
    }
    // Checked once per enumeration rather than per case: empty text and a namespace-qualified
    // first name are rejected too. Calling first() requires the enumeration to have at least one
    // case.
    return !Plateforme::casDepuisNom<E>(u"") && !Plateforme::casDepuisNom<E>(u"Tessolin::"_s + nom(allCases<E>().first()));
}

} // namespace

// What the screens bind to: the enumerations by name, the value types and the store as read-only
// properties.
class TestSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts that the state file, the raw values and the screens rely on, in declaration order.
    void nomsDocumentes_data()
    {
        QTest::addColumn<QStringList>("noms");
        QTest::addColumn<QStringList>("documentes");
        // Computed while the data slot runs, so a failed parse shows only as false in this column,
        // and the row name tells which enumeration failed.
        QTest::addColumn<bool>("relus");

        QTest::newRow("ResultatAction") << nomsDe<ResultatAction::Cas>()
                                        << QStringList{u"fait"_s,         u"ouvert"_s,
                                                       u"appOuverte"_s,   u"motDePasse"_s,
                                                       u"echec"_s,        u"echecReseau"_s,
                                                       u"brewIntrouvable"_s, u"microsoftIntrouvable"_s,
                                                       u"delaiDepasse"_s, u"rienInstalle"_s,
                                                       u"gestionDesApps"_s, u"occupe"_s}
                                        << relusParLeurNom<ResultatAction::Cas>();
        QTest::newRow("FamilleApp") << nomsDe<FamilleApp>()
                                    << QStringList{u"appStore"_s, u"homebrew"_s,      u"sparkle"_s, u"microsoft"_s,
                                                   u"electron"_s, u"gereeAilleurs"_s, u"autre"_s}
                                    << relusParLeurNom<FamilleApp>();
        QTest::newRow("Gestionnaire") << nomsDe<Gestionnaire>()
                                      << QStringList{u"creativeCloud"_s, u"setapp"_s, u"lApp"_s}
                                      << relusParLeurNom<Gestionnaire>();
        QTest::newRow("FiltreApps") << nomsDe<FiltreApps>()
                                    << QStringList{u"toutes"_s,   u"aMettreAJour"_s,   u"enAuto"_s,
                                                   u"ignorees"_s, u"gereesAilleurs"_s, u"inconnue"_s}
                                    << relusParLeurNom<FiltreApps>();
        QTest::newRow("StatutApp") << nomsDe<StatutApp>()
                                   << QStringList{u"aJour"_s, u"miseAJour"_s, u"inconnue"_s, u"ignoree"_s,
                                                  u"gereeAilleurs"_s}
                                   << relusParLeurNom<StatutApp>();
        QTest::newRow("EtatAuto") << nomsDe<EtatAuto>()
                                  << QStringList{u"actif"_s, u"inactif"_s, u"regleDansLApp"_s, u"indisponible"_s}
                                  << relusParLeurNom<EtatAuto>();
        QTest::newRow("AnnonceMiseAJour") << nomsDe<AnnonceMiseAJour::Cas>()
                                          << QStringList{u"disponibles"_s, u"autoFaite"_s}
                                          << relusParLeurNom<AnnonceMiseAJour::Cas>();
        QTest::newRow("IssueToutMettreAJour") << nomsDe<IssueToutMettreAJour::Cas>()
                                              << QStringList{u"lance"_s, u"occupe"_s, u"rien"_s}
                                              << relusParLeurNom<IssueToutMettreAJour::Cas>();
    }

    void nomsDocumentes()
    {
        QFETCH(QStringList, noms);
        QFETCH(QStringList, documentes);
        QFETCH(bool, relus);
        // QStringList equality depends on order, so renaming, adding, removing or reordering a
        // case fails here until the documented list changes with it.
        QCOMPARE(noms, documentes);
        QVERIFY(relus);
    }

    void lectureDesValeursBrutes()
    {
        QCOMPARE(familleDepuisNom(u"appStore"), FamilleApp::appStore);
        // Parsing is case-sensitive: only the exact spelling is read, and a capitalised first
        // letter gives nullopt.
        QCOMPARE(familleDepuisNom(u"AppStore"), std::nullopt);
        QCOMPARE(gestionnaireDepuisNom(u"lApp"), Gestionnaire::lApp);
        QCOMPARE(gestionnaireDepuisNom(u"lapp"), std::nullopt);
        QCOMPARE(filtreDepuisNom(u"enAuto"), FiltreApps::enAuto);
        QCOMPARE(filtreDepuisNom(u"EnAuto"), std::nullopt);
        // Empty input gives no value rather than falling back to some default case.
        QCOMPARE(filtreDepuisNom(u""), std::nullopt);
    }

    void proprietesEnLecture_data()
    {
        QTest::addColumn<const QMetaObject *>("meta");
        QTest::addColumn<QStringList>("proprietes");

        QTest::newRow("AppDuMac") << &AppDuMac::staticMetaObject
                                  << QStringList{u"chemin"_s,       u"nom"_s,          u"identifiant"_s,
                                                 u"version"_s,      u"build"_s,        u"famille"_s,
                                                 u"flux"_s,         u"cask"_s,         u"autoPermiseParLApp"_s,
                                                 u"appIPhone"_s,    u"itemId"_s,       u"storeNonGere"_s,
                                                 u"setapp"_s,       u"microsoftID"_s,  u"electron"_s,
                                                 u"gestionnaire"_s, u"cleNotification"_s, u"nomFichier"_s};
        QTest::newRow("VersionProposee") << &VersionProposee::staticMetaObject
                                         << QStringList{u"version"_s, u"affichage"_s, u"trackId"_s};
        QTest::newRow("ResultatAction") << &ResultatAction::staticMetaObject << QStringList{u"cas"_s, u"texte"_s};
        QTest::newRow("ResultatDate") << &ResultatDate::staticMetaObject << QStringList{u"resultat"_s, u"date"_s};
        QTest::newRow("Nouveaute") << &Nouveaute::staticMetaObject << QStringList{u"app"_s, u"proposee"_s};
        QTest::newRow("PlanMiseAJourGenerale")
            << &PlanMiseAJourGenerale::staticMetaObject
            << QStringList{u"homebrew"_s,  u"microsoft"_s, u"store"_s,      u"uneParUne"_s,
                           u"sansOutil"_s, u"ouvertes"_s,  u"rienALancer"_s};
        QTest::newRow("AnnonceMiseAJour") << &AnnonceMiseAJour::staticMetaObject
                                          << QStringList{u"cas"_s, u"nouveautes"_s, u"app"_s, u"affichage"_s};
        QTest::newRow("IssueToutMettreAJour") << &IssueToutMettreAJour::staticMetaObject
                                              << QStringList{u"cas"_s, u"plan"_s};
        // objectName comes first because propertyCount counts the properties inherited from
        // QObject before the class's own.
        QTest::newRow("VaviVaVidStore") << &VaviVaVidStore::staticMetaObject
                                        << QStringList{u"objectName"_s,  u"apps"_s,    u"etat"_s,
                                                       u"verificationEnCours"_s, u"enCours"_s, u"revision"_s,
                                                       u"toutEnCours"_s, u"occupe"_s};
    }

    void proprietesEnLecture()
    {
        QFETCH(const QMetaObject *, meta);
        QFETCH(QStringList, proprietes);
        QStringList noms;
        // Counting starts at zero, not at propertyOffset, so inherited properties are included and
        // must also appear in the expected list.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty propriete = meta->property(i);
            noms.append(QString::fromLatin1(propriete.name()));
            // objectName is writable on every QObject, so it is listed but not held to the
            // read-only rule.
            if (propriete.name() == QByteArrayView("objectName"))
                continue;
            QVERIFY2(propriete.isReadable() && !propriete.isWritable(), propriete.name());
            // The screens can hold every value, nested ones included.
            QVERIFY2(propriete.metaType().isValid(), propriete.name());
        }
        // Compared as a whole and in order: a new property fails this test until it is added to
        // its row.
        QCOMPARE(noms, proprietes);
    }

    void typesConnusParNom()
    {
        // Registration must come first, because QMetaType::fromName finds a type by name only once
        // it has been registered.
        VaviVaVidStore::enregistrerTypes();
        for (const char *nom : {"Tessolin::AppDuMac", "QList<Tessolin::AppDuMac>", "Tessolin::ResultatAction",
                                "Tessolin::AnnonceMiseAJour", "Tessolin::PlanMiseAJourGenerale",
                                "Tessolin::IssueToutMettreAJour", "Tessolin::Etat", "Tessolin::FamilleApp",
                                "Tessolin::StatutApp", "Tessolin::EtatAuto", "Tessolin::FiltreApps"})
            QVERIFY2(QMetaType::fromName(nom).isValid(), nom);
        // A value travels in a QVariant and comes back as it was.
        const AnnonceMiseAJour annonce =
            AnnonceMiseAJour::autoFaite(AppDuMac({.chemin = u"/A.app"_s, .nom = u"A"_s}), u"2.0"_s);
        // QCOMPARE relies on the type's equality, so the round trip checks exactly what operator==
        // compares.
        QCOMPARE(QVariant::fromValue(annonce).value<AnnonceMiseAJour>(), annonce);
    }
};

// Runs the slots under a QCoreApplication with no GUI, calling each _data slot before its test.
QTEST_GUILESS_MAIN(TestSurface)
#include "tst_surface.moc"
