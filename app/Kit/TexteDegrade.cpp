/*
 * Paints one line of text filled with a horizontal gradient. Every setter goes through poser,
 * which ignores unchanged values, remeasures the implicit size and signals a repaint.
 */
#include "TexteDegrade.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace Ilvaren {

TexteDegrade::TexteDegrade(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &TexteDegrade::apparenceChangee, this, [this] { update(); });
}

template<class T>
void TexteDegrade::poser(T &champ, const T &valeur)
{
    // Equal values return before mesurer, so setting the same value again neither resizes nor
    // repaints.
    if (champ == valeur)
        return;
    champ = valeur;
    mesurer();
    Q_EMIT apparenceChangee();
}

void TexteDegrade::setTexte(const QString &texte)
{
    poser(m_texte, texte);
}

void TexteDegrade::setPolice(const QFont &police)
{
    poser(m_police, police);
}

void TexteDegrade::setDebut(const QColor &debut)
{
    poser(m_debut, debut);
}

void TexteDegrade::setFin(const QColor &fin)
{
    poser(m_fin, fin);
}

void TexteDegrade::mesurer()
{
    const QFontMetricsF mesures(m_police);
    // Rounded up to whole pixels, so a width of 40.2 becomes 41 and the last glyph is not clipped.
    setImplicitSize(std::ceil(mesures.horizontalAdvance(m_texte)), std::ceil(mesures.height()));
}

void TexteDegrade::paint(QPainter *peintre)
{
    if (m_texte.isEmpty() || width() <= 0)
        return;
    // The gradient spans the item's width, not the text's.
    QLinearGradient degrade(0, 0, width(), 0);
    degrade.setColorAt(0, m_debut);
    degrade.setColorAt(1, m_fin);
    peintre->setRenderHint(QPainter::TextAntialiasing);
    peintre->setFont(m_police);
    peintre->setPen(QPen(QBrush(degrade), 0));
    peintre->drawText(QPointF(0, QFontMetricsF(m_police).ascent()), m_texte);
}

} // namespace Ilvaren
