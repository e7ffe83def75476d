/*
 * Runs dbus-monitor on the session bus, filtered to method calls of the copy interface's show
 * member. It accumulates the monitor's output and extracts the process numbers those calls carry,
 * in the order they were printed.
 */
#include "MoniteurMontrer.h"

#include "UneSeuleIlvaren.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

MoniteurMontrer::MoniteurMontrer()
{
    m_moniteur.start(u"dbus-monitor"_s, {u"--session"_s, u"type='method_call',interface='%1',member='%2'"_s.arg(
                                                             UneSeuleIlvaren::interfaceCopie, UneSeuleIlvaren::montrer)});
    // It says nothing before it watches; its first words are the bus's own signal to it.
    m_pret = m_moniteur.waitForStarted(10000) && QTest::qWaitFor(
                                                     [this] {
                                                         // Polls the output; any text at all counts as proof
                                                         // that the monitor is watching.
                                                         lire();
                                                         return !m_lu.isEmpty();
                                                     },
                                                     10000);
}

MoniteurMontrer::~MoniteurMontrer()
{
    m_moniteur.kill();
    m_moniteur.waitForFinished(5000);
}

QStringList MoniteurMontrer::montres()
{
    lire();
    // Each match is a Montrer call followed by a string argument of digits, and the digits are
    // captured. The result covers every call seen since construction, not only the calls since the
    // last query.
    static const QRegularExpression appel(u"member=Montrer\\n\\s+string \"([0-9]+)\""_s);
    QStringList pids;
    for (auto trouve = appel.globalMatch(m_lu); trouve.hasNext();)
        pids.append(trouve.next().captured(1));
    return pids;
}

void MoniteurMontrer::lire()
{
    // Appends instead of replacing, so calls read earlier still match on later montres() calls.
    m_lu += QString::fromUtf8(m_moniteur.readAllStandardOutput());
}

} // namespace Ilvaren::Tests
