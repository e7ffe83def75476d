#pragma once

#include "ModeLancement.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace Ilvaren {

// The login-item service's state for the application.
enum class StatutOuverture { nonEnregistre, active, accordRequis, introuvable };

// Why opening at login is not on.
enum class RefusOuverture { systeme, accordAttendu, horsApplications };

// A refusal of the login-item service; its description goes to the journal.
class ErreurOuverture : public std::runtime_error
{
public:
    explicit ErreurOuverture(const QString &description);
    const QString &description() const noexcept [[clang::lifetimebound]] { return m_description; }

private:
    QString m_description;
};

// The login-item service as the application uses it.
class ServiceOuverture
{
public:
    virtual ~ServiceOuverture() = default;

    virtual StatutOuverture status() const = 0;
    // Both throw ErreurOuverture when the service refuses.
    virtual void enregistrer() = 0;
    virtual void desenregistrer() = 0;
};

// Opening at login through the desktop's autostart: our own entry in the user's autostart
// folder. It is on while the entry exists and is not hidden (a desktop that disables an entry
// marks it "Hidden=true"). No approval is ever required.
class ServiceAutostart : public ServiceOuverture
{
public:
    ServiceAutostart(QString fichierEntree, QString executable);

    // Our entry under $XDG_CONFIG_HOME/autostart, started with this process's executable.
    static ServiceAutostart principal();
    static QString cheminEntree();
    // The Exec value that starts the executable: the path quoted and escaped as desktop entries
    // want it; nothing for a path that holds a control character.
    static std::optional<QString> ligneExec(const QString &executable);

    StatutOuverture status() const override;
    void enregistrer() override;
    void desenregistrer() override;

    const QString &fichierEntree() const noexcept [[clang::lifetimebound]] { return m_fichierEntree; }

private:
    QString m_fichierEntree;
    QString m_executable;
};

// Opening at login. Nothing touches the system under a test run or with a separate data folder.
namespace Demarrage {

// Raised when the system waits for the user's approval after a registration.
class AccordAttendu : public ErreurOuverture
{
public:
    AccordAttendu();
};

// What the login item works with: the application's owner gives the run's, tests give their own.
struct Contexte {
    ModeLancement mode = ModeLancement::normal();
    // The user chose to run from outside an Applications folder.
    bool horsApplications = false;
    ServiceOuverture *service = nullptr;
    std::function<void(const QString &)> journal;
    // Where the reason of the last refused change is kept, cleared by a successful one; the
    // settings window reads it. Nowhere when null.
    std::optional<RefusOuverture> *dernierRefus = nullptr;
};

// Calls that reached the login-item service.
int appelsAuSysteme();

bool lireReel(const Contexte &contexte);
std::optional<StatutOuverture> statutReel(const Contexte &contexte);
// Throws the service's ErreurOuverture, or AccordAttendu.
void poserReel(bool actif, const Contexte &contexte);
void appliquer(bool actif, ServiceOuverture &service);

// Makes the change, records why it was refused and journals the refusal; true on success.
bool regler(bool actif, const Contexte &contexte);

} // namespace Demarrage

} // namespace Ilvaren
