/*
 * Checks that each enumeration's cases, named with nom() in allCases order, match a fixed list,
 * and that Plateforme::casDepuisNom reads each name back only when it is spelled exactly. The
 * read-back check runs while the data rows are built, and nomsDocumentes then checks both results
 * row by row. lectureDesValeursBrutes checks that the specific readers familleDepuisNom,
 * gestionnaireDepuisNom and filtreDepuisNom respect case and reject empty text.
 */
#include "Actions/ResultatAction.h"
#include "Store/VaviVaVidStore.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// Collects the names in the order allCases<E>() yields them, so the comparison also checks the
// declaration order.
template<class E>
QStringList nomsDe()
{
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
        // The exact name must give back the very case it came from, not just some case.
        if (Plateforme::casDepuisNom<E>(texte) != cas)
            return false;
        // Prefixes the name with the enum's own name taken from QMetaEnum, for example
        // "FamilleApp::appStore"; this needs E to be registered with Qt's meta-object system.
        const QString avecPortee = QString::fromLatin1(QMetaEnum::fromType<E>().enumName()) + u"::"_s + texte;
        // The scoped, upper-cased and trailing-space spellings must all give nullopt, which rules
        // out any loose or case-insensitive matching.
        if (Plateforme::casDepuisNom<E>(avecPortee) || Plateforme::casDepuisNom<E>(texte.toUpper())
            || Plateforme::casDepuisNom<E>(texte + u' '))
            return false;
    }
    // Empty text and a name carrying the namespace are rejected as well; first() needs E to have
    // at least one case.
    return !Plateforme::casDepuisNom<E>(u"") && !Plateforme::casDepuisNom<E>(u"Tessolin::"_s + nom(allCases<E>().first()));
}

} // namespace

class TestEnumerations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The texts that the state file, the raw values and the screens rely on, in declaration order.
    void nomsDocumentes_data()
    {
        QTest::addColumn<QStringList>("noms");
        QTest::addColumn<QStringList>("documentes");
        QTest::addColumn<bool>("relus");

        // relusParLeurNom runs here, while the row is built, and its outcome travels as the bool
        // column "relus".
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
        // Comparing whole lists checks count and order, so adding, renaming or moving a case fails
        // until the documented list is updated.
        QCOMPARE(noms, documentes);
        QVERIFY(relus);
    }

    void lectureDesValeursBrutes()
    {
        // The same name with a different capital letter gives nullopt, as "AppStore" and "lapp"
        // show.
        QCOMPARE(familleDepuisNom(u"appStore"), FamilleApp::appStore);
        QCOMPARE(familleDepuisNom(u"AppStore"), std::nullopt);
        QCOMPARE(gestionnaireDepuisNom(u"lApp"), Gestionnaire::lApp);
        QCOMPARE(gestionnaireDepuisNom(u"lapp"), std::nullopt);
        QCOMPARE(filtreDepuisNom(u"enAuto"), FiltreApps::enAuto);
        QCOMPARE(filtreDepuisNom(u"EnAuto"), std::nullopt);
        QCOMPARE(filtreDepuisNom(u""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEnumerations)
#include "tst_enumerations.moc"
