/*
 * Delivers the application's notifications in three layers. Annonces turns the store's update
 * announcements into translated texts and hooks them into the store. CentreSysteme is what the
 * rest of the application sends through: before each send it reads the permission state and logs a
 * refusal or failure. It also counts withdrawals per id, so a send overtaken by a withdrawal is
 * dropped or undone, and it routes clicks by id. SystemeReel speaks to the desktop's notification
 * server over D-Bus and maps each application id to the server's number, which it uses to replace,
 * close and recognise clicks. ModeLancement keeps test runs off the bus.
 */
#include "Notifications.h"

#include "Reglages.h"
#include "SignalBus.h"

#include <QCoro/QCoroDBusPendingCall>

#include <algorithm>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace Annonces {

using Tessolin::AnnonceMiseAJour;
using Tessolin::Nouveaute;

void brancher(Tessolin::VaviVaVidStore &store, AppSettings &reglages, std::function<CentreNotifications *()> centre)
{
    // Notifications off when brancher runs leave the store with no callback until brancher runs
    // again.
    if (!reglages.notifications()) {
        store.annoncer = nullptr;
        return;
    }
    // The QPointer ends delivery once the settings are destroyed, and the setting is read again
    // for each announcement, since it can change later.
    store.annoncer = [reglages = QPointer<AppSettings>(&reglages), centre = std::move(centre)](
                         const AnnonceMiseAJour &annonce) {
        if (!reglages || !reglages->notifications())
            return;
        const auto notification = texte(annonce, reglages->language());
        if (!notification)
            return;
        // The centre is asked for at each announcement; a null one means nothing is sent.
        if (CentreNotifications *const destination = centre())
            destination->envoyer(notification->titre, notification->corps, notification->id);
    };
}

std::optional<TexteNotification> texte(const AnnonceMiseAJour &annonce, Language langue)
{
    // An update already installed; this case reads `annonce.app()` without a test.
    if (annonce.cas() == AnnonceMiseAJour::Cas::autoFaite) {
        const Tessolin::AppDuMac &app = *annonce.app();
        return TexteNotification{
            choisir(langue, u"Mise à jour faite"_s, u"Update installed"_s, u"Actualización instalada"_s,
                    u"Update installiert"_s),
            choisir(langue, u"%1 est passée en %2"_s, u"%1 is now version %2"_s, u"%1 ya está en la versión %2"_s,
                    u"%1 ist jetzt Version %2"_s)
                .arg(app.nom(), annonce.affichage()),
            u"verEdur.auto."_s + app.cleNotification(),
        };
    }

    const QList<Nouveaute> &nouveautes = annonce.nouveautes();
    // No news gives no notification.
    if (nouveautes.isEmpty())
        return std::nullopt;
    if (nouveautes.size() == 1) {
        const Nouveaute &nouveaute = nouveautes.first();
        const auto paire = versions(nouveaute);
        return TexteNotification{
            choisir(langue, u"Mise à jour disponible"_s, u"Update available"_s, u"Actualización disponible"_s,
                    u"Update verfügbar"_s),
            (langue == Language::fr ? u"%1 : %2 → %3"_s : u"%1: %2 → %3"_s)
                .arg(nouveaute.app.nom(), paire.installee, paire.nouvelle),
            u"verEdur."_s + nouveaute.app.cleNotification(),
        };
    }

    QStringList noms;
    // At most four names: with 6 updates the body is the first four names followed by "…"; with
    // exactly 4 there is no ellipsis.
    for (qsizetype i = 0; i < std::min<qsizetype>(nouveautes.size(), 4); ++i)
        noms.append(nouveautes[i].app.nom());
    return TexteNotification{
        choisir(langue, u"%1 mises à jour disponibles"_s, u"%1 updates available"_s,
                u"%1 actualizaciones disponibles"_s, u"%1 Updates verfügbar"_s)
            .arg(nouveautes.size()),
        noms.join(u", "_s) + (nouveautes.size() >= 5 ? u"…"_s : QString()),
        u"verEdur.plusieurs"_s,
    };
}

Tessolin::FormatVersions::Paire versions(const Nouveaute &nouveaute)
{
    return Tessolin::VaviVaVidStore::versionsAffichees(nouveaute.app, nouveaute.proposee);
}

} // namespace Annonces

ErreurNotification::ErreurNotification(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

DelegueNotifications::DelegueNotifications(std::function<void()> auClic, std::function<void()> auClicMiseAJourIlvaren)
    : m_auClic(std::move(auClic))
    , m_auClicMiseAJourIlvaren(std::move(auClicMiseAJourIlvaren))
{
}

void DelegueNotifications::recevoir(const QString &id) const
{
    // Only the Ilvaren update's id goes to the second handler; every other id, store notices
    // included, goes to the first.
    if (id == Notifier::idMiseAJourIlvaren)
        m_auClicMiseAJourIlvaren();
    else
        m_auClic();
}

CentreSysteme::CentreSysteme(std::shared_ptr<SystemeNotifications> systeme,
                             std::function<void(const QString &)> journal, DelegueNotifications delegue,
                             ModeLancement mode, QObject *parent)
    : QObject(parent)
    , delegue(std::move(delegue))
    , systeme(std::move(systeme))
    , journal(std::move(journal))
    , mode(mode)
{
}

void CentreSysteme::installer()
{
    // In a test run no click callback is installed.
    if (!mode.joindLesNotifications())
        return;
    // A click that arrives after the centre is destroyed is dropped.
    systeme->auClic = [centre = QPointer(this)](const QString &id) {
        if (centre)
            centre->delegue.recevoir(id);
    };
}

void CentreSysteme::demanderAutorisation(std::function<void()> puis)
{
    // The task is not awaited; the QPointer and the shared system keep the coroutine sound across
    // its suspensions.
    demander(QPointer<CentreSysteme>(this), systeme, std::move(puis));
}

QCoro::Task<> CentreSysteme::demander(QPointer<CentreSysteme> centre, std::shared_ptr<SystemeNotifications> systeme,
                                      std::function<void()> puis)
{
    std::optional<QString> ligne;
    try {
        // A false answer is a refusal and a thrown ErreurNotification a failure; each gives one
        // journal line.
        if (!co_await systeme->demanderAccord())
            ligne = u"Notifications : accord refusé par l'utilisateur"_s;
    } catch (const ErreurNotification &erreur) {
        ligne = u"Notifications : demande d'accord en échec ("_s + erreur.description() + u')';
    }
    if (ligne && centre)
        centre->journal(*ligne);
    // `puis` runs whether permission was given, refused or failed, and even once the centre is
    // gone.
    if (puis)
        puis();
}

void CentreSysteme::envoyer(const QString &titre, const QString &corps, const QString &id)
{
    // The withdrawal count for `id` is taken now, 0 for an id never withdrawn; the task is kept in
    // derniereTache.
    derniereTache = envoyerQuandPermis(QPointer<CentreSysteme>(this), systeme, RequeteNotification{id, titre, corps},
                                       retraits.value(id));
}

QCoro::Task<> CentreSysteme::envoyerQuandPermis(QPointer<CentreSysteme> centre,
                                                std::shared_ptr<SystemeNotifications> systeme,
                                                RequeteNotification requete, int retraitsNotes)
{
    const QString id = requete.id;
    const StatutNotifications statut = co_await systeme->statut();
    // A retirer(id) while the status was awaited changes the count, for example 2 noted and 3 now,
    // and the send is dropped.
    if (!centre || centre->retraits.value(id) != retraitsNotes)
        co_return;

    const QString nonEnvoyee = u"Notification « "_s + id + u" » non envoyée : "_s;
    // Any other state, ephemeral included, is logged with texte(statut) and nothing is sent.
    if (statut != StatutNotifications::autorise && statut != StatutNotifications::provisoire) {
        centre->journal(nonEnvoyee + texte(statut));
        co_return;
    }

    std::optional<QString> echec;
    try {
        co_await systeme->ajouter(std::move(requete));
    } catch (const ErreurNotification &erreur) {
        echec = erreur.description();
    }
    // If the centre was destroyed during the send, nothing is logged or checked.
    if (!centre)
        co_return;
    if (echec)
        centre->journal(nonEnvoyee + *echec);
    else if (centre->retraits.value(id) != retraitsNotes)
        systeme->retirer(id);
}

void CentreSysteme::retirer(const QString &id)
{
    // Counted even when nothing is shown yet, so that sends still pending see it.
    ++retraits[id];
    systeme->retirer(id);
}

QString CentreSysteme::texte(StatutNotifications statut)
{
    switch (statut) {
    case StatutNotifications::nonDetermine:
        return u"accord pas encore donné"_s;
    case StatutNotifications::refuse:
        return u"notifications refusées dans Réglages Système"_s;
    case StatutNotifications::aucunServeur:
        return u"aucun serveur de notifications"_s;
    case StatutNotifications::autorise:
    case StatutNotifications::provisoire:
    case StatutNotifications::ephemere:
        break;
    }
    // States with no sentence of their own, such as the ephemeral one, are logged by their number.
    return u"accord dans l'état %1"_s.arg(static_cast<int>(statut));
}

namespace {

const QString serviceNotifications = u"org.freedesktop.Notifications"_s;
const QString cheminNotifications = u"/org/freedesktop/Notifications"_s;
const QString aucunServeur = u"aucun serveur de notifications"_s;

// Every call goes to the same service, object path and interface.
QDBusMessage appel(const QString &methode, const QVariantList &arguments = {})
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceNotifications, cheminNotifications, serviceNotifications, methode);
    message.setArguments(arguments);
    return message;
}

// What the server announces it can do; nothing when no server answers.
QCoro::Task<std::optional<QStringList>> capacites(QDBusConnection bus)
{
    const QDBusPendingCall attente = bus.asyncCall(appel(u"GetCapabilities"_s));
    const QDBusMessage reponse = co_await attente;
    // An error reply, as when no server owns the name, or a reply of another shape means no
    // server.
    if (reponse.type() != QDBusMessage::ReplyMessage || reponse.arguments().size() != 1)
        co_return std::nullopt;
    co_return reponse.arguments().constFirst().toStringList();
}

} // namespace

SystemeReel::SystemeReel(QDBusConnection bus, ModeLancement mode, const std::function<void(const QString &)> &journal,
                         QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_mode(mode)
{
    if (!m_mode.joindLesNotifications())
        return;
    // Naming the service makes the bus deliver only what its owner sends.
    SignalBus::suivre(m_bus, serviceNotifications, cheminNotifications, serviceNotifications, u"ActionInvoked"_s, this,
                      SLOT(actionInvoquee(uint, QString)), journal);
    SignalBus::suivre(m_bus, serviceNotifications, cheminNotifications, serviceNotifications, u"NotificationClosed"_s,
                      this, SLOT(notificationFermee(uint, uint)), journal);
}

QCoro::Task<StatutNotifications> SystemeReel::statut()
{
    if (!m_mode.joindLesNotifications())
        co_return StatutNotifications::refuse;
    const auto annonce = co_await capacites(m_bus);
    // Any answer from a server counts as permission.
    co_return annonce ? StatutNotifications::autorise : StatutNotifications::aucunServeur;
}

QCoro::Task<bool> SystemeReel::demanderAccord()
{
    if (!m_mode.joindLesNotifications())
        co_return false;
    // Servers ask the user nothing: one that answers shows what it is sent.
    if (!co_await capacites(m_bus))
        throw ErreurNotification(aucunServeur);
    co_return true;
}

QCoro::Task<> SystemeReel::ajouter(RequeteNotification requete)
{
    if (!m_mode.joindLesNotifications())
        co_return;
    // The object may be destroyed while suspended, so the bus is copied and `garde` tested before
    // any write.
    const QPointer<SystemeReel> garde(this);
    const QDBusConnection bus = m_bus;
    // An id never sent gives 0, which under the notification specification asks for a new
    // notification rather than a replacement.
    const uint remplace = m_idsServeur.value(requete.id);

    const auto annonce = co_await capacites(bus);
    if (!annonce)
        throw ErreurNotification(aucunServeur);
    // Names and versions come from strangers' bundles: a server that reads markup must not see theirs.
    const QString corps = annonce->contains(u"body-markup"_s) ? requete.corps.toHtmlEscaped() : requete.corps;
    const QVariantMap indications{
        {u"desktop-entry"_s, u"com.oranthe.ilvaren"_s},
        {u"sound-name"_s, u"message-new-instant"_s},
    };
    // The actions list holds one pair, the "default" key and its label; an expiry of -1 leaves the
    // duration to the server.
    const QDBusPendingCall attente = bus.asyncCall(appel(
        u"Notify"_s, {u"Ilvaren"_s, remplace, u"com.oranthe.ilvaren"_s, requete.titre, corps,
                      QStringList{u"default"_s, u"Ilvaren"_s}, indications, -1}));
    const QDBusMessage reponse = co_await attente;
    if (reponse.type() != QDBusMessage::ReplyMessage) {
        // The error's message is preferred, its name used when the message is empty.
        throw ErreurNotification(reponse.errorMessage().isEmpty() ? reponse.errorName() : reponse.errorMessage());
    }
    const QVariantList arguments = reponse.arguments();
    if (arguments.size() != 1 || arguments.constFirst().typeId() != QMetaType::UInt)
        throw ErreurNotification(u"réponse illisible du serveur de notifications"_s);
    // The server's number is kept so the next send with this id replaces the notification and a
    // withdrawal can close it.
    if (garde)
        garde->m_idsServeur.insert(requete.id, arguments.constFirst().toUInt());
}

void SystemeReel::retirer(const QString &id)
{
    if (!m_mode.joindLesNotifications())
        return;
    // An id never sent, already closed or whose send failed sends nothing to the bus.
    const auto trouve = m_idsServeur.constFind(id);
    if (trouve == m_idsServeur.cend())
        return;
    // Sent without waiting for a reply.
    m_bus.send(appel(u"CloseNotification"_s, {*trouve}));
    m_idsServeur.erase(trouve);
}

void SystemeReel::actionInvoquee(uint idServeur, const QString &action)
{
    // Only the default action, a click on the notification itself, counts.
    if (action != u"default")
        return;
    // Other applications' notifications are announced on the same signal.
    const QString id = m_idsServeur.key(idServeur);
    if (!id.isEmpty() && auClic)
        auClic(id);
}

void SystemeReel::notificationFermee(uint idServeur, uint)
{
    // Once the server closes a notification, a later send with its id makes a new one; the close
    // reason is not used.
    m_idsServeur.removeIf([idServeur](const auto &entree) { return entree.value() == idServeur; });
}

} // namespace Ilvaren
