#pragma once

#include "Apparence.h"
#include "Composition.h"
#include "L10n.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Screens rendered on the test's own X server, captured as PNG files under
// <build>/captures/<area>/ and read back: their object tree and their pixels.
namespace Ilvaren::Tests {

// The look of a capture: the desktop's appearance and the interface language.
struct Ambiance {
    Apparence::Valeurs apparence{Schema::clair, false, false, false};
    Language langue = Language::fr;

    // A file-name piece: "jour-fr", "nuit-en-contraste-mouvement"...
    QString nom() const;

    static Ambiance jour(Language langue = Language::fr) { return {{Schema::clair, false, false, false}, langue}; }
    static Ambiance nuit(Language langue = Language::fr) { return {{Schema::sombre, false, false, false}, langue}; }
};

// Forces the appearance and the language of a composition's services; retablirAmbiance() gives
// the desktop's appearance and the "auto" language back.
void appliquer(Composition &maison, const Ambiance &ambiance);
void retablirAmbiance(Composition &maison);

// <build>/captures/<area>, made when missing.
QString dossierCaptures(const QString &zone);

// A window of the application as the user sees it: shown at the top left, the pointer away,
// active, and read back once it has drawn.
class Prise
{
public:
    // Its captures go to <build>/captures/<zone>/.
    Prise(QQuickWindow *fenetre, QString zone);
    ~Prise();

    Prise(const Prise &) = delete;
    Prise &operator=(const Prise &) = delete;

    bool afficher();
    // Waits (a few seconds at most) until the window has drawn one more frame.
    bool attendreUneImage();
    // Written to <build>/captures/<zone>/<nom>.png; the image, null on failure.
    QImage enregistrer(const QString &nom);

private:
    QQuickWindow *m_fenetre;
    QString m_zone;
    QMetaObject::Connection m_suivi;
    int m_images = 0;
};

// One QML scene in a window of its own: a component whose root is a window, or an item that
// gets a window of `taille`. Its engine reads the objects of `maison` (Composition::equiper).
class Scene
{
public:
    static std::unique_ptr<Scene> depuisFichier(Composition &maison, const QString &chemin, QSize taille,
                                                const QVariantMap &proprietes = {});
    static std::unique_ptr<Scene> depuisTexte(Composition &maison, const QByteArray &qml, QSize taille,
                                              const QVariantMap &proprietes = {});
    ~Scene();

    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Empty when the component was made; otherwise what went wrong.
    const QString &erreurs() const noexcept [[clang::lifetimebound]] { return m_erreurs; }
    QQuickWindow *fenetre() const noexcept { return m_fenetre; }
    QQuickItem *racine() const noexcept { return m_racine; }
    QQmlEngine &moteur() const noexcept [[clang::lifetimebound]] { return *m_moteur; }

    // Shows the window and waits (a few seconds at most) until it has drawn a frame.
    bool afficher();
    // Waits (a few seconds at most) until the window has drawn one more frame: layouts done,
    // what a click or a key changed is on screen.
    bool attendreUneImage();
    // Waits for one more frame, then reads the window back.
    QImage capturer();
    // The capture written to <build>/captures/<area>/<name>.png; its path, empty on failure.
    QString enregistrer(const QString &zone, const QString &nom);

private:
    Scene(Composition &maison, QSize taille);
    void creer(const QUrl &adresse, const QByteArray *texte, const QVariantMap &proprietes);

    QSize m_taille;
    std::unique_ptr<QQmlEngine> m_moteur;
    std::unique_ptr<QObject> m_objet;
    std::unique_ptr<QQuickWindow> m_fenetrePropre;
    QQuickWindow *m_fenetre = nullptr;
    QQuickItem *m_racine = nullptr;
    QString m_erreurs;
    std::unique_ptr<Prise> m_prise;
};

// A scene of QML text that imports QtQuick and Ilvaren.Kit, shown; what went wrong is warned.
std::unique_ptr<Scene> montrerKit(Composition &maison, const QByteArray &qml, QSize taille);

// The object tree under `racine` (items and their QML children).
QObject *trouver(QObject *racine, const QString &objectName);
QList<QObject *> trouverTous(QObject *racine, const QString &objectName);
// The first visible item whose "text" property is exactly `texte`.
QQuickItem *trouverTexte(QObject *racine, const QString &texte);
// The item's rectangle in its window's coordinates.
QRectF rectDansFenetre(const QQuickItem *item);
// The words of a wrapping text item that its width cannot hold, so that a line breaks inside
// them: none when every line of it ends between two words.
QStringList motsCoupes(const QQuickItem *texte);
// The point at the middle of the item, in its window's coordinates.
QPointF centre(const QQuickItem *item);

// Pixels, at points in logical coordinates (the device pixel ratio is taken care of).
QColor pixel(const QImage &image, QPointF point);
QColor moyenne(const QImage &image, const QRectF &zone);
bool proches(const QColor &a, const QColor &b, int tolerance = 3);
// Relative luminance, 0 (black) to 1 (white).
double clarte(const QColor &couleur);
// How many pixels of the zone differ from `fond` by more than the tolerance.
int pixelsDifferents(const QImage &image, const QRectF &zone, const QColor &fond, int tolerance = 3);

} // namespace Ilvaren::Tests
