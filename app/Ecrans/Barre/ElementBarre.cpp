#include "ElementBarre.h"

#include "ElementSni.h"
#include "HotesBarre.h"

#include <QSystemTrayIcon>

namespace Ilvaren {

namespace {
int appels = 0;
}

ElementBarre::~ElementBarre() = default;

ElementBarreSysteme::ElementBarreSysteme(QDBusConnection bus)
    : m_bus(std::move(bus))
    , m_hotes(std::make_unique<HotesBarre>(m_bus))
{
    ++appels;
    QObject::connect(m_hotes.get(), &HotesBarre::changes, m_hotes.get(), [this] { choisir(); });
    // The same host under a new watcher, or a restarted one that answered before we looked.
    QObject::connect(m_hotes.get(), &HotesBarre::nouvelObservateur, m_hotes.get(), [this] {
        if (m_sni)
            m_sni->annoncer();
    });
    m_attente.setSingleShot(true);
    m_attente.setInterval(attenteHote);
    QObject::connect(&m_attente, &QTimer::timeout, &m_attente, [this] { choisir(); });
    m_attente.start();
    choisir();
}

ElementBarreSysteme::~ElementBarreSysteme() = default;

int ElementBarreSysteme::appelsAuSysteme()
{
    return appels;
}

void ElementBarreSysteme::choisir()
{
    const bool connus = m_hotes->connus();
    const bool sni = connus && m_hotes->hoteSni();
    if (sni && !m_sni) {
        m_plateau.reset();
        m_sni = std::make_unique<ElementSni>(m_bus, [this] { cliquer(); });
        if (m_icone)
            m_sni->poserIcone(*m_icone);
        m_sni->poserInfobulle(m_infobulle);
        m_sni->annoncer();
    } else if (connus && !sni && !m_plateau) {
        m_sni.reset();
        // Made only while no host for StatusNotifierItems runs: Qt then keeps to the plain tray
        // for the rest of the process, and docks again by itself when a tray comes back.
        m_plateau = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_plateau.get(), &QSystemTrayIcon::activated, m_plateau.get(),
                         [this](QSystemTrayIcon::ActivationReason raison) {
                             if (raison == QSystemTrayIcon::Trigger)
                                 cliquer();
                         });
        m_plateau->setToolTip(m_infobulle);
        if (m_icone) {
            m_plateau->setIcon(*m_icone);
            m_plateau->show();
        }
    }

    std::optional<bool> montre;
    if (sni || m_hotes->plateauX())
        montre = true;
    else if (connus && !m_attente.isActive())
        montre = false;
    if (montre == m_montre)
        return;
    m_montre = montre;
    if (auChangement)
        auChangement();
}

void ElementBarreSysteme::cliquer()
{
    if (auClic)
        auClic();
}

void ElementBarreSysteme::poserIcone(const QIcon &icone)
{
    m_icone = icone;
    if (m_sni)
        m_sni->poserIcone(icone);
    if (m_plateau) {
        m_plateau->setIcon(icone);
        // Shown once it has an icon: a tray may drop an item that comes without one.
        if (!m_plateau->isVisible())
            m_plateau->show();
    }
}

void ElementBarreSysteme::poserInfobulle(const QString &texte)
{
    m_infobulle = texte;
    if (m_sni)
        m_sni->poserInfobulle(texte);
    if (m_plateau)
        m_plateau->setToolTip(texte);
}

QRect ElementBarreSysteme::geometrie() const
{
    return m_plateau ? m_plateau->geometry() : QRect();
}

std::optional<bool> ElementBarreSysteme::montre() const
{
    return m_montre;
}

} // namespace Ilvaren
