/*
 * Test double of the notification centre: it records what is sent and withdrawn, counts permission
 * requests, and answers each request at once or holds it until repondre().
 */
#include "CentreFactice.h"

#include <QTest>

namespace Ilvaren::Tests {

DelegueNotifications sansClic()
{
    const auto echec = [] { QFAIL("a notification was clicked"); };
    return DelegueNotifications(echec, echec);
}

void CentreFactice::demanderAutorisation(std::function<void()> puis)
{
    ++demandes;
    if (retenirAccord)
        m_enAttente.append(std::move(puis));
    else if (puis)
        puis();
}

void CentreFactice::envoyer(const QString &titre, const QString &corps, const QString &id)
{
    envoyees.append({titre, corps, id});
}

void CentreFactice::retirer(const QString &id)
{
    retirees.append(id);
}

void CentreFactice::repondre()
{
    // Empties the queue before calling anything, so a callback that asks again is held for the
    // next repondre() and not run in this loop.
    const auto enAttente = std::exchange(m_enAttente, {});
    for (const auto &puis : enAttente) {
        if (puis)
            puis();
    }
}

} // namespace Ilvaren::Tests
