#include "Store/VaviVaVidStore.h"

#include "Installees/CatalogueHomebrew.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Whether an announced entry, "key|version", names an installed application. A key may
// itself hold "|" (a path can), so every "|" is a possible end of the key.
bool annonceInstallee(const QString &entree, const QSet<QString> &cles)
{
    if (cles.contains(entree))
        return true;
    for (qsizetype barre = entree.indexOf(u'|'); barre >= 0; barre = entree.indexOf(u'|', barre + 1)) {
        if (cles.contains(entree.first(barre)))
            return true;
    }
    return false;
}

template<class Valeur>
void garderInstallees(QHash<QString, Valeur> &entrees, const QSet<QString> &chemins)
{
    entrees.removeIf([&](const auto &entree) { return !chemins.contains(entree.key()); });
}

} // namespace

QCoro::Task<> VaviVaVidStore::verifier()
{
    if (m_verificationEnCours || m_ferme)
        co_return;
    setVerificationEnCours(true);
    QPointer<VaviVaVidStore> garde(this);

    co_await listerEtAssigner();
    if (!garde)
        co_return;

    const auto catalogue = co_await CatalogueHomebrew::charger(reseau, m_fichierCatalogue, maintenant(), m_hotes);
    if (!garde)
        co_return;
    std::shared_ptr<const CatalogueHomebrew::Index> index;
    if (catalogue) {
        if (const auto &ecarte = catalogue->ecarte)
            actions.journal.ecrire(u"Catalogue Homebrew : téléchargement écarté, "_s + QString::number(ecarte->casks)
                                   + u" casks lisibles et "_s + QString::number(ecarte->illisibles)
                                   + u" illisibles contre "_s + QString::number(catalogue->casks.size())
                                   + u" dans le cache, gardé"_s);
        if (catalogue->illisibles > 0)
            actions.journal.ecrire(u"Catalogue Homebrew : "_s + QString::number(catalogue->illisibles)
                                   + u" casks illisibles ignorés"_s);
        index = co_await QtConcurrent::run(
            [casks = catalogue->casks] { return std::make_shared<const CatalogueHomebrew::Index>(casks); });
        if (!garde)
            co_return;
    }

    const Reponses reponses = co_await chercher(m_apps, reseau, pays, index, m_hotes);
    if (!garde)
        co_return;
    // Read afresh at the end of each check, as the cache is emptied then.
    QHash<QString, EtatAuto> autos = co_await lireAutos(m_apps);
    if (!garde)
        co_return;

    const QDateTime moment = maintenant();
    const bool elaguer = !m_apps.isEmpty();
    QSet<QString> chemins;
    QSet<QString> cles;
    for (const AppDuMac &app : std::as_const(m_apps)) {
        chemins.insert(app.chemin());
        cles.insert(app.cleNotification());
    }
    modifierEtat([&](Etat &etat) {
        for (auto reponse = reponses.cbegin(); reponse != reponses.cend(); ++reponse) {
            switch (reponse->cas()) {
            case ReponseSource::Cas::trouvee:
                etat.proposees.insert(reponse.key(), VersionDatee{*reponse->version(), moment});
                break;
            case ReponseSource::Cas::absente:
                etat.proposees.remove(reponse.key());
                break;
            case ReponseSource::Cas::erreur:
                break;
            }
        }
        if (elaguer) {
            garderInstallees(etat.proposees, chemins);
            garderInstallees(etat.resultats, chemins);
            garderInstallees(etat.echecsAuto, chemins);
            garderInstallees(etat.ignorees, chemins);
            etat.notifiees.removeIf([&](const QString &entree) { return !annonceInstallee(entree, cles); });
        }
        etat.derniereVerification = moment;
    });
    if (!elaguer)
        actions.journal.ecrire(u"Vérification : aucune app trouvée, l'état est gardé tel quel"_s);

    notifierNouvelles();
    // The application's callback may have ended the store.
    if (!garde)
        co_return;
    enregistrer();
    viderCacheAuto(std::move(autos));
    incrementerRevision();
    // The check ends before the automatic updates, which may last many minutes: a new check may
    // start meanwhile, and its own automatic run then finds the store busy and does nothing.
    setVerificationEnCours(false);

    co_await autoHomebrew();
    if (!garde)
        co_return;
    enregistrer();
}

void VaviVaVidStore::notifierNouvelles()
{
    if (!annoncer)
        return;
    // Those are upgraded right after the check.
    const bool brew = actions.brew && actions.brew->disponible();
    QList<Nouveaute> nouveautes;
    QList<QString> cles;
    for (const AppDuMac &app : aMettreAJour()) {
        if (app.famille() == FamilleApp::homebrew && app.cask() && brew && m_etat.casksAuto.contains(*app.cask()))
            continue;
        const auto proposee = m_etat.proposees.constFind(app.chemin());
        if (proposee == m_etat.proposees.cend())
            continue;
        QString cle = app.cleNotification() + u'|' + proposee->proposee.version;
        if (m_etat.notifiees.contains(cle))
            continue;
        nouveautes.append(Nouveaute{app, proposee->proposee});
        cles.append(std::move(cle));
    }
    if (nouveautes.isEmpty())
        return;
    modifierEtat([&](Etat &etat) {
        for (const QString &cle : std::as_const(cles))
            etat.notifiees.insert(cle);
    });
    transmettreAnnonce(AnnonceMiseAJour::disponibles(std::move(nouveautes)));
}

QCoro::Task<> VaviVaVidStore::relireInstallees()
{
    if (m_ferme)
        co_return;
    QPointer<VaviVaVidStore> garde(this);
    const QList<AppDuMac> avant = m_apps;
    const QDateTime vusAvant = m_debutApps;
    QHash<QString, AppDuMac> anciennes;
    for (const AppDuMac &app : avant) {
        if (!anciennes.contains(app.chemin()))
            anciennes.insert(app.chemin(), app);
    }

    const Listage listage = co_await listerEtAssigner();
    if (!garde)
        co_return;

    bool change = false;
    Etat etat = m_etat;
    QSet<QString> presents;
    for (const AppDuMac &app : listage.apps) {
        presents.insert(app.chemin());
        const auto ancienne = anciennes.constFind(app.chemin());
        if (ancienne != anciennes.cend()) {
            if (ancienne->version() == app.version() && ancienne->build() == app.build())
                continue;
            actions.journal.ecrire(app.nom() + u" : "_s + ancienne->version() + u" ("_s + ancienne->build()
                                   + u") → "_s + app.version() + u" ("_s + app.build()
                                   + u"), relu sur le disque"_s);
        } else {
            actions.journal.ecrire(app.nom() + u' ' + app.version() + u" : nouvelle app, relue sur le disque"_s);
        }
        // A result recorded after the listing that saw the old version may be about this very
        // change: an update that has just finished, before its own re-listing (an update of all
        // re-lists only once every group has run).
        const auto resultat = etat.resultats.constFind(app.chemin());
        const bool apres = resultat != etat.resultats.cend()
            && ((vusAvant.isValid() && resultat->date > vusAvant) || resultat->date >= listage.debut);
        if (resultat != etat.resultats.cend() && !apres)
            etat.resultats.erase(resultat);
        etat.echecsAuto.remove(app.chemin());
        change = true;
    }
    for (const AppDuMac &ancienne : avant) {
        // Once per path, by the first record of it, the one that counted.
        if (presents.contains(ancienne.chemin()))
            continue;
        presents.insert(ancienne.chemin());
        actions.journal.ecrire(ancienne.nom() + u" : retirée du disque"_s);
        change = true;
    }
    setEtat(std::move(etat));

    viderCacheAuto(listage.autos);
    incrementerRevision();
    if (change)
        enregistrer();
}

} // namespace Tessolin
