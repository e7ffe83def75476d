#pragma once

#include "Notifications.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace Ilvaren::Tests {

// A notification centre that keeps what it is asked. A permission request answers at once, or,
// with `retenirAccord`, when the test calls repondre().
class CentreFactice : public CentreNotifications
{
public:
    QList<TexteNotification> envoyees;
    QStringList retirees;
    int demandes = 0;
    bool retenirAccord = false;

    void installer() override {}
    void demanderAutorisation(std::function<void()> puis) override;
    void envoyer(const QString &titre, const QString &corps, const QString &id) override;
    void retirer(const QString &id) override;

    // Answers the requests held so far.
    void repondre();

private:
    QList<std::function<void()>> m_enAttente;
};

// Click routes of a test that expects no click: one fails it.
DelegueNotifications sansClic();

} // namespace Ilvaren::Tests
