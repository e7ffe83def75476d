#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

namespace Ilvaren {

// The window background's mesh gradient, in the day or the night colours, drawn from a small
// sampled image stretched with smooth scaling.
class MaillageFond : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sombre READ sombre WRITE setSombre NOTIFY sombreChanged)

public:
    explicit MaillageFond(QQuickItem *parent = nullptr);

    void paint(QPainter *peintre) override;

    bool sombre() const noexcept { return m_sombre; }
    void setSombre(bool sombre);

Q_SIGNALS:
    void sombreChanged();

private:
    bool m_sombre = false;
};

} // namespace Ilvaren
