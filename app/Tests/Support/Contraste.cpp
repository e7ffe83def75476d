#include "Contraste.h"

#include "Apparence.h"
#include "Captures.h"

#include <QFileInfo>
#include <QFont>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

namespace {

// The texts known to stay below their threshold: the capture's folder, its appearance ("jour",
// "nuit", each with "-contraste" under increased contrast), the file that declares the text and
// its declared colour (#aarrggbb, or "mesurée" for a text drawn without one). A text that falls
// below its threshold and is not here fails its capture.
struct Connu {
    QStringView zone;
    QStringView ambiance;
    QStringView source;
    QStringView couleur;
};

constexpr Connu connus[] = {
    // The search field's prompt: the search field's secondary text at 0.8 over the white panel,
    // 3.54:1 by day, with or without increased contrast.
    {u"barre", u"jour", u"ChampRecherche.qml", u"#cc5b6b86"},
    {u"barre", u"jour-contraste", u"ChampRecherche.qml", u"#cc5b6b86"},
    {u"fenetre", u"jour", u"ChampRecherche.qml", u"#cc5b6b86"},
    {u"fenetre", u"jour-contraste", u"ChampRecherche.qml", u"#cc5b6b86"},
};

int composante(int texte, int fond, double alpha)
{
    return int(std::lround(texte * alpha + fond * (1 - alpha)));
}

QColor poser(const QColor &texte, const QColor &fond, double alpha)
{
    return QColor(composante(texte.red(), fond.red(), alpha), composante(texte.green(), fond.green(), alpha),
                  composante(texte.blue(), fond.blue(), alpha));
}

int ecart(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

bool estTexte(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// The item's opacity as drawn: its own times its ancestors'.
double opaciteEffective(const QQuickItem *item)
{
    double opacite = 1;
    for (const QQuickItem *i = item; i; i = i->parentItem())
        opacite *= i->opacity();
    return opacite;
}

// What of the text's box is drawn: inside the window and inside every ancestor that clips.
QRectF zoneVisible(const QQuickItem *item)
{
    QRectF zone = item->mapRectToScene(item->boundingRect());
    for (const QQuickItem *i = item->parentItem(); i; i = i->parentItem()) {
        if (i->clip())
            zone &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    }
    if (const QQuickWindow *fenetre = item->window())
        zone &= QRectF(0, 0, fenetre->width(), fenetre->height());
    return zone;
}

QString sourceDe(const QQuickItem *item)
{
    const QQmlContext *contexte = qmlContext(item);
    return contexte ? QFileInfo(contexte->baseUrl().path()).fileName() : QString();
}

QString ambianceDe(const Apparence &apparence)
{
    const Apparence::Valeurs &valeurs = apparence.valeurs();
    QString nom = valeurs.schema == Schema::sombre ? u"nuit"_s : u"jour"_s;
    if (valeurs.contrasteAccru)
        nom += u"-contraste"_s;
    return nom;
}

QString couleurDeCle(const MesureTexte &m)
{
    return m.declaree.isValid() ? m.declaree.name(QColor::HexArgb) : u"mesurée"_s;
}

bool attendreUneImage(QQuickWindow *fenetre)
{
    // The frame is counted on the render thread's signal, which may arrive after the wait.
    const auto images = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection suivi
        = QObject::connect(fenetre, &QQuickWindow::frameSwapped, fenetre, [images] { ++*images; });
    fenetre->update();
    const bool vue = QTest::qWaitFor([&images] { return *images > 0; }, 5000);
    QObject::disconnect(suivi);
    return vue;
}

} // namespace

double rapportContraste(const QColor &a, const QColor &b)
{
    const double la = clarte(a);
    const double lb = clarte(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double seuilContraste(qreal pixels, bool gras)
{
    // 18 pt and 14 pt, at 96 pixels per 72 points.
    return pixels >= 24 - 0.01 || (gras && pixels >= 18.66) ? 3.0 : 4.5;
}

QString MesureTexte::decrire() const
{
    return u"« %1 » (%2, %3) : %4 sur %5, %6:1 pour %7:1 (%8 px%9, à %10,%11)"_s.arg(texte.left(60), source,
                                                                                    declaree.isValid() ? declaree.name(QColor::HexArgb) : u"sans couleur"_s,
                                                                                    encre.name(), fond.name())
        .arg(rapport, 0, 'f', 2)
        .arg(seuil, 0, 'f', 1)
        .arg(pixels, 0, 'f', 1)
        .arg(gras ? u" gras"_s : QString())
        .arg(cadre.x())
        .arg(cadre.y());
}

QList<MesureTexte> mesurerTextes(QQuickItem *racine, const QImage &image)
{
    QList<MesureTexte> mesures;
    if (!racine || image.isNull())
        return mesures;
    const qreal echelle = image.devicePixelRatio();
    QList<QQuickItem *> aVoir{racine};
    while (!aVoir.isEmpty()) {
        QQuickItem *item = aVoir.takeFirst();
        if (!item->isVisible())
            continue;
        aVoir.append(item->childItems());
        const QString texte = item->property("text").toString().trimmed();
        const double opacite = opaciteEffective(item);
        // A disabled control owes no contrast: it is drawn faded on purpose.
        if (!estTexte(item) || texte.isEmpty() || opacite < 0.05 || !item->isEnabled())
            continue;
        const QRectF zone = zoneVisible(item);
        const QRect pixels = QRectF(zone.topLeft() * echelle, zone.size() * echelle).toAlignedRect()
                                 & image.rect();
        if (pixels.width() < 2 || pixels.height() < 4)
            continue;

        // The background: what lies just around the box, where no glyph reaches, by the median
        // of each component (a gradient behind the text gives its middle colour).
        const QRect autour = pixels.adjusted(-2, -2, 2, 2) & image.rect();
        QList<int> rouges, verts, bleus;
        for (int y = autour.top(); y <= autour.bottom(); ++y) {
            for (int x = autour.left(); x <= autour.right(); ++x) {
                if (pixels.contains(x, y) && autour != pixels)
                    continue;
                const QRgb p = image.pixel(x, y);
                rouges.append(qRed(p));
                verts.append(qGreen(p));
                bleus.append(qBlue(p));
            }
        }
        const auto mediane = [](QList<int> &valeurs) {
            std::ranges::nth_element(valeurs, valeurs.begin() + valeurs.size() / 2);
            return valeurs.at(valeurs.size() / 2);
        };
        const QColor fond(mediane(rouges), mediane(verts), mediane(bleus));

        MesureTexte mesure;
        mesure.texte = texte;
        mesure.source = sourceDe(item);
        mesure.fond = fond;
        mesure.cadre = zone;
        const QFont police = item->property("font").value<QFont>();
        mesure.pixels = police.pixelSize() > 0 ? police.pixelSize() : police.pointSizeF() * 96.0 / 72.0;
        mesure.gras = police.weight() >= QFont::Bold;
        mesure.seuil = seuilContraste(mesure.pixels, mesure.gras);

        // The pixels that are not the background, the furthest from it first.
        QList<std::pair<double, QRgb>> encre;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (ecart(p, fond) > 24)
                    encre.append({rapportContraste(p, fond), p.rgb()});
            }
        }
        // Nothing of it on screen: covered, or scrolled away under something opaque.
        if (encre.isEmpty())
            continue;

        const QColor declaree = item->property("color").value<QColor>();
        if (declaree.isValid()) {
            mesure.declaree = declaree;
            const QColor posee = poser(declaree, fond, declaree.alphaF() * opacite);
            const bool dessinee = std::ranges::any_of(encre, [&](const auto &e) { return ecart(QColor(e.second), posee) <= 32; });
            if (dessinee)
                mesure.encre = posee;
        }
        if (!mesure.encre.isValid()) {
            // A fifth of the glyphs' pixels, the cores of their strokes.
            std::ranges::sort(encre, std::greater{}, &std::pair<double, QRgb>::first);
            const qsizetype coeur = std::max<qsizetype>(1, encre.size() / 5);
            double r = 0, v = 0, b = 0;
            for (qsizetype i = 0; i < coeur; ++i) {
                r += qRed(encre[i].second);
                v += qGreen(encre[i].second);
                b += qBlue(encre[i].second);
            }
            mesure.encre = QColor(int(std::lround(r / coeur)), int(std::lround(v / coeur)), int(std::lround(b / coeur)));
        }
        mesure.rapport = rapportContraste(mesure.encre, fond);
        mesures.append(mesure);
    }
    return mesures;
}

QString contrastesInattendus(const Apparence &apparence, QQuickItem *racine, const QImage &image, const QString &zone,
                             const QString &capture)
{
    const QString ambiance = ambianceDe(apparence);
    QStringList inattendus;
    for (const MesureTexte &m : mesurerTextes(racine, image)) {
        if (m.lisible())
            continue;
        const QString couleur = couleurDeCle(m);
        const bool connu = std::ranges::any_of(connus, [&](const Connu &c) {
            return c.zone == zone && c.ambiance == ambiance && c.source == m.source && c.couleur == couleur;
        });
        qInfo().noquote() << u"contraste %1/%2 %3: %4"_s.arg(zone, capture, connu ? u"(connu) "_s : QString(), m.decrire());
        if (!connu)
            inattendus.append(u"%1/%2 : {u\"%1\", u\"%3\", u\"%4\", u\"%5\"} %6"_s.arg(zone, capture, ambiance, m.source,
                                                                                  couleur, m.decrire()));
    }
    return inattendus.join(u'\n');
}

QString verifierContrastes(Apparence &apparence, QQuickWindow *fenetre, const QImage &image, const QString &zone,
                           const QString &capture)
{
    QString inattendus = contrastesInattendus(apparence, fenetre->contentItem(), image, zone, capture);
    if (apparence.valeurs().contrasteAccru)
        return inattendus;
    apparence.forcerContraste(true);
    if (!attendreUneImage(fenetre))
        return inattendus + u"\n%1/%2 : pas d'image sous contraste accru"_s.arg(zone, capture);
    const QImage accru = fenetre->grabWindow();
    accru.save(dossierCaptures(zone) + u'/' + capture + u"-contraste.png"_s, "PNG");
    const QString sousContraste = contrastesInattendus(apparence, fenetre->contentItem(), accru, zone, capture + u"-contraste"_s);
    apparence.forcerContraste(false);
    attendreUneImage(fenetre);
    if (!sousContraste.isEmpty())
        inattendus += (inattendus.isEmpty() ? QString() : u"\n"_s) + sousContraste;
    return inattendus;
}

} // namespace Ilvaren::Tests
