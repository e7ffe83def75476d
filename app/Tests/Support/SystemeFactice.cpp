/*
 * Scripted answers for the notification system. Each call first yields to the event loop through
 * plusTard. When its `retenir…` flag is set, it then also waits on its Porte. After that it
 * answers, or throws, as the test's fields say. A test opens the gate once to release every held
 * call.
 */
#include "SystemeFactice.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <chrono>

namespace Ilvaren::Tests {

namespace {

QCoro::Task<> plusTard()
{
    // A zero-length sleep still suspends, so the caller goes on only from a later turn of the
    // event loop, never inside its own call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

void Porte::ouvrir()
{
    if (m_ouverte)
        return;
    m_ouverte = true;
    Q_EMIT ouverture();
}

QCoro::Task<> Porte::franchir()
{
    if (!m_ouverte)
        co_await qCoro(this, &Porte::ouverture);
}

QCoro::Task<StatutNotifications> SystemeFactice::statut()
{
    ++statutsDemandes;
    co_await plusTard();
    if (retenirStatut)
        co_await porteStatut.franchir();
    co_return reponseStatut;
}

QCoro::Task<bool> SystemeFactice::demanderAccord()
{
    co_await plusTard();
    if (echecAccord)
        throw ErreurNotification(*echecAccord);
    co_return accord;
}

QCoro::Task<> SystemeFactice::ajouter(RequeteNotification requete)
{
    ++ajoutsDemandes;
    co_await plusTard();
    if (retenirAjout)
        co_await porteAjout.franchir();
    if (echecAjout)
        throw ErreurNotification(*echecAjout);
    ajoutees.append(std::move(requete));
}

void SystemeFactice::retirer(const QString &id)
{
    retirees.append(id);
}

} // namespace Ilvaren::Tests
