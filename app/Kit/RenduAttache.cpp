/*
 * Gives each QML object an attached Rendu that resolves whether it draws without glass and which
 * surface form it uses. The constructor hooks appearance changes and parent changes, suivreParent
 * binds to the parent item's own attached object, and recalculer merges the explicit value with
 * the inherited one. A change on a container therefore travels down the item tree one level at a
 * time.
 */
#include "RenduAttache.h"

#include "Apparence.h"
#include "ObjetsQml.h"

#include <QQuickItem>

namespace Ilvaren {

RenduAttache::RenduAttache(QObject *objet)
    : QObject(objet)
    , m_item(qobject_cast<QQuickItem *>(objet))
    , m_apparence(ObjetsQml::pour<Apparence>(objet))
{
    if (m_apparence)
        connect(m_apparence, &Apparence::changee, this, &RenduAttache::recalculer);
    if (m_item)
        connect(m_item, &QQuickItem::parentChanged, this, &RenduAttache::suivreParent);
    suivreParent();
}

RenduAttache *RenduAttache::qmlAttachedProperties(QObject *objet)
{
    return new RenduAttache(objet);
}

RenduAttache *RenduAttache::de(QObject *objet)
{
    // Asking with create set gives the parent an attached object even when its QML never used
    // Rendu, so inheritance passes through plain containers.
    return qobject_cast<RenduAttache *>(qmlAttachedPropertiesObject<RenduAttache>(objet, true));
}

void RenduAttache::setSansVerre(bool sansVerre)
{
    m_explicite = sansVerre;
    recalculer();
}

void RenduAttache::effacerSansVerre()
{
    m_explicite.reset();
    recalculer();
}

void RenduAttache::suivreParent()
{
    // The old parent's link goes first, or its changes would keep recomputing this object after a
    // reparenting.
    disconnect(m_liaisonParent);
    m_parent = nullptr;
    if (m_item && m_item->parentItem()) {
        m_parent = de(m_item->parentItem());
        if (m_parent)
            m_liaisonParent = connect(m_parent, &RenduAttache::sansVerreChanged, this, &RenduAttache::recalculer);
    }
    recalculer();
}

void RenduAttache::recalculer()
{
    const bool effectif = m_explicite.value_or(m_parent ? m_parent->sansVerre() : false);
    const RenduLaque forme = choisirRendu({VersionSysteme::courante(), effectif,
                                           m_apparence && m_apparence->transparenceReduite(),
                                           m_apparence && m_apparence->contrasteAccru()});
    // Signals go out only for real changes, which stops the cascade at children whose result stays
    // the same.
    const bool sansVerreChange = effectif != m_effectif;
    const bool formeChange = forme != m_forme;
    m_effectif = effectif;
    m_forme = forme;
    if (sansVerreChange)
        Q_EMIT sansVerreChanged();
    if (formeChange)
        Q_EMIT formeChanged();
}

} // namespace Ilvaren
