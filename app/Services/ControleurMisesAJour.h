#pragma once

#include "Installees/ReseauVaviVaVid.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace Ilvaren {

// A version of the application newer than this copy, as its appcast offers it.
struct MiseAJourIlvaren {
    QString version;   // compared with this copy's build
    QString affichage; // shown
    QUrl page;         // what the button of the updater's window opens

    bool operator==(const MiseAJourIlvaren &) const = default;
};

// How a check that the user asked for ended: the updater's window tells it.
struct IssueVerification {
    enum class Cas { trouvee, aJour, echec };

    Cas cas = Cas::aJour;
    std::optional<MiseAJourIlvaren> miseAJour; // for `trouvee`

    bool operator==(const IssueVerification &) const = default;
};

// What the updater tells the application about the updates it finds. Called on the main thread.
class DeleguePiloteMisesAJour
{
public:
    virtual ~DeleguePiloteMisesAJour() = default;

    // True: a find of the schedule is left to the application (a gentle reminder) instead of
    // showing the updater's window.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // A find, about to be shown by the updater's window (`montreeParLePilote`) or left to the
    // application.
    virtual void standardUserDriverWillHandleShowingUpdate(bool montreeParLePilote, const MiseAJourIlvaren &miseAJour,
                                                           bool demandeeParLUtilisateur) = 0;
    // The updater's window now shows the update to the user.
    virtual void standardUserDriverDidReceiveUserAttention(const MiseAJourIlvaren &miseAJour) = 0;
    // The update found is over with: its page opened, dismissed, or no longer offered.
    virtual void standardUserDriverWillFinishUpdateSession() = 0;
};

// The application's own updater: it reads its appcast (https only) through the engine's reader
// and comparator, daily while automatic checks are on and whenever asked, and tells what it
// finds. It never downloads, installs or runs anything: its window offers the version's page.
class ControleurMisesAJour : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // Invalid before the first check.
    Q_PROPERTY(QDateTime lastUpdateCheckDate READ lastUpdateCheckDate NOTIFY lastUpdateCheckDateChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // Where the last check's time and the automatic choice are kept, as the updater's own keys.
    static inline const QString cleDerniereVerification = QStringLiteral("SULastCheckTime");
    static inline const QString cleVerificationsAuto = QStringLiteral("SUEnableAutomaticChecks");

    struct Configuration {
        // The appcast's address; anything but an "https://" address is never fetched.
        QString flux;
        // This copy's build, compared with each item's version.
        QString versionInstallee;
        std::shared_ptr<Tessolin::ReseauVaviVaVid> reseau;
        // Keeps the two keys above; none: memory only.
        QSettings *reglages = nullptr;
        std::function<QDateTime()> maintenant = [] { return QDateTime::currentDateTimeUtc(); };
        std::chrono::seconds intervalle{86'400};
        // A check that is due waits this long after the start, so as not to weigh on the launch.
        std::chrono::milliseconds premierDelai{60'000};
        std::function<void(const QUrl &)> ouvrir;
    };

    ControleurMisesAJour(Configuration configuration, DeleguePiloteMisesAJour *delegue, QObject *parent = nullptr);
    ~ControleurMisesAJour() override;

    // Starts the schedule. Once.
    void demarrer();

    bool canCheckForUpdates() const noexcept { return m_demarre && !m_verificationEnCours; }
    const QDateTime &lastUpdateCheckDate() const noexcept [[clang::lifetimebound]] { return m_derniereVerification; }
    bool automaticallyChecksForUpdates() const noexcept { return m_auto; }
    void setAutomaticallyChecksForUpdates(bool actives);

    // A check the user asked for: its outcome is shown whatever it is. Nothing while a check runs.
    Q_INVOKABLE void checkForUpdates();

    // The updater's window, shown for each check the user asked for (and for finds of the
    // schedule when the delegate takes no gentle reminders). Set by whoever builds it.
    std::function<void(const IssueVerification &)> montrer;
    // From that window: opens the page of the update found, which ends its session.
    Q_INVOKABLE void ouvrirPage();
    // From that window: the user dismissed it.
    Q_INVOKABLE void fermerSession();

    // The update found whose session is open.
    const std::optional<MiseAJourIlvaren> &session() const noexcept [[clang::lifetimebound]] { return m_session; }
    // When the next check of the schedule is due; nothing while automatic checks are off.
    std::optional<QDateTime> prochaineVerification() const;
    // The task of the last check.
    std::optional<QCoro::Task<>> derniereTache;

    // The update an appcast offers over `versionInstallee`; nothing when none is newer.
    static std::optional<MiseAJourIlvaren> nouveaute(const QByteArray &appcast, const QString &versionInstallee,
                                                     const QUrl &flux);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    void automaticallyChecksForUpdatesChanged();

private:
    void lancer(bool demandee);
    void planifier();
    void finir(bool demandee, IssueVerification issue);
    void finirSession();
    void setVerificationEnCours(bool enCours);

    static QCoro::Task<> verifier(QPointer<ControleurMisesAJour> controleur, QString flux, QString versionInstallee,
                                  std::shared_ptr<Tessolin::ReseauVaviVaVid> reseau, bool demandee);

    Configuration m_configuration;
    DeleguePiloteMisesAJour *m_delegue;
    QTimer m_minuterie;
    bool m_demarre = false;
    bool m_verificationEnCours = false;
    bool m_auto = true;
    QDateTime m_derniereVerification;
    std::optional<MiseAJourIlvaren> m_session;
};

} // namespace Ilvaren
