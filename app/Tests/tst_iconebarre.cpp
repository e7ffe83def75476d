#include "AccesBarre.h"
#include "ApplicationFactice.h"
#include "Captures.h"
#include "Contraste.h"
#include "IconeBarre.h"
#include "MaisonDeTest.h"
#include "ControleurPanneau.h"
#include "Reglages.h"

#include "MisesAJourDeTest.h"

#include <QHash>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Tessolin;
using namespace Tessolin::Tests;
using Ilvaren::Tests::AccesBarre;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// The status item as a test sees it: what was set on it, and clicks.
class ElementFactice : public ElementBarre
{
public:
    struct Traces {
        int icones = 0;
        int infobulles = 0;
        int noms = 0;
        QIcon icone;
    };

    explicit ElementFactice(std::shared_ptr<Traces> traces)
        : m_traces(std::move(traces))
    {
    }

    void poserIcone(const QIcon &icone) override
    {
        ++m_traces->icones;
        m_traces->icone = icone;
    }
    QString infobulle() const override { return m_infobulle; }
    void poserInfobulle(const QString &texte) override
    {
        ++m_traces->infobulles;
        m_infobulle = texte;
    }
    QString nomAccessible() const override { return m_nom; }
    void poserNomAccessible(const QString &texte) override
    {
        ++m_traces->noms;
        m_nom = texte;
    }
    QRect geometrie() const override { return QRect(600, 0, 22, 22); }

private:
    std::shared_ptr<Traces> m_traces;
    QString m_infobulle;
    QString m_nom;
};

// The application's actions as the status item asks them; the settings window's request says
// whether the popup was still open when it came.
class ApplicationBarre : public Ilvaren::Tests::ApplicationFactice
{
public:
    const IconeBarre *icone = nullptr;

    void montrerReglages() override
    {
        appels.append(icone && AccesBarre::popover(*icone) ? u"ouvert"_s : u"reglages"_s);
    }
};

// A status item controller over a bench store, with the services of a composition of its own,
// a fake item and a clock of its own.
struct BancBarre {
    BancMisesAJour banc;
    std::shared_ptr<ElementFactice::Traces> traces = std::make_shared<ElementFactice::Traces>();
    std::chrono::steady_clock::time_point instant{std::chrono::seconds(1000)};
    Ilvaren::Composition maison{Ilvaren::Tests::optionsDeTest(banc.store.get())};
    Ilvaren::Composition::Communs &services = maison.preparerCommuns();
    ApplicationBarre application;
    std::unique_ptr<IconeBarre> icone = std::make_unique<IconeBarre>(*banc.store, maison.servicesLignes(),
                                                                     services.apparence, services.fenetres,
                                                                     application, ModeLancement::normal());

    BancBarre()
    {
        application.icone = icone.get();
        icone->fabriquerElement = [traces = traces] { return std::make_unique<ElementFactice>(traces); };
        icone->horloge = [this] { return instant; };
        icone->souris = [] { return QPoint(611, 11); };
    }

    ElementFactice *element() const { return static_cast<ElementFactice *>(AccesBarre::item(*icone)); }
    int pastilleNombre() const { return AccesBarre::pastille(*icone)->nombre(); }
};

QRectF r(qreal x, qreal y, qreal l, qreal h)
{
    return QRectF(x, y, l, h);
}

} // namespace

class TestIconeBarre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list's sections: updates (title, rows, divider) only when there are any; all
    // applications always, or the no-match text; an application with an update twice.
    void entrees()
    {
        using enum GenreEntree::Genre;
        const AppDuMac alpha = appDeFamille(u"Alpha"_s, FamilleApp::sparkle);
        const AppDuMac beta = appDeFamille(u"Beta"_s, FamilleApp::sparkle);
        const auto genres = [](const QList<EntreePanneau> &liste) {
            QList<int> resultat;
            for (const EntreePanneau &entree : liste)
                resultat.append(entree.genre);
            return resultat;
        };
        const QList<EntreePanneau> deux = ListePanneau::entrees({alpha}, {alpha, beta}, Language::de);
        QCOMPARE(genres(deux), (QList<int>{TitreMisesAJour, Ligne, Separateur, TitreToutes, Ligne, Ligne}));
        QCOMPARE(deux.at(0).texte, u"Updates (1)"_s);
        QCOMPARE(deux.at(1).identite, u"maj|"_s + alpha.chemin());
        QCOMPARE(deux.at(3).texte, u"Alle Apps (2)"_s);
        QCOMPARE(deux.at(4).identite, u"toutes|"_s + alpha.chemin());
        QCOMPARE(deux.at(1).texte, deux.at(4).texte);

        const QList<EntreePanneau> sansMaj = ListePanneau::entrees({}, {beta}, Language::fr);
        QCOMPARE(genres(sansMaj), (QList<int>{TitreToutes, Ligne}));
        QCOMPARE(sansMaj.at(0).texte, u"Toutes les apps (1)"_s);

        const QList<EntreePanneau> rien = ListePanneau::entrees({}, {}, Language::es);
        QCOMPARE(genres(rien), (QList<int>{TitreToutes, Aucune}));
        QCOMPARE(rien.at(0).texte, u"Todas las apps (0)"_s);
        QCOMPARE(rien.at(1).texte, u"Ninguna app coincide"_s);

        QCOMPARE(ControleurPanneau::titreMisesAJour(3, Language::fr), u"Mises à jour (3)"_s);
        QCOMPARE(ControleurPanneau::textes(Language::de).value(u"reglages"_s).toString(), u"Einstellungen…"_s);
        QCOMPARE(ControleurPanneau::textes(Language::en).value(u"quitter"_s).toString(), u"Quit Ilvaren"_s);
    }

    // The search text filters the list, not the hero card's count.
    void recherche()
    {
        BancMisesAJour banc;
        const AppDuMac alpha = appBrew(u"Alpha"_s, u"alpha"_s);
        banc.installerAvecMiseAJour({alpha, appBrew(u"Beta"_s, u"beta"_s)});
        Ilvaren::Composition maison(Ilvaren::Tests::optionsDeTest(banc.store.get()));
        ControleurPanneau panneau(*banc.store, maison.servicesLignes(), {});
        QCOMPARE(panneau.nombreMisesAJour(), 2);
        QCOMPARE(panneau.liste()->nombre(), 7);
        panneau.setRecherche(u"alp"_s);
        QCOMPARE(panneau.nombreMisesAJour(), 2);
        QCOMPARE(panneau.liste()->liste().at(1).identite, ControleurPanneau::idMisesAJour(alpha));
        QCOMPARE(panneau.liste()->nombre(), 5);
        panneau.setRecherche(u"zzz"_s);
        QCOMPARE(panneau.liste()->nombre(), 2);
        QCOMPARE(panneau.nombreMisesAJour(), 2);
    }

    void pastille_data()
    {
        QTest::addColumn<int>("nombre");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("largeur");
        QTest::addColumn<bool>("visible");
        QTest::newRow("0") << 0 << u"0"_s << 12 << false;
        QTest::newRow("9") << 9 << u"9"_s << 12 << true;
        QTest::newRow("10") << 10 << u"10"_s << 16 << true;
        QTest::newRow("99") << 99 << u"99"_s << 16 << true;
        QTest::newRow("100") << 100 << u"99+"_s << 20 << true;
        QTest::newRow("2000") << 2000 << u"99+"_s << 20 << true;
    }

    // The first count is always drawn, even 0; the same count again draws nothing.
    void pastille()
    {
        QFETCH(int, nombre);
        QFETCH(QString, texte);
        QFETCH(int, largeur);
        QFETCH(bool, visible);
        auto traces = std::make_shared<ElementFactice::Traces>();
        ElementFactice element(traces);
        const Apparence apparence(QDBusConnection::sessionBus(), [](const QString &ligne) { QFAIL(qPrintable(ligne)); });
        PastilleBarre pastille(element, apparence);
        QCOMPARE(pastille.nombre(), -1);
        QVERIFY(!pastille.visible());
        const int avant = pastille.dessins();
        pastille.montrer(nombre);
        QCOMPARE(pastille.texte(), texte);
        QCOMPARE(pastille.largeur(), largeur);
        QCOMPARE(pastille.visible(), visible);
        QCOMPARE(pastille.dessins(), avant + 1);
        pastille.montrer(nombre);
        QCOMPARE(pastille.dessins(), avant + 1);
        QCOMPARE(traces->icones, pastille.dessins());

        // The badge's red shows in the top-right corner only when it is visible, and leaves
        // the icon's left edge alone.
        const QImage image = PastilleBarre::dessiner(44, texte, largeur, visible, false);
        const QColor coin = image.pixelColor(43 - 2, 8);
        QCOMPARE(coin.red() > 200 && coin.green() < 100, visible);
        const QImage largeurMax = PastilleBarre::dessiner(44, texte, largeur, true, false);
        QVERIFY(largeurMax.pixelColor(44 - largeur * 2 + 3, 8).red() > 200);
        QVERIFY(largeurMax.pixelColor(44 - largeur * 2 - 3, 8).alpha() < 255
                || largeurMax.pixelColor(44 - largeur * 2 - 3, 8).red() < 200);
    }

    void lisibleSurTousLesPanneaux_data()
    {
        QTest::addColumn<bool>("sombre");
        QTest::addColumn<QColor>("fond");
        QTest::addColumn<int>("nombre");
        QTest::addColumn<int>("cote");
        // The appearance is the application's, the panel anybody's: each ink on a white and a
        // black panel, with no badge, a short one and the widest, at the sizes hosts ask for.
        for (const bool sombre : {false, true}) {
            for (const auto &[nomFond, fond] : {std::pair{"blanc", QColor(Qt::white)}, std::pair{"noir", QColor(Qt::black)}}) {
                for (const int nombre : {0, 7, 100}) {
                    for (const int cote : {16, 22, 44}) {
                        QTest::addRow("%s_sur_%s_%d_%dpx", sombre ? "nuit" : "jour", nomFond, nombre, cote)
                            << sombre << fond << nombre << cote;
                    }
                }
            }
        }
    }

    // At least 3:1 against the panel: most of the symbol's own area stands out from it, and so
    // does the badge's fill.
    void lisibleSurTousLesPanneaux()
    {
        QFETCH(bool, sombre);
        QFETCH(QColor, fond);
        QFETCH(int, nombre);
        QFETCH(int, cote);
        const QString texte = PastilleBarre::texte(nombre);
        const int largeur = PastilleBarre::largeur(texte);
        const auto surLeFond = [&](bool visible) {
            QImage image(cote, cote, QImage::Format_ARGB32_Premultiplied);
            image.fill(fond);
            QPainter peintre(&image);
            peintre.drawImage(0, 0, PastilleBarre::dessiner(cote, texte, largeur, visible, sombre));
            return image;
        };

        // The bare symbol where the icon draws it: 18 points centred on a 22-point item.
        const qreal u = cote / 22.0;
        QImage symbole(cote, cote, QImage::Format_ARGB32_Premultiplied);
        symbole.fill(Qt::transparent);
        {
            QPainter peintre(&symbole);
            QSvgRenderer(u":/ilvaren/MenuBarIcon.svg"_s).render(&peintre, QRectF(2 * u, 2 * u, 18 * u, 18 * u));
        }
        const QImage sansPastille = surLeFond(false);
        int aire = 0;
        int lisibles = 0;
        for (int y = 0; y < cote; ++y) {
            for (int x = 0; x < cote; ++x) {
                if (symbole.pixelColor(x, y).alpha() >= 128)
                    ++aire;
                if (Ilvaren::Tests::rapportContraste(sansPastille.pixelColor(x, y), fond) >= 3.0)
                    ++lisibles;
            }
        }
        QVERIFY(aire > 0);
        QVERIFY2(lisibles >= aire * 7 / 10, qPrintable(u"%1 pixels à 3:1 pour un symbole de %2"_s.arg(lisibles).arg(aire)));
        if (nombre == 0)
            return;

        // The badge's fill: the commonest colour inside it, its digits aside.
        const QImage image = surLeFond(true);
        const QRect pastille = QRectF(cote - largeur * u, 1 * u, largeur * u, 12 * u).toAlignedRect().adjusted(1, 1, -1, -1);
        QHash<QRgb, int> couleurs;
        for (int y = pastille.top(); y <= pastille.bottom(); ++y) {
            for (int x = pastille.left(); x <= pastille.right(); ++x)
                ++couleurs[image.pixel(x, y)];
        }
        const auto remplissage = std::max_element(couleurs.cbegin(), couleurs.cend());
        QVERIFY(remplissage != couleurs.cend());
        const QColor couleur = QColor::fromRgb(remplissage.key());
        QVERIFY2(Ilvaren::Tests::rapportContraste(couleur, fond) >= 3.0, qPrintable(couleur.name()));
    }

    void infobulle_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("texte");
        QTest::newRow("fr") << Language::fr << u"Ilvaren. Mises à jour : 0"_s;
        QTest::newRow("en") << Language::en << u"Ilvaren. Updates: 0"_s;
        QTest::newRow("es") << Language::es << u"Ilvaren. Actualizaciones: 0"_s;
        QTest::newRow("de") << Language::de << u"Ilvaren. Updates: 0"_s;
    }

    void infobulle()
    {
        QFETCH(Language, langue);
        QFETCH(QString, texte);
        QCOMPARE(IconeBarre::infobulle(0, langue), texte);
        QCOMPARE(IconeBarre::infobulle(120, langue), QString(texte).replace(u'0', u"120"_s));
    }

    void visibleDuClic_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<std::optional<QRectF>>("visible");
        // Two screens side by side, y upwards; the second's menu bar takes 24 points.
        QTest::newRow("premier") << QPointF(100, 100) << std::optional(r(0, 0, 1000, 800));
        QTest::newRow("second") << QPointF(1500, 790) << std::optional(r(1000, 0, 1000, 776));
        QTest::newRow("bord gauche du second") << QPointF(1000, 10) << std::optional(r(1000, 0, 1000, 776));
        QTest::newRow("bord du haut compris") << QPointF(10, 800) << std::optional(r(0, 0, 1000, 800));
        QTest::newRow("bord du bas exclu") << QPointF(10, 0) << std::optional<QRectF>();
        QTest::newRow("hors de tout") << QPointF(-5, 100) << std::optional<QRectF>();
    }

    void visibleDuClic()
    {
        QFETCH(QPointF, point);
        QFETCH(std::optional<QRectF>, visible);
        const QList<EcranBarre> ecrans{{r(0, 0, 1000, 800), r(0, 0, 1000, 800)},
                                       {r(1000, 0, 1000, 800), r(1000, 0, 1000, 776)}};
        QCOMPARE(IconeBarre::visibleDuClic(point, ecrans), visible);
    }

    void cadreDansLEcran_data()
    {
        QTest::addColumn<QRectF>("cadre");
        QTest::addColumn<std::optional<QRectF>>("attendu");
        // The visible frame: x 0 to 1000, y 0 to 776 (y upwards).
        QTest::newRow("dedans") << r(100, 100, 440, 600) << std::optional<QRectF>();
        QTest::newRow("dépasse à droite") << r(800, 100, 440, 600) << std::optional(r(560, 100, 440, 600));
        QTest::newRow("dépasse à gauche") << r(-30, 100, 440, 600) << std::optional(r(0, 100, 440, 600));
        QTest::newRow("plus large : le bord gauche") << r(-30, 100, 1200, 600) << std::optional(r(0, 100, 1200, 600));
        QTest::newRow("sous le bas") << r(100, -50, 440, 600) << std::optional(r(100, 0, 440, 600));
        QTest::newRow("au-dessus du haut") << r(100, 300, 440, 600) << std::optional(r(100, 176, 440, 600));
        QTest::newRow("plus haut : le bord du haut") << r(100, -50, 440, 900) << std::optional(r(100, -124, 440, 900));
    }

    // The four steps as they read, y upwards.
    void cadreDansLEcran()
    {
        QFETCH(QRectF, cadre);
        QFETCH(std::optional<QRectF>, attendu);
        QCOMPARE(IconeBarre::cadreDansLEcran(cadre, r(0, 0, 1000, 776)), attendu);
    }

    // On this X server's screen (y downwards): past the right edge, moved left; taller than
    // the screen, its top on the screen's top; with the pointer off every screen, left alone.
    void ramenerSurLEcran()
    {
        QScreen *const ecran = QGuiApplication::primaryScreen();
        const QRect zone = ecran->availableGeometry();
        QWindow fenetre;
        fenetre.setFlags(Qt::FramelessWindowHint);
        fenetre.setGeometry(zone.right() - 100, 40, 440, 300);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        IconeBarre::ramenerDansLEcran(&fenetre, zone.center());
        QTRY_COMPARE(fenetre.geometry(), QRect(zone.right() + 1 - 440, 40, 440, 300));

        fenetre.setGeometry(100, 200, 440, zone.height() + 200);
        QTRY_COMPARE(fenetre.height(), zone.height() + 200);
        IconeBarre::ramenerDansLEcran(&fenetre, zone.center());
        QTRY_COMPARE(fenetre.position(), QPoint(100, zone.top()));

        fenetre.setGeometry(zone.right() - 100, 40, 440, 300);
        QTRY_COMPARE(fenetre.x(), zone.right() - 100);
        IconeBarre::ramenerDansLEcran(&fenetre, QPoint(-50, -50));
        QTest::qWait(0);
        QCOMPARE(fenetre.x(), zone.right() - 100);
    }

    // Installed once: the item, its badge and tooltip at once, the refresh every 5 s; none in
    // a test run.
    void installer()
    {
        BancBarre banc;
        banc.icone->mode = ModeLancement::deTest();
        banc.icone->installer();
        QVERIFY(!AccesBarre::item(*banc.icone));

        banc.icone->mode = ModeLancement::normal();
        banc.services.reglages.setLanguageChoice(u"de"_s);
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.icone->installer();
        QVERIFY(banc.element());
        QCOMPARE(banc.pastilleNombre(), 1);
        QCOMPARE(banc.element()->infobulle(), u"Ilvaren. Updates: 1"_s);
        QCOMPARE(banc.element()->nomAccessible(), u"Ilvaren. Updates: 1"_s);
        ElementBarre *const premier = AccesBarre::item(*banc.icone);
        banc.icone->installer();
        QCOMPARE(AccesBarre::item(*banc.icone), premier);
        QVERIFY(AccesBarre::minuteur(*banc.icone)->isActive());
        QCOMPARE(AccesBarre::minuteur(*banc.icone)->interval(), 5000);

        // The store changes: the timer's next firing shows it; texts are not written again
        // when they have not changed.
        const int infobulles = banc.traces->infobulles;
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s), appBrew(u"Beta"_s, u"beta"_s)});
        QTRY_COMPARE_WITH_TIMEOUT(banc.element()->infobulle(), u"Ilvaren. Updates: 2"_s, 7000);
        QCOMPARE(banc.traces->infobulles, infobulles + 1);
        IconeBarre::rafraichir(AccesBarre::item(*banc.icone), AccesBarre::pastille(*banc.icone), *banc.banc.store,
                               banc.services.reglages.language());
        QCOMPARE(banc.traces->infobulles, infobulles + 1);
        QCOMPARE(banc.traces->noms, 2);
    }

    // A tick with nothing new reads nothing from the system and writes nothing; a change of the
    // store or of the language is shown at the next one.
    void repos()
    {
        BancBarre banc;
        int lectures = 0;
        banc.services.reglages.poserLanguesPreferees([&lectures] {
            ++lectures;
            return QStringList{u"es-ES"_s};
        });
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.icone->installer();
        QCOMPARE(banc.element()->infobulle(), u"Ilvaren. Actualizaciones: 1"_s);
        auto *const minuteur = const_cast<QTimer *>(AccesBarre::minuteur(*banc.icone));
        const auto tic = [&] { QVERIFY(QMetaObject::invokeMethod(minuteur, "timeout")); };

        const ElementFactice::Traces avant = *banc.traces;
        for (int i = 0; i < 20; ++i)
            tic();
        QCOMPARE(lectures, 1);
        QCOMPARE(banc.traces->infobulles, avant.infobulles);
        QCOMPARE(banc.traces->noms, avant.noms);
        QCOMPARE(banc.traces->icones, avant.icones);

        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s), appBrew(u"Beta"_s, u"beta"_s)});
        tic();
        QCOMPARE(banc.element()->infobulle(), u"Ilvaren. Actualizaciones: 2"_s);
        QCOMPARE(banc.pastilleNombre(), 2);

        banc.services.reglages.setLanguageChoice(u"fr"_s);
        tic();
        QCOMPARE(banc.element()->infobulle(), u"Ilvaren. Mises à jour : 2"_s);
        QCOMPARE(lectures, 1);
    }

    // A click opens a new popup with a new, empty search; a click while it shows closes it.
    void basculer()
    {
        BancBarre banc;
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.icone->installer();
        banc.element()->auClic();
        QPointer<QQuickWindow> premier = AccesBarre::popover(*banc.icone);
        QVERIFY(premier);
        QVERIFY(QTest::qWaitForWindowExposed(premier));
        QCOMPARE(premier->width(), 440);
        auto *const panneau = premier->findChild<ControleurPanneau *>();
        QVERIFY(panneau);
        panneau->setRecherche(u"alp"_s);

        banc.element()->auClic();
        QVERIFY(!AccesBarre::popover(*banc.icone));
        QTRY_VERIFY(!premier);

        banc.element()->auClic();
        QVERIFY(AccesBarre::popover(*banc.icone));
        QCOMPARE(AccesBarre::popover(*banc.icone)->findChild<ControleurPanneau *>()->recherche(), QString());
    }

    // Escape closes the popup, also from its search field with a search typed.
    void echapFerme()
    {
        BancBarre banc;
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.icone->installer();
        banc.element()->auClic();
        QPointer<QQuickWindow> popup = AccesBarre::popover(*banc.icone);
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        popup->requestActivate();
        QTRY_VERIFY(popup->activeFocusItem());
        for (const char lettre : {'a', 'l', 'p'})
            QTest::keyClick(popup.data(), lettre);
        QTRY_COMPARE(popup->findChild<ControleurPanneau *>()->recherche(), u"alp"_s);
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!AccesBarre::popover(*banc.icone));
        QTRY_VERIFY(!popup || !popup->isVisible());
    }

    // Escape closes the innermost open thing: a row's "…" menu alone, then the popup.
    void echapFermeLeMenuDAbord()
    {
        BancBarre banc;
        banc.banc.installerAvecMiseAJour({appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.icone->installer();
        banc.element()->auClic();
        QPointer<QQuickWindow> popup = AccesBarre::popover(*banc.icone);
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        popup->requestActivate();
        QTRY_VERIFY(popup->activeFocusItem());
        QQuickItem *plus = nullptr;
        QTRY_VERIFY((plus = qobject_cast<QQuickItem *>(Ilvaren::Tests::trouver(popup->contentItem(), u"plusDActions"_s))));
        QTRY_VERIFY(plus->isVisible() && plus->width() > 0);
        QPointer<QObject> menu;
        for (QObject *const enfant : plus->findChildren<QObject *>()) {
            if (enfant->inherits("QQuickMenu"))
                menu = enfant;
        }
        QVERIFY(menu);
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          plus->mapToScene(QPointF(plus->width() / 2, plus->height() / 2)).toPoint());
        QTRY_VERIFY(menu->property("opened").toBool());

        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(AccesBarre::popover(*banc.icone));
        QVERIFY(popup && popup->isVisible());
        QTRY_VERIFY(menu && !menu->property("visible").toBool());

        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!AccesBarre::popover(*banc.icone));
        QTRY_VERIFY(!popup || !popup->isVisible());
    }

    // Where the focus goes once the popup is open, as the platform tells it: "p" the popup, "n"
    // nothing (another application, or X's focus on its way back), "a" another window of ours;
    // then whether the popup outlives the moment it waits for a focus that went to nothing.
    void perteDuFocus_data()
    {
        QTest::addColumn<QString>("suite");
        QTest::addColumn<bool>("ouvertAussitot");
        QTest::addColumn<bool>("ouvertEnsuite");

        QTest::newRow("focus rendu aussitôt") << u"pnp"_s << true << true;
        QTest::newRow("vers une autre application") << u"pn"_s << true << false;
        QTest::newRow("rendu puis reperdu") << u"pnpn"_s << true << false;
        QTest::newRow("vers une fenêtre à nous") << u"pa"_s << false << false;
        QTest::newRow("à nous avant de l'avoir eu") << u"a"_s << false << false;
    }

    void perteDuFocus()
    {
        QFETCH(QString, suite);
        QFETCH(bool, ouvertAussitot);
        QFETCH(bool, ouvertEnsuite);
        BancBarre banc;
        banc.icone->installer();
        banc.element()->auClic();
        QPointer<QQuickWindow> popup = AccesBarre::popover(*banc.icone);
        QVERIFY(popup);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // The platform's own focus has settled: from here the test alone tells where it goes.
        QTRY_COMPARE(QGuiApplication::focusWindow(), popup.data());
        QPointer<QTimer> delai = popup->findChild<QTimer *>(u"perteDuFocus"_s);
        QVERIFY(delai);
        QWindow autre;
        for (const QChar etape : suite)
            Q_EMIT qGuiApp->focusWindowChanged(etape == u'p' ? popup.data() : etape == u'a' ? &autre : nullptr);
        QCOMPARE(AccesBarre::popover(*banc.icone) != nullptr, ouvertAussitot);
        if (delai && delai->isActive())
            QVERIFY(QMetaObject::invokeMethod(delai, "timeout"));
        QCOMPARE(AccesBarre::popover(*banc.icone) != nullptr, ouvertEnsuite);
    }

    // A press outside closes the popup; the click on the item that follows at once does not
    // open it again, one after the delay does.
    void clicHorsDuPopup()
    {
        BancBarre banc;
        banc.icone->installer();
        banc.element()->auClic();
        QQuickWindow *const popup = AccesBarre::popover(*banc.icone);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!AccesBarre::popover(*banc.icone));
        banc.instant += 150ms;
        banc.element()->auClic();
        QVERIFY(!AccesBarre::popover(*banc.icone));
        banc.instant += 200ms;
        banc.element()->auClic();
        QVERIFY(AccesBarre::popover(*banc.icone));
        // Closed by a click on the item itself: the next click opens at once.
        banc.element()->auClic();
        banc.element()->auClic();
        QVERIFY(AccesBarre::popover(*banc.icone));
    }

    // The panel's window buttons close the popup first, then open their window; the popup
    // still closes once the controller is gone.
    void fenetresDepuisLePanneau()
    {
        BancBarre banc;
        banc.icone->installer();
        banc.element()->auClic();
        AccesBarre::popover(*banc.icone)->findChild<ControleurPanneau *>()->ouvrirReglages();
        QCOMPARE(banc.application.appels, QStringList{u"reglages"_s});
        QVERIFY(!AccesBarre::popover(*banc.icone));

        banc.element()->auClic();
        QPointer<QQuickWindow> popup = AccesBarre::popover(*banc.icone);
        QVERIFY(popup);
        banc.icone.reset();
        QTRY_VERIFY(!popup);
    }
};

QTEST_MAIN(TestIconeBarre)
#include "tst_iconebarre.moc"
