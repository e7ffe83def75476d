/*
 * Records each application action a test triggers by appending its name to appels in call order;
 * an update result is also kept in issues, so a test can check both what was asked and with what
 * outcome.
 */
#include "ApplicationFactice.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

void ApplicationFactice::montrerFenetrePrincipale()
{
    appels.append(u"principale"_s);
}

void ApplicationFactice::montrerReglages()
{
    appels.append(u"reglages"_s);
}

void ApplicationFactice::montrerAPropos()
{
    appels.append(u"aPropos"_s);
}

void ApplicationFactice::montrerMiseAJourIlvaren(const IssueVerification &issue)
{
    appels.append(u"miseAJour"_s);
    issues.append(issue);
}

void ApplicationFactice::verifierMiseAJourIlvaren()
{
    appels.append(u"verifier"_s);
}

void ApplicationFactice::changementDeLangue()
{
    appels.append(u"langue"_s);
}

void ApplicationFactice::quitter()
{
    appels.append(u"quitter"_s);
}

} // namespace Ilvaren::Tests
