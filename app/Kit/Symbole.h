#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QtQml/qqml.h>

namespace Ilvaren {

// The symbol images of the screens: our own SVG drawings, one file per symbol name
// ("magnifyingglass", "xmark.circle.fill"...), drawn in black with their cut-outs in white,
// and tinted when drawn: black gives the colour, white gives nothing.
namespace Symboles {

enum class Graisse { normale, moyenne, demiGrasse, grasse };

// The resource of a symbol name; nothing for a name that is not made of lower-case letters,
// digits and dots.
QString ressource(const QString &nom);
bool existe(const QString &nom);

// The symbol tinted with `couleur` (its alpha included) in an image of `pixels`; a null image
// for an unknown name. The lines of the drawing thicken with the weight.
QImage image(const QString &nom, const QColor &couleur, QSize pixels, Graisse graisse = Graisse::normale);

} // namespace Symboles

// A symbol drawn in its item's square, the side being the font size it stands for.
class Symbole : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nom READ nom WRITE setNom NOTIFY apparenceChangee)
    Q_PROPERTY(QColor couleur READ couleur WRITE setCouleur NOTIFY apparenceChangee)
    Q_PROPERTY(Graisse graisse READ graisse WRITE setGraisse NOTIFY apparenceChangee)

public:
    enum Graisse { Normale, Moyenne, DemiGrasse, Grasse };
    Q_ENUM(Graisse)

    explicit Symbole(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;

    QString nom() const { return m_nom; }
    void setNom(const QString &nom);
    QColor couleur() const { return m_couleur; }
    void setCouleur(const QColor &couleur);
    Graisse graisse() const noexcept { return m_graisse; }
    void setGraisse(Graisse graisse);

Q_SIGNALS:
    void apparenceChangee();

private:
    QString m_nom;
    QColor m_couleur = Qt::black;
    Graisse m_graisse = Normale;
};

// The application's icon, drawn at its item's size. Drawn here rather than by an Image: the
// first Image of a process loads every image format plug-in the system has, which the
// welcome window would wait for.
class IconeIlvaren : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit IconeIlvaren(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;
};

} // namespace Ilvaren
