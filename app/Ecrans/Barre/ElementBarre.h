#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace Ilvaren {

// The status item as the desktop shows it: an icon, a tooltip, a name for assistive
// technologies, and a click. Tests give their own.
class ElementBarre
{
public:
    virtual ~ElementBarre();

    virtual void poserIcone(const QIcon &icone) = 0;
    virtual QString infobulle() const = 0;
    virtual void poserInfobulle(const QString &texte) = 0;
    virtual QString nomAccessible() const = 0;
    virtual void poserNomAccessible(const QString &texte) = 0;
    // Where the desktop draws the item, in screen coordinates; empty when it does not tell.
    virtual QRect geometrie() const = 0;

    // Run for each primary click on the item.
    std::function<void()> auClic;
};

// QSystemTrayIcon: a StatusNotifierItem where a host runs on the session bus, an XEmbed tray
// icon otherwise. Neither has a name for assistive technologies apart from the tooltip, which
// hosts read out: the name is kept, and the tooltip says the same.
class ElementBarreSysteme : public ElementBarre
{
public:
    ElementBarreSysteme();
    ~ElementBarreSysteme() override;

    void poserIcone(const QIcon &icone) override;
    QString infobulle() const override;
    void poserInfobulle(const QString &texte) override;
    QString nomAccessible() const override { return m_nomAccessible; }
    void poserNomAccessible(const QString &texte) override { m_nomAccessible = texte; }
    QRect geometrie() const override;

    static int appelsAuSysteme();

private:
    std::unique_ptr<QSystemTrayIcon> m_icone;
    QString m_nomAccessible;
};

} // namespace Ilvaren
