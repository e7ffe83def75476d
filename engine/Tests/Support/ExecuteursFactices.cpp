/*
 * The fake Homebrew and Microsoft tools share one scenario. Each call records its arguments and
 * takes the next queued answer, or the default when none is left. It waits, if retenir is set,
 * until liberer releases it, and tracks the highest number of calls running at once.
 */
#include "ExecuteursFactices.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace Tessolin::Tests {

void ScenarioFactice::liberer()
{
    // The list is emptied before the promises finish, so a call held after this point is not
    // released by this pass.
    const auto attentes = std::exchange(m_attentes, {});
    for (const auto &attente : attentes)
        attente->finish();
}

QCoro::Task<SortieCommande> ScenarioFactice::repondre()
{
    const SortieCommande reponse = reponses.isEmpty() ? parDefaut : reponses.takeFirst();
    ++m_enCours;
    m_maxSimultanes = std::max(m_maxSimultanes, m_enCours);

    std::shared_ptr<QPromise<void>> attente;
    if (retenir) {
        attente = std::make_shared<QPromise<void>>();
        attente->start();
        m_attentes.append(attente);
    }
    // The fake outlives its calls: whoever calls it holds it for the call's length.
    if (attente)
        co_await attente->future();
    // The zero-length sleep always suspends, so an answer never arrives before the caller first
    // awaits.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (effet)
        effet();
    --m_enCours;
    co_return reponse;
}

QCoro::Task<SortieCommande> BrewFactice::lancer(QStringList arguments)
{
    appels.append(arguments);
    return repondre();
}

QCoro::Task<SortieCommande> MicrosoftFactice::installer(QString id)
{
    appels.append(id);
    return repondre();
}

} // namespace Tessolin::Tests
