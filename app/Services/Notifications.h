#pragma once

#include "L10n.h"
#include "ModeLancement.h"

#include "Installees/ComparateurVersions.h"
#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroTask>

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Ilvaren {

class AppSettings;
class CentreNotifications;

// What one notification says, and the identifier that names it.
struct TexteNotification {
    QString titre;
    QString corps;
    QString id;

    bool operator==(const TexteNotification &) const = default;
};

namespace Notifier {

inline constexpr QStringView idMiseAJourIlvaren = u"ilvaren.miseAJour";

} // namespace Notifier

namespace Annonces {

// While the notifications setting is on, the store's announcements become notifications;
// otherwise the store announces to no one. The handler reads the setting again at each
// announcement and sends through the centre that `centre` gives at that moment.
void brancher(Tessolin::VaviVaVidStore &store, AppSettings &reglages, std::function<CentreNotifications *()> centre);

// The notification of an announcement in a language; nothing for an empty list.
std::optional<TexteNotification> texte(const Tessolin::AnnonceMiseAJour &annonce, Language langue);

// The installed and the new version as a notification shows them.
Tessolin::FormatVersions::Paire versions(const Tessolin::Nouveaute &nouveaute);

} // namespace Annonces

// Whether notifications may be shown, numbered as the system's raw statuses, plus the state of
// a session where no notification server answers.
enum class StatutNotifications { nonDetermine, refuse, autorise, provisoire, ephemere, aucunServeur };

struct RequeteNotification {
    QString id;
    QString titre;
    QString corps;

    bool operator==(const RequeteNotification &) const = default;
};

// Why a notification could not be added or permission asked; its description goes to the journal.
class ErreurNotification : public std::runtime_error
{
public:
    explicit ErreurNotification(const QString &description);
    const QString &description() const noexcept [[clang::lifetimebound]] { return m_description; }

private:
    QString m_description;
};

// The system's side of notifications.
class SystemeNotifications
{
public:
    virtual ~SystemeNotifications() = default;

    virtual QCoro::Task<StatutNotifications> statut() = 0;
    // True when the user grants permission. Throws ErreurNotification when it cannot be asked.
    virtual QCoro::Task<bool> demanderAccord() = 0;
    // Shows the notification now. Throws ErreurNotification.
    virtual QCoro::Task<> ajouter(RequeteNotification requete) = 0;
    // Removes the notification with this identifier, shown or on its way.
    virtual void retirer(const QString &id) = 0;

    // Told the identifier of each notification the user clicks.
    std::function<void(const QString &id)> auClic;
};

// Routes a click: the application's own new version ("ilvaren.miseAJour") to
// `auClicMiseAJourIlvaren`, any other notification to `auClic`.
class DelegueNotifications
{
public:
    DelegueNotifications(std::function<void()> auClic, std::function<void()> auClicMiseAJourIlvaren);

    void recevoir(const QString &id) const;

private:
    std::function<void()> m_auClic;
    std::function<void()> m_auClicMiseAJourIlvaren;
};

class CentreNotifications
{
public:
    virtual ~CentreNotifications() = default;

    // Routes clicks from now on. Called at the start of the launch.
    virtual void installer() = 0;
    // Asks for permission, journals a refusal or a failure, then runs `puis`.
    virtual void demanderAutorisation(std::function<void()> puis) = 0;
    virtual void envoyer(const QString &titre, const QString &corps, const QString &id) = 0;
    virtual void retirer(const QString &id) = 0;
};

// Sends each notification once its status is known and journals every failure. A withdrawal
// while a send waits cancels it, or removes what the send added.
class CentreSysteme : public QObject, public CentreNotifications
{
    Q_OBJECT

public:
    // `journal` takes the lines of refusals and failures; clicks go to `delegue` once installed.
    CentreSysteme(std::shared_ptr<SystemeNotifications> systeme, std::function<void(const QString &)> journal,
                  DelegueNotifications delegue, ModeLancement mode, QObject *parent = nullptr);

    const DelegueNotifications delegue;
    std::shared_ptr<SystemeNotifications> systeme;
    std::function<void(const QString &)> journal;
    // Clicks are routed only in a run that reaches the notification server.
    ModeLancement mode;
    // How many times each identifier was withdrawn; only grows.
    QHash<QString, int> retraits;
    // The task of the last send.
    std::optional<QCoro::Task<>> derniereTache;

    void installer() override;
    void demanderAutorisation(std::function<void()> puis) override;
    void envoyer(const QString &titre, const QString &corps, const QString &id) override;
    void retirer(const QString &id) override;

private:
    // The journal's words for a status that does not allow sending.
    static QString texte(StatutNotifications statut);

    static QCoro::Task<> envoyerQuandPermis(QPointer<CentreSysteme> centre, std::shared_ptr<SystemeNotifications> systeme,
                                           RequeteNotification requete, int retraitsNotes);
    static QCoro::Task<> demander(QPointer<CentreSysteme> centre, std::shared_ptr<SystemeNotifications> systeme,
                                  std::function<void()> puis);
};

// The desktop's notification server (org.freedesktop.Notifications) on a bus. Notifications
// are "authorised" when a server answers. A body goes with its markup escaped to a server that
// reads markup in bodies; titles are sent as plain text. Sending again under an identifier
// replaces what the server shows for it. In a run that does not reach the server it sends
// nothing and reads as refused.
class SystemeReel : public QObject, public SystemeNotifications
{
    Q_OBJECT

public:
    // `journal` takes the line of a click or a closing that cannot be followed.
    SystemeReel(QDBusConnection bus, ModeLancement mode, const std::function<void(const QString &)> &journal,
                QObject *parent = nullptr);

    QCoro::Task<StatutNotifications> statut() override;
    QCoro::Task<bool> demanderAccord() override;
    QCoro::Task<> ajouter(RequeteNotification requete) override;
    void retirer(const QString &id) override;

private Q_SLOTS:
    void actionInvoquee(uint idServeur, const QString &action);
    void notificationFermee(uint idServeur, uint raison);

private:
    QDBusConnection m_bus;
    ModeLancement m_mode;
    // The number the server gave to the notification shown under each identifier.
    QHash<QString, uint> m_idsServeur;
};

} // namespace Ilvaren
