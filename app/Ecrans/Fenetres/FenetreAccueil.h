#pragma once

#include "FabriqueFenetres.h"
#include "L10n.h"
#include "ServicesFenetres.h"

#include "Store/VaviVaVidStore.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickWindow;

namespace Ilvaren {

class AppSettings;

// Finishing the first launch.
namespace Accueil {

// Stores the notifications choice, marks the first launch done, turns opening at login on when
// chosen (a refusal is recorded by the login item), and connects the announcements of `store`:
// after the permission request when notifications are chosen, a centre exists and the run reaches
// the notification server, at once otherwise.
void terminer(bool session, bool notifications, AppSettings &reglages, Tessolin::VaviVaVidStore &store,
              const ServicesFenetres &services);

} // namespace Accueil

// The first launch's texts and the lines of its two cards.
namespace PremierLancement {

QList<LString> lignesFait();
QList<LString> lignesJamais();
// { titre, sousTitre, titreFait, titreJamais, indice, caseSession, caseNotifications, commencer,
//   fait: [3 lines], jamais: [3 lines] } in a language.
QVariantMap textes(Language langue);

} // namespace PremierLancement

// The welcome window of the first launch. While it is open the application shows a Dock icon,
// whatever the setting says.
class FenetreAccueil : public QObject
{
    Q_OBJECT

public:
    // Over the application's settings and store; the window is one of `fenetres`; `services`'
    // mode may show nothing.
    FenetreAccueil(AppSettings &reglages, Tessolin::VaviVaVidStore &store, FabriqueFenetres &fenetres,
                   ServicesFenetres services, QObject *parent = nullptr);
    ~FenetreAccueil() override;

    AppSettings &reglages;
    QPointer<Tessolin::VaviVaVidStore> store;
    // Run after finishing; kept from the last show request that gave one.
    std::function<void()> apres;
    ServicesFenetres services;

    QQuickWindow *fenetre() const noexcept { return m_fenetre.get(); }
    // True from its preparation until it closes, finished or not.
    bool ouverte() const noexcept { return m_ouverte; }

    // Nothing in a run that shows nothing on screen; otherwise prepares and brings the window to
    // the front.
    void montrer(std::function<void()> apres = {});
    // Builds the window once, and gives the application its Dock icon.
    void preparer(std::function<void()> apres = {});
    // The start button: finishes the first launch, closes the window, then runs `apres`.
    Q_INVOKABLE void terminer(bool session, bool notifications);
    // The window was closed, finished or not: the Dock icon follows the setting again.
    void windowWillClose();

private:
    FabriqueFenetres &m_fenetres;
    std::unique_ptr<QQuickWindow> m_fenetre;
    bool m_ouverte = false;
};

} // namespace Ilvaren
