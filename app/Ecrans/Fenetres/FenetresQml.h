#pragma once

#include "Dock.h"
#include "FabriqueFenetres.h"

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace Ilvaren {

// The application's own windows: one QML engine for all of them, and each window built once
// around its content in the frame CadreFenetre (its menu bar above the content), kept for the
// life of the process. One per run, the application owner's.
class FenetresQml : public FabriqueFenetres
{
public:
    // The windows follow `activation`; `equiper` gives the engine, when it is made, the objects
    // that the screens' QML reads (ObjetsQml).
    FenetresQml(Activation &activation, std::function<void(QQmlEngine &)> equiper);
    ~FenetresQml() override;

    QQmlEngine &moteur() override;
    std::unique_ptr<QQuickWindow> construire(const Description &description, std::function<void()> fermee) override;

    // A window's flags under an activation policy: a utility window for an accessory application,
    // a normal one otherwise; the other hints stay.
    static Qt::WindowFlags drapeaux(Qt::WindowFlags actuels, Activation::Politique politique);
    // Gives the window the flags of the policy now and at each change of it, and keeps it out of
    // task bars and pagers while the application is an accessory one.
    static void suivrePolitique(QWindow &fenetre, Activation &activation);

private:
    Activation &m_activation;
    std::function<void(QQmlEngine &)> m_equiper;
    std::unique_ptr<QQmlEngine> m_moteur;
};

} // namespace Ilvaren
