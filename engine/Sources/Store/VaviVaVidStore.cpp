/*
 * Builds the engine's store from a Configuration, lists installed applications off the main thread
 * and keeps the observed fields that the screens read. The constructor derives the catalogue and
 * journal files from the state file's folder, gives the Homebrew and Microsoft tools one shared
 * interruption, captures the folders into the listing and look-up closures, then reads the state
 * file. Setters notify only on a real change, and any change to the applications or the state
 * drops the cached update count. Listings are numbered as they start; setApps and listerEtAssigner
 * compare those numbers so that an older list never replaces a newer one.
 */
#include "Store/VaviVaVidStore.h"

#include "Installees/Inventaire.h"
#include "Installees/ReseauReel.h"
#include "Installees/SurveillanceInstallations.h"
#include "Plateforme/Environnement.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

bool lettreAscii(QChar c)
{
    // Plain ASCII ranges rather than QChar::isLetter, so an accented or non-Latin letter does not
    // pass as part of a region code.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

AnnonceMiseAJour::AnnonceMiseAJour(Cas cas, QList<Nouveaute> nouveautes, std::optional<AppDuMac> app,
                                   QString affichage)
    : m_cas(cas)
    , m_nouveautes(std::move(nouveautes))
    , m_app(std::move(app))
    , m_affichage(std::move(affichage))
{
}

AnnonceMiseAJour AnnonceMiseAJour::disponibles(QList<Nouveaute> nouveautes)
{
    return AnnonceMiseAJour(Cas::disponibles, std::move(nouveautes), std::nullopt, QString());
}

AnnonceMiseAJour AnnonceMiseAJour::autoFaite(AppDuMac app, QString affichage)
{
    return AnnonceMiseAJour(Cas::autoFaite, {}, std::move(app), std::move(affichage));
}

VaviVaVidStore::VaviVaVidStore(Configuration configuration, QObject *parent)
    : QObject(parent)
    , pays(paysDeLaLocale(QLocale::system()))
    , maintenant(configuration.maintenant ? std::move(configuration.maintenant)
                                          : [] { return QDateTime::currentDateTimeUtc(); })
    , m_hotes(std::move(configuration.hotes))
    , m_fichierEtat(std::move(configuration.fichierEtat))
    , m_dossiers(std::move(configuration.dossiers))
    , m_parametresSurveillance(configuration.surveillance)
    , m_demarrerSousTest(configuration.demarrerSousTest)
{
    // Types are registered before anything could queue or wrap them in a QVariant.
    enregistrerTypes();
    // With a state file "/x/etat.json" the folder is "/x", so the defaults become "/x/cask.json"
    // and "/x/journal.log".
    const QDir dossier = QFileInfo(m_fichierEtat).absoluteDir();
    m_fichierCatalogue = configuration.fichierCatalogue.value_or(dossier.filePath(u"cask.json"_s));
    reseau = std::make_shared<ReseauReel>(std::move(configuration.agent), m_hotes.urlCatalogue());

    // The closure captures copies of the folders, the caskrooms and the hosts, because it runs on
    // a worker thread.
    lister = [dossiers = m_dossiers, caskrooms = configuration.caskrooms, hotes = m_hotes] {
        const SpotlightReel spotlight;
        return Inventaire::lister(dossiers, caskrooms, spotlight, hotes);
    };

    auto brew = std::make_shared<BrewReel>();
    brew->chemins = std::move(configuration.cheminsBrew);
    // Both tools share the store's m_interruption, which is already built by its member
    // initializer, so one interruption reaches every running command.
    brew->interruption = m_interruption;
    actions.brew = std::move(brew);
    auto microsoft = std::make_shared<MicrosoftReel>(std::move(configuration.autoUpdate));
    microsoft->interruption = m_interruption;
    actions.microsoft = std::move(microsoft);
    actions.trouverApp = [dossiers = m_dossiers](const QString &identifiant) {
        return Inventaire::trouverApp(identifiant, dossiers);
    };
    actions.versionInstallee = [caskrooms = configuration.caskrooms](const AppDuMac &app) {
        return Inventaire::versionApresBrew(app.chemin(), app.cask(), caskrooms);
    };
    actions.journal = JournalVaviVaVid{configuration.fichierJournal.value_or(dossier.filePath(u"journal.log"_s))};
    actions.hotes = m_hotes;

    // Read last, once every dependency exists; a missing or unreadable file gives the empty state.
    m_etat = lireEtat(m_fichierEtat);
}

VaviVaVidStore::VaviVaVidStore(QString fichierEtat, std::optional<QString> fichierCatalogue,
                               std::optional<QString> fichierJournal, QString agent, QObject *parent)
    : VaviVaVidStore(Configuration{.fichierEtat = std::move(fichierEtat),
                                   .fichierCatalogue = std::move(fichierCatalogue),
                                   .fichierJournal = std::move(fichierJournal),
                                   .agent = std::move(agent)},
                     parent)
{
}

VaviVaVidStore::~VaviVaVidStore()
{
    arreter();
}

bool VaviVaVidStore::sousTest()
{
    return Plateforme::sousTest();
}

void VaviVaVidStore::enregistrerTypes()
{
    // A function-local static is initialised once, so only the first store registers the types and
    // later stores skip it.
    static const bool enregistres = [] {
        qRegisterMetaType<AppDuMac>();
        qRegisterMetaType<QList<AppDuMac>>();
        qRegisterMetaType<VersionProposee>();
        qRegisterMetaType<ResultatAction>();
        qRegisterMetaType<ResultatDate>();
        qRegisterMetaType<Nouveaute>();
        qRegisterMetaType<QList<Nouveaute>>();
        qRegisterMetaType<PlanMiseAJourGenerale>();
        qRegisterMetaType<AnnonceMiseAJour>();
        qRegisterMetaType<IssueToutMettreAJour>();
        qRegisterMetaType<Etat>();
        qRegisterMetaType<FamilleApp>();
        qRegisterMetaType<Gestionnaire>();
        qRegisterMetaType<EtatAuto>();
        qRegisterMetaType<StatutApp>();
        qRegisterMetaType<FiltreApps>();
        return true;
    }();
    Q_UNUSED(enregistres);
}

std::optional<QString> VaviVaVidStore::paysDeLaLocale(const QLocale &locale)
{
    // A locale with no territory has no storefront.
    if (locale.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(locale.territory());
    // A code that is not two ASCII letters is refused, such as a three-digit region; France gives
    // "FR", returned as "fr".
    if (code.size() != 2 || !lettreAscii(code.at(0)) || !lettreAscii(code.at(1)))
        return std::nullopt;
    return code.toLower();
}

// With listings 3 and 4 still running, m_dernierListageAssigne becomes 4, so each of them sees
// numero <= 4 when it ends and is not assigned.
void VaviVaVidStore::setApps(QList<AppDuMac> apps)
{
    // Whoever assigns directly has the last word over listings still running.
    m_dernierListageAssigne = m_listagesLances;
    // The assigned list is as of now, so its start time is now.
    m_debutApps = maintenant();
    remplacerApps(std::move(apps));
}

void VaviVaVidStore::remplacerApps(QList<AppDuMac> apps)
{
    // An identical list neither notifies nor drops the cached count.
    if (apps == m_apps)
        return;
    m_apps = std::move(apps);
    m_nombreAMettreAJour.reset();
    Q_EMIT appsChanged();
}

void VaviVaVidStore::setEtat(Etat etat)
{
    if (etat == m_etat)
        return;
    m_etat = std::move(etat);
    m_nombreAMettreAJour.reset();
    Q_EMIT etatChanged();
}

void VaviVaVidStore::modifierEtat(const std::function<void(Etat &)> &modification)
{
    // There is no equality check here, so the signal goes out even when the modification changed
    // nothing.
    modification(m_etat);
    m_nombreAMettreAJour.reset();
    Q_EMIT etatChanged();
}

void VaviVaVidStore::setVerificationEnCours(bool valeur)
{
    if (valeur == m_verificationEnCours)
        return;
    m_verificationEnCours = valeur;
    Q_EMIT verificationEnCoursChanged();
}

void VaviVaVidStore::setToutEnCours(bool valeur)
{
    if (valeur == m_toutEnCours)
        return;
    m_toutEnCours = valeur;
    Q_EMIT toutEnCoursChanged();
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::setManuelEnCours(int valeur)
{
    if (valeur == m_manuelEnCours)
        return;
    m_manuelEnCours = valeur;
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::setAutoEnCours(bool valeur)
{
    if (valeur == m_autoEnCours)
        return;
    m_autoEnCours = valeur;
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::ajouterEnCours(const QString &chemin)
{
    // Notifies even when the path was already present; retirerEnCours does the same for an absent
    // path.
    m_enCours.insert(chemin);
    Q_EMIT enCoursChanged();
}

void VaviVaVidStore::retirerEnCours(const QString &chemin)
{
    m_enCours.remove(chemin);
    Q_EMIT enCoursChanged();
}

void VaviVaVidStore::incrementerRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

void VaviVaVidStore::enregistrer()
{
    // A failed save leaves m_etat in memory unchanged, and the next call tries again.
    std::optional<QString> echec = ecrireEtat(m_etat, m_fichierEtat);
    // Saves come often; a cause that lasts is told once, until a save succeeds or the cause changes.
    if (echec && echec != m_echecEnregistrement)
        actions.journal.ecrire(u"état non enregistré : "_s + *echec);
    // A success stores nothing, so the same cause is journalled again if it returns after a
    // successful save.
    m_echecEnregistrement = std::move(echec);
}

QCoro::Task<VaviVaVidStore::Listage> VaviVaVidStore::listerEtAssigner()
{
    // The guard tells whether the store was destroyed while the task waited on the worker thread.
    QPointer<VaviVaVidStore> garde(this);
    // The number is taken before waiting, so it reflects the order in which listings started, not
    // the order in which they end.
    const quint64 numero = ++m_listagesLances;
    Listage listage;
    listage.debut = maintenant();
    auto fonction = lister;
    // The worker receives copies of the listing function and of the Sparkle setting and never
    // reads the store's members. Without a listing function it lists nothing.
    auto lu = co_await QtConcurrent::run([fonction, reglage = actions.sparkle] {
        QList<AppDuMac> apps = fonction ? fonction() : QList<AppDuMac>();
        QHash<QString, EtatAuto> autos = autosSparkle(reglage, apps);
        return std::pair(std::move(apps), std::move(autos));
    });
    listage.apps = std::move(lu.first);
    listage.autos = std::move(lu.second);
    // A stale or orphaned listing is still returned, with assigne false, so the caller can read
    // what it saw.
    if (!garde || numero <= m_dernierListageAssigne)
        co_return listage;
    listage.assigne = true;
    m_dernierListageAssigne = numero;
    m_debutApps = listage.debut;
    // The applications new to the list come with their "Auto" state; the others keep theirs
    // until the cache is emptied.
    for (auto it = listage.autos.cbegin(); it != listage.autos.cend(); ++it) {
        // Existing entries win: a listing cannot overwrite an "Auto" state that is already cached.
        if (!m_autosSparkle.contains(it.key()))
            m_autosSparkle.insert(it.key(), it.value());
    }
    // Goes through remplacerApps, so a list equal to the current one sends no notification.
    remplacerApps(listage.apps);
    co_return listage;
}

QCoro::Task<> VaviVaVidStore::relister()
{
    co_await listerEtAssigner();
}

QHash<QString, EtatAuto> VaviVaVidStore::autosSparkle(const ReglageSparkle &reglage, const QList<AppDuMac> &apps)
{
    QHash<QString, EtatAuto> autos;
    for (const AppDuMac &app : apps) {
        // When two entries share a path, the first one's state is kept.
        if (app.famille() == FamilleApp::sparkle && !autos.contains(app.chemin()))
            autos.insert(app.chemin(), reglage.etat(app));
    }
    return autos;
}

QCoro::Task<QHash<QString, EtatAuto>> VaviVaVidStore::lireAutos(QList<AppDuMac> apps) const
{
    co_return co_await QtConcurrent::run(
        [reglage = actions.sparkle, apps = std::move(apps)] { return autosSparkle(reglage, apps); });
}

void VaviVaVidStore::transmettreAnnonce(const AnnonceMiseAJour &annonce)
{
    // With no closure set, nothing is announced.
    if (!annoncer)
        return;
    // A copy: the closure may replace itself while it runs.
    const auto rappel = annoncer;
    rappel(annonce);
}

} // namespace Tessolin

#include "moc_VaviVaVidStore.cpp"
