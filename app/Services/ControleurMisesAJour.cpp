/*
 * Runs the application's own update checks. A single-shot timer waits until
 * prochaineVerification(), which is derived from the last check's time kept in settings. lancer()
 * stamps that time and starts the verifier() coroutine; it fetches the https appcast, reads it on
 * the thread pool with nouveaute(), and hands the outcome to finir() only if the controller still
 * exists. finir() opens or ends the update session, tells the delegate, calls montrer when the
 * window must be shown, and schedules again. Nothing is scheduled before demarrer().
 */
#include "ControleurMisesAJour.h"

#include "Installees/ComparateurVersions.h"
#include "Installees/FluxSparkle.h"
#include "Plateforme/EspaceDeTravail.h"

#include <QCoro/QCoroFuture>

#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// What QSettings writes for a boolean, or a boolean itself; nothing for anything else.
std::optional<bool> ouiNon(const QVariant &valeur)
{
    // A stored boolean may come back as its text. Any other value, such as 1, gives nothing, so
    // the caller's default applies.
    if (valeur.typeId() == QMetaType::Bool)
        return valeur.toBool();
    if (valeur.typeId() == QMetaType::QString) {
        if (valeur.toString() == u"true")
            return true;
        if (valeur.toString() == u"false")
            return false;
    }
    return std::nullopt;
}

bool adresseHttps(const QString &texte)
{
    // QUrl lower-cases the scheme: "exactly https" is read on the text.
    const QUrl adresse(texte, QUrl::StrictMode);
    return texte.startsWith(u"https://") && adresse.isValid() && !adresse.host().isEmpty();
}

} // namespace

ControleurMisesAJour::ControleurMisesAJour(Configuration configuration, DeleguePiloteMisesAJour *delegue,
                                           QObject *parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_delegue(delegue)
{
    if (!m_configuration.ouvrir)
        m_configuration.ouvrir = [](const QUrl &adresse) {
            Tessolin::Plateforme::ouvrir(adresse.toString(QUrl::FullyEncoded));
        };
    m_minuterie.setSingleShot(true);
    connect(&m_minuterie, &QTimer::timeout, this, [this] { lancer(false); });

    if (QSettings *const reglages = m_configuration.reglages) {
        const QVariant date = reglages->value(cleDerniereVerification);
        // A missing or unreadable date leaves the last check invalid, so the first check waits
        // only premierDelai.
        if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
            m_derniereVerification = date.toDateTime().toUTC();
        // Automatic checks stay on unless a boolean in the settings turns them off.
        m_auto = ouiNon(reglages->value(cleVerificationsAuto)).value_or(true);
    }
}

ControleurMisesAJour::~ControleurMisesAJour() = default;

void ControleurMisesAJour::demarrer()
{
    if (m_demarre)
        return;
    m_demarre = true;
    Q_EMIT canCheckForUpdatesChanged();
    planifier();
}

void ControleurMisesAJour::setAutomaticallyChecksForUpdates(bool actives)
{
    if (actives == m_auto)
        return;
    m_auto = actives;
    if (QSettings *const reglages = m_configuration.reglages) {
        reglages->setValue(cleVerificationsAuto, actives);
        reglages->sync();
    }
    Q_EMIT automaticallyChecksForUpdatesChanged();
    planifier();
}

void ControleurMisesAJour::checkForUpdates()
{
    lancer(true);
}

std::optional<QDateTime> ControleurMisesAJour::prochaineVerification() const
{
    if (!m_auto)
        return std::nullopt;
    const QDateTime maintenant = m_configuration.maintenant();
    const QDateTime auPlusTot = maintenant.addMSecs(m_configuration.premierDelai.count());
    // A last check dated after now (the clock went back) makes the next one due.
    if (!m_derniereVerification.isValid() || m_derniereVerification > maintenant)
        return auPlusTot;
    // Example: a last check at 10:00, a 24-hour interval, now 12:00 and a 60-second delay give
    // 10:00 the next day. A last check two days old gives now plus 60 seconds.
    return std::max(m_derniereVerification.addSecs(m_configuration.intervalle.count()), auPlusTot);
}

void ControleurMisesAJour::planifier()
{
    m_minuterie.stop();
    if (!m_demarre)
        return;
    const std::optional<QDateTime> prochaine = prochaineVerification();
    if (!prochaine)
        return;
    // QTimer takes int milliseconds.
    const qint64 attente = std::clamp<qint64>(m_configuration.maintenant().msecsTo(*prochaine), 0, INT_MAX);
    // A past due time gives 0, so the timer fires on the next turn of the event loop. A later one
    // is capped at INT_MAX milliseconds, about 24.8 days.
    m_minuterie.start(static_cast<int>(attente));
}

void ControleurMisesAJour::lancer(bool demandee)
{
    // Before demarrer() or while a check runs, a call is dropped, so at most one verifier runs at
    // a time.
    if (!canCheckForUpdates())
        return;
    m_minuterie.stop();
    setVerificationEnCours(true);
    // Stamped when a check starts, whatever its outcome, so a failing feed is not asked again
    // before the next period.
    m_derniereVerification = m_configuration.maintenant().toUTC();
    if (QSettings *const reglages = m_configuration.reglages) {
        reglages->setValue(cleDerniereVerification, m_derniereVerification);
        reglages->sync();
    }
    Q_EMIT lastUpdateCheckDateChanged();
    // The coroutine gets only a weak pointer, since it may finish after the controller is gone.
    derniereTache = verifier(QPointer<ControleurMisesAJour>(this), m_configuration.flux,
                             m_configuration.versionInstallee, m_configuration.reseau, demandee);
}

QCoro::Task<> ControleurMisesAJour::verifier(QPointer<ControleurMisesAJour> controleur, QString flux,
                                             QString versionInstallee,
                                             std::shared_ptr<Tessolin::ReseauVaviVaVid> reseau, bool demandee)
{
    IssueVerification issue{IssueVerification::Cas::echec, std::nullopt};
    // A feed that is not https, a missing network, a thrown error or no body all end as echec.
    if (adresseHttps(flux) && reseau) {
        const QUrl adresse(flux, QUrl::StrictMode);
        std::optional<QByteArray> corps;
        try {
            corps = co_await reseau->donnees(adresse);
        } catch (...) {
            corps.reset();
        }
        if (corps) {
            // The bytes and strings are captured by value, so the worker thread shares nothing
            // with the caller.
            const std::optional<MiseAJourIlvaren> trouvee = co_await QtConcurrent::run(
                [octets = *corps, versionInstallee, adresse] { return nouveaute(octets, versionInstallee, adresse); });
            issue = trouvee ? IssueVerification{IssueVerification::Cas::trouvee, trouvee}
                            : IssueVerification{IssueVerification::Cas::aJour, std::nullopt};
        }
    }
    if (controleur)
        controleur->finir(demandee, std::move(issue));
}

std::optional<MiseAJourIlvaren> ControleurMisesAJour::nouveaute(const QByteArray &appcast,
                                                                const QString &versionInstallee, const QUrl &flux)
{
    const auto element = Tessolin::FluxSparkle::meilleurElement(appcast, Tessolin::FluxSparkle::versionSysteme());
    // Only an installed version strictly older than the best item's version counts as a find.
    if (!element
        || Tessolin::ComparateurVersions::comparer(versionInstallee, element->version)
            != Tessolin::ComparateurVersions::Resultat::plusAncienne)
        return std::nullopt;

    // The page goes to the desktop's opener: only a web address of its own, else the feed's site.
    QUrl page(element->lien, QUrl::StrictMode);
    if (!adresseHttps(element->lien)) {
        // The fallback keeps only the feed's host and port, with the https scheme and the root
        // path.
        page = QUrl();
        page.setScheme(u"https"_s);
        page.setHost(flux.host());
        page.setPort(flux.port());
        page.setPath(u"/"_s);
    }
    return MiseAJourIlvaren{element->version, element->court.isEmpty() ? element->version : element->court, page};
}

void ControleurMisesAJour::finir(bool demandee, IssueVerification issue)
{
    setVerificationEnCours(false);
    // A scheduled check that finds nothing or fails says nothing and leaves any open session
    // alone; every outcome reschedules.
    if (issue.cas == IssueVerification::Cas::trouvee) {
        const MiseAJourIlvaren miseAJour = *issue.miseAJour;
        // A scheduled find becomes a gentle reminder when the delegate takes them. A find the user
        // asked for is always shown.
        const bool rappel = !demandee && m_delegue && m_delegue->supportsGentleScheduledUpdateReminders();
        m_session = miseAJour;
        if (m_delegue)
            m_delegue->standardUserDriverWillHandleShowingUpdate(!rappel, miseAJour, demandee);
        if (!rappel) {
            if (montrer)
                montrer(issue);
            // The session is checked again because montrer may have ended it meanwhile.
            if (m_delegue && m_session)
                m_delegue->standardUserDriverDidReceiveUserAttention(miseAJour);
        }
    } else if (demandee) {
        // An update found before is no longer offered, or cannot be confirmed: its session ends.
        finirSession();
        if (montrer)
            montrer(issue);
    }
    planifier();
}

void ControleurMisesAJour::ouvrirPage()
{
    if (!m_session)
        return;
    m_configuration.ouvrir(m_session->page);
    finirSession();
}

void ControleurMisesAJour::fermerSession()
{
    finirSession();
}

void ControleurMisesAJour::finirSession()
{
    // With no session open the delegate is not told, so it hears of each session's end once.
    if (!m_session)
        return;
    m_session.reset();
    if (m_delegue)
        m_delegue->standardUserDriverWillFinishUpdateSession();
}

void ControleurMisesAJour::setVerificationEnCours(bool enCours)
{
    if (enCours == m_verificationEnCours)
        return;
    m_verificationEnCours = enCours;
    Q_EMIT canCheckForUpdatesChanged();
}

} // namespace Ilvaren
