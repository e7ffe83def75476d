#pragma once

#include "CadrePrincipal.h"
#include "FabriqueFenetres.h"
#include "ModeLancement.h"
#include "ModeleApps.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QQuickWindow;
class QSettings;

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class ActionsApplication;
class ModeleTableau;

// The main window: the table of applications, made on the first show and kept for the life of
// the process; closing it only hides it, so its search, filter and sort order stay.
class FenetrePrincipale : public QObject
{
    Q_OBJECT

public:
    // `cadres`: where the frame is kept, none for nowhere (the application's owner gives its
    // settings when the run keeps the frame). The rows read `services`; the window is one of
    // `fenetres`; the header's settings button asks `application`.
    FenetrePrincipale(Tessolin::VaviVaVidStore &store, QSettings *cadres, const ServicesLignes &services,
                      FabriqueFenetres &fenetres, ActionsApplication &application, ModeLancement mode,
                      QObject *parent = nullptr);
    ~FenetrePrincipale() override;
    // How the run was started: one that shows nothing on screen shows no window.
    ModeLancement mode;

    QQuickWindow *fenetre() const noexcept { return m_fenetre.get(); }
    QSettings *cadres() const noexcept { return m_cadres; }
    ModeleTableau *tableau() const noexcept { return m_tableau.get(); }

    // Nothing in a run that shows nothing on screen; otherwise prepares the window and brings it
    // to the front.
    void montrer();
    // Builds the window once.
    void preparer();

private:
    // The hidden window around the table, 900 x 620 and at least 900 x 480, centred, titled
    // "Ilvaren" in every language; with `cadres`, at the frame saved there, and every later move
    // and resize saved there. Empty when the content cannot be made.
    std::unique_ptr<QQuickWindow> construire();

    Tessolin::VaviVaVidStore &m_store;
    QSettings *m_cadres;
    ServicesLignes m_services;
    FabriqueFenetres &m_fenetres;
    ActionsApplication &m_application;
    std::unique_ptr<ModeleApps> m_source;
    std::unique_ptr<ModeleTableau> m_tableau;
    std::unique_ptr<QQuickWindow> m_fenetre;
};

} // namespace Ilvaren
