#include "ElementBarre.h"

#include <QSystemTrayIcon>

namespace Ilvaren {

namespace {
int appels = 0;
}

ElementBarre::~ElementBarre() = default;

ElementBarreSysteme::ElementBarreSysteme()
    : m_icone(std::make_unique<QSystemTrayIcon>())
{
    ++appels;
    QObject::connect(m_icone.get(), &QSystemTrayIcon::activated, m_icone.get(),
                     [this](QSystemTrayIcon::ActivationReason raison) {
                         if (raison == QSystemTrayIcon::Trigger && auClic)
                             auClic();
                     });
}

ElementBarreSysteme::~ElementBarreSysteme() = default;

int ElementBarreSysteme::appelsAuSysteme()
{
    return appels;
}

void ElementBarreSysteme::poserIcone(const QIcon &icone)
{
    m_icone->setIcon(icone);
    // Shown once it has an icon: a host may drop an item that comes without one.
    if (!m_icone->isVisible())
        m_icone->show();
}

QString ElementBarreSysteme::infobulle() const
{
    return m_icone->toolTip();
}

void ElementBarreSysteme::poserInfobulle(const QString &texte)
{
    m_icone->setToolTip(texte);
}

QRect ElementBarreSysteme::geometrie() const
{
    return m_icone->geometry();
}

} // namespace Ilvaren
