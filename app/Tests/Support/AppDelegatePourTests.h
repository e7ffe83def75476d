#pragma once

#include "AppDelegate.h"

#include <QObject>

namespace Ilvaren::Tests {

// What the tests read of the run's delegate besides its steps.
class AppDelegatePourTests
{
public:
    // The show-request listener; none in a run that leaves the other copies alone, nor before the
    // launch went past the guard.
    static const QObject *ecouteMontrer(const AppDelegate &delegue) { return delegue.m_ecouteMontrer.get(); }
    // Whether the guard or the quit confirmation waits for the user.
    static bool enAttenteDeReponse(const AppDelegate &delegue) { return delegue.m_garde || delegue.m_confirmation; }
};

} // namespace Ilvaren::Tests
