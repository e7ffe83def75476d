#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace Ilvaren {

namespace Formes {

enum class Forme { rectangleArrondi, capsule };

// A rounded rectangle whose corners flow into the edges without a jump in curvature
// (continuous corners): each corner is a superellipse arc that starts about 1.53 × `rayon`
// from the corner and passes where a circular corner of `rayon` would pass on the diagonal.
// With no room for that, it falls back to the circular corner.
QPainterPath rectangleContinu(const QRectF &rect, qreal rayon);

// The shape inside `rect`: a capsule has semicircular ends on its shorter side.
QPainterPath chemin(Forme forme, const QRectF &rect, qreal rayon);

// The same shape moved inside its edge by `retrait` on every side, its radius reduced alike:
// an outline of width w drawn on the path with retrait w / 2 lies inside the original edge.
QPainterPath cheminInterieur(Forme forme, const QRectF &rect, qreal rayon, qreal retrait);

} // namespace Formes

// A filled and outlined shape of the kit: a solid colour or a linear gradient (in unit
// coordinates of the shape's box), and an outline drawn inside its edge.
class FormeLaque : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Forme forme READ forme WRITE setForme NOTIFY apparenceChangee)
    Q_PROPERTY(qreal rayon READ rayon WRITE setRayon NOTIFY apparenceChangee)
    Q_PROPERTY(QColor couleur READ couleur WRITE setCouleur NOTIFY apparenceChangee)
    // Gradient stops: as many colours as positions (0 to 1); none gives the solid colour.
    Q_PROPERTY(QVariantList couleurs READ couleurs WRITE setCouleurs NOTIFY apparenceChangee)
    Q_PROPERTY(QVariantList positions READ positions WRITE setPositions NOTIFY apparenceChangee)
    Q_PROPERTY(QPointF debut READ debut WRITE setDebut NOTIFY apparenceChangee)
    Q_PROPERTY(QPointF fin READ fin WRITE setFin NOTIFY apparenceChangee)
    Q_PROPERTY(QColor contour READ contour WRITE setContour NOTIFY apparenceChangee)
    Q_PROPERTY(qreal largeurContour READ largeurContour WRITE setLargeurContour NOTIFY apparenceChangee)

public:
    enum Forme { RectangleArrondi, Capsule };
    Q_ENUM(Forme)

    explicit FormeLaque(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;

    Forme forme() const noexcept { return m_forme; }
    void setForme(Forme forme);
    qreal rayon() const noexcept { return m_rayon; }
    void setRayon(qreal rayon);
    QColor couleur() const { return m_couleur; }
    void setCouleur(const QColor &couleur);
    QVariantList couleurs() const { return m_couleurs; }
    void setCouleurs(const QVariantList &couleurs);
    QVariantList positions() const { return m_positions; }
    void setPositions(const QVariantList &positions);
    QPointF debut() const noexcept { return m_debut; }
    void setDebut(QPointF debut);
    QPointF fin() const noexcept { return m_fin; }
    void setFin(QPointF fin);
    QColor contour() const { return m_contour; }
    void setContour(const QColor &contour);
    qreal largeurContour() const noexcept { return m_largeurContour; }
    void setLargeurContour(qreal largeur);

Q_SIGNALS:
    void apparenceChangee();

private:
    template<class T>
    void poser(T &champ, const T &valeur);

    Forme m_forme = RectangleArrondi;
    qreal m_rayon = 0;
    QColor m_couleur = Qt::transparent;
    QVariantList m_couleurs;
    QVariantList m_positions;
    QPointF m_debut{0, 0};
    QPointF m_fin{0, 1};
    QColor m_contour = Qt::transparent;
    qreal m_largeurContour = 0;
};

} // namespace Ilvaren
