/*
 * Draws a blurred shadow of a rounded rectangle or capsule: paint fills the shape into an alpha
 * mask at device resolution, blurs it with flouter, then uses the mask to cut a solid fill of the
 * colour. flouter runs three box blurs, each along the rows and then the columns, with widths from
 * largeursBoites. Every setter only emits apparenceChangee, which the constructor ties to
 * update().
 */
#include "OmbreLaque.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ilvaren {

namespace Ombres {

namespace {

// Widths of three successive box blurs whose sum approaches a Gaussian of σ.
std::array<int, 3> largeursBoites(qreal sigma)
{
    const qreal ideale = std::sqrt(12 * sigma * sigma / 3 + 1);
    int basse = int(std::floor(ideale));
    if (basse % 2 == 0)
        --basse;
    const int haute = basse + 2;
    // Worked for σ = 2: ideale is √17 ≈ 4.12, basse becomes 3 after the odd step, haute 5, and m =
    // round(−24 / −16) = 2, so the widths are 3, 3, 5.
    const qreal m = std::round((12 * sigma * sigma - 3 * basse * basse - 12 * basse - 9) / (-4 * basse - 4));
    std::array<int, 3> largeurs{};
    for (int i = 0; i < 3; ++i)
        largeurs[std::size_t(i)] = std::max(1, i < m ? basse : haute);
    return largeurs;
}

// One running-sum box blur of radius `r` along a line of `n` values spaced by `pas`.
void boite(uchar *ligne, int n, int pas, int r, std::vector<int> &tampon)
{
    if (r <= 0 || n <= 0)
        return;
    // The line is copied first because it is written in place while later sums still need its
    // original values.
    tampon.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        tampon[std::size_t(i)] = ligne[i * pas];
    const int largeur = 2 * r + 1;
    int somme = 0;
    // Positions outside the line count as 0, so values fade toward its ends.
    auto valeur = [&](int i) { return (i < 0 || i >= n) ? 0 : tampon[std::size_t(i)]; };
    for (int i = -r; i <= r; ++i)
        somme += valeur(i);
    for (int i = 0; i < n; ++i) {
        // Rounded mean: with r = 1 over 0, 255, 0, the first output is (255 + 1) / 3 = 85.
        ligne[i * pas] = uchar((somme + largeur / 2) / largeur);
        somme += valeur(i + r + 1) - valeur(i - r);
    }
}

} // namespace

void flouter(QImage &masque, qreal sigma)
{
    if (sigma <= 0.01 || masque.isNull())
        return;
    Q_ASSERT(masque.format() == QImage::Format_Alpha8);
    std::vector<int> tampon;
    const int largeur = masque.width();
    const int hauteur = masque.height();
    // Rows may be padded, so a column steps by bytesPerLine rather than by width.
    const int pasLigne = int(masque.bytesPerLine());
    for (const int boiteLargeur : largeursBoites(sigma)) {
        const int r = (boiteLargeur - 1) / 2;
        for (int y = 0; y < hauteur; ++y)
            boite(masque.scanLine(y), largeur, 1, r, tampon);
        uchar *debut = masque.bits();
        for (int x = 0; x < largeur; ++x)
            boite(debut + x, hauteur, pasLigne, r, tampon);
    }
}

} // namespace Ombres

OmbreLaque::OmbreLaque(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &OmbreLaque::apparenceChangee, this, [this] { update(); });
}

qreal OmbreLaque::debord() const
{
    // Three σ plus one pixel, so flou 2 gives 7.
    return std::ceil(3 * m_flou) + 1;
}

void OmbreLaque::setForme(FormeLaque::Forme forme)
{
    if (m_forme == forme)
        return;
    m_forme = forme;
    Q_EMIT apparenceChangee();
}

void OmbreLaque::setRayon(qreal rayon)
{
    if (m_rayon == rayon)
        return;
    m_rayon = rayon;
    Q_EMIT apparenceChangee();
}

void OmbreLaque::setCouleur(const QColor &couleur)
{
    if (m_couleur == couleur)
        return;
    m_couleur = couleur;
    Q_EMIT apparenceChangee();
}

void OmbreLaque::setFlou(qreal flou)
{
    // Negative values are clamped before the comparison, so setting −1 while flou is 0 emits
    // nothing.
    flou = std::max(qreal(0), flou);
    if (m_flou == flou)
        return;
    m_flou = flou;
    Q_EMIT apparenceChangee();
}

void OmbreLaque::paint(QPainter *peintre)
{
    if (m_couleur.alpha() == 0)
        return;
    const qreal echelle = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize taille(int(std::ceil(width() * echelle)), int(std::ceil(height() * echelle)));
    const qreal marge = debord();
    // The shape is inset by debord in item coordinates; the mask painter's scale maps it onto
    // device pixels.
    const QRectF forme(marge, marge, width() - 2 * marge, height() - 2 * marge);
    if (taille.isEmpty() || forme.isEmpty())
        return;

    QImage masque(taille, QImage::Format_Alpha8);
    masque.fill(0);
    {
        QPainter dessin(&masque);
        dessin.setRenderHint(QPainter::Antialiasing);
        dessin.scale(echelle, echelle);
        dessin.setPen(Qt::NoPen);
        dessin.setBrush(Qt::black);
        const auto type = m_forme == FormeLaque::Capsule ? Formes::Forme::capsule : Formes::Forme::rectangleArrondi;
        dessin.drawPath(Formes::chemin(type, forme, m_rayon));
    }
    // The mask is in device pixels, so σ scales too: flou 2 at a ratio of 2 blurs with σ 4.
    Ombres::flouter(masque, m_flou * echelle);

    QImage ombre(taille, QImage::Format_ARGB32_Premultiplied);
    ombre.fill(m_couleur);
    {
        QPainter teinte(&ombre);
        // DestinationIn keeps the colour with its alpha multiplied by the mask's, leaving
        // everything outside the blurred shape transparent.
        teinte.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        teinte.drawImage(0, 0, masque);
    }
    peintre->drawImage(QRectF(0, 0, width(), height()), ombre);
}

} // namespace Ilvaren
