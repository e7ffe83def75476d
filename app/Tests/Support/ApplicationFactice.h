#pragma once

#include "ActionsApplication.h"
#include "ControleurMisesAJour.h"

#include <QList>
#include <QStringList>

namespace Ilvaren::Tests {

// The application's actions as a test sees them: each request is kept, by name, in its order.
class ApplicationFactice : public ActionsApplication
{
public:
    QStringList appels;
    QList<IssueVerification> issues;

    void montrerFenetrePrincipale() override;
    void montrerReglages() override;
    void montrerAPropos() override;
    void montrerMiseAJourIlvaren(const IssueVerification &issue) override;
    void verifierMiseAJourIlvaren() override;
    void changementDeLangue() override;
    void quitter() override;
};

} // namespace Ilvaren::Tests
