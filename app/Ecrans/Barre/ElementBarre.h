#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace Ilvaren {

class ElementSni;
class HotesBarre;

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
    // Whether the desktop has somewhere to show it; nothing while that is not known yet.
    virtual std::optional<bool> montre() const { return true; }

    // Run for each primary click on the item.
    std::function<void()> auClic;
    // Run when montre() changes.
    std::function<void()> auChangement;
};

// The item on the desktop as it is now, following its hosts as they come and go: a
// StatusNotifierItem of our own while a host for them runs on the session bus, Qt's tray icon
// otherwise, which docks into a plain system tray whenever one takes its selection. Neither has
// a name for assistive technologies apart from the tooltip, which hosts read out: the name is
// kept, and the tooltip says the same.
class ElementBarreSysteme : public ElementBarre
{
public:
    // How long a launch waits for a host before it says that the item cannot be shown: the
    // panels of a session start beside the application.
    static constexpr std::chrono::milliseconds attenteHote{3000};

    explicit ElementBarreSysteme(QDBusConnection bus = QDBusConnection::sessionBus());
    ~ElementBarreSysteme() override;

    void poserIcone(const QIcon &icone) override;
    QString infobulle() const override { return m_infobulle; }
    void poserInfobulle(const QString &texte) override;
    QString nomAccessible() const override { return m_nomAccessible; }
    void poserNomAccessible(const QString &texte) override { m_nomAccessible = texte; }
    QRect geometrie() const override;
    std::optional<bool> montre() const override;

    // The StatusNotifierItem while a host runs; null otherwise.
    const ElementSni *sni() const noexcept { return m_sni.get(); }

    static int appelsAuSysteme();

private:
    void choisir();
    void cliquer();

    QDBusConnection m_bus;
    std::unique_ptr<HotesBarre> m_hotes;
    std::unique_ptr<ElementSni> m_sni;
    std::unique_ptr<QSystemTrayIcon> m_plateau;
    QTimer m_attente;
    std::optional<QIcon> m_icone;
    QString m_infobulle;
    QString m_nomAccessible;
    std::optional<bool> m_montre;
};

} // namespace Ilvaren
