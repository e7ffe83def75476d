/*
 * Starts and stops the store's periodic checks and the installation watcher. demarrer queues a
 * first check, starts a repeating timer, and creates a SurveillanceInstallations that re-reads the
 * installed applications through a QPointer guard. arreter drops both, and fermer also sets
 * m_ferme so that later calls to demarrer return at once. Changing the interval rebuilds the timer
 * only while one exists.
 */
#include "Store/VaviVaVidStore.h"

#include "Installees/SurveillanceInstallations.h"

#include <QTimer>

#include <cmath>
#include <limits>

namespace Tessolin {

namespace {

// QTimer counts in int milliseconds, about 24.8 days at most.
int periodeEnMillisecondes(double secondes)
{
    // Example: 86400 s gives 86,400,000 ms, which fits. 3,000,000 s gives 3e9, which is past the
    // int maximum and is clamped to it.
    const double ms = std::round(secondes * 1000.0);
    constexpr double plafond = std::numeric_limits<int>::max();
    return ms >= plafond ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

} // namespace

void VaviVaVidStore::demarrer()
{
    if ((sousTest() && !m_demarrerSousTest) || m_ferme)
        return;
    // A timer means the store has already started, so a second call does nothing. arreter clears
    // it, which lets demarrer start the store again.
    if (m_minuteur)
        return;

    // Queued, so that the caller finishes its own start first.
    QMetaObject::invokeMethod(this, [this] { verifier(); }, Qt::QueuedConnection);
    programmerMinuteur();

    // The callbacks capture a QPointer rather than this, so a re-read or journal line arriving
    // after the store is destroyed does nothing.
    m_surveillance = std::make_unique<SurveillanceInstallations>(
        m_parametresSurveillance.delai, m_parametresSurveillance.relance,
        [garde = QPointer<VaviVaVidStore>(this)] { return relireSiPresent(garde); });
    if (m_parametresSurveillance.appels)
        m_surveillance->appels = *m_parametresSurveillance.appels;
    m_surveillance->journal = [garde = QPointer<VaviVaVidStore>(this)](const QString &ligne) {
        if (garde)
            garde->actions.journal.ecrire(ligne);
    };
    m_surveillance->demarrer(m_dossiers);
}

void VaviVaVidStore::arreter()
{
    m_minuteur.reset();
    if (m_surveillance) {
        m_surveillance->arreter();
        m_surveillance.reset();
    }
}

void VaviVaVidStore::fermer()
{
    m_ferme = true;
    arreter();
}

void VaviVaVidStore::interrompreCommandes()
{
    m_interruption->demander();
}

void VaviVaVidStore::programmerMinuteur()
{
    // Replacing the pointer destroys the old timer, so only one timer fires, and the new period
    // counts from now.
    m_minuteur = std::make_unique<QTimer>();
    m_minuteur->setInterval(periodeEnMillisecondes(m_intervalleVerification));
    connect(m_minuteur.get(), &QTimer::timeout, this, [this] { verifier(); });
    m_minuteur->start();
}

void VaviVaVidStore::setIntervalleVerification(double secondes)
{
    // NaN or infinity falls back to the default, and values below the minimum are raised to it.
    // Before demarrer runs, the value is only stored and takes effect when programmerMinuteur is
    // called.
    const double avant = m_intervalleVerification;
    if (!std::isfinite(secondes))
        secondes = intervalleParDefaut;
    else if (secondes < intervalleMinimal)
        secondes = intervalleMinimal;
    m_intervalleVerification = secondes;
    if (secondes != avant && m_minuteur)
        programmerMinuteur();
}

QCoro::Task<> VaviVaVidStore::relireSiPresent(QPointer<VaviVaVidStore> store)
{
    if (store)
        co_await store->relireInstallees();
}

} // namespace Tessolin
