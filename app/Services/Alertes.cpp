#include "Alertes.h"

#include "BarreDesTaches.h"
#include "PremierPlan.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <coroutine>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

int appels = 0;

void plusTard(std::function<void(int)> reponse, int rang)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [reponse = std::move(reponse), rang] { reponse(rang); }, Qt::QueuedConnection);
}

} // namespace

Alertes::~Alertes() = default;

AlertesSysteme::AlertesSysteme(bool sousTest, std::function<bool()> horsBarreDesTaches)
    : m_sousTest(sousTest)
    , m_horsBarreDesTaches(std::move(horsBarreDesTaches))
{
}

int AlertesSysteme::appelsAuSysteme()
{
    return appels;
}

void AlertesSysteme::presenter(const Alerte &alerte, std::function<void(int)> reponse)
{
    if (m_sousTest || alerte.boutons.isEmpty()) {
        plusTard(std::move(reponse), -1);
        return;
    }
    ++appels;
    auto *const boite = new QMessageBox;
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setWindowTitle(u"Ilvaren"_s);
    boite->setIcon(QMessageBox::Warning);
    // Names of applications come from their bundles: never markup.
    boite->setTextFormat(Qt::PlainText);
    boite->setText(alerte.message);
    boite->setInformativeText(alerte.informatif);
    if (auto *const informatif = boite->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        informatif->setTextFormat(Qt::PlainText);
    QList<QAbstractButton *> boutons;
    for (qsizetype rang = 0; rang < alerte.boutons.size(); ++rang) {
        const bool premier = rang == 0;
        QPushButton *const bouton =
            boite->addButton(alerte.boutons.at(rang), premier ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        boutons.append(bouton);
        if (premier)
            boite->setDefaultButton(bouton);
    }
    boite->setEscapeButton(boutons.constLast());

    // Answered once: by a button, or unanswered when the box goes without one.
    auto restante = std::make_shared<std::function<void(int)>>(std::move(reponse));
    const auto repondre = [restante](int rang) {
        if (*restante)
            plusTard(std::exchange(*restante, {}), rang);
    };
    QObject::connect(boite, &QDialog::finished, boite, [boite, boutons, repondre] {
        repondre(static_cast<int>(boutons.indexOf(boite->clickedButton())));
    });
    QObject::connect(boite, &QObject::destroyed, [repondre] { repondre(-1); });

    boite->setWindowModality(Qt::ApplicationModal);
    boite->winId();
    BarreDesTaches::suivre(*boite->windowHandle(), m_horsBarreDesTaches && m_horsBarreDesTaches());
    boite->show();
    PremierPlan::activer(boite->windowHandle(), false);
}

QCoro::Task<int> demander(std::shared_ptr<Alertes> alertes, Alerte alerte)
{
    struct Attente {
        Alertes &alertes;
        const Alerte &alerte;
        int reponse = -1;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> suite)
        {
            alertes.presenter(alerte, [this, suite](int rang) {
                reponse = rang;
                suite.resume();
            });
        }
        int await_resume() const noexcept { return reponse; }
    };
    co_return co_await Attente{*alertes, alerte};
}

} // namespace Ilvaren
