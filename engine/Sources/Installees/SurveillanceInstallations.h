#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace Tessolin {

// Notices that an application was added, replaced, moved or removed in the application
// folders, and runs its action once the folders have been quiet for `delai` (and, with
// `relance`, once more that long after). Lives on the main thread.
//
// The event stream is inotify. It is neither recursive nor delayed, so the watcher puts a
// watch on each folder given, on its sub-folders down to where the inventory still finds
// bundles, on each bundle's own folder and on the bundle's "Contents" or "Wrapper"; each
// event is reported as the path of the watched folder where it happened.
class SurveillanceInstallations : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<QCoro::Task<>()>;

    SurveillanceInstallations(std::chrono::milliseconds delai,
                              std::optional<std::chrono::milliseconds> relance, Action action,
                              QObject *parent = nullptr);
    ~SurveillanceInstallations() override;

    // Does nothing while already watching, or when none of the folders exists (a later call
    // may try again).
    void demarrer(const QStringList &dossiers);
    // Stops watching and cancels any run still to come. Harmless when stopped.
    void arreter();

    // One batch of event paths: restarts the wait when at least one concerns an application.
    void signaler(const QStringList &chemins);
    // Restarts the wait: cancels the runs still to come and waits `delai` again.
    void signaler();

    static bool concerneUneApp(QStringView chemin);

    bool surveille() const noexcept { return m_fd >= 0; }
    // A run is still to come (or the first one is under way and a second one will follow).
    bool attenteEnCours() const noexcept { return m_attenteEnCours; }

private:
    enum class Genre { dossier, paquet, interieurPaquet };
    struct Veille {
        QString chemin;
        int niveau = 0;
        Genre genre = Genre::dossier;
    };

    void annulerAttente();
    void lancer(bool premiere);
    QCoro::Task<> executer(quint64 generation, bool premiere, Action action);

    void veiller(const QString &chemin, int niveau, Genre genre, bool racine);
    void explorer(const Veille &veille);
    void enfantApparu(const Veille &parent, const QString &nom);
    void retirerSousArbre(const QString &chemin);
    void reconstruire();
    void lire();
    void fermer();

    std::chrono::milliseconds m_delai;
    std::optional<std::chrono::milliseconds> m_relance;
    Action m_action;

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notificateur;
    QStringList m_racines;
    QHash<int, Veille> m_veilles;

    QTimer m_minuterieDelai;
    QTimer m_minuterieRelance;
    quint64 m_generation = 0;
    bool m_attenteEnCours = false;
};

} // namespace Tessolin
