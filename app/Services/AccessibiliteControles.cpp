#include "AccessibiliteControles.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQuickItem>

namespace Ilvaren {

namespace {

// Set while the interface that Qt Quick gives a control is being made: our factory then steps
// aside, so the query reaches the factory of Qt Quick.
bool g_enConstruction = false;

// Everything as Qt Quick's own interface of the control says it, but the disabled state, read
// from the item. Qt Quick's interface stays registered under its own id (its children and
// events find ours through the object), and goes with this one.
class ControleAccessible : public QAccessibleInterface
{
public:
    ControleAccessible(QQuickItem *item, QAccessibleInterface *quick)
        : m_item(item)
        , m_quick(quick)
        , m_idQuick(QAccessible::uniqueId(quick))
    {
        m_suivi = QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State change;
            change.disabled = true;
            QAccessibleStateChangeEvent evenement(item, change);
            QAccessible::updateAccessibility(&evenement);
        });
    }

    ~ControleAccessible() override
    {
        QObject::disconnect(m_suivi);
        QAccessible::deleteAccessibleInterface(m_idQuick);
    }

    bool isValid() const override { return m_item && m_quick->isValid(); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override { return m_quick->window(); }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return m_quick->relations(match);
    }
    QAccessibleInterface *focusChild() const override { return m_quick->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_quick->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_quick->parent(); }
    QAccessibleInterface *child(int index) const override { return m_quick->child(index); }
    int childCount() const override { return m_quick->childCount(); }
    int indexOfChild(const QAccessibleInterface *enfant) const override { return m_quick->indexOfChild(enfant); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value && m_item) {
            if (const QVariant valeur = m_item->property("valeurAccessible"); valeur.isValid())
                return valeur.toString();
        }
        return m_quick->text(t);
    }
    void setText(QAccessible::Text t, const QString &texte) override { m_quick->setText(t, texte); }
    QRect rect() const override { return m_quick->rect(); }
    QAccessible::Role role() const override
    {
        if (m_item) {
            if (const QVariant role = m_item->property("roleAccessible"); role.isValid())
                return static_cast<QAccessible::Role>(role.toInt());
        }
        return m_quick->role();
    }
    QAccessible::State state() const override
    {
        QAccessible::State etat = m_quick->state();
        if (m_item && !m_item->isEnabled()) {
            etat.disabled = true;
            etat.focusable = false;
        }
        return etat;
    }
    QColor foregroundColor() const override { return m_quick->foregroundColor(); }
    QColor backgroundColor() const override { return m_quick->backgroundColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override { return m_quick->interface_cast(type); }
    void virtual_hook(int id, void *donnees) override { m_quick->virtual_hook(id, donnees); }

private:
    QPointer<QQuickItem> m_item;
    QAccessibleInterface *m_quick;
    QAccessible::Id m_idQuick;
    QMetaObject::Connection m_suivi;
};

QAccessibleInterface *fabrique(const QString &, QObject *objet)
{
    if (g_enConstruction || !objet || !objet->inherits("QQuickControl"))
        return nullptr;
    g_enConstruction = true;
    QAccessibleInterface *quick = QAccessible::queryAccessibleInterface(objet);
    g_enConstruction = false;
    if (!quick)
        return nullptr;
    return new ControleAccessible(static_cast<QQuickItem *>(objet), quick);
}

} // namespace

void installerAccessibiliteControles()
{
    // The last factory installed is asked first: ours goes to the end each time.
    QAccessible::removeFactory(fabrique);
    QAccessible::installFactory(fabrique);
}

} // namespace Ilvaren
