/*
 * Loads the symbol SVGs from resources, scales their stroke widths for a weight and caches the
 * text per name and weight. Each drawing is rendered to an image and recoloured, with black taken
 * as coverage. Symbole paints that image at the window's device pixel ratio and repaints on any
 * property change, while IconeIlvaren renders the application icon SVG at its own size.
 */
#include "Symbole.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace Symboles {

namespace {

qreal facteurTrait(Graisse graisse)
{
    switch (graisse) {
    case Graisse::normale:
        break;
    case Graisse::moyenne:
        return 1.1;
    case Graisse::demiGrasse:
        return 1.22;
    case Graisse::grasse:
        return 1.38;
    }
    return 1;
}

// The drawing with its line widths scaled for the weight.
QByteArray dessinPourGraisse(const QByteArray &dessin, Graisse graisse)
{
    const qreal facteur = facteurTrait(graisse);
    // At normal weight the bytes come back untouched, with no regex pass.
    if (facteur == 1)
        return dessin;
    // Only widths of plain digits and dots directly inside double quotes match; a width with a
    // unit or inside a style attribute stays as it is.
    static const QRegularExpression trait(u"stroke-width=\"([0-9.]+)\""_s);
    QString texte = QString::fromUtf8(dessin);
    QString resultat;
    qsizetype depuis = 0;
    auto correspondances = trait.globalMatch(texte);
    while (correspondances.hasNext()) {
        const auto c = correspondances.next();
        resultat += QStringView(texte).sliced(depuis, c.capturedStart() - depuis);
        // At grasse, stroke-width="2" becomes stroke-width="2.76".
        resultat += u"stroke-width=\""_s + QString::number(c.captured(1).toDouble() * facteur) + u'"';
        depuis = c.capturedEnd();
    }
    // The text after the last match, or the whole text when nothing matched.
    resultat += QStringView(texte).sliced(depuis);
    return resultat.toUtf8();
}

// Drawings are read once and shared by every window, whose scene graphs may draw on threads
// of their own; each drawing gets a renderer of its own, which is cheap for these small files.
QByteArray dessin(const QString &nom, Graisse graisse)
{
    static QMutex verrou;
    static QHash<QString, QByteArray> dessins;
    const QString fichier = ressource(nom);
    // Invalid names return before the lock is taken and never enter the cache.
    if (fichier.isEmpty())
        return {};
    // The weight is in the key, so each weight of a name keeps its own scaled text.
    const QString cle = nom + u'/' + QString::number(int(graisse));
    QMutexLocker garde(&verrou);
    if (const auto trouve = dessins.constFind(cle); trouve != dessins.cend())
        return *trouve;
    QByteArray texte;
    QFile source(fichier);
    if (source.open(QIODevice::ReadOnly))
        texte = dessinPourGraisse(source.readAll(), graisse);
    dessins.insert(cle, texte);
    return texte;
}

} // namespace

QString ressource(const QString &nom)
{
    // For example "xmark.circle.fill" passes, while "a..b", ".a" or "Loupe" do not.
    static const QRegularExpression valide(u"^[a-z0-9]+(\\.[a-z0-9]+)*$"_s);
    if (!valide.match(nom).hasMatch())
        return {};
    return u":/ilvaren/symboles/"_s + nom + u".svg"_s;
}

bool existe(const QString &nom)
{
    const QString fichier = ressource(nom);
    return !fichier.isEmpty() && QFile::exists(fichier);
}

QImage image(const QString &nom, const QColor &couleur, QSize pixels, Graisse graisse)
{
    if (pixels.isEmpty())
        return {};
    const QByteArray texte = dessin(nom, graisse);
    if (texte.isEmpty())
        return {};
    QSvgRenderer rendu(texte);
    if (!rendu.isValid())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        // The drawing fills the whole image rectangle of the requested pixel size.
        rendu.render(&peintre, QRectF(QPointF(0, 0), pixels));
    }
    // Black is the symbol, white its cut-outs: the coverage is the alpha less the lightness.
    const QRgb teinte = couleur.rgba();
    const int alpha = qAlpha(teinte);
    for (int y = 0; y < image.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = ligne[x];
            const int clarte = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            // Pixels are premultiplied: opaque black gives 255, opaque white 0, a half-covered
            // white edge (128,128,128,128) also 0. A tint of alpha 128 halves every result.
            const int couverture = std::clamp(qAlpha(p) - clarte, 0, 255) * alpha / 255;
            // The tint is premultiplied back because the image format requires it.
            ligne[x] = qPremultiply(qRgba(qRed(teinte), qGreen(teinte), qBlue(teinte), couverture));
        }
    }
    return image;
}

} // namespace Symboles

Symbole::Symbole(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &Symbole::apparenceChangee, this, [this] { update(); });
}

void Symbole::setNom(const QString &nom)
{
    // An equal value returns early, so neither the warning nor the repaint repeats.
    if (m_nom == nom)
        return;
    m_nom = nom;
    // An unknown name is kept and only warned about; it paints nothing because image returns a
    // null image for it.
    if (!nom.isEmpty() && !Symboles::existe(nom))
        qWarning("Symbole inconnu : %s", qUtf8Printable(nom));
    Q_EMIT apparenceChangee();
}

void Symbole::setCouleur(const QColor &couleur)
{
    if (m_couleur == couleur)
        return;
    m_couleur = couleur;
    Q_EMIT apparenceChangee();
}

void Symbole::setGraisse(Graisse graisse)
{
    if (m_graisse == graisse)
        return;
    m_graisse = graisse;
    Q_EMIT apparenceChangee();
}

void Symbole::paint(QPainter *peintre)
{
    // Without a window the ratio is 1; at ratio 2 a 16.5-point item is drawn from a 33-pixel
    // image, with ceil rounding fractions up.
    const qreal echelle = window() ? window()->effectiveDevicePixelRatio() : 1;
    const QSize pixels(int(std::ceil(width() * echelle)), int(std::ceil(height() * echelle)));
    // The item's Graisse and the namespace's Graisse are converted by integer value, so their
    // orders must match.
    const QImage dessin = Symboles::image(m_nom, m_couleur, pixels, Symboles::Graisse(int(m_graisse)));
    if (!dessin.isNull())
        peintre->drawImage(QRectF(0, 0, width(), height()), dessin);
}

IconeIlvaren::IconeIlvaren(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void IconeIlvaren::paint(QPainter *peintre)
{
    const qreal echelle = window() ? window()->effectiveDevicePixelRatio() : 1;
    QImage dessin(int(std::ceil(width() * echelle)), int(std::ceil(height() * echelle)),
                  QImage::Format_ARGB32_Premultiplied);
    // A zero width or height gives a null image, and nothing is drawn.
    if (dessin.isNull())
        return;
    dessin.fill(Qt::transparent);
    {
        QPainter surImage(&dessin);
        QSvgRenderer(u":/ilvaren/com.oranthe.ilvaren.svg"_s).render(&surImage);
    }
    // Smoothing matters because the device-pixel image is scaled down into the item's logical
    // rectangle.
    peintre->setRenderHint(QPainter::SmoothPixmapTransform);
    peintre->drawImage(QRectF(0, 0, width(), height()), dessin);
}

} // namespace Ilvaren
