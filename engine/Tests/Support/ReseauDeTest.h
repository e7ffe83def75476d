#pragma once

#include "Installees/ReseauReel.h"

namespace Tessolin::Tests {

// The real transport, whatever the run: for tests that talk HTTP to a loopback server, while the
// engine's own client keeps refusing every request under a test run.
class ReseauDeTest : public ReseauVaviVaVid
{
public:
    explicit ReseauDeTest(QString agent = QStringLiteral("Tessolin"), QUrl urlCatalogue = Hotes{}.urlCatalogue());

    ReseauReel reel;

    QCoro::Task<QByteArray> donnees(QUrl url) override;
};

} // namespace Tessolin::Tests
