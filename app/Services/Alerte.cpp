/*
 * Builds a self-deleting warning box with two buttons, opens it without waiting, brings it to the
 * front and returns it. The answer comes from buttonClicked: the clicked button is compared with
 * the first one, so a click on any other button reports false.
 */
#include "Alerte.h"

#include "PremierPlan.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace Ilvaren::Alerte {

QMessageBox *ouvrir(const Textes &textes, bool echapPourSecond, std::function<void(bool premier)> reponse)
{
    auto *const alerte = new QMessageBox;
    alerte->setAttribute(Qt::WA_DeleteOnClose);
    alerte->setIcon(QMessageBox::Warning);
    alerte->setWindowTitle(QStringLiteral("Ilvaren"));
    alerte->setTextFormat(Qt::PlainText);
    alerte->setText(textes.message);
    alerte->setInformativeText(textes.informatif);
    // Neither button has the reject role unless Escape must choose it: QMessageBox would
    // otherwise take one of them for Escape by itself.
    QPushButton *const premier = alerte->addButton(textes.premier, QMessageBox::AcceptRole);
    QPushButton *const second =
        alerte->addButton(textes.second, echapPourSecond ? QMessageBox::RejectRole : QMessageBox::ActionRole);
    alerte->setDefaultButton(premier);
    if (echapPourSecond)
        alerte->setEscapeButton(second);
    // With the box as the connection's context, the callback cannot run once the box has been
    // deleted.
    QObject::connect(alerte, &QMessageBox::buttonClicked, alerte,
                     [premier, reponse = std::move(reponse)](QAbstractButton *bouton) { reponse(bouton == premier); });
    alerte->open();
    PremierPlan::activer(alerte->windowHandle());
    return alerte;
}

} // namespace Ilvaren::Alerte
