/*
 * Checks the applications table at three levels, all on the same six sample applications. The
 * lowest level works out each row's texts and sort keys from the store. The middle one is the
 * proxy over the rows' model, which filters, searches and sorts. The top one is the screen's
 * model, which gives chips, counts, the banner and column widths. `Banc` holds a test store and
 * its list, and `remplir` fills it. Each test function gets a fresh `Composition` from `init`,
 * which builds the rows' model, and loses it in `cleanup`. The proxy is given its source model
 * first, then the store, and only then a sort, filter or search.
 */
#include "GestionnaireReglages.h"
#include "MaisonDeTest.h"
#include "ModeleApps.h"
#include "ModeleTableau.h"
#include "ProxyTableauApps.h"
#include "Reglages.h"
#include "StoreDeTest.h"
#include "Store/FiltresApps.h"
#include "TableauApps.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::EtatAuto;
using Tessolin::FamilleApp;
using Tessolin::FiltreApps;
using Tessolin::StatutApp;
using Tessolin::Tests::appDeTest;
using Tessolin::Tests::DescriptionApp;
using TableauApps::CritereTri;
using TableauApps::Tri;

// Registering these types lets `QTest::addColumn` and `QFETCH` carry them as data-driven test
// columns.
Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(Ilvaren::Colonne)
Q_DECLARE_METATYPE(Ilvaren::TableauApps::Tri)
Q_DECLARE_METATYPE(Tessolin::FiltreApps)

namespace {

// `TableauApps::Largeurs` is a fixed-size container; copying it into a list lets `egales` and
// `enTexte` take it.
QList<double> liste(const TableauApps::Largeurs &largeurs)
{
    return {largeurs.cbegin(), largeurs.cend()};
}

// Turns the widths the screen's model gives as variants into plain numbers; a value that is not a
// number becomes 0.
QList<double> doubles(const QVariantList &valeurs)
{
    QList<double> resultat;
    for (const QVariant &valeur : valeurs)
        resultat.append(valeur.toDouble());
    return resultat;
}

// The size check must come first, because the three-iterator `std::equal` takes its length from
// `a` alone. The 1e-9 tolerance absorbs rounding in sums of widths, as when 0.1 + 0.2 is compared
// with 0.3.
bool egales(const QList<double> &a, const QList<double> &b)
{
    return a.size() == b.size()
        && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](double x, double y) { return std::abs(x - y) < 1e-9; });
}

// Gives the widths actually found as the failure message of `QVERIFY2`, so a wrong layout shows
// its numbers.
QString enTexte(const QList<double> &largeurs)
{
    QStringList textes;
    for (const double largeur : largeurs)
        textes.append(QString::number(largeur));
    return textes.join(u", ");
}

// A store of a few applications, one per status and Auto state, with their versions.
struct Banc {
    // Owns the test store that `store()` hands out.
    Tessolin::Tests::BancStore banc;
    // Mirrors the store's list, so each `ajouter` can resend the whole list with the new
    // application at its end.
    QList<Tessolin::AppDuMac> apps;

    // `proposee`: the version found, none for an unknown one; `ignoree`: that version skipped.
    void ajouter(const DescriptionApp &description, std::optional<QString> proposee = std::nullopt,
                 bool ignoree = false, bool enAuto = false)
    {
        // Builds the application from its description.
        const Tessolin::AppDuMac app = appDeTest(description);
        apps.append(app);
        // The store is given the whole list each time, so its order is the order of the `ajouter`
        // calls.
        banc.store->setApps(apps);
        banc.store->modifierEtat([&](Tessolin::Etat &etat) {
            // Records the version found, keyed by the application's path and stamped with the
            // current UTC time.
            if (proposee)
                etat.proposees.insert(app.chemin(), {{*proposee, *proposee, std::nullopt}, QDateTime::currentDateTimeUtc()});
            // `ignoree` reads `*proposee`, so a caller that skips a version must also give the
            // version found.
            if (ignoree)
                etat.ignorees.insert(app.chemin(), *proposee);
            // Reads `*app.cask()`, so `enAuto` is only for descriptions that have a cask.
            if (enAuto)
                etat.casksAuto.insert(*app.cask());
        });
    }

    // Hands out the store by reference; it lives as long as the `Banc`.
    Tessolin::VaviVaVidStore &store() { return *banc.store; }
};

// Every status, every Auto state and every family, with names and versions that sort apart.
void remplir(Banc &banc)
{
    // Zèbre is Homebrew, has 1.10 installed and 2.0 found, with Auto on. Its 1.10 against agenda's
    // 1.9 checks that versions compare by number.
    banc.ajouter({.nom = u"Zèbre"_s, .famille = FamilleApp::homebrew, .version = u"1.10"_s, .cask = u"zebre"_s},
                 u"2.0"_s, false, true);
    // agenda's version found equals the one installed, so the `ligne` test expects it up to date.
    banc.ajouter({.nom = u"agenda"_s, .famille = FamilleApp::homebrew, .version = u"1.9"_s, .cask = u"agenda"_s},
                 u"1.9"_s);
    // Bloc 10 has no version found, so its status is unknown; its name against Bloc 9 checks that
    // numbers in names compare by value.
    banc.ajouter({.nom = u"Bloc 10"_s, .famille = FamilleApp::microsoft, .version = u"16.1"_s, .build = u"16.1"_s,
                  .microsoftID = u"BLOC"_s});
    // Bloc 9 has 3.1 found but skipped, so it is the skipped application.
    banc.ajouter({.nom = u"Bloc 9"_s, .famille = FamilleApp::sparkle, .version = u"3.0"_s, .build = u"3.0"_s},
                 u"3.1"_s, true);
    // Carnet is managed elsewhere, by Setapp; it has no version found.
    banc.ajouter({.nom = u"Carnet"_s, .famille = FamilleApp::gereeAilleurs, .version = u"5.0"_s,
                  .gestionnaire = Tessolin::Gestionnaire::setapp});
    // Dessin, from the App Store, goes from 2.0 to 2.10. 2.10 ranks above 2.0 among new versions.
    banc.ajouter({.nom = u"Dessin"_s, .famille = FamilleApp::appStore, .version = u"2.0"_s}, u"2.10"_s);
}

// The names of the proxy's rows, in its order.
QStringList noms(const ProxyTableauApps &proxy)
{
    // Reads the "nom" role from column 0 of each proxy row, so the list shows the proxy's order
    // after filter, search and sort.
    QStringList noms;
    for (int rang = 0; rang < proxy.rowCount(); ++rang)
        noms.append(proxy.data(proxy.index(rang, 0), ModeleApps::role("nom")).toString());
    return noms;
}

// The row of an application, as the rows' model works it out.
RangeeApp rangee(Banc &banc, const Tessolin::AppDuMac &app, Language langue)
{
    // Works the row out straight from the store, for today, without going through any model.
    return RangeeApp::calculer(banc.store(), app, langue, QDate::currentDate(), false);
}

} // namespace

// `m_maison` lives for one test function, or one row of a data-driven one, so no state passes from
// one to the next.
class TestTableauApps : public QObject
{
    Q_OBJECT

    std::unique_ptr<Composition> m_maison;

    // The rows' model over the store, as the main window makes it.
    std::unique_ptr<ModeleApps> source(Banc &banc)
    {
        // The returned model must outlive any proxy over it. Each test declares its proxy after
        // this model, so the proxy is destroyed first.
        return std::make_unique<ModeleApps>(&banc.store(), m_maison->servicesLignes());
    }

private Q_SLOTS:
    // Qt calls `init` before each test function, and before each data row of a data-driven one.
    void init() { m_maison = std::make_unique<Composition>(Ilvaren::Tests::optionsDeTest()); }
    void cleanup() { m_maison.reset(); }

    // Each row's texts and sort keys, by status and Auto state.
    void ligne_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<StatutApp>("statut");
        QTest::addColumn<EtatAuto>("etatAuto");
        QTest::addColumn<QStringList>("attendu"); // installee, nouvelle, famille, auto, action

        // Sort keys seen across these rows: Auto is 0 when on, 1 when off, 2 when set in the app
        // and 3 when unavailable. Action is 0 for an update, 1 for unknown, 2 for skipped, 3 for
        // managed elsewhere and 4 for up to date.
        QTest::newRow("update, Auto on") << u"Zèbre"_s << Language::en << StatutApp::miseAJour << EtatAuto::actif
                                         << QStringList{u"1.10"_s, u"2.0"_s, u"Homebrew"_s, u"0"_s, u"0"_s};
        // No new version is shown, because the version found equals the one installed.
        QTest::newRow("up to date, Auto off") << u"agenda"_s << Language::en << StatutApp::aJour << EtatAuto::inactif
                                              << QStringList{u"1.9"_s, QString(), u"Homebrew"_s, u"1"_s, u"4"_s};
        // A Microsoft application has its family title given as "Microsoft AutoUpdate", here with
        // German as the language.
        QTest::newRow("unknown, set in the app")
            << u"Bloc 10"_s << Language::de << StatutApp::inconnue << EtatAuto::regleDansLApp
            << QStringList{u"16.1"_s, QString(), u"Microsoft AutoUpdate"_s, u"2"_s, u"1"_s};
        // Although 3.1 was found, the new-version text is empty because that version is skipped.
        QTest::newRow("skipped: installed version, no new one")
            << u"Bloc 9"_s << Language::fr << StatutApp::ignoree << EtatAuto::regleDansLApp
            << QStringList{u"3.0"_s, QString(), u"L'app (Sparkle)"_s, u"2"_s, u"2"_s};
        QTest::newRow("managed by Setapp") << u"Carnet"_s << Language::es << StatutApp::gereeAilleurs
                                           << EtatAuto::indisponible
                                           << QStringList{u"5.0"_s, QString(), u"Setapp"_s, u"3"_s, u"3"_s};
        // An App Store update shares action key 0 with Zèbre, so these two lead an action sort.
        QTest::newRow("App Store, update") << u"Dessin"_s << Language::fr << StatutApp::miseAJour
                                           << EtatAuto::indisponible
                                           << QStringList{u"2.0"_s, u"2.10"_s, u"Mac App Store"_s, u"3"_s, u"0"_s};
    }

    void ligne()
    {
        QFETCH(QString, nom);
        QFETCH(Language, langue);
        QFETCH(StatutApp, statut);
        QFETCH(EtatAuto, etatAuto);
        QFETCH(QStringList, attendu);
        Banc banc;
        remplir(banc);
        // Each row's name is one that `remplir` adds, so the iterator found is never the end.
        const auto app = std::find_if(banc.apps.cbegin(), banc.apps.cend(),
                                      [&nom](const Tessolin::AppDuMac &a) { return a.nom() == nom; });
        // The store's own status and Auto state are checked first, so a wrong row can be told
        // apart from a wrong store.
        QCOMPARE(banc.store().statut(*app), statut);
        QCOMPARE(banc.store().etatAuto(*app), etatAuto);
        const RangeeApp ligne = rangee(banc, *app, langue);
        QCOMPARE(ligne.chemin, app->chemin());
        QCOMPARE(ligne.nom, nom);
        // Gathers the five fields in the order of the `attendu` column's own comment.
        QCOMPARE((QStringList{ligne.versionInstallee, ligne.versionNouvelle, ligne.titreFamille, ligne.cleTriAuto,
                              ligne.cleTriAction}),
                 attendu);
    }

    // Who updates an application managed elsewhere, in the last column.
    void famille_data()
    {
        QTest::addColumn<std::optional<Tessolin::Gestionnaire>>("gestionnaire");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("Creative Cloud") << std::optional(Tessolin::Gestionnaire::creativeCloud) << Language::de
                                        << u"Adobe Creative Cloud"_s;
        QTest::newRow("itself") << std::optional(Tessolin::Gestionnaire::lApp) << Language::en << u"The app itself"_s;
        // Without a manager, the title is the same one that `lApp` gets.
        QTest::newRow("no manager") << std::optional<Tessolin::Gestionnaire>() << Language::de << u"Die App selbst"_s;
    }

    void famille()
    {
        QFETCH(std::optional<Tessolin::Gestionnaire>, gestionnaire);
        QFETCH(Language, langue);
        QFETCH(QString, attendu);
        Banc banc;
        // The only application in this store, so `apps.first()` is it.
        banc.ajouter({.nom = u"Ailleurs"_s, .famille = FamilleApp::gereeAilleurs, .gestionnaire = gestionnaire});
        QCOMPARE(rangee(banc, banc.apps.first(), langue).titreFamille, attendu);
    }

    // Each column in both orders, by the proxy over the rows' model.
    void ordre_data()
    {
        QTest::addColumn<Tri>("tri");
        QTest::addColumn<QStringList>("attendu");
        // Builds a sort on one column only, with no tie-breaking column.
        const auto un = [](Colonne colonne, Qt::SortOrder ordre) { return Tri{{colonne, ordre}}; };
        // Names compare ignoring case, so "agenda" comes first, and by number, so "Bloc 9" comes
        // before "Bloc 10".
        const QStringList parNom{u"agenda"_s, u"Bloc 9"_s, u"Bloc 10"_s, u"Carnet"_s, u"Dessin"_s, u"Zèbre"_s};
        QList<QString> inverse(parNom.crbegin(), parNom.crend());

        // The initial sort is by name, ascending, as the `cliquer` row "none" also expects.
        QTest::newRow("name, numbers by value, case ignored") << TableauApps::triInitial() << parNom;
        QTest::newRow("name descending") << un(Colonne::nom, Qt::DescendingOrder) << QStringList(inverse);
        // Installed versions compare part by part as numbers: 1.9 < 1.10 < 2.0 < 3.0 < 5.0 < 16.1.
        QTest::newRow("installed") << un(Colonne::installee, Qt::AscendingOrder)
                                   << QStringList{u"agenda"_s, u"Zèbre"_s, u"Dessin"_s, u"Bloc 9"_s, u"Carnet"_s,
                                                  u"Bloc 10"_s};
        // Without an update the key is empty, before every new version; ties keep the store's order.
        QTest::newRow("new") << un(Colonne::nouvelle, Qt::AscendingOrder)
                             << QStringList{u"agenda"_s, u"Bloc 10"_s, u"Bloc 9"_s, u"Carnet"_s, u"Zèbre"_s,
                                            u"Dessin"_s};
        // Descending puts 2.10 before 2.0. The four empty keys still follow the store's order, so
        // ties are not reversed.
        QTest::newRow("new descending") << un(Colonne::nouvelle, Qt::DescendingOrder)
                                        << QStringList{u"Dessin"_s, u"Zèbre"_s, u"agenda"_s, u"Bloc 10"_s,
                                                       u"Bloc 9"_s, u"Carnet"_s};
        // Action keys 0, 0, 1, 2, 3, 4. Zèbre comes before Dessin because Zèbre comes first in the
        // store.
        QTest::newRow("action: updates first, up to date last")
            << un(Colonne::action, Qt::AscendingOrder)
            << QStringList{u"Zèbre"_s, u"Dessin"_s, u"Bloc 10"_s, u"Bloc 9"_s, u"Carnet"_s, u"agenda"_s};
        // The keys reverse to 4, 3, 2, 1, but the tied updates stay in store order: Zèbre, then
        // Dessin.
        QTest::newRow("action descending") << un(Colonne::action, Qt::DescendingOrder)
                                           << QStringList{u"agenda"_s, u"Carnet"_s, u"Bloc 9"_s, u"Bloc 10"_s,
                                                          u"Zèbre"_s, u"Dessin"_s};
        QTest::newRow("Auto: on, off, in the app, unavailable")
            << un(Colonne::etatAuto, Qt::AscendingOrder)
            << QStringList{u"Zèbre"_s, u"agenda"_s, u"Bloc 10"_s, u"Bloc 9"_s, u"Carnet"_s, u"Dessin"_s};
        // Keys 3, 3, 2, 2, 1, 0, each tie in store order: Carnet before Dessin, Bloc 10 before
        // Bloc 9.
        QTest::newRow("Auto descending") << un(Colonne::etatAuto, Qt::DescendingOrder)
                                         << QStringList{u"Carnet"_s, u"Dessin"_s, u"Bloc 10"_s, u"Bloc 9"_s,
                                                        u"agenda"_s, u"Zèbre"_s};
        // Sorts by the family's title, in French because `ordre` sets that language. The two
        // Homebrew rows tie and keep the store's order.
        QTest::newRow("updated by") << un(Colonne::famille, Qt::AscendingOrder)
                                    << QStringList{u"Zèbre"_s, u"agenda"_s, u"Bloc 9"_s, u"Dessin"_s,
                                                   u"Bloc 10"_s, u"Carnet"_s};
        // Reversed by title, but the Homebrew tie still puts Zèbre before agenda.
        QTest::newRow("updated by descending") << un(Colonne::famille, Qt::DescendingOrder)
                                               << QStringList{u"Carnet"_s, u"Bloc 10"_s, u"Dessin"_s, u"Bloc 9"_s,
                                                              u"Zèbre"_s, u"agenda"_s};
        // The second key breaks only the ties of the first. At Auto key 2, name descending puts
        // Bloc 10 before Bloc 9; at key 3, Dessin comes before Carnet.
        QTest::newRow("Auto, then name descending")
            << Tri{{Colonne::etatAuto, Qt::AscendingOrder}, {Colonne::nom, Qt::DescendingOrder}}
            << QStringList{u"Zèbre"_s, u"agenda"_s, u"Bloc 10"_s, u"Bloc 9"_s, u"Dessin"_s, u"Carnet"_s};
    }

    void ordre()
    {
        QFETCH(Tri, tri);
        QFETCH(QStringList, attendu);
        Banc banc;
        remplir(banc);
        // The language is set before the rows' model is built, so the family titles that the sort
        // by "updated by" compares are the French ones.
        m_maison->preparerCommuns().reglages.setLanguageChoice(u"fr"_s);
        const auto modele = source(banc);
        ProxyTableauApps proxy;
        // The tester checks the proxy's model rules on each change it makes and reports any break
        // as a QtTest failure.
        QAbstractItemModelTester testeur(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(modele.get());
        proxy.setStore(&banc.store());
        // The sort is set last, once the proxy has both its source model and its store.
        proxy.setTri(tri);
        QCOMPARE(noms(proxy), attendu);
    }

    // A row whose keys change moves as soon as the rows' model tells it, with no new reading of
    // the store by the proxy.
    void suitLesLignes()
    {
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ProxyTableauApps proxy;
        QAbstractItemModelTester testeur(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(modele.get());
        proxy.setStore(&banc.store());
        proxy.setTri({{Colonne::action, Qt::AscendingOrder}});
        // Up to date has action key 4, the highest, so agenda is last.
        QCOMPARE(noms(proxy).constLast(), u"agenda"_s);

        // A new version of agenda: an update, among the first three with the other two.
        banc.store().modifierEtat([&](Tessolin::Etat &etat) {
            // `apps.at(1)` is agenda, the second application `remplir` adds; 3.0 above its 1.9
            // makes it an update.
            etat.proposees.insert(banc.apps.at(1).chemin(),
                                  {{u"3.0"_s, u"3.0"_s, std::nullopt}, QDateTime::currentDateTimeUtc()});
        });
        // Polls the event loop until the proxy has moved agenda among the three rows with action
        // key 0.
        QTRY_VERIFY(noms(proxy).indexOf(u"agenda"_s) < 3);
        // Only agenda moved: the three rows with keys 1, 2 and 3 keep their places.
        QCOMPARE(noms(proxy).mid(3), (QStringList{u"Bloc 10"_s, u"Bloc 9"_s, u"Carnet"_s}));
        // Sorted again whole, equal rows keep the store's order.
        proxy.relire();
        // On a full sort, the three updates fall into store order: Zèbre, agenda, Dessin.
        QCOMPARE(noms(proxy), (QStringList{u"Zèbre"_s, u"agenda"_s, u"Dessin"_s, u"Bloc 10"_s, u"Bloc 9"_s,
                                           u"Carnet"_s}));
    }

    // The keys a sort keeps by row follow the rows: a listing that drops some applications and
    // brings new ones between the others, then changes a name, keeps the order by name right.
    void clesSuiventLaListe()
    {
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ProxyTableauApps proxy;
        QAbstractItemModelTester testeur(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(modele.get());
        proxy.setStore(&banc.store());
        // The initial name sort puts agenda first.
        QCOMPARE(noms(proxy).constFirst(), u"agenda"_s);

        // Trace: removing agenda and adding Ardoise at 1 and Bloc 2 at 3, then dropping Dessin,
        // gives Zèbre, Ardoise, Bloc 10, Bloc 2, Bloc 9, Carnet. Rows are removed and inserted
        // between others.
        QList<Tessolin::AppDuMac> apps = banc.apps;
        apps.removeAt(1);
        apps.insert(1, appDeTest({.nom = u"Ardoise"_s}));
        apps.insert(3, appDeTest({.nom = u"Bloc 2"_s}));
        apps.removeLast();
        banc.store().setApps(apps);
        // `apps.at(3)` is Bloc 2. Waiting until the rows' model places it at row 3 proves the
        // model has taken the new list.
        QTRY_COMPARE(modele->rang(apps.at(3).chemin()), 3);
        // The store's new filter, as the table reads it again at each change of the store.
        proxy.relire();
        // Ardoise before Bloc 2 before Bloc 9 before Bloc 10: the new rows got their own name
        // keys.
        QCOMPARE(noms(proxy), (QStringList{u"Ardoise"_s, u"Bloc 2"_s, u"Bloc 9"_s, u"Bloc 10"_s, u"Carnet"_s,
                                                u"Zèbre"_s}));

        // Keeps the same path, so the store sees the same row renamed rather than a new row.
        apps[0] = appDeTest({.nom = u"Abaque"_s, .famille = FamilleApp::homebrew, .version = u"1.10"_s,
                             .cask = u"zebre"_s, .chemin = apps.at(0).chemin()});
        banc.store().setApps(apps);
        // "Abaque" sorts before "Ardoise", so the renamed row must move to the top by itself.
        QTRY_COMPARE(noms(proxy).constFirst(), u"Abaque"_s);
        proxy.relire();
        QCOMPARE(noms(proxy).mid(1), (QStringList{u"Ardoise"_s, u"Bloc 2"_s, u"Bloc 9"_s, u"Bloc 10"_s,
                                                  u"Carnet"_s}));
    }

    // The table's counts and rows go by flags worked out once per application; they keep the
    // store's filters, whatever the status and the Auto state.
    void comptesCommeLeStore()
    {
        Banc banc;
        remplir(banc);
        // Écran is skipped and on Auto at once, a mix that none of `remplir`'s applications has.
        banc.ajouter({.nom = u"Écran"_s, .famille = FamilleApp::homebrew, .version = u"2.0"_s, .cask = u"ecran"_s},
                     u"3.0"_s, true, true);
        // An App Store application flagged as an iPhone app, with an update found.
        banc.ajouter({.nom = u"Téléphone"_s, .famille = FamilleApp::appStore, .version = u"1.0"_s,
                      .appIPhone = true}, u"2.0"_s);
        // One count per filter, looked up by the filter's value as an index.
        const QList<int> nombres = Tessolin::FiltresApps::nombres(banc.store());
        for (const FiltreApps filtre : Tessolin::allCases<FiltreApps>()) {
            // Each count must equal what the store's own filter keeps with no search.
            QCOMPARE(nombres.value(static_cast<int>(filtre)), banc.store().filtrer(filtre, QString()).size());
            // Searches cover no search, padding with different case, an identifier fragment and an
            // accented letter.
            for (const QString &recherche : {QString(), u" BLOC "_s, u"com.exemple"_s, u"é"_s}) {
                // One flag per store application, in store order, telling whether the filter and
                // search keep it.
                const QList<bool> gardees = Tessolin::FiltresApps::gardees(banc.store(), filtre, recherche);
                QStringList chemins;
                // Turns the flags back into paths in store order, so the comparison is with the
                // store's own filter, path for path and in order.
                for (qsizetype i = 0; i < gardees.size(); ++i) {
                    if (gardees.at(i))
                        chemins.append(banc.store().apps().at(i).chemin());
                }
                QStringList attendus;
                for (const Tessolin::AppDuMac &app : banc.store().filtrer(filtre, recherche))
                    attendus.append(app.chemin());
                QCOMPARE(chemins, attendus);
            }
        }
        // The loop ties each count to the store's filter; this pins the values themselves for the
        // eight applications.
        QCOMPARE(nombres, (QList<int>{8, 2, 2, 2, 1, 2}));
    }

    // The store's filter, then the search, in the store's order before the sort.
    void filtreEtRecherche_data()
    {
        QTest::addColumn<FiltreApps>("filtre");
        QTest::addColumn<QString>("recherche");
        QTest::addColumn<QStringList>("attendu");
        // The proxy keeps its initial name sort, so the rows kept come out by name.
        QTest::newRow("all") << FiltreApps::toutes << QString()
                             << QStringList{u"agenda"_s, u"Bloc 9"_s, u"Bloc 10"_s, u"Carnet"_s, u"Dessin"_s,
                                            u"Zèbre"_s};
        QTest::newRow("to update") << FiltreApps::aMettreAJour << QString() << QStringList{u"Dessin"_s, u"Zèbre"_s};
        // The search is trimmed of spaces and the tab, and "ZÈB" in capitals still finds Zèbre.
        QTest::newRow("to update, searched") << FiltreApps::aMettreAJour << u"  ZÈB\t"_s << QStringList{u"Zèbre"_s};
        QTest::newRow("Auto") << FiltreApps::enAuto << QString() << QStringList{u"Zèbre"_s};
        QTest::newRow("skipped") << FiltreApps::ignorees << QString() << QStringList{u"Bloc 9"_s};
        QTest::newRow("managed elsewhere") << FiltreApps::gereesAilleurs << QString() << QStringList{u"Carnet"_s};
        QTest::newRow("unknown") << FiltreApps::inconnue << QString() << QStringList{u"Bloc 10"_s};
        // An identifier fragment, not a name, finds both Bloc applications.
        QTest::newRow("by identifier") << FiltreApps::toutes << u"com.exemple.bloc"_s
                                       << QStringList{u"Bloc 9"_s, u"Bloc 10"_s};
        // A search that matches nothing gives an empty proxy, not an error.
        QTest::newRow("no match") << FiltreApps::toutes << u"zz"_s << QStringList{};
    }

    void filtreEtRecherche()
    {
        QFETCH(FiltreApps, filtre);
        QFETCH(QString, recherche);
        QFETCH(QStringList, attendu);
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ProxyTableauApps proxy;
        proxy.setSourceModel(modele.get());
        proxy.setStore(&banc.store());
        // Both are set on the same proxy: the filter narrows first, then the search narrows
        // further.
        proxy.setFiltre(filtre);
        proxy.setRecherche(recherche);
        QCOMPARE(noms(proxy), attendu);
    }

    // Clicks on the column headers.
    void cliquer_data()
    {
        QTest::addColumn<QList<Colonne>>("clics");
        QTest::addColumn<Tri>("attendu");
        QTest::newRow("none") << QList<Colonne>{} << Tri{{Colonne::nom, Qt::AscendingOrder}};
        // Clicking the column that already sorts first flips its order.
        QTest::newRow("first column again: descending")
            << QList<Colonne>{Colonne::nom} << Tri{{Colonne::nom, Qt::DescendingOrder}};
        QTest::newRow("twice: ascending again")
            << QList<Colonne>{Colonne::nom, Colonne::nom} << Tri{{Colonne::nom, Qt::AscendingOrder}};
        // A new column goes first and ascending, and the previous sort stays behind it to break
        // ties.
        QTest::newRow("another column first, the name breaks ties")
            << QList<Colonne>{Colonne::action}
            << Tri{{Colonne::action, Qt::AscendingOrder}, {Colonne::nom, Qt::AscendingOrder}};
        // Trace: name gives name descending; action gives action ascending, then name descending;
        // name again comes back first and ascending, not descending, with action behind it.
        QTest::newRow("an older column comes back first, ascending")
            << QList<Colonne>{Colonne::nom, Colonne::action, Colonne::nom}
            << Tri{{Colonne::nom, Qt::AscendingOrder}, {Colonne::action, Qt::AscendingOrder}};
    }

    void cliquer()
    {
        QFETCH(QList<Colonne>, clics);
        QFETCH(Tri, attendu);
        Tri tri = TableauApps::triInitial();
        for (const Colonne colonne : clics)
            tri = TableauApps::cliquer(tri, colonne);
        QCOMPARE(tri, attendu);
    }

    // The chips in their order, titled with their counts, as the table gives them to its screen.
    void puces_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QStringList>("attendu");
        // Counts from `remplir`: 6 in all and 2 to update (Zèbre and Dessin). Auto, skipped,
        // managed elsewhere and unknown each have 1.
        QTest::newRow("fr") << Language::fr
                            << QStringList{u"Toutes · 6"_s, u"À mettre à jour · 2"_s, u"En auto · 1"_s,
                                           u"Ignorées · 1"_s, u"Gérées ailleurs · 1"_s, u"Version inconnue · 1"_s};
        QTest::newRow("en") << Language::en
                            << QStringList{u"All · 6"_s, u"To update · 2"_s, u"Auto · 1"_s, u"Skipped · 1"_s,
                                           u"Managed elsewhere · 1"_s, u"Unknown version · 1"_s};
        QTest::newRow("es") << Language::es
                            << QStringList{u"Todas · 6"_s, u"Por actualizar · 2"_s, u"En auto · 1"_s,
                                           u"Omitidas · 1"_s, u"Gestión externa · 1"_s,
                                           u"Versión desconocida · 1"_s};
        QTest::newRow("de") << Language::de
                            << QStringList{u"Alle · 6"_s, u"Zu aktualisieren · 2"_s, u"Automatisch · 1"_s,
                                           u"Übersprungen · 1"_s, u"Anderswo verwaltet · 1"_s,
                                           u"Version unbekannt · 1"_s};
    }

    void puces()
    {
        QFETCH(Language, langue);
        QFETCH(QStringList, attendu);
        QTemporaryDir dossier;
        // The settings live in a throwaway ini file, so the language set for this row reaches no
        // other test.
        AppSettings reglages(std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat));
        reglages.setLanguageChoice(nom(langue));
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ModeleTableau tableau(&banc.store(), modele.get(), reglages, m_maison->application());
        QStringList titres;
        QList<int> ids;
        for (const QVariant &puce : tableau.puces()) {
            const QVariantMap champs = puce.toMap();
            const auto filtre = static_cast<FiltreApps>(champs.value(u"id"_s).toInt());
            // The part of the title before " · " must be the filter's title in that language,
            // whatever the count.
            QCOMPARE(champs.value(u"titre"_s).toString().section(u" · "_s, 0, 0), titre(filtre, langue));
            titres.append(champs.value(u"titre"_s).toString());
            ids.append(static_cast<int>(filtre));
        }
        QCOMPARE(titres, attendu);
        // The chips start with the filter for all and end with the one for an unknown version.
        QCOMPARE(ids.first(), static_cast<int>(FiltreApps::toutes));
        QCOMPARE(ids.last(), static_cast<int>(FiltreApps::inconnue));
    }

    // The content's state: the chips and the hero card count ignore the search; the banner
    // follows the App Store applications; the no-match text shows over an empty table.
    void contenu()
    {
        QTemporaryDir dossier;
        AppSettings reglages(std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat));
        reglages.setLanguageChoice(u"en"_s);
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ModeleTableau tableau(&banc.store(), modele.get(), reglages, m_maison->application());
        const QVariantList puces = tableau.puces();
        // Zèbre and Dessin.
        QCOMPARE(tableau.nombreAMettreAJour(), 2);
        // Dessin comes from the App Store, so the banner shows.
        QVERIFY(tableau.bandeauStore());
        QCOMPARE(tableau.nombreLignes(), 6);

        tableau.setRecherche(u"bloc"_s);
        // "bloc" keeps Bloc 9 and Bloc 10.
        QCOMPARE(tableau.nombreLignes(), 2);
        tableau.setFiltre(static_cast<int>(FiltreApps::aMettreAJour));
        // Neither Bloc application has an update, so the filter and the search together keep no
        // row.
        QCOMPARE(tableau.nombreLignes(), 0);
        QVERIFY(tableau.texteAucune());
        // The chips keep their counts under a search and a filter.
        QCOMPARE(tableau.puces(), puces);
        QCOMPARE(tableau.nombreAMettreAJour(), 2);
        tableau.setRecherche({});
        // With the search cleared, the update filter alone keeps its 2 rows.
        QCOMPARE(tableau.nombreLignes(), 2);
        QVERIFY(!tableau.texteAucune());

        // A sort order survives the store's changes.
        tableau.trier(u"nom"_s);
        // The table already sorts by name ascending, so asking for "nom" flips it to descending:
        // "croissant" is false.
        QCOMPARE(tableau.varianteTri(), (QVariantList{QVariantMap{{u"cle"_s, u"nom"_s}, {u"croissant"_s, false}}}));
        // By name descending, Zèbre, the first application added, is the first row.
        QCOMPARE(tableau.lignes()->data(tableau.lignes()->index(0, 0), ModeleApps::role("chemin")).toString(),
                 banc.apps.first().chemin());

        // No App Store application left: no banner.
        banc.apps.removeIf([](const Tessolin::AppDuMac &app) { return app.famille() == FamilleApp::appStore; });
        // Resending the list without the App Store application is a change of the store's apps.
        banc.store().setApps(banc.apps);
        QTRY_VERIFY(!tableau.bandeauStore());
        // Dessin was one of the two updates.
        QCOMPARE(tableau.nombreAMettreAJour(), 1);
        QCOMPARE(tableau.puces().first().toMap().value(u"titre"_s), u"All · 5"_s);
        // The descending name sort set above is still there, with one key.
        QCOMPARE(tableau.varianteTri().size(), 1);

        // The language changes the texts and the titles.
        reglages.setLanguageChoice(u"de"_s);
        // The language comes through the settings, so the table may take it on the event loop;
        // QTRY waits for it.
        QTRY_COMPARE(tableau.textes().value(u"aucune"_s), u"Keine passende App"_s);
        QCOMPARE(tableau.colonnes().last().toMap().value(u"titre"_s), u"Aktualisiert über"_s);
    }

    // The rows are worked out once when the table is set up: the desktop's first answer about
    // System Settings, no, changes nothing and asks for no second pass; an answer that changes
    // something still does.
    void miseEnPlaceUnePasse()
    {
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ModeleTableau tableau(&banc.store(), modele.get(), m_maison->preparerCommuns().reglages,
                              m_maison->application());
        int passes = 0;
        // Counts each call, which this test uses as its count of passes over the rows.
        modele->maintenant = [&passes] {
            ++passes;
            return QDateTime::currentDateTime();
        };
        // The look-up the first pass started has answered, and what it asked for has run.
        QThreadPool::globalInstance()->waitForDone();
        // A few turns of the event loop deliver the results those tasks queued back.
        for (int tour = 0; tour < 3; ++tour)
            QCoreApplication::processEvents();
        // The first answer changed nothing, so no pass ran.
        QCOMPARE(passes, 0);

        QVERIFY(Ilvaren::Tests::poserGestionnaireReglages(m_maison->preparerCommuns().gestionnaires, true));
        // Each answer that changes the System Settings flag must bring exactly one more pass.
        QTRY_COMPARE(passes, 1);
        QVERIFY(Ilvaren::Tests::poserGestionnaireReglages(m_maison->preparerCommuns().gestionnaires, false));
        QTRY_COMPARE(passes, 2);
    }

    void texteAucune_data()
    {
        QTest::addColumn<int>("lignes");
        QTest::addColumn<bool>("verification");
        QTest::addColumn<bool>("attendu");
        // The no-match text shows only when there are no rows and no check is running.
        QTest::newRow("empty") << 0 << false << true;
        QTest::newRow("empty while a check runs") << 0 << true << false;
        QTest::newRow("rows") << 3 << false << false;
    }

    void texteAucune()
    {
        QFETCH(int, lignes);
        QFETCH(bool, verification);
        QFETCH(bool, attendu);
        QCOMPARE(TableauApps::avecTexteAucune(lignes, verification), attendu);
    }

    void bandeau()
    {
        // An empty list has no App Store application, so there is no banner.
        QVERIFY(!TableauApps::avecBandeauStore({}));
        QVERIFY(!TableauApps::avecBandeauStore({appDeTest({.nom = u"A"_s, .famille = FamilleApp::homebrew})}));
        // One App Store application among others is enough.
        QVERIFY(TableauApps::avecBandeauStore({appDeTest({.nom = u"A"_s, .famille = FamilleApp::homebrew}),
                                               appDeTest({.nom = u"B"_s, .famille = FamilleApp::appStore})}));
    }

    // The widths the columns start from: the ideal ones, or what a header's title needs when it
    // is more.
    void largeursDeDepart()
    {
        const auto depart = TableauApps::largeursDeDepart({0, 75.5, 146, 100, 0, 300});
        // Each column takes the larger of its ideal width and its header's need: 75.5 > 64 is
        // kept, 100 < 132 gives 132 and 300 > 142 is kept. A need of 0 gives the ideal width.
        QVERIFY(egales(liste(depart), {148, 75.5, 146, 132, 114, 300}));
    }

    // The columns at the table's widths, from the widths chosen last: the room left goes to the
    // App column; short of room the App column gives first, the others then; none goes under
    // its minimum.
    void largeurs_data()
    {
        using L = QList<double>;
        QTest::addColumn<double>("disponible");
        QTest::addColumn<L>("choisies");
        QTest::addColumn<L>("attendu");
        // These add up to 746. The rows below imply minimums of 148, 60, 146, 130, 114 and 142,
        // which add up to 740.
        const L ideales{148, 64, 146, 132, 114, 142};
        // 746 is exactly the ideal total, so nothing changes.
        QTest::newRow("ideal") << 746.0 << ideales << ideales;
        // 860 − 746 = 114 more, all to the App column: 148 + 114 = 262.
        QTest::newRow("the narrowest window: all to the App column")
            << 860.0 << ideales << L{262, 64, 146, 132, 114, 142};
        // 1220 − 746 = 474 more: App gets 622.
        QTest::newRow("wider") << 1220.0 << ideales << L{622, 64, 146, 132, 114, 142};
        // App is already at its minimum. The 3 missing points come from columns with room above
        // their minimum, in proportion: Installed has 4 and Action has 2, so they give 2 and 1.
        QTest::newRow("narrower: down to the minimum") << 743.0 << ideales << L{148, 62, 146, 131, 114, 142};
        // At 500 no column goes under its minimum, so the total stays at 740.
        QTest::newRow("too narrow: the minimum") << 500.0 << ideales << L{148, 60, 146, 130, 114, 142};
        // The chosen widths add up to 1034; the 186 left over go to App: 486.
        QTest::newRow("chosen, with room") << 1220.0 << L{300, 200, 146, 132, 114, 142} << L{486, 200, 146, 132, 114, 142};
        // The chosen widths add up to 1256, 396 too many at 860, and App alone gives them: 622 −
        // 396 = 226.
        QTest::newRow("chosen, short: the App column gives first")
            << 860.0 << L{622, 100, 146, 132, 114, 142} << L{226, 100, 146, 132, 114, 142};
        // 674 too many: App gives 474 down to 148. The other 200 come by room: Installed has 300
        // and the last column has 100, so they give 150 and 50.
        QTest::newRow("chosen, short: then the others by their room")
            << 940.0 << L{622, 360, 146, 130, 114, 242} << L{148, 210, 146, 130, 114, 192};
        // Each column rises to its minimum (740), then the 120 left over go to App: 268.
        QTest::newRow("under the minimum") << 860.0 << L{10, 10, 10, 10, 10, 10} << L{268, 60, 146, 130, 114, 142};
    }

    void largeurs()
    {
        QFETCH(double, disponible);
        QFETCH(QList<double>, choisies);
        QFETCH(QList<double>, attendu);
        TableauApps::Largeurs depart{};
        // Copies the chosen widths into the fixed-size array the function takes.
        std::copy(choisies.cbegin(), choisies.cend(), depart.begin());
        const auto largeurs = TableauApps::largeurs(disponible, depart);
        QVERIFY2(egales(liste(largeurs), attendu), qPrintable(enTexte(liste(largeurs))));
        // The total is the available width, or 740 (the sum of the minimums) when less is
        // available.
        QVERIFY(egales({std::accumulate(largeurs.begin(), largeurs.end(), 0.0)}, {std::max(disponible, 740.0)}));
    }

    // A column whose cells need more than its minimum (a long language's button) never goes
    // under what they need: short of room, it keeps it and the others give.
    void minimumsDesContenus_data()
    {
        using L = QList<double>;
        QTest::addColumn<double>("disponible");
        QTest::addColumn<L>("contenus");
        QTest::addColumn<L>("attendu");
        const L aucun(6, 0.0);
        // With no column needing more, the result is the 860 row of `largeurs`.
        QTest::newRow("nothing needs more") << 860.0 << aucun << L{262, 64, 146, 132, 114, 142};
        // Needs under a column's minimum (100 < 148, 120 < 130) change nothing.
        QTest::newRow("less than the minimum") << 860.0 << L{100, 0, 0, 120, 0, 0} << L{262, 64, 146, 132, 114, 142};
        // Action needs 160, 28 above its ideal 132, and App gives those 28: 262 − 28 = 234.
        QTest::newRow("the Action column needs more") << 860.0 << L{0, 0, 0, 160, 0, 0}
                                                       << L{234, 64, 146, 160, 114, 142};
        // At 500 App holds 161 and Action 160, each above its usual minimum; the others sit at
        // their minimums.
        QTest::newRow("too narrow: what the cells need") << 500.0 << L{161, 0, 0, 160, 0, 0}
                                                          << L{161, 60, 146, 160, 114, 142};
    }

    void minimumsDesContenus()
    {
        QFETCH(double, disponible);
        QFETCH(QList<double>, contenus);
        QFETCH(QList<double>, attendu);
        TableauApps::Largeurs besoins{};
        std::copy(contenus.cbegin(), contenus.cend(), besoins.begin());
        // Each minimum is raised to the content's need where that is more.
        const TableauApps::Largeurs minimums = TableauApps::minimumsDesColonnes(besoins);
        const auto largeurs = TableauApps::largeurs(disponible, TableauApps::largeursIdeales(), minimums);
        QVERIFY2(egales(liste(largeurs), attendu), qPrintable(enTexte(liste(largeurs))));
        // No dragged edge takes a column under it either.
        for (int bord = 0; bord < 5; ++bord) {
            for (const double decalage : {-400.0, 400.0}) {
                const auto tirees = TableauApps::deplacerBord(largeurs, disponible, bord, decalage, minimums);
                for (size_t i = 0; i < tirees.size(); ++i)
                    QVERIFY2(tirees[i] >= minimums[i] - 1e-9, qPrintable(enTexte(liste(tirees))));
            }
        }
    }

    // An edge dragged from the widths at 1220 points: the column it moves away from grows, the
    // columns on the other side give the room, the nearest first, down to their minimum.
    void deplacerBord_data()
    {
        using L = QList<double>;
        QTest::addColumn<int>("bord");
        QTest::addColumn<double>("decalage");
        QTest::addColumn<L>("attendu");
        // The widths at 1220 from the ideal ones; `deplacerBord` is given the ideal widths and
        // 1220, and every row starts from these.
        const L w{622, 64, 146, 132, 114, 142};
        // Moving edge 0 left grows the column to its right: Installed 64 + 100, App 622 − 100.
        QTest::newRow("App's edge to the left") << 0 << -100.0 << L{522, 164, 146, 132, 114, 142};
        // App stops at its minimum of 148 after giving 474, all of which goes to Installed.
        QTest::newRow("App's edge to the left, down to its minimum") << 0 << -1000.0 << L{148, 538, 146, 132, 114, 142};
        // The columns on the right have only 4 (Installed) and 2 (Action) above their minimums, so
        // App grows by 6 to 628.
        QTest::newRow("App's edge to the right: the others down to their minimum")
            << 0 << 1000.0 << L{628, 60, 146, 130, 114, 142};
        // Installed, the nearest, gives its 4, then App gives the other 46: 576. New grows by 50.
        QTest::newRow("Installed's edge to the left: Installed, then App give")
            << 1 << -50.0 << L{576, 60, 196, 132, 114, 142};
        // Auto and New are at their minimums. Action gives 2, Installed 4 and App the last 24, so
        // the last column grows by 30.
        QTest::newRow("the last edge to the left: the nearest first")
            << 4 << -30.0 << L{598, 60, 146, 130, 114, 172};
        // Only Action has room to its right (2 points), so New grows by 2, not 10.
        QTest::newRow("New's edge to the right: what the others have")
            << 2 << 10.0 << L{622, 64, 148, 130, 114, 142};
        // Edges outside 0 to 4, and a move of 0, give back the widths unchanged.
        QTest::newRow("no edge after the last column") << 5 << -30.0 << w;
        QTest::newRow("no edge before the first") << -1 << 30.0 << w;
        QTest::newRow("not moved") << 2 << 0.0 << w;
    }

    void deplacerBord()
    {
        QFETCH(int, bord);
        QFETCH(double, decalage);
        QFETCH(QList<double>, attendu);
        const auto largeurs = TableauApps::deplacerBord(TableauApps::largeursIdeales(), 1220, bord, decalage);
        QVERIFY2(egales(liste(largeurs), attendu), qPrintable(enTexte(liste(largeurs))));
        // A drag moves room between columns and never changes the total.
        QVERIFY(egales({std::accumulate(largeurs.begin(), largeurs.end(), 0.0)}, {1220.0}));
        // Laid out again at the same width, the widths stay as dragged.
        QVERIFY(egales(liste(TableauApps::largeurs(1220, largeurs)), attendu));
    }

    // The widths dragged stay as long as the window; a wider table gives the room to the App
    // column.
    void largeursDuModele()
    {
        Banc banc;
        remplir(banc);
        const auto modele = source(banc);
        ModeleTableau tableau(&banc.store(), modele.get(), m_maison->preparerCommuns().reglages,
                              m_maison->application());
        QSignalSpy changements(&tableau, &ModeleTableau::largeursChanged);
        tableau.setDisponible(1220);
        // Each change of the widths emits one signal; the checks below count them.
        QCOMPARE(changements.size(), 1);
        QVERIFY(egales(doubles(tableau.largeurs()), {622, 64, 146, 132, 114, 142}));
        // A header's title that needs more widens its column, until an edge is dragged.
        tableau.setEntetes({0.0, 90.0, 0.0, 0.0, 0.0, 0.0});
        QCOMPARE(changements.size(), 2);
        // Installed's header needs 90, 26 above 64, and App gives them: 596.
        QVERIFY(egales(doubles(tableau.largeurs()), {596, 90, 146, 132, 114, 142}));
        tableau.commencerDeplacement();
        // The offsets are measured from the start of the drag: -50 then -100 moves App by 100 in
        // all, to 496, not 150.
        tableau.deplacerBord(0, -50);
        tableau.deplacerBord(0, -100);
        QCOMPARE(changements.size(), 4);
        QVERIFY(egales(doubles(tableau.largeurs()), {496, 190, 146, 132, 114, 142}));
        tableau.deplacerBord(0, -100);
        // The same offset again changes no width and emits no signal.
        QCOMPARE(changements.size(), 4);
        tableau.setEntetes({0.0, 95.0, 0.0, 0.0, 0.0, 0.0});
        QVERIFY(egales(doubles(tableau.largeurs()), {496, 190, 146, 132, 114, 142}));
        tableau.setDisponible(1320);
        // The 100 extra points of a wider table go to App; the dragged Installed width of 190
        // stays.
        QVERIFY(egales(doubles(tableau.largeurs()), {596, 190, 146, 132, 114, 142}));
        // The screen measures a button wider than the Action column: the column holds it, dragged
        // or not, and the App column gives the room.
        tableau.setContenus({0.0, 0.0, 0.0, 160.0, 0.0, 0.0});
        // The three calls since the last count each emitted once.
        QCOMPARE(changements.size(), 7);
        // Action must hold its 160-point button: the 28 above its 132 come from App, 596 − 28 =
        // 568.
        QVERIFY(egales(doubles(tableau.largeurs()), {568, 190, 146, 160, 114, 142}));
        tableau.commencerDeplacement();
        // Auto, Action (held at 160 by its button) and New have no room, so Installed gives all
        // 100 to the last column.
        tableau.deplacerBord(4, -100);
        QVERIFY(egales(doubles(tableau.largeurs()), {568, 90, 146, 160, 114, 242}));
    }

    // The rows the screen measures the widest action and result link on: each form, in the
    // interface language.
    void exemplesAMesurer()
    {
        Banc banc;
        const auto modele = source(banc);
        // The language is changed on the shared settings before the table is built.
        AppSettings &reglages = m_maison->preparerCommuns().reglages;
        const QString avant = reglages.languageChoice();
        reglages.setLanguageChoice(u"de"_s);
        // An empty store is enough: the examples do not come from the applications.
        ModeleTableau tableau(&banc.store(), modele.get(), reglages, m_maison->application());
        QStringList actions;
        for (const QVariant &exemple : tableau.exemplesActions())
            actions.append(exemple.value<RangeeApp>().texteAction);
        QCOMPARE(actions, (QStringList{u"Wird aktualisiert …"_s, u"Aktualisieren"_s, u"Wieder anzeigen"_s, u"Öffnen"_s}));
        QStringList liens;
        for (const QVariant &exemple : tableau.exemplesLiens()) {
            // Each link example must carry a result, or its button text would not be shown.
            QVERIFY(exemple.value<RangeeApp>().avecResultat);
            liens.append(exemple.value<RangeeApp>().texteBoutonResultat);
        }
        // Puts back the language that was chosen before this test.
        reglages.setLanguageChoice(avant);
        QCOMPARE(liens, (QStringList{u"Kopieren"_s, u"Einstellungen öffnen"_s}));
    }

    void colonnes()
    {
        QStringList cles;
        for (const TableauApps::ColonneTableau &colonne : TableauApps::colonnes()) {
            // Every key must lead back to its own column.
            cles.append(colonne.cle);
            QCOMPARE(TableauApps::colonneDepuisCle(colonne.cle), colonne.colonne);
        }
        // The keys in column order, which is also the order the width lists use.
        QCOMPARE(cles, (QStringList{u"nom"_s, u"installee"_s, u"nouvelle"_s, u"action"_s, u"auto"_s, u"famille"_s}));
        // The look-up is case-sensitive: "Nom" is not "nom".
        QCOMPARE(TableauApps::colonneDepuisCle(u"Nom"), std::nullopt);
    }
};

// Builds the application object and runs each private slot as a test. The .moc include is needed
// because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TestTableauApps)
#include "tst_tableauapps.moc"
