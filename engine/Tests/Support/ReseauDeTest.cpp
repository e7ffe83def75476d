/*
 * Forwards each request to ReseauReel's telecharger unchanged.
 */
#include "ReseauDeTest.h"

namespace Tessolin::Tests {

ReseauDeTest::ReseauDeTest(QString agent, QUrl urlCatalogue)
    : reel(std::move(agent), std::move(urlCatalogue))
{
}

QCoro::Task<QByteArray> ReseauDeTest::donnees(QUrl url)
{
    return reel.telecharger(std::move(url));
}

} // namespace Tessolin::Tests
