#pragma once

#include "Composition.h"
#include "Reglages.h"

#include <QSettings>

#include <memory>

namespace Tessolin {
class VaviVaVidStore;
}

// What a test builds the application's objects from: its own settings and its own composition,
// so that no test changes anything that another test reads.
namespace Ilvaren::Tests {

// A settings suite of the test's own, on a new file of its temporary folder.
std::unique_ptr<QSettings> suiteDeTest();
// Settings over such a suite.
std::unique_ptr<AppSettings> reglagesDeTest();

// The options of a composition of the test's own: a test run, its own settings suite, the store
// of a test run (or `store`, which the test keeps), the application's information dictionary, an
// end that does nothing.
Composition::Options optionsDeTest(Tessolin::VaviVaVidStore *store = nullptr);

} // namespace Ilvaren::Tests
