#pragma once

#include "ControleurMisesAJour.h"
#include "FabriqueFenetres.h"
#include "L10n.h"
#include "ModeLancement.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class QQuickWindow;

namespace Ilvaren {

class AppSettings;
class MisesAJourIlvaren;

// The small window of the application's own updater: the outcome of a check the user asked for,
// with the new version and a button that opens its page. Made on the first show and kept.
class FenetreMiseAJour : public QObject
{
    Q_OBJECT
    // { titre, message, bouton (empty without a version to see), fermer } in the interface language.
    Q_PROPERTY(QVariantMap textes READ textes NOTIFY textesChanged)

public:
    // The window of `misesAJour`, in the language of `reglages`, one of `fenetres`.
    FenetreMiseAJour(MisesAJourIlvaren &misesAJour, const AppSettings &reglages, FabriqueFenetres &fenetres,
                     ModeLancement mode, QObject *parent = nullptr);
    ~FenetreMiseAJour() override;

    // How the run was started: one that shows nothing on screen shows no window.
    ModeLancement mode;

    static QVariantMap textes(const IssueVerification &issue, Language langue);
    QVariantMap textes() const;
    const IssueVerification &issue() const noexcept [[clang::lifetimebound]] { return m_issue; }
    QQuickWindow *fenetre() const noexcept { return m_fenetre.get(); }

    // Nothing in a run that shows nothing on screen.
    void montrer(const IssueVerification &issue);
    void preparer(const IssueVerification &issue);
    // Opens the version's page, which ends the update's session, and closes the window.
    Q_INVOKABLE void ouvrirPage();
    Q_INVOKABLE void fermer();
    // Closed without its page opened: the session ends.
    void windowWillClose();

Q_SIGNALS:
    void textesChanged();

private:
    MisesAJourIlvaren &m_misesAJour;
    const AppSettings &m_reglages;
    FabriqueFenetres &m_fenetres;
    IssueVerification m_issue;
    std::unique_ptr<QQuickWindow> m_fenetre;
};

} // namespace Ilvaren
