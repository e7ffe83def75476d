#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqml.h>

namespace Ilvaren {

// One line of plain text filled with a left-to-right gradient from `debut` to `fin`, drawn with
// the painter, so that every renderer shows it (Qt Quick's software renderer runs no shader
// effect). Its implicit size is the text's, as a Text item of the same font would have it.
class TexteDegrade : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString texte READ texte WRITE setTexte NOTIFY apparenceChangee)
    Q_PROPERTY(QFont police READ police WRITE setPolice NOTIFY apparenceChangee)
    Q_PROPERTY(QColor debut READ debut WRITE setDebut NOTIFY apparenceChangee)
    Q_PROPERTY(QColor fin READ fin WRITE setFin NOTIFY apparenceChangee)

public:
    explicit TexteDegrade(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;

    QString texte() const { return m_texte; }
    void setTexte(const QString &texte);
    QFont police() const { return m_police; }
    void setPolice(const QFont &police);
    QColor debut() const { return m_debut; }
    void setDebut(const QColor &debut);
    QColor fin() const { return m_fin; }
    void setFin(const QColor &fin);

Q_SIGNALS:
    void apparenceChangee();

private:
    template<class T>
    void poser(T &champ, const T &valeur);
    void mesurer();

    QString m_texte;
    QFont m_police;
    QColor m_debut;
    QColor m_fin;
};

} // namespace Ilvaren
