#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace Ilvaren::Tests {

// The show requests sent on the session bus between copies, as a monitor of the bus sees them
// (dbus-monitor): the process numbers they name, in order.
class MoniteurMontrer
{
public:
    MoniteurMontrer();
    ~MoniteurMontrer();

    MoniteurMontrer(const MoniteurMontrer &) = delete;
    MoniteurMontrer &operator=(const MoniteurMontrer &) = delete;

    // Whether it watches the bus.
    bool pret() const { return m_pret; }
    QStringList montres();

private:
    void lire();

    QProcess m_moniteur;
    QString m_lu;
    bool m_pret = false;
};

} // namespace Ilvaren::Tests
