/*
 * Turns the updater's delegate callbacks into a desktop notification in the interface language,
 * and withdraws it once the user attends to the update or the session ends. MisesAJourIlvaren
 * decides from the information dictionary and the launch mode whether this copy may update itself.
 * When it may, it makes the controller once through its factory and routes the controller's
 * results to the application's actions. It raises `revision` on each of the controller's change
 * signals, so that anything bound to `revision` or `controleur` is read again. verifierMaintenant
 * does nothing until demarrer has made a controller.
 */
#include "MisesAJourIlvaren.h"

#include "ActionsApplication.h"
#include "Reglages.h"

using namespace Qt::StringLiterals;

namespace Ilvaren {

DelegueSparkle::DelegueSparkle(const AppSettings &reglages, std::function<CentreNotifications *()> centre)
    : centre(std::move(centre))
    , m_reglages(reglages)
{
}

void DelegueSparkle::standardUserDriverWillHandleShowingUpdate(bool, const MiseAJourIlvaren &miseAJour,
                                                                bool demandeeParLUtilisateur)
{
    // An empty `centre` function gives a null centre, on which vaMontrer returns without sending.
    RappelsMisesAJour::vaMontrer(miseAJour.affichage, demandeeParLUtilisateur, m_reglages, centre ? centre() : nullptr);
}

void DelegueSparkle::standardUserDriverDidReceiveUserAttention(const MiseAJourIlvaren &)
{
    // This and the end of the session both withdraw the same id, so the notification goes however
    // the session ends.
    retirer();
}

void DelegueSparkle::standardUserDriverWillFinishUpdateSession()
{
    retirer();
}

void DelegueSparkle::retirer() const
{
    if (CentreNotifications *const destination = centre ? centre() : nullptr)
        destination->retirer(Notifier::idMiseAJourIlvaren.toString());
}

namespace RappelsMisesAJour {

void vaMontrer(const QString &version, bool demandeeParLUtilisateur, const AppSettings &reglages,
               CentreNotifications *centre)
{
    // A check the user asked for is shown by the updater's own window, so no notification is sent
    // for it.
    if (demandeeParLUtilisateur || !reglages.notifications() || !centre)
        return;
    const TexteNotification notification = texte(version, reglages.language());
    // The id is Notifier::idMiseAJourIlvaren, the one that retirer withdraws and that
    // DelegueNotifications::recevoir sends to the update click handler.
    centre->envoyer(notification.titre, notification.corps, notification.id);
}

TexteNotification texte(const QString &version, Language langue)
{
    // `choisir` picks the French, English, Spanish or German text; with version "2.3" in English
    // the body reads "Ilvaren 2.3 is available. Click to see it."
    return {
        choisir(langue, u"Nouvelle version d'Ilvaren"_s, u"New version of Ilvaren"_s, u"Nueva versión de Ilvaren"_s,
                u"Neue Version von Ilvaren"_s),
        choisir(langue, u"Ilvaren %1 est disponible. Cliquez pour la voir."_s,
                u"Ilvaren %1 is available. Click to see it."_s,
                u"Ilvaren %1 ya está disponible. Haga clic para verla."_s,
                u"Ilvaren %1 ist verfügbar. Zum Ansehen klicken."_s)
            .arg(version),
        Notifier::idMiseAJourIlvaren.toString(),
    };
}

} // namespace RappelsMisesAJour

MisesAJourIlvaren::MisesAJourIlvaren(const AppSettings &reglages, std::function<CentreNotifications *()> centre,
                                     Fabrique fabrique, ActionsApplication &application, QObject *parent)
    : QObject(parent)
    , delegueSparkle(reglages, std::move(centre))
    , fabrique(std::move(fabrique))
    , m_application(application)
{
}

MisesAJourIlvaren::Fabrique MisesAJourIlvaren::fabriqueReelle(std::function<std::shared_ptr<Tessolin::ReseauVaviVaVid>()> reseau,
                                                QSettings &reglages)
{
    // `reglages` is kept as a pointer, so the QSettings must outlive every controller made here;
    // `reseau` is called anew for each controller.
    return [reseau = std::move(reseau), reglages = &reglages](const QVariantMap &infos,
                                                              DeleguePiloteMisesAJour *delegue) {
        ControleurMisesAJour::Configuration configuration;
        // A missing key gives an empty string; demarrer only calls the factory after disponible
        // has checked the feed.
        configuration.flux = infos.value(u"SUFeedURL"_s).toString();
        configuration.versionInstallee = infos.value(u"CFBundleVersion"_s).toString();
        configuration.reseau = reseau();
        configuration.reglages = reglages;
        return std::make_unique<ControleurMisesAJour>(std::move(configuration), delegue);
    };
}

MisesAJourIlvaren::~MisesAJourIlvaren()
{
    // Cuts the controller's connections while every member is still whole; the controller is
    // destroyed after this body, before the QObject base drops its own connections.
    for (const QMetaObject::Connection &observation : std::as_const(m_observations))
        disconnect(observation);
}

bool MisesAJourIlvaren::disponible(const std::optional<QVariantMap> &infos, ModeLancement mode)
{
    if (!infos || !mode.metAJourIlvaren())
        return false;

    const QVariant cle = infos->value(u"SUPublicEDKey"_s);
    // A missing key gives an invalid QVariant and fails here, as does any value that is not a
    // string.
    if (cle.typeId() != QMetaType::QString)
        return false;
    // The standard alphabet with its padding, nothing else inside.
    const QByteArray base64 = cle.toString().trimmed().toLatin1();
    // A 32-byte key encodes to 44 characters (eleven groups of four, the last padded with one
    // '='), so an unpadded form is refused here.
    if (base64.size() % 4 != 0)
        return false;
    const auto decodee = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // Any character outside the alphabet aborts decoding.
    if (!decodee || decodee.decoded.size() != 32)
        return false;

    const QVariant flux = infos->value(u"SUFeedURL"_s);
    return flux.typeId() == QMetaType::QString && flux.toString().startsWith(u"https://");
}

void MisesAJourIlvaren::demarrer(const std::optional<QVariantMap> &infos, ModeLancement mode)
{
    // A second call does nothing, and so does an unavailable copy, whose `controleur` stays null.
    if (m_controleur || !disponible(infos, mode))
        return;
    // `*infos` holds a value, because disponible returned true. The delegate is a member and lives
    // as long as the controller this object owns.
    m_controleur = fabrique(*infos, &delegueSparkle);
    m_controleur->montrer = [this](const IssueVerification &issue) { m_application.montrerMiseAJourIlvaren(issue); };
    m_controleur->demarrer();

    // Queued, as the updater's observers were: whatever it changes is counted once it is done.
    for (const auto signal : {&ControleurMisesAJour::canCheckForUpdatesChanged,
                              &ControleurMisesAJour::lastUpdateCheckDateChanged,
                              &ControleurMisesAJour::automaticallyChecksForUpdatesChanged})
        m_observations.append(connect(m_controleur.get(), signal, this, &MisesAJourIlvaren::augmenterRevision,
                                      Qt::QueuedConnection));
    // Raised at once so that `controleur`, which notifies through revisionChanged, is read again
    // now that it is non-null.
    augmenterRevision();
}

void MisesAJourIlvaren::verifierMaintenant()
{
    if (!m_controleur)
        return;
    m_controleur->checkForUpdates();
    // Raised right after the request; the later changes arrive through the queued signals.
    augmenterRevision();
}

void MisesAJourIlvaren::setRevision(int revision)
{
    // An equal value emits nothing, so writing the current revision back from a binding starts no
    // loop.
    if (revision == m_revision)
        return;
    m_revision = revision;
    Q_EMIT revisionChanged();
}

} // namespace Ilvaren
