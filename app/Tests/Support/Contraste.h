#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace Ilvaren {
class Apparence;
}

// How readable the texts of a rendered scene are, measured on its captured pixels: the colour of
// each text against what lies behind it, by the ratio of their relative luminances.
namespace Ilvaren::Tests {

// (L1 + 0.05) / (L2 + 0.05) of two opaque colours, the lighter over the darker: 1 to 21.
double rapportContraste(const QColor &a, const QColor &b);

// What a text must reach: 4.5, or 3 for large text (24 px and more, or 18.66 px and more in bold).
double seuilContraste(qreal pixels, bool gras);

struct MesureTexte {
    QString texte;
    // The QML file that declares the item ("NomApp.qml"), and its colour as declared.
    QString source;
    QColor declaree;
    // As drawn: the text's colour over its background, and the background.
    QColor encre;
    QColor fond;
    double rapport = 0;
    double seuil = 4.5;
    QRectF cadre;
    qreal pixels = 0;
    bool gras = false;

    bool lisible() const { return rapport >= seuil; }
    QString decrire() const;
};

// Every visible and enabled text item under `racine` (Text, Label, text fields) drawn in `image`, the
// window's grab: its background is the colour just around its box, its colour the declared
// one laid over that background with the item's opacity, or, when that colour is nowhere in the
// box (a gradient, an effect), the pixels that stand furthest from the background.
QList<MesureTexte> mesurerTextes(QQuickItem *racine, const QImage &image);

// The texts of a capture below their threshold, each compared with the table of the ones known to
// be; every text is printed. Answers a description of the texts below their threshold that the
// table does not name (empty when there is none). `zone` and `capture` are the capture's folder
// and file name ("fenetres", "accueil-nuit-de-contraste").
QString contrastesInattendus(const Apparence &apparence, QQuickItem *racine, const QImage &image, const QString &zone,
                             const QString &capture);

// Checks the capture as it is, then once more under increased contrast when it was taken without
// it (that capture is written beside the first one, named with "-contraste"), and gives the
// appearance back. What contrastesInattendus() answers for both, joined.
QString verifierContrastes(Apparence &apparence, QQuickWindow *fenetre, const QImage &image, const QString &zone,
                           const QString &capture);

} // namespace Ilvaren::Tests
