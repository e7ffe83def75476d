/*
 * Builds QML scenes in windows of their own for tests, shows them, waits for frames to be drawn,
 * and reads them back as object trees and pixels. A Scene owns its engine, which the composition
 * equips before any component is compiled, and the created root object; when that root is an item,
 * the Scene also owns a white window that holds it. Each Scene whose creation succeeded gets a
 * Prise, which counts the window's swapped frames so that a wait ends on a new frame instead of a
 * fixed delay. The search helpers walk the visual children of items and the other QObject
 * children, and the pixel helpers turn logical points into clamped device pixels.
 */
#include "Captures.h"

#include "MoteurQml.h"
#include "Reglages.h"

#include <QCursor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

QString Ambiance::nom() const
{
    // The scheme comes first, then the language's name, then one suffix per raised setting in a
    // fixed order: a dark scheme with raised contrast and reduced motion gives
    // nuit-<language>-contraste-mouvement.
    QString texte = apparence.schema == Schema::sombre ? u"nuit"_s : u"jour"_s;
    texte += u'-' + Ilvaren::nom(langue);
    if (apparence.contrasteAccru)
        texte += u"-contraste"_s;
    if (apparence.transparenceReduite)
        texte += u"-opaque"_s;
    if (apparence.mouvementReduit)
        texte += u"-mouvement"_s;
    return texte;
}

void appliquer(Composition &maison, const Ambiance &ambiance)
{
    Composition::Communs &services = maison.preparerCommuns();
    services.apparence.forcer(ambiance.apparence);
    // The language is set by its name, the same form as the "auto" that retablirAmbiance sets.
    services.reglages.setLanguageChoice(Ilvaren::nom(ambiance.langue));
}

void retablirAmbiance(Composition &maison)
{
    Composition::Communs &services = maison.preparerCommuns();
    services.apparence.neRienForcer();
    services.reglages.setLanguageChoice(u"auto"_s);
}

QString dossierCaptures(const QString &zone)
{
    // ILVAREN_CAPTURES is the build's captures root. mkpath makes every missing level, and the
    // path is returned even when it could not be made, so a failure only shows up at the save.
    const QString dossier = QStringLiteral(ILVAREN_CAPTURES) + u'/' + zone;
    QDir().mkpath(dossier);
    return dossier;
}

Scene::Scene(Composition &maison, QSize taille)
    : m_taille(taille)
    , m_moteur(std::make_unique<QQmlEngine>())
{
    // The engine is configured and equipped here, before creer compiles anything, because the
    // component resolves its imports and the composition's objects against this engine.
    configurerMoteurQml(*m_moteur);
    maison.equiper(*m_moteur);
}

Scene::~Scene()
{
    // The item goes before the window that holds it, and both before their engine.
    m_objet.reset();
    m_fenetrePropre.reset();
}

std::unique_ptr<Scene> Scene::depuisFichier(Composition &maison, const QString &chemin, QSize taille,
                                            const QVariantMap &proprietes)
{
    // The constructor is private, so new is used instead of make_unique. The scene is returned
    // even when creation failed, and erreurs() tells why.
    std::unique_ptr<Scene> scene(new Scene(maison, taille));
    scene->creer(QUrl::fromLocalFile(chemin), nullptr, proprietes);
    return scene;
}

std::unique_ptr<Scene> Scene::depuisTexte(Composition &maison, const QByteArray &qml, QSize taille,
                                          const QVariantMap &proprietes)
{
    std::unique_ptr<Scene> scene(new Scene(maison, taille));
    // The URL gives the in-memory text a file location, and the text's relative references resolve
    // against it.
    scene->creer(QUrl(u"file:///scene-de-test.qml"_s), &qml, proprietes);
    return scene;
}

void Scene::creer(const QUrl &adresse, const QByteArray *texte, const QVariantMap &proprietes)
{
    QQmlComponent composant(m_moteur.get());
    if (texte)
        composant.setData(*texte, adresse);
    else
        composant.loadUrl(adresse);
    // Qt 6.4 reads a component that failed to load as if it had loaded.
    if (composant.isError()) {
        m_erreurs = composant.errorString();
        return;
    }
    // m_objet owns the root; createWithInitialProperties sets proprietes before the component
    // completes.
    m_objet.reset(composant.createWithInitialProperties(proprietes));
    if (!m_objet) {
        m_erreurs = composant.errorString();
        return;
    }
    // A window root is used as it is and is resized only when taille is valid; an item root gets
    // an owned white window and takes taille too.
    if (auto *fenetre = qobject_cast<QQuickWindow *>(m_objet.get())) {
        m_fenetre = fenetre;
        m_racine = fenetre->contentItem();
        if (m_taille.isValid())
            fenetre->resize(m_taille);
    } else if (auto *item = qobject_cast<QQuickItem *>(m_objet.get())) {
        m_fenetrePropre = std::make_unique<QQuickWindow>();
        m_fenetre = m_fenetrePropre.get();
        m_fenetre->setColor(Qt::white);
        m_fenetre->resize(m_taille);
        // Parenting the item to the content item is what makes this window draw it; without it the
        // new window would stay empty.
        item->setParentItem(m_fenetre->contentItem());
        item->setSize(m_taille);
        m_racine = item;
    } else {
        m_erreurs = u"la racine n'est ni une fenêtre ni un élément"_s;
        return;
    }
    // The Prise is made only on success, so afficher, attendreUneImage and capturer all fail for a
    // scene whose creation failed.
    m_prise = std::make_unique<Prise>(m_fenetre, QString());
}

bool Scene::attendreUneImage()
{
    return m_prise && m_prise->attendreUneImage();
}

bool Scene::afficher()
{
    return m_prise && m_prise->afficher();
}

QImage Scene::capturer()
{
    if (!m_fenetre || !attendreUneImage())
        return {};
    return m_fenetre->grabWindow();
}

QString Scene::enregistrer(const QString &zone, const QString &nom)
{
    const QImage image = capturer();
    if (image.isNull())
        return {};
    const QString chemin = dossierCaptures(zone) + u'/' + nom + u".png"_s;
    return image.save(chemin, "PNG") ? chemin : QString();
}

Prise::Prise(QQuickWindow *fenetre, QString zone)
    : m_fenetre(fenetre)
    , m_zone(std::move(zone))
{
    // Each swapped frame increments m_images. The window is the connection's context, so the
    // connection ends with the window, and the destructor cuts it if the Prise goes first, because
    // the lambda holds this.
    if (m_fenetre)
        m_suivi = QObject::connect(m_fenetre, &QQuickWindow::frameSwapped, m_fenetre, [this] { ++m_images; });
}

Prise::~Prise()
{
    QObject::disconnect(m_suivi);
}

bool Prise::afficher()
{
    if (!m_fenetre)
        return false;
    // At the top left of the screen, the pointer at the bottom right: no control is hovered.
    m_fenetre->setPosition(0, 0);
    if (QScreen *ecran = m_fenetre->screen())
        QCursor::setPos(ecran, ecran->geometry().bottomRight());
    m_fenetre->show();
    // Active, so that its shortcuts work as in front of the user.
    m_fenetre->requestActivate();
    // Exposure and activation get ten seconds each, and then one fresh frame must arrive.
    return QTest::qWaitForWindowExposed(m_fenetre, 10000) && QTest::qWaitForWindowActive(m_fenetre, 10000)
        && attendreUneImage();
}

bool Prise::attendreUneImage()
{
    // update() asks for a frame even when nothing changed, so the count goes up once the scene
    // redraws. For example, at 7 frames the wait ends when the 8th is swapped, or fails after 5
    // seconds.
    const int avant = m_images;
    m_fenetre->update();
    return QTest::qWaitFor([&] { return m_images > avant; }, 5000);
}

QImage Prise::enregistrer(const QString &nom)
{
    if (!attendreUneImage())
        return {};
    const QImage image = m_fenetre->grabWindow();
    if (!image.save(dossierCaptures(m_zone) + u'/' + nom + u".png"_s, "PNG"))
        return {};
    return image;
}

std::unique_ptr<Scene> montrerKit(Composition &maison, const QByteArray &qml, QSize taille)
{
    // The caller's QML is appended after the two imports, so it starts with its root object. The
    // scene is returned even on failure.
    auto scene = Scene::depuisTexte(maison, "import QtQuick\nimport Ilvaren.Kit\n" + qml, taille);
    if (!scene->erreurs().isEmpty())
        qWarning().noquote() << scene->erreurs();
    else if (!scene->afficher())
        qWarning("la scène ne s'affiche pas");
    return scene;
}

namespace {

void parcourir(QObject *objet, const std::function<bool(QObject *)> &visiter)
{
    // A visitor that returns false prunes only that object's subtree. trouver's visitor returns
    // false once it has a match, so every later call returns at once.
    if (!objet || !visiter(objet))
        return;
    // Items hold their visual children apart from their QObject children.
    if (auto *item = qobject_cast<QQuickItem *>(objet)) {
        for (QQuickItem *enfant : item->childItems())
            parcourir(enfant, visiter);
    }
    for (QObject *enfant : objet->children()) {
        // QQuickItem children are skipped here, so an item is reached only through the visual
        // tree.
        if (!qobject_cast<QQuickItem *>(enfant))
            parcourir(enfant, visiter);
    }
}

QPoint versPixels(const QImage &image, QPointF point)
{
    // Logical points are scaled by the image's pixel ratio, floored, then clamped into the image.
    // At ratio 2, (10.4, 3.7) lands on pixel (20, 7), and a point past the right edge lands on the
    // last column.
    const qreal echelle = image.devicePixelRatio();
    return {std::clamp(int(std::floor(point.x() * echelle)), 0, image.width() - 1),
            std::clamp(int(std::floor(point.y() * echelle)), 0, image.height() - 1)};
}

} // namespace

QObject *trouver(QObject *racine, const QString &objectName)
{
    QObject *trouve = nullptr;
    parcourir(racine, [&](QObject *objet) {
        if (!trouve && objet->objectName() == objectName)
            trouve = objet;
        return !trouve;
    });
    return trouve;
}

QList<QObject *> trouverTous(QObject *racine, const QString &objectName)
{
    QList<QObject *> trouves;
    parcourir(racine, [&](QObject *objet) {
        // The contains check keeps each object in the list once.
        if (objet->objectName() == objectName && !trouves.contains(objet))
            trouves.append(objet);
        return true;
    });
    return trouves;
}

QQuickItem *trouverTexte(QObject *racine, const QString &texte)
{
    QQuickItem *trouve = nullptr;
    parcourir(racine, [&](QObject *objet) {
        auto *item = qobject_cast<QQuickItem *>(objet);
        // Only visible items whose text matches exactly are taken, and the first in walk order
        // wins.
        if (!trouve && item && item->isVisible() && item->property("text").toString() == texte)
            trouve = item;
        return !trouve;
    });
    return trouve;
}

QRectF rectDansFenetre(const QQuickItem *item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

QStringList motsCoupes(const QQuickItem *texte)
{
    QStringList coupes;
    // A wrapMode of 0 means no wrapping, where a word cannot be cut, so nothing is reported.
    if (!texte || texte->property("wrapMode").toInt() == 0)
        return coupes;
    const QFontMetricsF mesure(texte->property("font").value<QFont>());
    // The room for text is the item's width less its left and right padding. With a width of 100
    // and no padding, a word measuring 100.4 passes and one measuring 100.6 is reported.
    const qreal largeur = texte->width() - texte->property("leftPadding").toReal()
        - texte->property("rightPadding").toReal();
    const QStringList mots = texte->property("text").toString().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    for (const QString &mot : mots) {
        // Half a pixel for the rounding of the layout's positions.
        if (mesure.horizontalAdvance(mot) > largeur + 0.5)
            coupes.append(mot);
    }
    return coupes;
}

QPointF centre(const QQuickItem *item)
{
    return rectDansFenetre(item).center();
}

QColor pixel(const QImage &image, QPointF point)
{
    if (image.isNull())
        return {};
    return image.pixelColor(versPixels(image, point));
}

QColor moyenne(const QImage &image, const QRectF &zone)
{
    // Both corners map to pixels that are included, so QRectF(0, 0, 10, 10) at ratio 1 averages 11
    // by 11 pixels. When no pixel is counted, the result is an invalid colour.
    const QPoint debut = versPixels(image, zone.topLeft());
    const QPoint fin = versPixels(image, zone.bottomRight());
    double r = 0, v = 0, b = 0;
    int nombre = 0;
    for (int y = debut.y(); y <= fin.y(); ++y) {
        for (int x = debut.x(); x <= fin.x(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            v += c.green();
            b += c.blue();
            ++nombre;
        }
    }
    if (nombre == 0)
        return {};
    return QColor(int(std::lround(r / nombre)), int(std::lround(v / nombre)), int(std::lround(b / nombre)));
}

bool proches(const QColor &a, const QColor &b, int tolerance)
{
    // Red, green and blue must each be within the tolerance, and alpha is ignored: at 3, (100,
    // 100, 100) and (103, 97, 100) are close, but (104, 100, 100) is not.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

double clarte(const QColor &couleur)
{
    // Each channel is linearised from sRGB, then weighted 0.2126, 0.7152 and 0.0722. A grey of 0.5
    // in every channel gives about 0.214.
    auto lineaire = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lineaire(couleur.redF()) + 0.7152 * lineaire(couleur.greenF()) + 0.0722 * lineaire(couleur.blueF());
}

int pixelsDifferents(const QImage &image, const QRectF &zone, const QColor &fond, int tolerance)
{
    // This uses the same inclusive pixel rectangle as moyenne, so both edges of the zone are
    // counted.
    const QPoint debut = versPixels(image, zone.topLeft());
    const QPoint fin = versPixels(image, zone.bottomRight());
    int nombre = 0;
    for (int y = debut.y(); y <= fin.y(); ++y) {
        for (int x = debut.x(); x <= fin.x(); ++x) {
            if (!proches(image.pixelColor(x, y), fond, tolerance))
                ++nombre;
        }
    }
    return nombre;
}

} // namespace Ilvaren::Tests
