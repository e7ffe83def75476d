#pragma once

#include "FormeLaque.h"

#include <QImage>

namespace Ilvaren {

namespace Ombres {

// A Gaussian blur of standard deviation `sigma` pixels over an alpha mask, made of three box
// blurs in each direction. The mask keeps its size: leave a margin of 3 σ around what it holds.
void flouter(QImage &masque, qreal sigma);

} // namespace Ombres

// The soft shadow of a kit shape. The item is larger than the shape by `debord` on each side
// (the blur spills out), so it is laid out around its shape: x = shape.x − debord + decalage.x,
// and so on; the Ombre type of the module does that. `flou` is the shadow's radius, taken as
// the Gaussian's standard deviation.
class OmbreLaque : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FormeLaque::Forme forme READ forme WRITE setForme NOTIFY apparenceChangee)
    Q_PROPERTY(qreal rayon READ rayon WRITE setRayon NOTIFY apparenceChangee)
    Q_PROPERTY(QColor couleur READ couleur WRITE setCouleur NOTIFY apparenceChangee)
    Q_PROPERTY(qreal flou READ flou WRITE setFlou NOTIFY apparenceChangee)
    Q_PROPERTY(qreal debord READ debord NOTIFY apparenceChangee)

public:
    explicit OmbreLaque(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;

    FormeLaque::Forme forme() const noexcept { return m_forme; }
    void setForme(FormeLaque::Forme forme);
    qreal rayon() const noexcept { return m_rayon; }
    void setRayon(qreal rayon);
    QColor couleur() const { return m_couleur; }
    void setCouleur(const QColor &couleur);
    qreal flou() const noexcept { return m_flou; }
    void setFlou(qreal flou);
    qreal debord() const;

Q_SIGNALS:
    void apparenceChangee();

private:
    FormeLaque::Forme m_forme = FormeLaque::RectangleArrondi;
    qreal m_rayon = 0;
    QColor m_couleur = Qt::transparent;
    qreal m_flou = 0;
};

} // namespace Ilvaren
