#pragma once

#include "Actions/ActionsMiseAJour.h"
#include "Actions/ReglageSparkle.h"
#include "Actions/ResultatAction.h"
#include "Installees/AppDuMac.h"
#include "Installees/ComparateurVersions.h"
#include "Installees/Inventaire.h"
#include "Installees/ReseauVaviVaVid.h"
#include "Installees/SurveillanceInstallations.h"
#include "Installees/VersionProposee.h"
#include "Plateforme/EspaceDeTravail.h"
#include "Plateforme/Hotes.h"
#include "Store/Etat.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLocale;
class QTimer;

namespace Tessolin {

namespace CatalogueHomebrew {
class Index;
}

// A version newly found for an installed application.
struct Nouveaute {
    Q_GADGET
    Q_PROPERTY(Tessolin::AppDuMac app MEMBER app CONSTANT)
    Q_PROPERTY(Tessolin::VersionProposee proposee MEMBER proposee CONSTANT)

public:
    AppDuMac app;
    VersionProposee proposee;

    bool operator==(const Nouveaute &) const = default;
};

// What the store hands to the application to tell the user. The screens read `app` as
// undefined for `disponibles`.
class AnnonceMiseAJour
{
    Q_GADGET
    Q_PROPERTY(Cas cas READ cas CONSTANT)
    Q_PROPERTY(QList<Tessolin::Nouveaute> nouveautes READ nouveautes CONSTANT)
    Q_PROPERTY(QVariant app READ varianteApp CONSTANT)
    Q_PROPERTY(QString affichage READ affichage CONSTANT)

public:
    enum class Cas { disponibles, autoFaite };
    Q_ENUM(Cas)

    // Nothing to tell; what a QVariant holding no announcement gives.
    AnnonceMiseAJour() = default;

    // Never empty, in the order of the applications to update.
    static AnnonceMiseAJour disponibles(QList<Nouveaute> nouveautes);
    // `affichage` is the shown text of the version that was proposed, empty when none was known.
    static AnnonceMiseAJour autoFaite(AppDuMac app, QString affichage);

    Cas cas() const noexcept { return m_cas; }
    // Filled for `disponibles` only.
    const QList<Nouveaute> &nouveautes() const noexcept [[clang::lifetimebound]] { return m_nouveautes; }
    // Present for `autoFaite` only.
    const std::optional<AppDuMac> &app() const noexcept [[clang::lifetimebound]] { return m_app; }
    const QString &affichage() const noexcept [[clang::lifetimebound]] { return m_affichage; }

    bool operator==(const AnnonceMiseAJour &) const = default;

private:
    AnnonceMiseAJour(Cas cas, QList<Nouveaute> nouveautes, std::optional<AppDuMac> app, QString affichage);
    QVariant varianteApp() const { return m_app ? QVariant::fromValue(*m_app) : QVariant(); }

    Cas m_cas = Cas::disponibles;
    QList<Nouveaute> m_nouveautes;
    std::optional<AppDuMac> m_app;
    QString m_affichage;
};

// How the applications with an update would be handled by updating them all.
struct PlanMiseAJourGenerale {
    Q_GADGET
    Q_PROPERTY(QList<Tessolin::AppDuMac> homebrew MEMBER homebrew CONSTANT)
    Q_PROPERTY(QList<Tessolin::AppDuMac> microsoft MEMBER microsoft CONSTANT)
    Q_PROPERTY(QList<Tessolin::AppDuMac> store MEMBER store CONSTANT)
    Q_PROPERTY(QList<Tessolin::AppDuMac> uneParUne MEMBER uneParUne CONSTANT)
    Q_PROPERTY(QList<Tessolin::AppDuMac> sansOutil MEMBER sansOutil CONSTANT)
    Q_PROPERTY(QList<Tessolin::AppDuMac> ouvertes MEMBER ouvertes CONSTANT)
    Q_PROPERTY(bool rienALancer READ rienALancer CONSTANT)

public:
    QList<AppDuMac> homebrew;
    QList<AppDuMac> microsoft;
    QList<AppDuMac> store;
    QList<AppDuMac> uneParUne;
    QList<AppDuMac> sansOutil;
    QList<AppDuMac> ouvertes;

    // Only Homebrew, Microsoft AutoUpdate and App Store applications are launched.
    bool rienALancer() const noexcept { return homebrew.isEmpty() && microsoft.isEmpty() && store.isEmpty(); }

    bool operator==(const PlanMiseAJourGenerale &) const = default;
};

// The screens read `plan` as undefined unless `lance`.
class IssueToutMettreAJour
{
    Q_GADGET
    Q_PROPERTY(Cas cas READ cas CONSTANT)
    Q_PROPERTY(QVariant plan READ variantePlan CONSTANT)

public:
    enum class Cas { lance, occupe, rien };
    Q_ENUM(Cas)

    // Nothing launched; what a QVariant holding no outcome gives.
    IssueToutMettreAJour() = default;

    static IssueToutMettreAJour lance(PlanMiseAJourGenerale plan) { return {Cas::lance, std::move(plan)}; }
    static IssueToutMettreAJour occupe() { return {Cas::occupe, std::nullopt}; }
    static IssueToutMettreAJour rien() { return {Cas::rien, std::nullopt}; }

    Cas cas() const noexcept { return m_cas; }
    // Present for `lance` only: the plan as reduced to what was confirmed.
    const std::optional<PlanMiseAJourGenerale> &plan() const noexcept [[clang::lifetimebound]] { return m_plan; }

    bool operator==(const IssueToutMettreAJour &) const = default;

private:
    IssueToutMettreAJour(Cas cas, std::optional<PlanMiseAJourGenerale> plan)
        : m_cas(cas)
        , m_plan(std::move(plan))
    {
    }
    QVariant variantePlan() const { return m_plan ? QVariant::fromValue(*m_plan) : QVariant(); }

    Cas m_cas = Cas::rien;
    std::optional<PlanMiseAJourGenerale> m_plan;
};

namespace Tests {
class AccesStore;
}

// The engine's one store, confined to the main thread. Setters skip a value equal to the
// current one; the in-place helpers always notify. The screens read its properties; `apps` and
// `etat` change only through the store's own operations.
class VaviVaVidStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tessolin::AppDuMac> apps READ apps NOTIFY appsChanged)
    Q_PROPERTY(Tessolin::Etat etat READ etat NOTIFY etatChanged)
    Q_PROPERTY(bool verificationEnCours READ verificationEnCours NOTIFY verificationEnCoursChanged)
    Q_PROPERTY(QSet<QString> enCours READ enCours NOTIFY enCoursChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool toutEnCours READ toutEnCours NOTIFY toutEnCoursChanged)
    Q_PROPERTY(bool occupe READ occupe NOTIFY occupeChanged)

public:
    using Etat = Tessolin::Etat;
    using VersionDatee = Tessolin::VersionDatee;
    using Reponses = QHash<QString, ReponseSource>;

    static constexpr double intervalleMinimal = 900;
    static constexpr double intervalleParDefaut = 21600;

    // The folder watcher made by `demarrer()`.
    struct ParametresSurveillance {
        std::chrono::milliseconds delai{3000};
        std::optional<std::chrono::milliseconds> relance{std::chrono::milliseconds(60000)};
        // Nothing: the system's own.
        std::optional<Plateforme::AppelsInotify> appels;
    };

    // Everything a store is made with: where it keeps its files, the word it sends, where the
    // outside services, the tools and the applications are, and its clock. Tests point them at
    // temporary folders and loopback servers.
    struct Configuration {
        QString fichierEtat;
        // Nothing: "cask.json" and "journal.log" beside the state file.
        std::optional<QString> fichierCatalogue;
        std::optional<QString> fichierJournal;
        QString agent = QStringLiteral("Tessolin");
        Hotes hotes;
        // Where the applications are listed, watched and looked up by identifier.
        QStringList dossiers = Inventaire::dossiersParDefaut();
        QStringList caskrooms = Inventaire::caskroomsParDefaut();
        // Where the tools are looked for.
        QStringList cheminsBrew = BrewReel().chemins;
        QString autoUpdate = MicrosoftReel::autoUpdateParDefaut.toString();
        // Nothing: the current date.
        std::function<QDateTime()> maintenant;
        ParametresSurveillance surveillance;
        // Under a test run `demarrer()` does nothing unless this is set.
        bool demarrerSousTest = false;
    };

    explicit VaviVaVidStore(Configuration configuration, QObject *parent = nullptr);
    // The application's store: its three files and its word, everything else as usual. Reads
    // the state file; touches nothing else.
    VaviVaVidStore(QString fichierEtat, std::optional<QString> fichierCatalogue,
                   std::optional<QString> fichierJournal, QString agent, QObject *parent = nullptr);
    ~VaviVaVidStore() override;

    static bool sousTest();
    // The region of a locale as a lower-case two-letter code; nothing without one.
    static std::optional<QString> paysDeLaLocale(const QLocale &locale);
    // Makes the engine's value types known by name to QVariant, queued connections and QML.
    // Every store does it when it is made.
    static void enregistrerTypes();

    // --- Observed fields

    const QList<AppDuMac> &apps() const noexcept [[clang::lifetimebound]] { return m_apps; }
    // Also outranks the listings still running: none of them is assigned after it.
    void setApps(QList<AppDuMac> apps);

    const Etat &etat() const noexcept [[clang::lifetimebound]] { return m_etat; }
    void setEtat(Etat etat);
    // Changes the state in place and always notifies.
    void modifierEtat(const std::function<void(Etat &)> &modification);

    bool verificationEnCours() const noexcept { return m_verificationEnCours; }
    const QSet<QString> &enCours() const noexcept [[clang::lifetimebound]] { return m_enCours; }
    int revision() const noexcept { return m_revision; }
    bool toutEnCours() const noexcept { return m_toutEnCours; }
    // An installation runs: all applications, the automatic Homebrew run, or a manual one. A check,
    // and the updates that only open something (Sparkle, Electron, App Store, an open Microsoft
    // application), which are in `enCours` but not counted, leave it false: they never compete with
    // an installation. The screens disable their Update buttons on the same rule, and the store
    // still applies it itself at each start (see `mettreAJour`).
    bool occupe() const noexcept { return m_toutEnCours || m_autoEnCours || m_manuelEnCours > 0; }

    // --- Dependencies; tests replace any of them

    std::shared_ptr<ReseauVaviVaVid> reseau;
    ActionsMiseAJour actions;
    // Called off the main thread.
    std::function<QList<AppDuMac>()> lister;
    // The App Store storefront, a lower-case region code.
    std::optional<QString> pays;
    // Empty: nothing is announced and nothing is recorded as announced.
    std::function<void(const AnnonceMiseAJour &)> annoncer;
    std::function<QDateTime()> maintenant;

    const Hotes &hotes() const noexcept [[clang::lifetimebound]] { return m_hotes; }

    double intervalleVerification() const noexcept { return m_intervalleVerification; }
    // Not finite: the default; below the floor: the floor. Replaces a running timer on change.
    void setIntervalleVerification(double secondes);

    const QString &fichierEtat() const noexcept [[clang::lifetimebound]] { return m_fichierEtat; }
    const QString &fichierCatalogue() const noexcept [[clang::lifetimebound]] { return m_fichierCatalogue; }

    // --- State file

    // A failed save leaves the previous file and journals its cause, once while it lasts.
    void enregistrer();

    // --- Checks

    // Every application's newest version, keyed by path; App Store batches one after another,
    // then the other look-ups at most `lookupsSimultanes` at a time.
    static constexpr int lookupsSimultanes = 4;
    static QCoro::Task<Reponses> chercher(QList<AppDuMac> apps, std::shared_ptr<ReseauVaviVaVid> reseau,
                                          std::optional<QString> pays,
                                          std::shared_ptr<const CatalogueHomebrew::Index> index, Hotes hotes = {});

    // Returns at once while a check runs.
    QCoro::Task<> verifier();
    // Lists the installed applications again and journals what changed on disk.
    QCoro::Task<> relireInstallees();
    void notifierNouvelles();

    // --- Statuses and filters

    std::optional<VersionProposee> proposee(const AppDuMac &app) const;
    StatutApp statut(const AppDuMac &app) const;
    FormatVersions::Paire versionsAffichees(const AppDuMac &app) const;
    // The same for a version proposed elsewhere, as an announcement carries it.
    static FormatVersions::Paire versionsAffichees(const AppDuMac &app, const VersionProposee &proposee);
    QList<AppDuMac> aMettreAJour() const;
    // How many aMettreAJour() holds, counted again only after the applications or the state
    // changed: the status item asks for it every few seconds.
    qsizetype nombreAMettreAJour() const;
    bool autoEnPause(const AppDuMac &app) const;
    // Cached until the next check, re-read or change of an "Auto" switch. The preferences of
    // Sparkle applications are read into the cache off the main thread as the applications are
    // listed and checked.
    EtatAuto etatAuto(const AppDuMac &app) const;
    QList<AppDuMac> filtrer(FiltreApps filtre, const QString &recherche) const;

    // --- Updates

    QCoro::Task<> mettreAJour(AppDuMac app);
    void ignorer(const AppDuMac &app);
    void nePlusIgnorer(const AppDuMac &app);
    // A Sparkle application's preferences are written off the main thread; the task ends once
    // they are written and read back.
    QCoro::Task<> poserAuto(bool actif, AppDuMac app);
    // The application, or for a cask any installed application of it, runs in this snapshot.
    bool caskOuvert(const AppDuMac &app, const Plateforme::ReleveEnCours &enCours) const;
    QCoro::Task<> autoHomebrew();

    // The plan with a snapshot of the running applications taken off the main thread.
    QCoro::Task<PlanMiseAJourGenerale> planToutMettreAJour();
    PlanMiseAJourGenerale planToutMettreAJour(const Plateforme::ReleveEnCours &enCours) const;
    QCoro::Task<IssueToutMettreAJour> toutMettreAJour(PlanMiseAJourGenerale confirme);
    // Stops a running update of all applications before its next group.
    void annulerToutMettreAJour();

    // Groups in first-seen order, members in arrival order; an application without a key is
    // a group of its own.
    static QList<QList<AppDuMac>> grouper(const QList<AppDuMac> &apps,
                                          const std::function<std::optional<QString>(const AppDuMac &)> &cle);
    // The fresh plan, keeping only what was confirmed.
    static PlanMiseAJourGenerale reduire(const PlanMiseAJourGenerale &fraiche, const PlanMiseAJourGenerale &confirme);

    // --- Start and stop

    void demarrer();
    void arreter();
    // For an application about to leave: no check, re-read, update or automatic run starts any
    // more, an update of all applications stops before its next group, and the timer and the
    // folder watcher stop. What runs goes on to its end and is recorded.
    void fermer();
    bool ferme() const noexcept { return m_ferme; }
    // Stops the commands that run now, and any started later, as their time limit would.
    void interrompreCommandes();
    bool commandesInterrompues() const noexcept { return m_interruption->demandee(); }
    // An update or a command still runs.
    bool enActivite() const noexcept { return occupe() || !m_enCours.isEmpty(); }

Q_SIGNALS:
    void appsChanged();
    void etatChanged();
    void verificationEnCoursChanged();
    void enCoursChanged();
    void revisionChanged();
    void toutEnCoursChanged();
    void occupeChanged();

private:
    friend class Tests::AccesStore;

    struct Listage {
        QList<AppDuMac> apps;
        // Read from `maintenant()` when the listing started.
        QDateTime debut;
        // False when a listing started later was assigned first: `apps` kept the newer one.
        bool assigne = false;
        // The "Auto" states of the Sparkle applications listed, read with them.
        QHash<QString, EtatAuto> autos;
    };

    // The running applications as one step of an operation sees them, and the casks that a
    // listed application holds open, with the first such application.
    struct Ouvertes {
        Plateforme::ReleveEnCours enCours;
        QHash<QString, AppDuMac> parCask;
    };

    // Lists off the main thread and assigns the list unless a later listing got there first.
    QCoro::Task<Listage> listerEtAssigner();
    QCoro::Task<> relister();
    void remplacerApps(QList<AppDuMac> apps);

    void setVerificationEnCours(bool valeur);
    void setToutEnCours(bool valeur);
    void setManuelEnCours(int valeur);
    void setAutoEnCours(bool valeur);
    void ajouterEnCours(const QString &chemin);
    void retirerEnCours(const QString &chemin);
    void incrementerRevision();
    // Every cached "Auto" state goes; the Sparkle applications' come back as read afresh.
    void viderCacheAuto(QHash<QString, EtatAuto> autosSparkle)
    {
        m_cacheAuto.clear();
        m_autosSparkle = std::move(autosSparkle);
    }
    // Reads the Sparkle applications' "Auto" states off the main thread.
    QCoro::Task<QHash<QString, EtatAuto>> lireAutos(QList<AppDuMac> apps) const;
    static QHash<QString, EtatAuto> autosSparkle(const ReglageSparkle &reglage, const QList<AppDuMac> &apps);

    EtatAuto calculerAuto(const AppDuMac &app) const;
    Ouvertes ouvertes(Plateforme::ReleveEnCours enCours) const;
    static bool caskOuvert(const AppDuMac &app, const Ouvertes &ouvertes);
    static QString raisonOuverte(const AppDuMac &app, bool entreTemps, const Ouvertes &ouvertes);
    PlanMiseAJourGenerale plan(const Ouvertes &ouvertes) const;
    // The version proposed now, which may differ from the one a run was started for.
    std::optional<QString> versionProposee(const AppDuMac &app) const;
    void noterEssaiBrew(const AppDuMac &app, const ResultatAction &resultat, const std::optional<QString> &version);
    void noter(const AppDuMac &app, const ResultatAction &resultat);
    void transmettreAnnonce(const AnnonceMiseAJour &annonce);

    // The steps of the update of all applications: the tools' runs go by group, one run for the
    // applications of one cask or of one Microsoft identifier.
    struct GroupeOutil {
        QList<AppDuMac> membres;
        bool microsoft = false;
    };
    struct BilanTout {
        qsizetype faites = 0;
        qsizetype echecs = 0;
        qsizetype sautees = 0;
        bool installe = false;
        void compter(const ResultatAction &resultat, qsizetype membres);
    };
    IssueToutMettreAJour refuserTout();
    void noterOuvertes(const PlanMiseAJourGenerale &plan);
    // Flags the run, journals the plan, opens the App Store's updates and notes what is open.
    void commencerTout(const PlanMiseAJourGenerale &plan);
    static QList<GroupeOutil> groupesOutils(const PlanMiseAJourGenerale &plan);
    // The members that are neither running an update nor open, the others noted as skipped.
    QList<AppDuMac> retenirFermees(const GroupeOutil &groupe, const Ouvertes &ouvertesMaintenant, BilanTout &bilan);
    // Nothing when the store went away during the run.
    QCoro::Task<std::optional<ResultatAction>> lancerGroupe(QList<AppDuMac> membres, bool microsoft);

    void programmerMinuteur();
    static QCoro::Task<> relireSiPresent(QPointer<VaviVaVidStore> store);

    QList<AppDuMac> m_apps;
    Etat m_etat;
    bool m_verificationEnCours = false;
    QSet<QString> m_enCours;
    int m_revision = 0;
    mutable std::optional<qsizetype> m_nombreAMettreAJour;
    bool m_toutEnCours = false;
    int m_manuelEnCours = 0;
    bool m_autoEnCours = false;
    // Set by annulerToutMettreAJour(), read before each group of the update of all.
    bool m_toutAnnule = false;
    bool m_ferme = false;
    // Given to the store's own tools.
    std::shared_ptr<Interruption> m_interruption = std::make_shared<Interruption>();

    Hotes m_hotes;
    QString m_fichierEtat;
    QString m_fichierCatalogue;
    QStringList m_dossiers;
    double m_intervalleVerification = intervalleParDefaut;
    ParametresSurveillance m_parametresSurveillance;
    bool m_demarrerSousTest = false;
    // Why the last save of the state file failed, already journalled; nothing after a save.
    std::optional<QString> m_echecEnregistrement;

    // The "Auto" states by application path: those of Sparkle applications, read from other
    // applications' files off the main thread, apart from the others, which cost nothing to work out.
    mutable QHash<QString, EtatAuto> m_cacheAuto;
    mutable QHash<QString, EtatAuto> m_autosSparkle;

    // Listings are numbered as they start; an older one never replaces a newer one.
    quint64 m_listagesLances = 0;
    quint64 m_dernierListageAssigne = 0;
    // When the listing that gave `apps` started (or when they were assigned): what it saw of an
    // application is as it was then.
    QDateTime m_debutApps;

    std::unique_ptr<QTimer> m_minuteur;
    std::unique_ptr<SurveillanceInstallations> m_surveillance;
};

} // namespace Tessolin
