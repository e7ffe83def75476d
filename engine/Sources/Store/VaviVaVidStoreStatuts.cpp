/*
 * Derives from the stored state what is shown for each application: its offered version, its
 * status, the versions to display, its Auto state, and the results and counts of the filters.
 * statut compares the installed and offered versions using the family's rule, then applies the
 * iPhone and ignored-version exceptions; aMettreAJour, nombreAMettreAJour and the filters all
 * build on it. Auto states are cached per path in m_autosSparkle or m_cacheAuto and are computed
 * by calculerAuto on first read. nombreAMettreAJour keeps its count in m_nombreAMettreAJour once
 * computed.
 */
#include "Store/VaviVaVidStore.h"
#include "Store/FiltresApps.h"
#include "ReglesFamille.h"

#include "Plateforme/Textes.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

using ComparateurVersions::Resultat;

// Whether a filter keeps an application; its status and Auto state are read only when the
// filter needs them.
template<class LireStatut, class LireAuto>
bool garde(FiltreApps filtre, const LireStatut &statut, const LireAuto &etatAuto)
{
    // Status and Auto state are passed as callables, so toutes reads neither and enAuto reads only
    // the Auto state.
    switch (filtre) {
    case FiltreApps::toutes:
        return true;
    case FiltreApps::aMettreAJour:
        return statut() == StatutApp::miseAJour;
    case FiltreApps::enAuto:
        return etatAuto() == EtatAuto::actif;
    case FiltreApps::ignorees:
        return statut() == StatutApp::ignoree;
    case FiltreApps::gereesAilleurs:
        return statut() == StatutApp::gereeAilleurs;
    case FiltreApps::inconnue:
        return statut() == StatutApp::inconnue;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

} // namespace

std::optional<VersionProposee> VaviVaVidStore::proposee(const AppDuMac &app) const
{
    const auto entree = m_etat.proposees.constFind(app.chemin());
    if (entree == m_etat.proposees.cend())
        return std::nullopt;
    return entree->proposee;
}

StatutApp VaviVaVidStore::statut(const AppDuMac &app) const
{
    // Decided by family before looking for an offered version.
    if (app.famille() == FamilleApp::gereeAilleurs)
        return StatutApp::gereeAilleurs;
    const auto p = proposee(app);
    if (!p)
        return StatutApp::inconnue;

    std::optional<Resultat> r;
    // Each family's rule picks what to compare. build falls back to the version when the build is
    // empty, buildExige gives inconnue instead, and aucune reports gereeAilleurs even when a
    // version is offered.
    switch (regles(app.famille()).comparaison) {
    case ReglesFamille::Comparaison::version:
        r = ComparateurVersions::comparer(app.version(), p->version);
        break;
    case ReglesFamille::Comparaison::build:
        r = ComparateurVersions::comparer(app.build().isEmpty() ? app.version() : app.build(), p->version);
        break;
    case ReglesFamille::Comparaison::buildExige:
        if (app.build().isEmpty())
            return StatutApp::inconnue;
        r = ComparateurVersions::comparer(app.build(), p->version);
        break;
    case ReglesFamille::Comparaison::catalogue:
        r = ComparateurVersions::comparerAuCatalogue(app.version(), app.build(), p->version);
        break;
    case ReglesFamille::Comparaison::aucune:
        return StatutApp::gereeAilleurs;
    }

    // nullopt means the two versions could not be compared.
    if (!r)
        return StatutApp::inconnue;
    // Only an installed version older than the offered one goes on; an equal or newer one counts
    // as up to date.
    if (*r != Resultat::plusAncienne)
        return StatutApp::aJour;
    // An iPhone or iPad application is never offered an update on the Mac.
    if (app.appIPhone)
        return StatutApp::inconnue;
    // An ignore holds only for the exact offered version. Example: with 2.0 ignored and 2.1 now
    // offered, the application shows miseAJour again.
    const auto ignoree = m_etat.ignorees.constFind(app.chemin());
    if (ignoree != m_etat.ignorees.cend() && *ignoree == p->version)
        return StatutApp::ignoree;
    return StatutApp::miseAJour;
}

FormatVersions::Paire VaviVaVidStore::versionsAffichees(const AppDuMac &app) const
{
    const auto p = proposee(app);
    if (!p)
        return {app.version(), QString()};
    return versionsAffichees(app, *p);
}

FormatVersions::Paire VaviVaVidStore::versionsAffichees(const AppDuMac &app, const VersionProposee &proposee)
{
    std::optional<QString> buildPropose;
    // The offered build is passed only when the family shows builds and the version differs from
    // the display text.
    if (regles(app.famille()).buildPropose && proposee.version != proposee.affichage)
        buildPropose = proposee.version;
    return FormatVersions::paire(app.version(), app.build(), proposee.affichage, buildPropose);
}

QList<AppDuMac> VaviVaVidStore::aMettreAJour() const
{
    QList<AppDuMac> resultat;
    for (const AppDuMac &app : m_apps) {
        if (statut(app) == StatutApp::miseAJour)
            resultat.append(app);
    }
    return resultat;
}

qsizetype VaviVaVidStore::nombreAMettreAJour() const
{
    // Counted on the first call and reused for as long as the cached value is set.
    if (!m_nombreAMettreAJour) {
        m_nombreAMettreAJour = std::ranges::count_if(
            m_apps, [this](const AppDuMac &app) { return statut(app) == StatutApp::miseAJour; });
    }
    return *m_nombreAMettreAJour;
}

bool VaviVaVidStore::autoEnPause(const AppDuMac &app) const
{
    if (app.famille() != FamilleApp::homebrew || etatAuto(app) != EtatAuto::actif)
        return false;
    const auto p = proposee(app);
    if (!p)
        return false;
    const auto echec = m_etat.echecsAuto.constFind(app.chemin());
    // Paused only while the version that failed is still the one offered. Example: a failure on
    // 3.1 pauses Auto until 3.2 is offered.
    return echec != m_etat.echecsAuto.cend() && *echec == p->version;
}

EtatAuto VaviVaVidStore::etatAuto(const AppDuMac &app) const
{
    // A Sparkle application is missing only when it was never listed by the store; reading its
    // files here is then the exception.
    QHash<QString, EtatAuto> &cache = app.famille() == FamilleApp::sparkle ? m_autosSparkle : m_cacheAuto;
    const auto connu = cache.constFind(app.chemin());
    if (connu != cache.cend())
        return *connu;
    // Computed once per path and kept in the cache. For Homebrew the result also depends on
    // whether brew was available at that moment.
    const EtatAuto etat = calculerAuto(app);
    cache.insert(app.chemin(), etat);
    return etat;
}

EtatAuto VaviVaVidStore::calculerAuto(const AppDuMac &app) const
{
    switch (app.famille()) {
    case FamilleApp::homebrew:
        if (!app.cask() || !actions.brew || !actions.brew->disponible())
            return EtatAuto::indisponible;
        return m_etat.casksAuto.contains(*app.cask()) ? EtatAuto::actif : EtatAuto::inactif;
    case FamilleApp::sparkle:
        return actions.sparkle.etat(app);
    case FamilleApp::microsoft:
    case FamilleApp::electron:
        return EtatAuto::regleDansLApp;
    case FamilleApp::appStore:
    case FamilleApp::gereeAilleurs:
    case FamilleApp::autre:
        return EtatAuto::indisponible;
    }
    return EtatAuto::indisponible;
}

QList<AppDuMac> VaviVaVidStore::filtrer(FiltreApps filtre, const QString &recherche) const
{
    // gardes holds one entry per application, in the order of store.apps(), and is read here by
    // index.
    const QList<bool> gardes = FiltresApps::gardees(*this, filtre, recherche);
    QList<AppDuMac> resultat;
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        if (gardes.at(i))
            resultat.append(m_apps.at(i));
    }
    return resultat;
}

QList<bool> FiltresApps::gardees(const VaviVaVidStore &store, FiltreApps filtre, const QString &recherche)
{
    const QLocale locale = QLocale::system();
    // The search is trimmed and lowercased with the system locale; an empty search keeps every
    // application. Example: " Fire " becomes "fire", which matches the name "Firefox".
    const QString q = locale.toLower(Plateforme::rognerEspacesEtTabulations(recherche).toString());
    const auto trouve = [&](const AppDuMac &app) {
        return q.isEmpty() || locale.toLower(app.nom()).contains(q) || locale.toLower(app.identifiant()).contains(q);
    };

    QList<bool> resultat;
    resultat.reserve(store.apps().size());
    for (const AppDuMac &app : store.apps()) {
        resultat.append(garde(filtre, [&] { return store.statut(app); }, [&] { return store.etatAuto(app); })
                        && trouve(app));
    }
    return resultat;
}

QList<int> FiltresApps::nombres(const VaviVaVidStore &store)
{
    // Each filter's count is stored at the position given by its enum value.
    const QList<FiltreApps> filtres = allCases<FiltreApps>();
    QList<int> nombres(filtres.size(), 0);
    for (const AppDuMac &app : store.apps()) {
        std::optional<StatutApp> statut;
        std::optional<EtatAuto> etatAuto;
        // Status and Auto state are each read at most once per application, however many filters
        // ask for them.
        const auto lireStatut = [&] { return statut ? *statut : *(statut = store.statut(app)); };
        const auto lireAuto = [&] { return etatAuto ? *etatAuto : *(etatAuto = store.etatAuto(app)); };
        for (const FiltreApps filtre : filtres) {
            if (garde(filtre, lireStatut, lireAuto))
                ++nombres[static_cast<int>(filtre)];
        }
    }
    return nombres;
}

} // namespace Tessolin
