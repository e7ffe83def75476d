/*
 * Builds the kit's shape outlines and paints them in a QML item. rectangleContinu traces each
 * corner as a superellipse arc made of short line segments, or gives a plain rectangle when the
 * radius is zero; chemin chooses between that and a capsule. FormeLaque keeps its look in
 * properties whose setters go through poser, which emits apparenceChangee only on a real change.
 * The constructor ties that signal to update(), so paint runs again: it fills the path with the
 * gradient or the solid colour, then strokes the inset outline.
 */
#include "FormeLaque.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ilvaren {

namespace Formes {

namespace {

// How far from the corner a continuous corner begins, in radii.
constexpr qreal etendue = 1.528;
constexpr int pointsParCoin = 24;

// One corner from the point on the first edge to the point on the second, around `coin`;
// `versA` and `versB` are unit vectors from the corner along each edge.
void ajouterCoin(QPainterPath &chemin, QPointF coin, QPointF versA, QPointF versB, qreal s, qreal n)
{
    // Superellipse |u|^n + |v|^n = 1 centred s from the corner along both edges.
    const QPointF centre = coin + (versA + versB) * s;
    // Each corner gives 25 points: i = 0 yields u = 1, v = 0, so the point is coin + versA·s on
    // edge A, and i = 24 yields coin + versB·s on edge B.
    for (int i = 0; i <= pointsParCoin; ++i) {
        const qreal t = (std::numbers::pi / 2) * i / pointsParCoin;
        const qreal u = std::pow(std::cos(t), 2 / n);
        const qreal v = std::pow(std::sin(t), 2 / n);
        // t = 0 lies on edge A (s from the corner), t = π/2 on edge B.
        const QPointF point = centre - versB * (u * s) - versA * (v * s);
        // The first lineTo of each corner also draws the straight edge from the previous corner's
        // last point.
        chemin.lineTo(point);
    }
}

} // namespace

QPainterPath rectangleContinu(const QRectF &rect, qreal rayon)
{
    QPainterPath chemin;
    if (rect.isEmpty())
        return chemin;
    const qreal demi = std::min(rect.width(), rect.height()) / 2;
    // The radius is clamped to half the shorter side; zero or less leaves square corners.
    rayon = std::clamp(rayon, qreal(0), demi);
    if (rayon <= 0) {
        chemin.addRect(rect);
        return chemin;
    }
    // Example: rayon 10 gives s = 15.28, unless half the shorter side is smaller.
    const qreal s = std::min(etendue * rayon, demi);
    // Where a circular corner of `rayon` crosses the diagonal, seen from the corner.
    const qreal cible = rayon * (std::numbers::sqrt2 - 1);
    const qreal rapport = 1 - cible / (std::numbers::sqrt2 * s);
    // At t = π/4 the arc lies s·√2·(1 − 2^(−1/n)) from the corner. Setting that equal to cible
    // gives n = −1/log2(rapport). With rayon 10 and s 15.28, rapport ≈ 0.808 and n ≈ 3.26. When
    // demi caps s at rayon, rapport is 1/√2 and n = 2, a quarter circle.
    const qreal n = std::max(qreal(2), -1 / std::log2(rapport));

    const QPointF droite(1, 0), gauche(-1, 0), bas(0, 1), haut(0, -1);
    // The path starts on the top edge, s from the top-left corner, and runs clockwise on screen.
    // The last corner ends at that same point, so closeSubpath adds no extra segment.
    chemin.moveTo(rect.left() + s, rect.top());
    ajouterCoin(chemin, rect.topRight(), gauche, bas, s, n);
    ajouterCoin(chemin, rect.bottomRight(), haut, gauche, s, n);
    ajouterCoin(chemin, rect.bottomLeft(), droite, haut, s, n);
    ajouterCoin(chemin, rect.topLeft(), bas, droite, s, n);
    chemin.closeSubpath();
    return chemin;
}

QPainterPath chemin(Forme forme, const QRectF &rect, qreal rayon)
{
    if (forme == Forme::capsule) {
        QPainterPath capsule;
        // A capsule ignores rayon: its radius is half the shorter side, so the shorter ends are
        // semicircles.
        const qreal demi = std::min(rect.width(), rect.height()) / 2;
        capsule.addRoundedRect(rect, demi, demi);
        return capsule;
    }
    return rectangleContinu(rect, rayon);
}

QPainterPath cheminInterieur(Forme forme, const QRectF &rect, qreal rayon, qreal retrait)
{
    const QRectF interieur = rect.adjusted(retrait, retrait, -retrait, -retrait);
    // Example: rect 100 × 40, rayon 12, retrait 1 gives a 98 × 38 rectangle at (1, 1) with radius
    // 11.
    return chemin(forme, interieur, std::max(qreal(0), rayon - retrait));
}

} // namespace Formes

namespace {

Formes::Forme versForme(FormeLaque::Forme forme)
{
    return forme == FormeLaque::Capsule ? Formes::Forme::capsule : Formes::Forme::rectangleArrondi;
}

} // namespace

FormeLaque::FormeLaque(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Every property shares this one signal, so any change schedules a repaint.
    connect(this, &FormeLaque::apparenceChangee, this, [this] { update(); });
}

template<class T>
void FormeLaque::poser(T &champ, const T &valeur)
{
    // Unchanged values emit nothing, so assigning the same value from QML causes no repaint.
    if (champ == valeur)
        return;
    champ = valeur;
    Q_EMIT apparenceChangee();
}

void FormeLaque::setForme(Forme forme)
{
    poser(m_forme, forme);
}

void FormeLaque::setRayon(qreal rayon)
{
    poser(m_rayon, rayon);
}

void FormeLaque::setCouleur(const QColor &couleur)
{
    poser(m_couleur, couleur);
}

void FormeLaque::setCouleurs(const QVariantList &couleurs)
{
    poser(m_couleurs, couleurs);
}

void FormeLaque::setPositions(const QVariantList &positions)
{
    poser(m_positions, positions);
}

void FormeLaque::setDebut(QPointF debut)
{
    poser(m_debut, debut);
}

void FormeLaque::setFin(QPointF fin)
{
    poser(m_fin, fin);
}

void FormeLaque::setContour(const QColor &contour)
{
    poser(m_contour, contour);
}

void FormeLaque::setLargeurContour(qreal largeur)
{
    poser(m_largeurContour, largeur);
}

void FormeLaque::paint(QPainter *peintre)
{
    const QRectF rect(0, 0, width(), height());
    if (rect.isEmpty())
        return;
    peintre->setRenderHint(QPainter::Antialiasing);
    peintre->setPen(Qt::NoPen);

    const QPainterPath forme = Formes::chemin(versForme(m_forme), rect, m_rayon);
    // Stops pair colours with positions by index; entries past the shorter list are ignored.
    const qsizetype arrets = std::min(m_couleurs.size(), m_positions.size());
    if (arrets > 0) {
        // debut and fin are in unit coordinates, scaled to the item's size; the default
        // (0,0)→(0,1) runs top to bottom.
        QLinearGradient degrade(QPointF(m_debut.x() * rect.width(), m_debut.y() * rect.height()),
                                QPointF(m_fin.x() * rect.width(), m_fin.y() * rect.height()));
        for (qsizetype i = 0; i < arrets; ++i)
            degrade.setColorAt(std::clamp(m_positions.at(i).toReal(), 0.0, 1.0), m_couleurs.at(i).value<QColor>());
        peintre->setBrush(degrade);
        peintre->drawPath(forme);
    } else if (m_couleur.alpha() > 0) {
        peintre->setBrush(m_couleur);
        peintre->drawPath(forme);
    }

    if (m_largeurContour > 0 && m_contour.alpha() > 0) {
        peintre->setBrush(Qt::NoBrush);
        peintre->setPen(QPen(m_contour, m_largeurContour));
        // The pen is centred on the path, so insetting by half its width keeps the whole outline
        // inside the item.
        peintre->drawPath(Formes::cheminInterieur(versForme(m_forme), rect, m_rayon, m_largeurContour / 2));
    }
}

} // namespace Ilvaren
