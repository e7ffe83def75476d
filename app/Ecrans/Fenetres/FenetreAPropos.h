#pragma once

#include "FabriqueFenetres.h"
#include "L10n.h"
#include "ModeLancement.h"

#include <QObject>

#include <memory>

class QQuickWindow;

namespace Ilvaren {

class AppSettings;

// The about window: made on the first show and kept; its title follows the language through
// preparer() and retitrer(), its content by itself.
class FenetreAPropos : public QObject
{
    Q_OBJECT

public:
    // Titled in the language of `reglages`; the window is one of `fenetres`.
    FenetreAPropos(const AppSettings &reglages, FabriqueFenetres &fenetres, ModeLancement mode,
                   QObject *parent = nullptr);
    ~FenetreAPropos() override;

    // How the run was started: one that shows nothing on screen shows no window.
    ModeLancement mode;

    QQuickWindow *fenetre() const noexcept { return m_fenetre.get(); }

    static QString titre(Language langue);
    // The line under the version.
    static QString description(Language langue);

    // Nothing in a run that shows nothing on screen.
    void montrer();
    void preparer();
    // Sets the title of a window already made in the interface language; the delegate's
    // language-change action calls it.
    void retitrer();

private:
    const AppSettings &m_reglages;
    FabriqueFenetres &m_fenetres;
    std::unique_ptr<QQuickWindow> m_fenetre;
};

} // namespace Ilvaren
