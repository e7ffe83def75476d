/*
 * Detects a test runner from the test-support flag or from any of three runner keys in the
 * environment. The form without arguments reads the live process environment.
 */
#include "TestHost.h"

#include "Plateforme/Environnement.h"

#include <QStringView>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Ilvaren::TestHost {

namespace {

constexpr std::array<QStringView, 3> clesDeTest{
    u"XCTestConfigurationFilePath",
    u"XCTestBundlePath",
    u"XCTestSessionIdentifier",
};

} // namespace

bool isActive(const QProcessEnvironment &environment, bool testLoaded)
{
    // The loaded flag alone decides, without reading the environment.
    if (testLoaded)
        return true;
    return std::ranges::any_of(clesDeTest, [&](QStringView cle) { return environment.contains(cle.toString()); });
}

bool isActive()
{
    return isActive(QProcessEnvironment::systemEnvironment(), Tessolin::Plateforme::sousTest());
}

} // namespace Ilvaren::TestHost
