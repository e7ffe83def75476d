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

    void montrerFenetrePrincipale() override { appels.append(QStringLiteral("principale")); }
    void montrerReglages() override { appels.append(QStringLiteral("reglages")); }
    void montrerAPropos() override { appels.append(QStringLiteral("aPropos")); }
    void montrerMiseAJourIlvaren(const IssueVerification &issue) override
    {
        appels.append(QStringLiteral("miseAJour"));
        issues.append(issue);
    }
    void verifierMiseAJourIlvaren() override { appels.append(QStringLiteral("verifier")); }
    void changementDeLangue() override { appels.append(QStringLiteral("langue")); }
    void quitter() override { appels.append(QStringLiteral("quitter")); }
};

} // namespace Ilvaren::Tests
