#pragma once

#include "Apparence.h"
#include "RenduLaque.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

#include <optional>

class QQuickItem;

namespace Ilvaren {

namespace RenduLaqueQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(RenduLaque)

// RenduLaque as QML names it, value for value.
enum Valeur {
    Verre = static_cast<int>(RenduLaque::verre),
    Matiere = static_cast<int>(RenduLaque::matiere),
    Opaque = static_cast<int>(RenduLaque::opaque),
};
Q_ENUM_NS(Valeur)

} // namespace RenduLaqueQml

// The rendering of the kit's translucent surfaces for one item and its subtree:
//     Rendu.sansVerre: true       on a container makes every kit component inside it opaque;
//     Rendu.sansVerre             read by a component, the value of its nearest ancestor that
//                                 set one (false when none did);
//     Rendu.forme                 the form the component draws, from the system version,
//                                 sansVerre and the appearance, recomputed as they change.
class RenduAttache : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Rendu)
    QML_UNCREATABLE("Rendu est une propriété attachée.")
    QML_ATTACHED(RenduAttache)
    Q_PROPERTY(bool sansVerre READ sansVerre WRITE setSansVerre RESET effacerSansVerre NOTIFY sansVerreChanged)
    Q_PROPERTY(Ilvaren::RenduLaqueQml::Valeur forme READ formeQml NOTIFY formeChanged)

public:
    explicit RenduAttache(QObject *objet);

    static RenduAttache *qmlAttachedProperties(QObject *objet);
    // The attached object of an item, made when it has none yet.
    static RenduAttache *de(QObject *objet);

    bool sansVerre() const noexcept { return m_effectif; }
    void setSansVerre(bool sansVerre);
    void effacerSansVerre();

    RenduLaque forme() const noexcept { return m_forme; }
    RenduLaqueQml::Valeur formeQml() const noexcept { return RenduLaqueQml::Valeur(int(m_forme)); }

Q_SIGNALS:
    void sansVerreChanged();
    void formeChanged();

private:
    void suivreParent();
    void recalculer();

    QQuickItem *m_item = nullptr;
    // The appearance of the item's engine; none for an item no engine made.
    QPointer<const Apparence> m_apparence;
    std::optional<bool> m_explicite;
    QPointer<RenduAttache> m_parent;
    QMetaObject::Connection m_liaisonParent;
    bool m_effectif = false;
    RenduLaque m_forme = RenduLaque::matiere;
};

} // namespace Ilvaren
