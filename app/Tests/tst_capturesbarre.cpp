#include "Captures.h"
#include "Contraste.h"
#include "IconeBarre.h"
#include "LigneApp.h"
#include "MaisonDeTest.h"
#include "ControleurPanneau.h"
#include "Reglages.h"
#include "TextesLongs.h"

#include "MisesAJourDeTest.h"

#include <QCursor>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;
using namespace Tessolin;
using namespace Tessolin::Tests;

Q_DECLARE_METATYPE(Ilvaren::Tests::Ambiance)

namespace {

const QStringList nomsApps{u"Alpaga"_s, u"Bourrasque"_s, u"Cerfeuil"_s, u"Dromadaire"_s, u"Églantine"_s,
                           u"Fougère"_s, u"Girandole"_s, u"Hirondelle"_s};

// `aJour` applications without an update and `aMettreAJour` with one, of the usual families.
void remplir(BancMisesAJour &banc, int aJour, int aMettreAJour)
{
    QList<AppDuMac> nouvelles;
    QList<AppDuMac> autres;
    const std::array familles{FamilleApp::homebrew, FamilleApp::sparkle, FamilleApp::appStore, FamilleApp::electron};
    for (int rang = 0; rang < aJour + aMettreAJour; ++rang) {
        const QString nom = nomsApps.at(rang % nomsApps.size()) + (rang >= nomsApps.size() ? u" %1"_s.arg(rang) : QString());
        const FamilleApp famille = familles.at(static_cast<size_t>(rang) % familles.size());
        const AppDuMac app = famille == FamilleApp::homebrew ? appBrew(nom, u"cask%1"_s.arg(rang)) : appDeFamille(nom, famille);
        (rang < aMettreAJour ? nouvelles : autres).append(app);
    }
    banc.installer(nouvelles + autres);
    for (const AppDuMac &app : std::as_const(nouvelles))
        banc.proposer(app, u"2.0"_s);
    for (const AppDuMac &app : std::as_const(autres))
        banc.proposer(app, u"1.0"_s);
}

QQuickItem *item(QQuickWindow *fenetre, const QString &nom)
{
    return qobject_cast<QQuickItem *>(trouver(fenetre->contentItem(), nom));
}

// The first popup of the kind `classe` (a menu, a help tooltip) that an item holds.
QObject *popupDe(QQuickItem *item, const char *classe)
{
    for (QObject *const enfant : item->children()) {
        if (enfant->inherits(classe))
            return enfant;
    }
    return nullptr;
}

// An open popup shows whole: drawn inside the window that shows it, be it the panel's or one of
// its own, its text not cut.
void verifierEntier(QObject *popup, const QString &quoi)
{
    QVERIFY2(popup && popup->property("opened").toBool(), qPrintable(quoi));
    const auto *const fond = popup->property("background").value<QQuickItem *>();
    const QQuickItem *const cadre = fond->parentItem();
    QVERIFY2(cadre->window(), qPrintable(quoi));
    const QRectF fenetre(QPointF(0, 0), cadre->window()->size());
    QVERIFY2(fenetre.contains(rectDansFenetre(cadre)),
             qPrintable(quoi + u" : "_s + QString::number(rectDansFenetre(cadre).right()) + u" > "_s
                        + QString::number(fenetre.right())));
    // Not squeezed into what the window leaves it.
    const qreal largeur = popup->property("width").toReal();
    const qreal voulue = popup->property("implicitWidth").toReal();
    QVERIFY2(largeur >= voulue - 0.5,
             qPrintable(quoi + u" : "_s + QString::number(largeur) + u" < "_s + QString::number(voulue)));
    QVERIFY2(popup->property("height").toReal() >= popup->property("implicitHeight").toReal() - 0.5, qPrintable(quoi));
}

// The popups that a window draws now (menus, help tooltips), as its overlay holds them.
QList<QQuickItem *> popupsOuverts(QQuickWindow *fenetre)
{
    QList<QQuickItem *> ouverts;
    for (QQuickItem *const enfant : fenetre->contentItem()->childItems()) {
        if (!enfant->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *const popup : enfant->childItems()) {
            if (popup->isVisible() && popup->opacity() > 0)
                ouverts.append(popup);
        }
    }
    return ouverts;
}

} // namespace

class TestCapturesBarre : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own: the appearance, settings and engine of its
    // popups.
    std::unique_ptr<Ilvaren::Composition> m_maison;

    // The panel's popup over `store`, as the status item builds it.
    std::unique_ptr<QQuickWindow> popup(VaviVaVidStore &store)
    {
        return ControleurPanneau::construirePopup(m_maison->preparerCommuns().fenetres.moteur(), store,
                                             m_maison->servicesLignes(), {});
    }

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"qml|QML|Symbole|Ilvaren :"_s));
        m_maison = std::make_unique<Ilvaren::Composition>(optionsDeTest());
    }
    void cleanup() { m_maison.reset(); }

    void panneau_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        QTest::addColumn<int>("aMettreAJour");
        QTest::addColumn<QString>("recherche");
        const QList<Ambiance> ambiances{Ambiance::jour(Language::fr), Ambiance::nuit(Language::fr),
                                        Ambiance::jour(Language::de), Ambiance::nuit(Language::de),
                                        Ambiance::jour(Language::en)};
        for (const Ambiance &ambiance : ambiances) {
            for (const int nombre : {0, 1, 40})
                QTest::addRow("%s-%d", qPrintable(ambiance.nom()), nombre) << ambiance << nombre << QString();
            QTest::addRow("%s-recherche", qPrintable(ambiance.nom())) << ambiance << 3 << u"rou"_s;
            QTest::addRow("%s-rien", qPrintable(ambiance.nom())) << ambiance << 3 << u"zzz"_s;
        }
    }

    // The panel in its popup, as the status item opens it; the sections, the counts and the
    // list's fixed height are checked, the look is in captures/barre/.
    void panneau()
    {
        QFETCH(Ambiance, ambiance);
        QFETCH(int, aMettreAJour);
        QFETCH(QString, recherche);
        appliquer(*m_maison, ambiance);
        BancMisesAJour banc;
        remplir(banc, 4, aMettreAJour);
        std::unique_ptr<QQuickWindow> fenetre = popup(*banc.store);
        QVERIFY(fenetre);
        auto *const panneau = fenetre->findChild<ControleurPanneau *>();
        panneau->setRecherche(recherche);
        fenetre->setPosition(20, 20);
        if (QScreen *ecran = fenetre->screen())
            QCursor::setPos(ecran, ecran->geometry().bottomRight());
        fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre.get()));

        const Language langue = ambiance.langue;
        const QList<AppDuMac> toutes = banc.store->filtrer(FiltreApps::toutes, recherche);
        const QList<AppDuMac> misesAJour = banc.store->filtrer(FiltreApps::aMettreAJour, recherche);
        QQuickItem *const liste = item(fenetre.get(), u"liste"_s);
        QVERIFY(liste);
        QCOMPARE(liste->height(), 340.0);
        QCOMPARE(fenetre->width(), 440);
        // Each section's title is the list's first entry or follows the updates' divider.
        QQuickItem *const titreToutes = item(fenetre.get(), u"titreToutes"_s);
        const int visibles = static_cast<int>(misesAJour.size());
        if (visibles > 0) {
            QQuickItem *const titreMaj = item(fenetre.get(), u"titreMisesAJour"_s);
            QVERIFY(titreMaj);
            QCOMPARE(titreMaj->property("text").toString(), ControleurPanneau::titreMisesAJour(visibles, langue));
            QVERIFY(trouver(fenetre->contentItem(), ControleurPanneau::idMisesAJour(misesAJour.constFirst())));
        } else {
            QVERIFY(!item(fenetre.get(), u"titreMisesAJour"_s));
            QVERIFY(titreToutes);
            QCOMPARE(titreToutes->property("text").toString(),
                     ControleurPanneau::titreToutes(static_cast<int>(toutes.size()), langue));
        }
        if (toutes.isEmpty())
            QCOMPARE(item(fenetre.get(), u"aucune"_s)->property("text").toString(), ControleurPanneau::aucune(langue));
        // The hero card counts every update, whatever the search.
        QCOMPARE(panneau->nombreMisesAJour(), aMettreAJour);
        QVERIFY(item(fenetre.get(), u"boutonToutMettreAJour"_s) || aMettreAJour == 0);
        QCOMPARE(item(fenetre.get(), u"recherche"_s)->property("texte").toString(), recherche);

        // Every text of the footer and header lies inside the window.
        const QRectF cadre(QPointF(0, 0), fenetre->size());
        for (const QString &nom : {u"ouvrir"_s, u"reglages"_s, u"quitter"_s, u"actualiser"_s, u"carte"_s}) {
            QQuickItem *const element = item(fenetre.get(), nom);
            QVERIFY2(element, qPrintable(nom));
            QVERIFY2(cadre.contains(rectDansFenetre(element)), qPrintable(nom));
        }
        QCOMPARE(item(fenetre.get(), u"ouvrir"_s)->property("text").toString(),
                 ControleurPanneau::textes(langue).value(u"ouvrir"_s).toString());

        QTRY_VERIFY_WITH_TIMEOUT(fenetre->isExposed(), 5000);
        int images = 0;
        connect(fenetre.get(), &QQuickWindow::frameSwapped, fenetre.get(), [&images] { ++images; });
        fenetre->update();
        QTRY_VERIFY_WITH_TIMEOUT(images > 0, 5000);
        const QImage image = fenetre->grabWindow();
        QVERIFY(!image.isNull());
        const QString nom = u"panneau-"_s + ambiance.nom() + u'-'
            + (recherche.isEmpty() ? QString::number(aMettreAJour) : recherche == u"zzz"_s ? u"rien"_s : u"recherche"_s);
        QVERIFY(image.save(dossierCaptures(u"barre"_s) + u'/' + nom + u".png"_s, "PNG"));
        const QString illisibles = verifierContrastes(m_maison->preparerCommuns().apparence, fenetre.get(), image, u"barre"_s, nom);
        QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        // Not blank: the list's area holds more than its background.
        QVERIFY(pixelsDifferents(image, rectDansFenetre(liste), pixel(image, rectDansFenetre(liste).topLeft() + QPointF(1, 1)), 8) > 200);
    }

    void menuDUneLigne_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Language langue : toutesLesLangues) {
            for (const Ambiance &ambiance : {Ambiance::jour(langue), Ambiance::nuit(langue)})
                QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
        }
    }

    // The "…" of a row with an update lies at the panel's trailing edge: its help and its menu
    // show whole, and the menu's entry still skips the version.
    void menuDUneLigne()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        BancMisesAJour banc;
        remplir(banc, 4, 1);
        std::unique_ptr<QQuickWindow> fenetre = popup(*banc.store);
        QVERIFY(fenetre);
        Prise prise(fenetre.get(), u"barre"_s);
        QVERIFY(prise.afficher());
        const QRectF cadre(QPointF(0, 0), fenetre->size());
        QQuickItem *const plus = item(fenetre.get(), u"plusDActions"_s);
        QVERIFY(plus);
        QVERIFY(cadre.right() - rectDansFenetre(plus).right() < 40);

        // From elsewhere: a move to where the pointer already is moves nothing.
        QTest::mouseMove(fenetre.get(), QPoint(2, 2));
        QTest::mouseMove(fenetre.get(), centre(plus).toPoint());
        QObject *const aide = popupDe(plus, "QQuickToolTip");
        QVERIFY(aide);
        QTRY_VERIFY(aide->property("opened").toBool());
        QCOMPARE(aide->property("texte").toString(), BoutonMettreAJour::texteIgnorer(ambiance.langue));
        QVERIFY(!prise.enregistrer(u"aide-plus-"_s + ambiance.nom()).isNull());
        verifierEntier(aide, u"aide"_s);

        QTest::mouseClick(fenetre.get(), Qt::LeftButton, {}, centre(plus).toPoint());
        QObject *const menu = popupDe(plus, "QQuickMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QQuickItem *const ignorer = item(fenetre.get(), u"ignorer"_s);
        QVERIFY(ignorer);
        QCOMPARE(ignorer->property("text").toString(), BoutonMettreAJour::texteIgnorer(ambiance.langue));
        QVERIFY(!prise.enregistrer(u"menu-"_s + ambiance.nom()).isNull());
        verifierEntier(menu, u"menu"_s);
        const auto *const etiquette = ignorer->property("contentItem").value<QQuickItem *>();
        QVERIFY(!etiquette->property("truncated").toBool());
        QVERIFY(QRectF(QPointF(0, 0), etiquette->window()->size()).contains(rectDansFenetre(etiquette)));

        const AppDuMac app = banc.store->filtrer(FiltreApps::aMettreAJour, QString()).constFirst();
        QTest::mouseClick(etiquette->window(), Qt::LeftButton, {}, centre(ignorer).toPoint());
        QTRY_VERIFY(banc.store->etat().ignorees.contains(app.chemin()));

        // The help of the buttons at the panel's corners shows whole too (in one look: the
        // other lays it out alike).
        if (ambiance.apparence.schema != Schema::clair)
            return;
        for (const QString &nom : {u"actualiser"_s, u"reglages"_s, u"aPropos"_s, u"quitter"_s}) {
            QTest::mouseMove(fenetre.get(), QPoint(2, 2));
            QTRY_VERIFY(popupsOuverts(fenetre.get()).isEmpty());
            QTest::mouseMove(fenetre.get(), centre(item(fenetre.get(), nom)).toPoint());
            QTRY_VERIFY(!popupsOuverts(fenetre.get()).isEmpty());
            for (const QQuickItem *const popup : popupsOuverts(fenetre.get())) {
                QVERIFY2(cadre.contains(rectDansFenetre(popup)), qPrintable(nom));
                QVERIFY2(popup->width() >= popup->implicitWidth() - 0.5, qPrintable(nom));
            }
        }
    }

    void panneauTextesLongs_data()
    {
        QTest::addColumn<Ambiance>("ambiance");
        for (const Language langue : toutesLesLangues) {
            for (const Ambiance &ambiance : {Ambiance::jour(langue), Ambiance::nuit(langue)})
                QTest::newRow(qPrintable(ambiance.nom())) << ambiance;
        }
    }

    // Rows with the longest names, versions and results: the family whole, beside the name or
    // under it; every result whole, its command in one piece, its symbol beside its first line;
    // a name cut short tells itself whole in its help. Top and bottom of the list are captured.
    void panneauTextesLongs()
    {
        QFETCH(Ambiance, ambiance);
        appliquer(*m_maison, ambiance);
        BancMisesAJour banc;
        installerAppsLongues(banc);
        std::unique_ptr<QQuickWindow> fenetre = popup(*banc.store);
        QVERIFY(fenetre);
        Prise prise(fenetre.get(), u"barre"_s);
        QVERIFY(prise.afficher());
        auto *const liste = item(fenetre.get(), u"liste"_s);
        QVERIFY(liste);

        const auto verifierLignes = [&](const QString &quoi) {
            QVERIFY(prise.attendreUneImage());
            int lignes = 0;
            for (QObject *const objet : trouverTous(liste, u"titreFamille"_s)) {
                const auto *const famille = qobject_cast<QQuickItem *>(objet);
                if (!famille->isVisible())
                    continue;
                ++lignes;
                QVERIFY2(!famille->property("truncated").toBool(),
                         qPrintable(quoi + u" : "_s + famille->property("text").toString()));
                QVERIFY2(famille->width() >= famille->implicitWidth() - 0.5, qPrintable(quoi));
            }
            QVERIFY(lignes >= 2);
            verifierResultatsEntiers(liste, quoi);
        };

        verifierLignes(u"haut"_s);
        QVERIFY(!prise.enregistrer(u"panneau-longs-"_s + ambiance.nom()).isNull());

        // The longest name, where it is cut short (beside the widest buttons), shows whole under
        // the pointer.
        const QString longue = u"Parallels Desktop for Mac Pro Edition"_s;
        QQuickItem *nom = nullptr;
        QTRY_VERIFY((nom = trouverTexte(liste, longue)));
        if (nom->property("truncated").toBool()) {
            QTest::mouseMove(fenetre.get(), centre(nom).toPoint());
            QObject *const aide = bulleDe(nom);
            QVERIFY(aide);
            QTRY_VERIFY(aide->property("opened").toBool());
            QCOMPARE(aide->property("texte").toString(), longue);
            QVERIFY(!prise.enregistrer(u"aide-nom-"_s + ambiance.nom()).isNull());
            verifierEntier(aide, u"aide du nom"_s);
            QTest::mouseMove(fenetre.get(), QPoint(2, 2));
            QTRY_VERIFY(!aide->property("visible").toBool());
        }

        // Down the list a page at a time, to its end.
        for (int page = 2; !liste->property("atYEnd").toBool() && page < 12; ++page) {
            liste->setProperty("contentY", liste->property("contentY").toReal() + liste->height() - 40);
            const QString suite = u"panneau-longs-"_s + ambiance.nom() + u'-' + QString::number(page);
            verifierLignes(suite);
            const QImage image = prise.enregistrer(suite);
            QVERIFY(!image.isNull());
            const QString illisibles = verifierContrastes(m_maison->preparerCommuns().apparence, fenetre.get(), image,
                                                          u"barre"_s, suite);
            QVERIFY2(illisibles.isEmpty(), qPrintable(illisibles));
        }
        QVERIFY(liste->property("atYEnd").toBool());
    }

    // The status icon with counts 0, 7 and 120, light and dark, at the panel's size and twice it.
    void icone()
    {
        for (const bool sombre : {false, true}) {
            for (const int nombre : {0, 7, 120}) {
                const QString texte = PastilleBarre::texte(nombre);
                const QImage image =
                    PastilleBarre::dessiner(88, texte, PastilleBarre::largeur(texte), nombre != 0, sombre);
                QImage fond(image.size(), QImage::Format_ARGB32_Premultiplied);
                fond.fill(sombre ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xEC, 0xEC, 0xEC));
                {
                    QPainter peintre(&fond);
                    peintre.drawImage(0, 0, image);
                }
                QVERIFY(fond.save(dossierCaptures(u"barre"_s) + u"/icone-%1-%2.png"_s.arg(nombre).arg(sombre ? u"nuit"_s : u"jour"_s)));
                // The symbol is drawn: its ink covers some of the left half.
                int encre = 0;
                for (int y = 0; y < 88; ++y)
                    for (int x = 0; x < 40; ++x)
                        encre += image.pixelColor(x, y).alpha() > 128;
                QVERIFY(encre > 100);
            }
        }
    }
};

QTEST_MAIN(TestCapturesBarre)
#include "tst_capturesbarre.moc"
