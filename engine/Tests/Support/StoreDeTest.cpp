/*
 * Builds the test fixtures for the store: application records with derived defaults, a
 * mutex-guarded list of installed applications, and BancStore, which makes a VaviVaVidStore in a
 * temporary folder with fakes in place of outside effects. The state a test changes (clock,
 * running paths, installed list, read counters, announcements) sits in shared_ptr members captured
 * by the store's lambdas. So changes made after construction are seen by later store calls,
 * including those made off the main thread. Options may edit the configuration before the store
 * exists, or keep the real inventory.
 */
#include "StoreDeTest.h"

#include "SupportTests.h"

#include <QFile>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

AppDuMac appDeTest(const DescriptionApp &d)
{
    // value_or applies only when no identifier is given: "Mon App" gives "com.exemple.monapp",
    // while an empty text given by the test is kept as an empty identifier.
    QString identifiant = d.identifiant.value_or(u"com.exemple."_s + d.nom.toLower().remove(u' '));
    // "Mon App" gives "<temporary root>/Applications/Mon App.app", with the name's spaces and case
    // kept.
    QString chemin = d.chemin.value_or(racineTemporaire() + u"/Applications/"_s + d.nom + u".app"_s);
    return AppDuMac({.chemin = std::move(chemin),
                     .nom = d.nom,
                     .identifiant = std::move(identifiant),
                     .version = d.version,
                     .build = d.build,
                     .famille = d.famille,
                     .flux = d.flux,
                     .cask = d.cask,
                     .autoPermiseParLApp = d.autoPermiseParLApp,
                     .appIPhone = d.appIPhone,
                     .itemId = d.itemId,
                     .storeNonGere = d.storeNonGere,
                     .setapp = d.setapp,
                     .microsoftID = d.microsoftID,
                     .electron = d.electron,
                     .gestionnaire = d.gestionnaire});
}

void InstalleesDeTest::poser(QList<AppDuMac> apps)
{
    // The lock is needed because the store lists off the main thread while a test may set the
    // list.
    const std::lock_guard verrou(m_verrou);
    m_apps = std::move(apps);
}

QList<AppDuMac> InstalleesDeTest::lire() const
{
    const std::lock_guard verrou(m_verrou);
    // Counts each listing so a test can see how many times the store asked.
    ++m_lectures;
    return m_apps;
}

int InstalleesDeTest::lectures() const
{
    const std::lock_guard verrou(m_verrou);
    return m_lectures;
}

namespace {

// Pids are handed out from 100 in the set's iteration order, which a QSet does not fix, so a test
// should not depend on which path gets which pid.
Plateforme::ReleveEnCours releveDe(const QSet<QString> &ouvertes)
{
    QList<Plateforme::AppEnCours> apps;
    qint64 pid = 100;
    for (const QString &chemin : ouvertes)
        apps.append(Plateforme::AppEnCours{pid++, chemin, QString()});
    return Plateforme::ReleveEnCours(std::move(apps));
}

} // namespace

// The clock starts at a fixed UTC instant so stamps are reproducible; avancer moves it.
BancStore::BancStore(const OptionsBanc &options)
    : horloge(std::make_shared<QDateTime>(QDate(2025, 3, 1), QTime(8, 30), QTimeZone::utc()))
{
    VaviVaVidStore::Configuration configuration{
        .fichierEtat = fichierEtat(),
        .dossiers = {dossier.filePath(u"Applications"_s)},
        .caskrooms = {dossier.filePath(u"Caskroom"_s)},
        .cheminsBrew = {dossier.filePath(u"bin/brew"_s)},
        .autoUpdate = dossier.filePath(u"Microsoft AutoUpdate.app"_s),
        .maintenant = [horloge = horloge] { return *horloge; },
    };
    // Runs before the store is built, so it can replace any field, the folders included.
    if (options.configurer)
        options.configurer(configuration);
    store = std::make_unique<VaviVaVidStore>(std::move(configuration));
    // Unless the inventory is real, listing reads installees, lookups find nothing, and re-reading
    // a bundle returns the record's own version and build.
    if (!options.inventaireReel) {
        store->lister = [installees = installees] { return installees->lire(); };
        store->actions.trouverApp = [](const QString &) { return std::optional<QString>(); };
        store->actions.versionInstallee = [](const AppDuMac &app) {
            return std::optional<ActionsMiseAJour::Version>({app.version(), app.build()});
        };
    }
    store->actions.brew = brew;
    store->actions.microsoft = microsoft;
    store->actions.sparkle = ReglageSparkle(stockage, dossier.filePath(u"Containers"_s));
    // The Sparkle default lookup gives nothing, so only the fake storage's table is consulted.
    store->actions.sparkle.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };
    store->actions.ouvrir = [](const QString &) {};
    store->actions.mettreDevant = [](const Plateforme::AppEnCours &) {};
    // Read off the main thread, while the test waits for the operation that asked.
    store->actions.releverEnCours = [ouvertes = ouvertes, releves = releves] {
        // Atomic, because the count is bumped off the main thread while the test reads it.
        ++*releves;
        return releveDe(*ouvertes);
    };
}

QString BancStore::fichierEtat() const
{
    return dossier.filePath(u"etat.json"_s);
}

Plateforme::ReleveEnCours BancStore::enCours() const
{
    return releveDe(*ouvertes);
}

QStringList BancStore::journal() const
{
    // Gives an empty list while no journal has been written.
    QFile fichier(store->actions.journal.fichier);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QStringList lignes;
    for (const QString &ligne : QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lignes.append(ligne.mid(20)); // "yyyy-MM-dd HH:mm:ss "
    return lignes;
}

void BancStore::ecouterAnnonces()
{
    // Appends into the shared list, which stays valid even if the banc object moves.
    store->annoncer = [annonces = annonces](const AnnonceMiseAJour &annonce) { annonces->append(annonce); };
}

// A negative count moves the clock back.
void BancStore::avancer(qint64 secondes)
{
    *horloge = horloge->addSecs(secondes);
}

} // namespace Tessolin::Tests
