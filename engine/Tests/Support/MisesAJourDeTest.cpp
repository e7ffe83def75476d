/*
 * Sets up the update bench's fake store actions, builds test applications, and reads an
 * application's entries back from a state. The bench's shared hash and list are captured by those
 * actions, so relire calls and recorded openings take effect on runs started after construction.
 */
#include "MisesAJourDeTest.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

BancMisesAJour::BancMisesAJour()
{
    // Capturing the shared pointer lets later relire calls reach this lambda. A path that was read
    // back gives its version as both version and build; any other gives the app's recorded pair.
    store->actions.versionInstallee = [relues = relues](const AppDuMac &app) {
        const QString version = relues->value(app.chemin(), app.version());
        const QString build = relues->contains(app.chemin()) ? version : app.build();
        return std::optional<ActionsMiseAJour::Version>({version, build});
    };
    store->actions.ouvrir = [ouverts = ouverts](const QString &adresse) { ouverts->append(adresse); };
}

void BancMisesAJour::installer(const QList<AppDuMac> &apps)
{
    installees->poser(apps);
    store->setApps(apps);
}

void BancMisesAJour::proposer(const AppDuMac &app, const QString &version, const QString &affichage)
{
    // The displayed text falls back to the version itself, and the proposal is dated by the
    // bench's clock at the moment of the call.
    const VersionProposee proposee{version, affichage.isEmpty() ? version : affichage, 42};
    store->modifierEtat([&](Etat &etat) { etat.proposees.insert(app.chemin(), {proposee, *horloge}); });
}

void BancMisesAJour::installerAvecMiseAJour(const QList<AppDuMac> &apps)
{
    installer(apps);
    for (const AppDuMac &app : apps)
        proposer(app, app.famille() == FamilleApp::microsoft ? u"16.80"_s : u"2.0"_s);
}

void BancMisesAJour::relire(const AppDuMac &app, const QString &version)
{
    relues->insert(app.chemin(), version);
}

bool BancMisesAJour::fichierEcrit() const
{
    return QFileInfo::exists(fichierEtat());
}

AppDuMac appBrew(const QString &nom, const QString &cask, const QString &version)
{
    DescriptionApp d;
    d.nom = nom;
    d.famille = FamilleApp::homebrew;
    d.version = version;
    d.cask = cask;
    return appDeTest(d);
}

AppDuMac appMicrosoft(const QString &nom, const QString &id)
{
    DescriptionApp d;
    d.nom = nom;
    d.famille = FamilleApp::microsoft;
    d.version = u"16.79"_s;
    d.build = u"16.79"_s;
    d.microsoftID = id;
    return appDeTest(d);
}

AppDuMac appDeFamille(const QString &nom, FamilleApp famille)
{
    DescriptionApp d;
    d.nom = nom;
    d.famille = famille;
    return appDeTest(d);
}

QStringList noms(const QList<AppDuMac> &apps)
{
    QStringList resultat;
    for (const AppDuMac &app : apps)
        resultat.append(app.nom());
    return resultat;
}

std::optional<ResultatDate> resultatDe(const Etat &etat, const AppDuMac &app)
{
    // No entry gives nothing, which casDe passes on.
    const auto entree = etat.resultats.constFind(app.chemin());
    if (entree == etat.resultats.cend())
        return std::nullopt;
    return *entree;
}

std::optional<ResultatAction::Cas> casDe(const Etat &etat, const AppDuMac &app)
{
    const auto entree = resultatDe(etat, app);
    if (!entree)
        return std::nullopt;
    return entree->resultat.cas();
}

std::optional<QString> pauseDe(const Etat &etat, const AppDuMac &app)
{
    // Paused versions are read from echecsAuto, keyed by bundle path like resultats.
    const auto entree = etat.echecsAuto.constFind(app.chemin());
    if (entree == etat.echecsAuto.cend())
        return std::nullopt;
    return *entree;
}

} // namespace Tessolin::Tests
