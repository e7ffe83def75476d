/*
 * Paints the window background by stretching one of two 48×48 sampled images over the whole item;
 * the `sombre` property picks the image and each change of it schedules a repaint.
 */
#include "MaillageFond.h"

#include "FondLaque.h"

#include <QPainter>

namespace Ilvaren {

namespace {

// Fine enough that a smooth stretch shows no step at any window size.
constexpr QSize echantillons(48, 48);

const QImage &imageDuMaillage(bool sombre)
{
    // Both statics are built on the first call, whichever scheme asks, and are shared by every
    // item afterwards.
    static const QImage jour = FondLaque::image(FondLaque::jour, echantillons);
    static const QImage nuit = FondLaque::image(FondLaque::nuit, echantillons);
    return sombre ? nuit : jour;
}

} // namespace

MaillageFond::MaillageFond(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void MaillageFond::setSombre(bool sombre)
{
    if (m_sombre == sombre)
        return;
    m_sombre = sombre;
    Q_EMIT sombreChanged();
    update();
}

void MaillageFond::paint(QPainter *peintre)
{
    peintre->setRenderHint(QPainter::SmoothPixmapTransform);
    peintre->drawImage(QRectF(0, 0, width(), height()), imageDuMaillage(m_sombre));
}

} // namespace Ilvaren
