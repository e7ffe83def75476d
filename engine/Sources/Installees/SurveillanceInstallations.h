#pragma once

#include "Plateforme/Inotify.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <cstdint>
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
// watch on each folder given and on its sub-folders down to where the inventory still finds
// bundles, and one watch for each bundle: on its "Contents" (or, without one, its "Wrapper"), the
// folder whose entries the inventory reads, or on the bundle's own folder while it has neither, to
// see one appear. Each event is reported as the path of the watched folder where it happened.
//
// A watch that the system refuses (the per-user limit, most often) leaves that folder
// unwatched: the others go on, and `journal` is told once.
//
// Tens of thousands of bundles take as many watches, and listing their folders takes a while:
// the watches are put in place off the main thread, which holds the tables again once they are
// (`enPreparation()` until then). Events of that time wait in the stream and are read after.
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
    // The watches are being put in place, off the main thread.
    bool enPreparation() const noexcept { return m_preparation != nullptr; }
    // A run is still to come (or the first one is under way and a second one will follow).
    bool attenteEnCours() const noexcept { return m_attenteEnCours; }
    // The watches held now.
    qsizetype veilles() const noexcept { return enPreparation() ? 0 : m_dossiers.size() + m_paquets.size(); }

    // Set before `demarrer`; tests replace them.
    Plateforme::AppelsInotify appels = Plateforme::AppelsInotify::reels();
    // Told, once per start, that some folders are not watched. May be empty.
    std::function<void(const QString &ligne)> journal;

private:
    // A folder where bundles are found: a root, or a sub-folder down to the scan depth.
    struct Dossier {
        QString chemin;
        QByteArray octets; // the path as the file system takes it
        int niveau = 0;
    };
    // Where a bundle is watched: its "Contents", its "Wrapper", or its own folder.
    enum class Lieu : quint8 { contents, wrapper, paquet };
    // One watch of a bundle, named by the watch of its folder and its own name, so that a
    // bundle costs its name and no path. The names lie end to end in `m_noms`, each ended by a
    // zero byte (a file name holds none), rather than one allocation each.
    struct Paquet {
        int dossier = -1;
        quint32 nom = 0; // where its name starts in m_noms
        Lieu lieu = Lieu::paquet;
    };

    void annulerAttente();
    void lancer(bool premiere);
    QCoro::Task<> executer(quint64 generation, bool premiere, Action action);

    // The watch, or -1; a refusal of the system is told once.
    int ajouter(const QByteArray &chemin, std::uint32_t masque);
    void signalerRefus(int cause);
    void dire(int cause);
    // Watches every root, off the main thread, then preparee() on it.
    void preparer();
    void preparee();
    void attendrePreparation();
    void veillerDossier(const QString &chemin, QByteArray octets, int niveau, bool racine);
    // True when the bundle is watched by its "Contents" or "Wrapper".
    bool veillerPaquet(int dossier, const QByteArray &nom);
    void enfantApparu(int dossier, const QByteArray &nom);
    void enfantParti(int dossier, const QByteArray &nom);
    void retirerPaquet(int dossier, const QByteArray &nom);
    void retirerSousArbre(const QString &chemin);
    QString cheminDe(const Paquet &paquet) const;
    QByteArrayView nomDe(const Paquet &paquet) const;
    void ajouterPaquet(int veille, int dossier, Lieu lieu, QByteArrayView nom);
    // The bundle's watch is forgotten: its name is space to take back.
    void oublierPaquet(const Paquet &paquet);
    void compacterNoms();
    void reconstruire();
    void lire();
    void fermer();

    std::chrono::milliseconds m_delai;
    std::optional<std::chrono::milliseconds> m_relance;
    Action m_action;

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notificateur;
    QStringList m_racines;
    QHash<int, Dossier> m_dossiers;
    QHash<int, Paquet> m_paquets;
    QByteArray m_noms;
    qsizetype m_nomsOublies = 0;
    bool m_refusDit = false;
    // A refusal met off the main thread, told once back on it; 0 when none.
    int m_refusATaire = 0;
    std::unique_ptr<QFutureWatcher<void>> m_preparation;
    std::atomic<bool> m_abandon = false;

    QTimer m_minuterieDelai;
    QTimer m_minuterieRelance;
    quint64 m_generation = 0;
    bool m_attenteEnCours = false;
};

} // namespace Tessolin
