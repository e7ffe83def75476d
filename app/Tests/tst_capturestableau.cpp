#include "Captures.h"
#include "Contraste.h"
#include "FenetrePrincipale.h"
#include "MaisonDeTest.h"
#include "GestionnaireReglages.h"
#include "MenuPrincipal.h"
#include "ModeleApps.h"
#include "ModeleTableau.h"
#include "Reglages.h"
#include "StoreDeTest.h"
#include "TableauApps.h"
#include "TextesLongs.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;
using Tessolin::FamilleApp;
using Tessolin::FiltreApps;

Q_DECLARE_METATYPE(Ilvaren::Tests::Ambiance)

namespace {

// Sixty applications of every family, status and Auto state, some with a last result.
void remplir(Tessolin::Tests::BancStore &banc)
{
    const QStringList mots{u"Atelier"_s, u"Boussole"_s, u"Cadran"_s,  u"Dune"_s,   u"Écluse"_s,
                           u"Falaise"_s, u"Grenier"_s,  u"Hublot"_s,  u"Ivoire"_s, u"Jardin"_s,
                           u"Kiosque"_s, u"Lanterne"_s, u"Mistral"_s, u"Nacre"_s,  u"Orée"_s};
    const QList<FamilleApp> familles{FamilleApp::homebrew,  FamilleApp::appStore, FamilleApp::sparkle,
                                     FamilleApp::microsoft, FamilleApp::electron, FamilleApp::gereeAilleurs,
                                     FamilleApp::autre};
    const QList<std::optional<Tessolin::Gestionnaire>> gestionnaires{
        Tessolin::Gestionnaire::setapp, Tessolin::Gestionnaire::creativeCloud, Tessolin::Gestionnaire::lApp,
        std::nullopt};
    QList<Tessolin::AppDuMac> apps;
    Tessolin::Etat etat;
    etat.derniereVerification = QDateTime(QDate(2025, 3, 4), QTime(9, 5), QTimeZone::utc());
    for (int rang = 0; rang < 60; ++rang) {
        const FamilleApp famille = familles.at(rang % familles.size());
        const QString nom = mots.at(rang % mots.size()) + (rang < mots.size() ? QString() : u" %1"_s.arg(rang / 15 + 1));
        const QString version = u"%1.%2"_s.arg(1 + rang % 4).arg(rang % 11);
        Tessolin::Tests::DescriptionApp description{.nom = nom, .famille = famille, .version = version};
        if (famille == FamilleApp::homebrew)
            description.cask = nom.toLower().remove(u' ');
        if (famille == FamilleApp::microsoft) {
            description.build = version;
            description.microsoftID = u"MS%1"_s.arg(rang);
        }
        if (famille == FamilleApp::sparkle) {
            description.build = version;
            description.autoPermiseParLApp = rang % 2 == 0;
        }
        if (famille == FamilleApp::gereeAilleurs)
            description.gestionnaire = gestionnaires.at(rang / familles.size() % gestionnaires.size());
        const Tessolin::AppDuMac app = Tessolin::Tests::appDeTest(description);
        apps.append(app);

        // By rank: an update, up to date, unknown, a skipped version.
        const QString nouvelle = u"%1.%2"_s.arg(2 + rang % 4).arg(rang % 7);
        switch (rang / familles.size() % 4) {
        case 0:
            etat.proposees.insert(app.chemin(), {{nouvelle, nouvelle, std::nullopt}, *etat.derniereVerification});
            break;
        case 1:
            etat.proposees.insert(app.chemin(), {{version, version, std::nullopt}, *etat.derniereVerification});
            break;
        case 3:
            etat.proposees.insert(app.chemin(), {{nouvelle, nouvelle, std::nullopt}, *etat.derniereVerification});
            etat.ignorees.insert(app.chemin(), nouvelle);
            break;
        default:
            break;
        }
        if (description.cask && rang % 3 == 0)
            etat.casksAuto.insert(*description.cask);
        const QDateTime quand = *etat.derniereVerification;
        if (rang % 9 == 0)
            etat.resultats.insert(app.chemin(), {Tessolin::ResultatAction::fait(), quand});
        else if (rang % 13 == 0)
            etat.resultats.insert(app.chemin(), {Tessolin::ResultatAction::echec(u"le disque est plein"_s), quand});
    }
    // The longest results, two with their link, on the first rows by name: Atelier 2 and 3,
    // Boussole.
    const QDateTime quand = *etat.derniereVerification;
    etat.resultats.insert(apps.at(15).chemin(), {Tessolin::ResultatAction::gestionDesApps(), quand});
    etat.resultats.insert(apps.at(30).chemin(),
                          {Tessolin::ResultatAction::motDePasse(u"brew upgrade --cask --greedy atelier"_s), quand});
    etat.resultats.insert(apps.at(1).chemin(), {Tessolin::ResultatAction::appOuverte(), quand});
    banc.store->setApps(apps);
    banc.store->setEtat(etat);
}

QList<Ambiance> ambiances()
{
    QList<Ambiance> ambiances;
    for (const Language langue : toutesLesLangues)
        ambiances << Ambiance::jour(langue) << Ambiance::nuit(langue);
    return ambiances;
}

QList<QQuickItem *> visibles(QQuickItem *racine, const QString &objectName)
{
    QList<QQuickItem *> trouves;
    for (QObject *const objet : trouverTous(racine, objectName)) {
        auto *const item = qobject_cast<QQuickItem *>(objet);
        if (item && item->isVisible())
            trouves.append(item);
    }
    return trouves;
}

// Until the chips' selection lies on the chosen chip and every icon shown is drawn.
bool auRepos(QQuickItem *racine)
{
    QObject *const puces = trouver(racine, u"puces"_s);
    auto *const capsule = qobject_cast<QQuickItem *>(trouver(racine, u"capsuleChoisie"_s));
    return QTest::qWaitFor(
        [&] {
            const auto *const choisie = puces->property("puceChoisie").value<QQuickItem *>();
            if (!choisie || rectDansFenetre(capsule) != rectDansFenetre(choisie))
                return false;
            const QList<QQuickItem *> icones = visibles(racine, u"icone"_s);
            return std::all_of(icones.cbegin(), icones.cend(),
                               [](const QQuickItem *icone) { return icone->property("status").toInt() == 1; });
        },
        10000);
}

// The names that the table shows, top to bottom.
QStringList nomsAffiches(QQuickItem *racine)
{
    QList<QQuickItem *> cellules = visibles(racine, u"celluleApp"_s);
    const QRectF liste = rectDansFenetre(qobject_cast<QQuickItem *>(trouver(racine, u"lignes"_s)));
    cellules.removeIf([&liste](QQuickItem *cellule) { return !liste.contains(rectDansFenetre(cellule).center()); });
    std::sort(cellules.begin(), cellules.end(),
              [](QQuickItem *a, QQuickItem *b) { return rectDansFenetre(a).y() < rectDansFenetre(b).y(); });
    QStringList noms;
    for (QQuickItem *const cellule : std::as_const(cellules)) {
        QQuickItem *nom = nullptr;
        const std::function<void(QQuickItem *)> chercher = [&](QQuickItem *item) {
            if (!nom && item->inherits("QQuickText") && item->objectName() == u"nom"_s)
                nom = item;
            for (QQuickItem *const enfant : item->childItems())
                chercher(enfant);
        };
        chercher(cellule);
        noms.append(nom ? nom->property("text").toString() : QString());
    }
    return noms;
}

// The names the table owes: the store's filter and search in the store's order, sorted by the
// collator's comparison of the rows' key texts, ties kept in order.
QStringList attendues(const Tessolin::VaviVaVidStore &store, FiltreApps filtre, const QString &recherche,
                      const TableauApps::Tri &tri, Language langue)
{
    QList<RangeeApp> rangees;
    for (const Tessolin::AppDuMac &app : store.filtrer(filtre, recherche))
        rangees.append(RangeeApp::calculer(store, app, langue, QDate::currentDate(), false));
    const auto cle = [](const RangeeApp &rangee, Colonne colonne) {
        switch (colonne) {
        case Colonne::nom:
            return rangee.nom;
        case Colonne::installee:
            return rangee.versionInstallee;
        case Colonne::nouvelle:
            return rangee.versionNouvelle;
        case Colonne::action:
            return rangee.cleTriAction;
        case Colonne::etatAuto:
            return rangee.cleTriAuto;
        case Colonne::famille:
            break;
        }
        return rangee.titreFamille;
    };
    std::stable_sort(rangees.begin(), rangees.end(), [&](const RangeeApp &a, const RangeeApp &b) {
        for (const TableauApps::CritereTri &critere : tri) {
            const int resultat = TableauApps::collateur().compare(cle(a, critere.colonne), cle(b, critere.colonne));
            if (resultat != 0)
                return critere.ordre == Qt::AscendingOrder ? resultat < 0 : resultat > 0;
        }
        return false;
    });
    QStringList noms;
    for (const RangeeApp &rangee : std::as_const(rangees))
        noms.append(rangee.nom);
    return noms;
}

// The help tooltip of a text: its own, or its cell's.
QObject *aideDe(const QQuickItem *texte)
{
    QObject *const aide = bulleDe(texte);
    return aide || !texte->parentItem() ? aide : bulleDe(texte->parentItem());
}

// No visible text of the content is cut by the width it was given, nor lies outside the window.
// A text that a clipping view (the table's list, the chips' strip) scrolls partly or wholly out
// of sight is left alone.
void verifierTextes(QQuickWindow *fenetre)
{
    const QRectF cadre(QPointF(0, 0), fenetre->size());
    const std::function<void(QQuickItem *, QRectF, bool)> parcourir = [&](QQuickItem *item, QRectF vu, bool defile) {
        if (!item->isVisible() || item->opacity() == 0)
            return;
        if (item->clip()) {
            vu = vu.intersected(rectDansFenetre(item));
            defile = true;
        }
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
            const QString texte = item->property("text").toString();
            const QRectF rect = rectDansFenetre(item);
            const bool entier = vu.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect);
            QVERIFY2(entier || defile, qPrintable(u"hors de la fenêtre : "_s + texte));
            // Cut short only where its help tells it whole.
            QObject *const aide = aideDe(item);
            const bool ditEntier = aide && aide->property("texte").toString().contains(texte);
            QVERIFY2(!entier || !item->property("truncated").toBool() || ditEntier, qPrintable(u"coupé : "_s + texte));
        }
        for (QQuickItem *const enfant : item->childItems())
            parcourir(enfant, vu, defile);
    };
    parcourir(fenetre->contentItem(), cadre, false);
}

// No wrapped text of a row breaks a line inside a word, and every result shows whole.
void verifierRangees(QQuickItem *racine)
{
    for (QQuickItem *const cellule : visibles(racine, u"celluleApp"_s)) {
        QQuickItem *const rangee = cellule->parentItem()->parentItem();
        QQuickItem *const nom = qobject_cast<QQuickItem *>(trouver(cellule, u"nom"_s));
        const QString quoi = nom ? nom->property("text").toString() : QString();
        const std::function<void(QQuickItem *)> parcourir = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            // A result's words wider than a whole line break where they must: see
            // verifierResultatsEntiers.
            if (item->inherits("QQuickText") && item->objectName() != u"texteResultat"_s) {
                const QStringList coupes = motsCoupes(item);
                QVERIFY2(coupes.isEmpty(), qPrintable(quoi + u" : "_s + coupes.join(u' ') + u" / "_s
                                                      + QString::number(item->width())));
            }
            // The link under its text, in the cell.
            if (item->objectName() == u"boutonResultat"_s) {
                const QRectF texte = rectDansFenetre(qobject_cast<QQuickItem *>(trouver(cellule, u"texteResultat"_s)));
                QVERIFY2(rectDansFenetre(item).top() >= texte.bottom(), qPrintable(quoi));
                const auto enTexte = [](const QRectF &r) {
                    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                };
                // Within half a pixel: the cell's height is its content's, which is not whole.
                QVERIFY2(rectDansFenetre(cellule).adjusted(-0.5, -0.5, 0.5, 0.5).contains(rectDansFenetre(item)),
                         qPrintable(quoi + u" : "_s + enTexte(rectDansFenetre(item)) + u" / "_s
                                    + enTexte(rectDansFenetre(cellule))));
            }
            for (QQuickItem *const enfant : item->childItems())
                parcourir(enfant);
        };
        parcourir(rangee);
        // What a cell shows stays in it: the Action column's button and "…" clear the Auto
        // switch in every language. Its content and the parts it lays out, that is; a button's
        // shadow may spread past it.
        for (QQuickItem *const voisine : cellule->parentItem()->childItems()) {
            if (!voisine->objectName().startsWith(u"cellule"_s))
                continue;
            const QRectF bornes = rectDansFenetre(voisine);
            const std::function<void(QQuickItem *, int)> dedans = [&](QQuickItem *item, int profondeur) {
                if (!item->isVisible() || item->width() <= 0 || profondeur > 3 || QTest::currentTestFailed())
                    return;
                const QRectF ici = rectDansFenetre(item);
                QVERIFY2(ici.left() >= bornes.left() - 0.5 && ici.right() <= bornes.right() + 0.5,
                         qPrintable(quoi + u" : "_s + voisine->objectName() + u" / "_s + item->objectName()
                                    + u' ' + QString::fromLatin1(item->metaObject()->className()) + u' '
                                    + QString::number(ici.left()) + u".."_s + QString::number(ici.right())
                                    + u" / "_s + QString::number(bornes.left()) + u".."_s
                                    + QString::number(bornes.right())));
                for (QQuickItem *const enfant : item->childItems())
                    dedans(enfant, profondeur + 1);
            };
            for (QQuickItem *const enfant : voisine->childItems())
                dedans(enfant, 1);
        }
        // The row holds its whole result.
        if (QQuickItem *const texte = qobject_cast<QQuickItem *>(trouver(cellule, u"texteResultat"_s));
            texte && texte->isVisible())
            QVERIFY2(rectDansFenetre(rangee).contains(rectDansFenetre(texte)), qPrintable(quoi));
        verifierResultatsEntiers(cellule, quoi);
    }
}

// The column widths of the table's header, in its order.
QList<qreal> largeursDesEntetes(QQuickItem *racine)
{
    QList<qreal> largeurs;
    for (QQuickItem *const entete : qobject_cast<QQuickItem *>(trouver(racine, u"entetes"_s))->childItems()) {
        if (entete->inherits("QQuickAbstractButton"))
            largeurs.append(entete->width());
    }
    return largeurs;
}

bool memesLargeurs(const QList<qreal> &a, const QList<qreal> &b)
{
    return a.size() == b.size()
        && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](qreal x, qreal y) { return std::abs(x - y) < 1e-6; });
}

// Under the pointer, an item shows its help whole, inside the window, and the cell's own
// help (the path) stays away.
void verifierAide(QQuickWindow *fenetre, QQuickItem *item, const QString &attendue)
{
    QObject *const aide = aideDe(item);
    QVERIFY2(aide, qPrintable(attendue));
    QTest::mouseMove(fenetre, centre(item).toPoint());
    QTRY_VERIFY(aide->property("opened").toBool());
    QCOMPARE(aide->property("texte").toString(), attendue);
    const auto *const etiquette = aide->property("contentItem").value<QQuickItem *>();
    QCOMPARE(etiquette->property("text").toString(), attendue);
    QVERIFY(!etiquette->property("truncated").toBool());
    QVERIFY(QRectF(QPointF(0, 0), fenetre->size()).contains(rectDansFenetre(etiquette->parentItem())));
    QQuickItem *cellule = item;
    while (cellule && cellule->objectName() != u"celluleApp"_s)
        cellule = cellule->parentItem();
    if (cellule)
        QVERIFY(!bulleDe(cellule)->property("visible").toBool());
}

} // namespace

class TestCapturesTableau : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole|Binding|Ilvaren :"_s));
    }

    void fenetre_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : ambiances())
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    // The filters, a search with and without a match, and a sort by two columns.
    void fenetre()
    {
        QFETCH(Ambiance, ambiance);
        Tessolin::Tests::BancStore banc;
        remplir(banc);
        Tessolin::VaviVaVidStore &store = *banc.store;
        // The main window of a composition over this store; its desktop opens System Settings pages.
        Composition maison(optionsDeTest(&store));
        Composition::StoreEtFenetres &ecrans = maison.preparerStoreEtFenetres();
        QVERIFY(poserGestionnaireReglages(maison.communs()->gestionnaires, true));
        appliquer(maison, ambiance);
        maison.communs()->menu.installer();
        FenetrePrincipale &principale = ecrans.principale;
        principale.preparer();
        QQuickWindow *const fenetre = principale.fenetre();
        QVERIFY(fenetre);
        QCOMPARE(fenetre->title(), u"Ilvaren"_s);
        QCOMPARE(fenetre->width(), 900);
        QVERIFY(fenetre->minimumHeight() < fenetre->height());
        ModeleTableau &tableau = *principale.tableau();
        QCoreApplication::processEvents();
        Prise prise(fenetre, u"fenetre"_s);
        QVERIFY(prise.afficher());
        QQuickItem *const racine = fenetre->contentItem();
        const Language langue = ambiance.langue;

        const auto verifier = [&](const QString &nom) {
            // A row laid out by the last frame may still be loading its icon.
            QVERIFY(auRepos(racine) && prise.attendreUneImage() && auRepos(racine));
            const QImage image = prise.enregistrer(nom + u'-' + ambiance.nom());
            QVERIFY(!image.isNull());
            const QString illisibles = verifierContrastes(maison.preparerCommuns().apparence, fenetre, image, u"fenetre"_s, nom + u'-' + ambiance.nom());
            QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
            const QStringList noms = attendues(store, static_cast<FiltreApps>(tableau.filtre()),
                                               tableau.recherche(), tableau.tri(), langue);
            QCOMPARE(trouver(racine, u"lignes"_s)->property("count").toInt(), noms.size());
            const QStringList affiches = nomsAffiches(racine);
            QCOMPARE(affiches, noms.first(std::min(affiches.size(), noms.size())));
            QVERIFY(affiches.size() >= std::min<qsizetype>(noms.size(), 3));
            QCOMPARE(trouver(racine, u"aucune"_s)->property("visible").toBool(), noms.isEmpty());
            verifierTextes(fenetre);
            verifierRangees(racine);
        };

        // The header, the hero card, the banner and the chips, whatever the filter.
        QCOMPARE(trouver(racine, u"recherche"_s)->property("invite").toString(), TableauApps::invite(langue));
        QVERIFY(trouver(racine, u"bandeauStore"_s)->property("visible").toBool());
        QVERIFY(trouverTexte(racine, TableauApps::texteBandeau(langue)));
        QVERIFY(trouver(racine, u"ouvrirReglagesMiseAJour"_s)->property("visible").toBool());
        const auto nombre = [&store](FiltreApps filtre) {
            return static_cast<int>(store.filtrer(filtre, QString()).size());
        };
        QCOMPARE(trouver(racine, u"phare"_s)->property("nombre").toInt(), nombre(FiltreApps::aMettreAJour));
        for (const TableauApps::Puce &puce : TableauApps::rangeeDesFiltres(nombre, langue))
            QVERIFY2(trouverTexte(racine, puce.titre), qPrintable(puce.titre));
        for (const TableauApps::ColonneTableau &colonne : TableauApps::colonnes())
            QVERIFY(trouverTexte(racine, choisir(langue, colonne.titre)));

        // Every filter in each language, by day in French and Spanish, by night in English and
        // German; all applications in every look.
        const bool jour = ambiance.apparence.schema == Schema::clair;
        const bool tousLesFiltres = (langue == Language::fr || langue == Language::es) == jour;
        for (const FiltreApps filtre : Tessolin::allCases<FiltreApps>()) {
            if (filtre != FiltreApps::toutes && !tousLesFiltres)
                continue;
            tableau.setFiltre(static_cast<int>(filtre));
            verifier(u"filtre-"_s + Tessolin::nom(filtre));
        }
        tableau.setFiltre(static_cast<int>(FiltreApps::toutes));

        // Under the pointer, the longest result tells its message alone in its help.
        QVERIFY(auRepos(racine) && prise.attendreUneImage());
        QQuickItem *plusLong = nullptr;
        const QRectF vue = rectDansFenetre(qobject_cast<QQuickItem *>(trouver(racine, u"lignes"_s)));
        for (QQuickItem *const texte : visibles(racine, u"texteResultat"_s)) {
            if (vue.contains(rectDansFenetre(texte)) && (!plusLong || texte->height() > plusLong->height()))
                plusLong = texte;
        }
        QVERIFY(plusLong);
        verifierAide(fenetre, plusLong, bulleDe(plusLong)->property("texte").toString());
        QVERIFY(prise.attendreUneImage());
        QVERIFY(!prise.enregistrer(u"aide-resultat-"_s + ambiance.nom()).isNull());
        QTest::mouseMove(fenetre, QPoint(fenetre->width() - 2, fenetre->height() - 2));
        QTRY_VERIFY(!bulleDe(plusLong)->property("visible").toBool());

        // Typed into the field, as the user does; the chips keep their counts.
        auto *const saisie = qobject_cast<QQuickItem *>(trouver(racine, u"saisie"_s));
        saisie->forceActiveFocus();
        for (const char lettre : "boussole")
            if (lettre)
                QTest::keyClick(fenetre, lettre);
        QTRY_COMPARE(tableau.recherche(), u"boussole"_s);
        verifier(u"recherche"_s);
        QVERIFY(trouverTexte(racine, TableauApps::rangeeDesFiltres([](FiltreApps) { return 60; }, langue)
                                         .first()
                                         .titre));
        tableau.setRecherche(u"zzz"_s);
        verifier(u"recherche-vide"_s);
        QVERIFY(trouverTexte(racine, TableauApps::aucune(langue)));
        tableau.setRecherche({});

        // A click on two column headers: by Auto, ties by action.
        for (const QString &titre : {choisir(langue, TableauApps::colonnes()[3].titre),
                                     choisir(langue, TableauApps::colonnes()[4].titre)}) {
            QQuickItem *const entete = trouverTexte(trouver(racine, u"entetes"_s), titre);
            QVERIFY(entete);
            QTest::mouseClick(fenetre, Qt::LeftButton, {}, centre(entete).toPoint());
        }
        QCOMPARE(tableau.tri(), (TableauApps::Tri{{Colonne::etatAuto, Qt::AscendingOrder},
                                                  {Colonne::action, Qt::AscendingOrder},
                                                  {Colonne::nom, Qt::AscendingOrder}}));
        verifier(u"tri-auto-action"_s);

        // Hidden, then shown again: the same window, its state as it was.
        tableau.setRecherche(u"dune"_s);
        fenetre->close();
        QTRY_VERIFY(!fenetre->isVisible());
        principale.preparer();
        QCOMPARE(principale.fenetre(), fenetre);
        QVERIFY(prise.afficher());
        QCOMPARE(trouver(racine, u"saisie"_s)->property("text").toString(), u"dune"_s);
        QCOMPARE(tableau.tri().first().colonne, Colonne::etatAuto);
    }

    void textesLongs_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : ambiances())
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    // The longest names, versions and results: each result whole; the room past the ideal
    // widths goes to the App column; a name or a version cut short tells itself whole in its
    // help; a header's edge dragged widens its column.
    void textesLongs()
    {
        QFETCH(Ambiance, ambiance);
        Tessolin::Tests::BancStore banc;
        installerAppsLongues(banc);
        Composition maison(optionsDeTest(banc.store.get()));
        Composition::StoreEtFenetres &ecrans = maison.preparerStoreEtFenetres();
        QVERIFY(poserGestionnaireReglages(maison.communs()->gestionnaires, true));
        appliquer(maison, ambiance);
        FenetrePrincipale &principale = ecrans.principale;
        principale.preparer();
        QQuickWindow *const fenetre = principale.fenetre();
        Prise prise(fenetre, u"fenetre"_s);
        QVERIFY(prise.afficher());
        QQuickItem *const racine = fenetre->contentItem();
        auto *const tableau = qobject_cast<QQuickItem *>(trouver(racine, u"tableau"_s));
        const auto enregistrer = [&](const QString &nom) {
            QVERIFY(auRepos(racine) && prise.attendreUneImage() && auRepos(racine));
            const QImage image = prise.enregistrer(nom + u'-' + ambiance.nom());
            QVERIFY(!image.isNull());
            const QString illisibles = verifierContrastes(maison.preparerCommuns().apparence, fenetre, image,
                                                          u"fenetre"_s, nom + u'-' + ambiance.nom());
            QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        };
        // No column narrower than its cells need: the Action column's button in a long language.
        const auto minimums = [&principale] { return principale.tableau()->minimums(); };
        const auto largeursAttendues = [&tableau, &minimums](const TableauApps::Largeurs &choisies) {
            const TableauApps::Largeurs largeurs = TableauApps::largeurs(tableau->width(), choisies, minimums());
            return QList<qreal>(largeurs.begin(), largeurs.end());
        };
        const auto verifierNomsEntiers = [&] {
            for (QQuickItem *const cellule : visibles(racine, u"celluleApp"_s)) {
                const QQuickItem *const nom = qobject_cast<QQuickItem *>(trouver(cellule, u"nom"_s));
                QVERIFY2(!nom->property("truncated").toBool(), qPrintable(nom->property("text").toString()));
            }
        };

        // At the window's first width, the App column gets all the room left.
        enregistrer(u"longs"_s);
        QCOMPARE(trouver(racine, u"lignes"_s)->property("count").toInt(), appsLongues().size());
        QCOMPARE(visibles(racine, u"celluleApp"_s).size(), appsLongues().size());
        const auto entetes = [&racine] {
            TableauApps::Largeurs voulues{};
            size_t rang = 0;
            for (QQuickItem *const entete : qobject_cast<QQuickItem *>(trouver(racine, u"entetes"_s))->childItems()) {
                if (entete->inherits("QQuickAbstractButton") && rang < voulues.size())
                    voulues[rang++] = entete->property("largeurVoulue").toReal();
            }
            return TableauApps::largeursDeDepart(voulues);
        };
        QCOMPARE(largeursDesEntetes(racine), largeursAttendues(entetes()));
        verifierRangees(racine);

        // A name and a version cut short.
        const QString longue = u"Parallels Desktop for Mac Pro Edition"_s;
        QQuickItem *const nom = trouverTexte(trouver(racine, u"lignes"_s), longue);
        QVERIFY(nom);
        QVERIFY(nom->property("truncated").toBool());
        verifierAide(fenetre, nom, longue);
        enregistrer(u"aide-nom"_s);
        QQuickItem *version = nullptr;
        for (QQuickItem *const texte : visibles(racine, u"versionInstallee"_s)) {
            if (texte->property("truncated").toBool())
                version = texte;
        }
        QVERIFY(version);
        const QString texteVersion = version->property("text").toString();
        verifierAide(fenetre, version, texteVersion);
        enregistrer(u"aide-version"_s);
        QTest::mouseMove(fenetre, QPoint(fenetre->width() - 2, fenetre->height() - 2));
        QTRY_VERIFY(!aideDe(version)->property("visible").toBool());

        // Wider: the names whole.
        fenetre->resize(1260, fenetre->height());
        QTRY_COMPARE(tableau->width(), 1220.0);
        QTRY_COMPARE(largeursDesEntetes(racine), largeursAttendues(entetes()));
        enregistrer(u"longs-large"_s);
        verifierNomsEntiers();
        verifierRangees(racine);

        // The edge between App and Installed dragged to the left, as a user does: the version
        // shows whole, the App column gives the room, the edge follows the pointer.
        QQuickItem *bord = nullptr;
        for (QQuickItem *const candidat : visibles(racine, u"bord"_s)) {
            if (!bord || candidat->x() < bord->x())
                bord = candidat;
        }
        QVERIFY(bord);
        const QPoint depart = centre(bord).toPoint();
        QTest::mousePress(fenetre, Qt::LeftButton, {}, depart);
        for (int pas = 1; pas <= 8; ++pas)
            QTest::mouseMove(fenetre, depart - QPoint(20 * pas, 0));
        QTest::mouseRelease(fenetre, Qt::LeftButton, {}, depart - QPoint(160, 0));
        const TableauApps::Largeurs tirees = TableauApps::deplacerBord(entetes(), 1220, 0, -160, minimums());
        QVERIFY(memesLargeurs(largeursDesEntetes(racine), QList<qreal>(tirees.cbegin(), tirees.cend())));
        QVERIFY(std::abs(centre(bord).x() - (depart.x() - 160)) <= 1);
        QTRY_VERIFY(!version->property("truncated").toBool());
        enregistrer(u"longs-colonnes"_s);
        verifierNomsEntiers();
        verifierRangees(racine);

        // Narrower again: the App column gives the room back first, down to what its links
        // need; the Installed column keeps its width while the App column has room to give.
        fenetre->resize(1000, fenetre->height());
        QTRY_COMPARE(tableau->width(), 960.0);
        QTRY_VERIFY(memesLargeurs(largeursDesEntetes(racine), largeursAttendues(tirees)));
        if (tirees[0] - 260 >= minimums()[0])
            QCOMPARE(largeursDesEntetes(racine).at(1), tirees[1]);
        verifierRangees(racine);
    }

    // Where the desktop cannot open System Settings, the banner's text stands without its button.
    void bandeauSansGestionnaire_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Ambiance &ambiance : {Ambiance::jour(Language::de), Ambiance::nuit(Language::de)})
            QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
    }

    void bandeauSansGestionnaire()
    {
        QFETCH(Ambiance, ambiance);
        Tessolin::Tests::BancStore banc;
        remplir(banc);
        Composition maison(optionsDeTest(banc.store.get()));
        FenetrePrincipale &principale = maison.preparerStoreEtFenetres().principale;
        GestionnairesAdresses &gestionnaires = maison.communs()->gestionnaires;
        appliquer(maison, ambiance);
        QVERIFY(poserGestionnaireReglages(gestionnaires, false));
        const auto retablir = qScopeGuard([&gestionnaires] { poserGestionnaireReglages(gestionnaires, true); });
        principale.preparer();
        Prise prise(principale.fenetre(), u"fenetre"_s);
        QVERIFY(prise.afficher());
        QQuickItem *const racine = principale.fenetre()->contentItem();
        QVERIFY(trouver(racine, u"bandeauStore"_s)->property("visible").toBool());
        QVERIFY(trouverTexte(racine, TableauApps::texteBandeau(ambiance.langue)));
        QVERIFY(!trouver(racine, u"ouvrirReglagesMiseAJour"_s)->property("visible").toBool());
        QVERIFY(auRepos(racine) && prise.attendreUneImage() && auRepos(racine));
        QVERIFY(!prise.enregistrer(u"bandeau-sansGestionnaire-"_s + ambiance.nom()).isNull());
        verifierTextes(principale.fenetre());
        // A handler that comes meanwhile brings the button.
        QVERIFY(poserGestionnaireReglages(gestionnaires, true));
        QTRY_VERIFY(trouver(racine, u"ouvrirReglagesMiseAJour"_s)->property("visible").toBool());
    }
};

QTEST_MAIN(TestCapturesTableau)
#include "tst_capturestableau.moc"
