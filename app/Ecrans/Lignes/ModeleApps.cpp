/*
 * Serves the installed applications to QML as a flat list model whose roles are the properties of
 * the RangeeApp gadget, plus "display" and the whole row as "ligne". A row's cells are computed
 * lazily on first read from the store and shared inputs (language, today, settings link, busy
 * flag), and kept until those inputs change. Store and settings signals only schedule a refresh,
 * and the queued rafraichir rebuilds the inputs. It reuses unchanged rows, turns a changed listing
 * into row removals and insertions when the order allows, or resets, and emits dataChanged in
 * blocks that name only the roles concerned. An Auto switch change is held in m_autosDemandes
 * while the store applies it asynchronously, so the switch shows the asked position meanwhile.
 */
#include "ModeleApps.h"

#include "IconesApps.h"
#include "LiensVaviVaVid.h"
#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <QMetaProperty>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;
using Tessolin::AppDuMac;
using Tessolin::StatutApp;
using Tessolin::VaviVaVidStore;

namespace Ilvaren {

namespace {

const QMetaObject &metaRangee()
{
    return RangeeApp::staticMetaObject;
}

int roleDeLaPropriete(int propriete)
{
    // Roles follow the gadget's own properties in order: the first own property, at
    // propertyOffset(), is roleLigne + 1, and the one two after it is roleLigne + 3. data()
    // applies the inverse.
    return ModeleApps::roleLigne + 1 + propriete - metaRangee().propertyOffset();
}

// The roles whose values differ between two rows.
QList<int> rolesDifferents(const RangeeApp &avant, const RangeeApp &apres)
{
    QList<int> roles;
    const QMetaObject &meta = metaRangee();
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty propriete = meta.property(i);
        // Values are compared as QVariants read from each gadget, so any property type with
        // QVariant equality is covered.
        if (propriete.readOnGadget(&avant) != propriete.readOnGadget(&apres))
            roles.append(roleDeLaPropriete(i));
    }
    // The display role shows the name, so it changes with nom.
    if (avant.nom != apres.nom)
        roles.append(Qt::DisplayRole);
    // The whole row changed, so the role that hands it out is always named.
    roles.append(ModeleApps::roleLigne);
    return roles;
}

// The roles of a row that nobody read, whose inputs changed: all but those that only the
// application's own record gives, where the record kept them.
QList<int> rolesPossibles(const AppDuMac &avant, const AppDuMac &apres)
{
    // Only these four properties come from the record alone; any property not in this table reads
    // as false from value() and is always named.
    const QHash<QByteArray, bool> gardes{
        {"chemin", avant.chemin() == apres.chemin()},
        {"nom", avant.nom() == apres.nom()},
        {"identifiant", avant.identifiant() == apres.identifiant()},
        {"famille", avant.famille() == apres.famille()},
    };
    QList<int> roles;
    const QMetaObject &meta = metaRangee();
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        if (!gardes.value(QByteArray(meta.property(i).name())))
            roles.append(roleDeLaPropriete(i));
    }
    if (!gardes.value("nom"_ba))
        roles.append(Qt::DisplayRole);
    roles.append(ModeleApps::roleLigne);
    return roles;
}

// A case's name, made once per case: thousands of rows share the few names.
template<class E>
QString nomDuCas(E cas)
{
    // Built on the first call for each enum type; a case missing from allCases gets an empty name.
    static const QHash<int, QString> noms = [] {
        QHash<int, QString> table;
        for (const E c : Tessolin::allCases<E>())
            table.insert(static_cast<int>(c), Tessolin::nom(c));
        return table;
    }();
    return noms.value(static_cast<int>(cas));
}

} // namespace

QString RangeeApp::nomFamille() const
{
    return nomDuCas(famille);
}

QString RangeeApp::nomStatut() const
{
    return nomDuCas(statut);
}

QString RangeeApp::nomEtatAuto() const
{
    return nomDuCas(etatAuto);
}

QString RangeeApp::nomCasResultat() const
{
    // Without a result, casResultat holds only its default, so no name is given.
    return avecResultat ? nomDuCas(casResultat) : QString();
}

RangeeApp RangeeApp::calculer(const VaviVaVidStore &store, const AppDuMac &app, Language langue,
    QDate aujourdHui, bool reglagesOuvrables, std::optional<bool> autoDemande)
{
    RangeeApp r;
    const StatutApp statut = store.statut(app);
    const auto proposee = store.proposee(app);
    const Tessolin::FormatVersions::Paire versions = store.versionsAffichees(app);
    const Tessolin::EtatAuto auto_ = store.etatAuto(app);

    r.chemin = app.chemin();
    r.nom = app.nom();
    r.identifiant = app.identifiant();
    r.famille = app.famille();
    r.titreFamille = Ilvaren::titreFamille(app, langue);
    // Passed as an integer, since the property holds the tint's value as int.
    r.teinteFamille = static_cast<int>(Ilvaren::teinteFamille(app.famille()));
    r.statut = statut;
    r.versionInstallee = VersionsApp::installee(app, statut, versions);
    // Left empty for every other status, so the field only holds a version when there is an
    // update.
    if (statut == StatutApp::miseAJour)
        r.versionNouvelle = versions.nouvelle;

    NouvelleVersion::Cellule nouvelle = NouvelleVersion::cellule(app, statut, versions, proposee, langue);
    r.texteNouvelle = std::move(nouvelle.texte);
    r.tonNouvelle = nouvelle.ton;
    r.nouvelleGrasse = nouvelle.grasse;
    r.aideNouvelle = std::move(nouvelle.aide);

    r.enCours = store.enCours().contains(app.chemin());
    const FormeAction::Valeur forme = BoutonMettreAJour::forme(r.enCours, statut);
    r.formeAction = forme;
    r.texteAction = BoutonMettreAJour::texte(forme, langue);
    // Reads the store's busy flag directly; the model's shared inputs also carry that flag, so a
    // change to it remakes every row.
    r.actionActive = BoutonMettreAJour::actif(forme, app.famille(), store.occupe());
    r.aideAction = BoutonMettreAJour::aide(forme, r.actionActive, app, langue);
    r.nomAction = BoutonMettreAJour::nomAccessible(forme, app.nom(), langue);
    if (forme == FormeAction::MettreAJour) {
        // The skip menu exists only beside the Update button, so its texts stay empty otherwise.
        r.texteIgnorer = BoutonMettreAJour::texteIgnorer(langue);
        r.libellePlusDActions = BoutonMettreAJour::libellePlusDActions(app.nom(), langue);
    }

    r.etatAuto = auto_;
    r.formeAuto = InterrupteurAuto::forme(auto_);
    // A change still being applied wins over the store's state, so the switch does not jump back
    // while poserAuto runs.
    r.autoActif = autoDemande.value_or(auto_ == Tessolin::EtatAuto::actif);
    if (r.formeAuto == FormeAuto::Interrupteur) {
        r.titreAuto = InterrupteurAuto::titre();
        r.nomAuto = InterrupteurAuto::nomAccessible(app.nom(), langue);
        r.aideAuto = InterrupteurAuto::aide(langue);
    } else if (r.formeAuto == FormeAuto::ReglageDansLApp) {
        r.texteReglageDansLApp = InterrupteurAuto::texteReglageDansLApp(langue);
    }

    const auto resultat = store.etat().resultats.constFind(app.chemin());
    if (resultat != store.etat().resultats.cend()) {
        const Tessolin::ResultatAction::Cas cas = resultat->resultat.cas();
        r.avecResultat = true;
        r.casResultat = cas;
        r.symboleResultat = ResultatLigne::symbole(cas);
        r.tonResultat = ResultatLigne::ton(cas);
        r.aideResultat = ResultatLigne::texte(resultat->resultat, app, langue);
        r.texteResultat = ResultatLigne::texteDate(r.aideResultat, resultat->date, langue, aujourdHui);
        BoutonResultat::Valeur bouton = ResultatLigne::bouton(cas);
        // A button that could do nothing is left out: the text says where the setting is.
        if (bouton == BoutonResultat::OuvrirReglages && !reglagesOuvrables)
            bouton = BoutonResultat::Aucun;
        r.boutonResultat = bouton;
        r.texteBoutonResultat = ResultatLigne::texteBouton(bouton, langue);
        r.boutonResultatActif = bouton == BoutonResultat::OuvrirReglages
            || (bouton == BoutonResultat::Copier && ResultatLigne::commandeCopiable(resultat->resultat));
    }
    r.autoEnPause = store.autoEnPause(app);
    if (r.autoEnPause)
        r.textePause = ResultatLigne::textePause(langue);

    r.cleTriAuto = Ilvaren::cleTriAuto(auto_);
    r.cleTriAction = Ilvaren::cleTriAction(statut);
    return r;
}

ModeleApps::ModeleApps(VaviVaVidStore *store, const ServicesLignes &services, QObject *parent)
    : QAbstractListModel(parent)
    , ouvrirGestionDesApps(services.ouvrirGestionDesApps)
    , m_services(services)
{
    // Both signals change what rows show: the language changes every text, and the managers'
    // replies change whether settings can be opened.
    connect(&m_services.reglages, &AppSettings::languageChanged, this, &ModeleApps::planifier);
    connect(&m_services.gestionnaires, &GestionnairesAdresses::reponsesChanged, this, &ModeleApps::planifier);
    if (store)
        setStore(store);
}

bool ModeleApps::reglagesOuvrables() const
{
    return LiensVaviVaVid::reglagesOuvrables(m_services.gestionnaires);
}

ModeleApps::~ModeleApps() = default;

QObject *ModeleApps::objetStore() const
{
    return m_store.data();
}

void ModeleApps::setStore(QObject *objet)
{
    auto *store = qobject_cast<VaviVaVidStore *>(objet);
    // A pointer that is not a VaviVaVidStore casts to null and detaches the model; the same store
    // again does nothing.
    if (store != m_store)
        suivre(store);
}

void ModeleApps::suivre(VaviVaVidStore *store)
{
    for (const QMetaObject::Connection &connexion : std::as_const(m_connexions))
        disconnect(connexion);
    m_connexions.clear();
    m_store = store;
    // Asked Auto changes belong to the store being left.
    m_autosDemandes.clear();
    if (store) {
        m_connexions = {
            connect(store, &VaviVaVidStore::appsChanged, this,
                [this] {
                    // A new listing: an application updated meanwhile may have a new icon.
                    m_services.icones.vider();
                    planifier();
                }),
            connect(store, &VaviVaVidStore::etatChanged, this, &ModeleApps::planifier),
            connect(store, &VaviVaVidStore::enCoursChanged, this, &ModeleApps::planifier),
            connect(store, &VaviVaVidStore::revisionChanged, this, &ModeleApps::planifier),
            connect(store, &VaviVaVidStore::verificationEnCoursChanged, this, &ModeleApps::planifier),
            connect(store, &VaviVaVidStore::occupeChanged, this, &ModeleApps::planifier),
            connect(store, &QObject::destroyed, this, [this] { suivre(nullptr); }),
        };
    }
    // Refreshes at once rather than queued, so the rows match the new store before storeChanged is
    // heard.
    rafraichir();
    Q_EMIT storeChanged();
}

int ModeleApps::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lignes.size());
}

const RangeeApp &ModeleApps::rangee(int rang) const
{
    const Ligne &ligne = m_lignes.at(rang);
    // Computed on first read and kept in the row; before any refresh the shared inputs default, as
    // in the first call.
    if (!ligne.rangee)
        ligne.rangee = calculer(ligne.entrees.app, m_communes.value_or(Communes{}));
    return *ligne.rangee;
}

QVariant ModeleApps::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return texte(index.row(), &RangeeApp::nom);
    const RangeeApp &rangee = this->rangee(index.row());
    // The whole gadget, for QML delegates that take the row at once.
    if (role == roleLigne)
        return QVariant::fromValue(rangee);
    const int propriete = role - roleLigne - 1 + metaRangee().propertyOffset();
    // Roles at or below roleLigne, other than those handled above, and roles past the last
    // property give an invalid value.
    if (role <= roleLigne || propriete >= metaRangee().propertyCount())
        return {};
    return metaRangee().property(propriete).readOnGadget(&rangee);
}

QHash<int, QByteArray> ModeleApps::roleNames() const
{
    // Built once: the role numbers depend only on the gadget's properties.
    static const QHash<int, QByteArray> noms = [] {
        QHash<int, QByteArray> roles {{Qt::DisplayRole, "display"}, {roleLigne, "ligne"}};
        const QMetaObject &meta = metaRangee();
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            roles.insert(roleDeLaPropriete(i), meta.property(i).name());
        return roles;
    }();
    return noms;
}

int ModeleApps::role(const QByteArray &nom)
{
    const int propriete = metaRangee().indexOfProperty(nom.constData());
    // -1 for a name that is no property of RangeeApp.
    return propriete < 0 ? -1 : roleDeLaPropriete(propriete);
}

int ModeleApps::rang(const QString &chemin) const
{
    return m_rangs.value(chemin, -1);
}

void ModeleApps::planifier()
{
    // Any number of signals before the queued call gives a single refresh. The flag is cleared as
    // the refresh starts, so a signal during it schedules another.
    if (m_planifie)
        return;
    m_planifie = true;
    QMetaObject::invokeMethod(this, &ModeleApps::rafraichir, Qt::QueuedConnection);
}

QDateTime ModeleApps::instant() const
{
    // A clock set in maintenant replaces the system time, so "today" can be fixed.
    return maintenant ? maintenant() : QDateTime::currentDateTime();
}

ModeleApps::Entrees ModeleApps::entrees(const AppDuMac &app) const
{
    const Tessolin::Etat &etat = m_store->etat();
    // Copies the table's entry for this application, or nothing when it has none.
    const auto valeur = [&app](const auto &table) {
        const auto trouvee = table.constFind(app.chemin());
        return trouvee == table.cend() ? std::nullopt : std::optional(*trouvee);
    };
    const auto demande = m_autosDemandes.constFind(app.chemin());
    // Everything a row depends on that is the application's own; two equal Entrees give the same
    // row under the same shared inputs.
    return {
        .app = app,
        .proposee = valeur(etat.proposees),
        .ignoree = valeur(etat.ignorees),
        .resultat = valeur(etat.resultats),
        .echecAuto = valeur(etat.echecsAuto),
        .etatAuto = m_store->etatAuto(app),
        .enCours = m_store->enCours().contains(app.chemin()),
        .autoDemande = demande == m_autosDemandes.cend() ? std::nullopt : std::optional<bool>(*demande),
    };
}

RangeeApp ModeleApps::calculer(const AppDuMac &app, const Communes &communes) const
{
    if (!m_store) {
        // Without a store only the path and name can be shown.
        RangeeApp vide;
        vide.chemin = app.chemin();
        vide.nom = app.nom();
        return vide;
    }
    const auto demande = m_autosDemandes.constFind(app.chemin());
    return RangeeApp::calculer(*m_store, app, communes.langue, communes.aujourdHui, communes.reglagesOuvrables,
        demande == m_autosDemandes.cend() ? std::nullopt : std::optional<bool>(*demande));
}

void ModeleApps::rafraichir()
{
    m_planifie = false;
    const QList<AppDuMac> apps = m_store ? m_store->apps() : QList<AppDuMac>();
    const Communes communes{
        .langue = m_services.reglages.language(),
        .aujourdHui = instant().toLocalTime().date(),
        .reglagesOuvrables = reglagesOuvrables(),
        .occupe = m_store && m_store->occupe(),
    };
    // A change of language, day, settings link or busy flag makes every row be made again.
    const bool memesCommunes = communes == m_communes;
    // Before any view is told: a view may read rows as it is told.
    m_communes = communes;
    QList<Ligne> nouvelles;
    nouvelles.reserve(apps.size());
    // Rows kept as they were.
    QList<bool> reprises(apps.size(), false);
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const AppDuMac &app = apps.at(i);
        Ligne ligne{.entrees = entrees(app), .nom = app.nom()};
        const int ancien = rang(app.chemin());
        if (ancien >= 0 && ancien < m_lignes.size()) {
            const Ligne &avant = m_lignes.at(ancien);
            // A row marked aRefaire was made apart by rafraichirRangee and is never reused.
            if (memesCommunes && !avant.aRefaire && avant.entrees == ligne.entrees) {
                ligne.rangee = avant.rangee;
                reprises[i] = true;
            }
        }
        nouvelles.append(std::move(ligne));
    }

    const qsizetype avant = m_lignes.size();
    // False only when kept paths changed order; the views are then told of a reset.
    if (!suivreLaListe(apps, nouvelles, reprises)) {
        beginResetModel();
        m_lignes = std::move(nouvelles);
        indexer();
        endResetModel();
    } else {
        // Same paths in the same order: neighbouring rows that changed the same roles go as one.
        int debut = -1;
        QList<int> rolesDuBloc;
        // Emits the block open since debut up to fin, then closes it; does nothing when no block
        // is open.
        const auto emettre = [&](int fin) {
            if (debut >= 0)
                Q_EMIT dataChanged(index(debut), index(fin), rolesDuBloc);
            debut = -1;
        };
        for (int i = 0; i < nouvelles.size(); ++i) {
            if (reprises.at(i)) {
                // A kept row or one just inserted closes the block before it, since views already
                // know it.
                emettre(i - 1);
                continue;
            }
            Ligne &ancienne = m_lignes[i];
            Ligne &nouvelle = nouvelles[i];
            QList<int> roles;
            if (ancienne.rangee) {
                // A row that was read is made again now, so that views hear only what changed.
                nouvelle.rangee = calculer(nouvelle.entrees.app, communes);
                // An unchanged result adopts the new inputs silently and breaks the block.
                if (*ancienne.rangee == *nouvelle.rangee) {
                    ancienne = std::move(nouvelle);
                    emettre(i - 1);
                    continue;
                }
                roles = rolesDifferents(*ancienne.rangee, *nouvelle.rangee);
            } else {
                // An unread row has no old values to compare, so every role its inputs could
                // affect is named.
                roles = rolesPossibles(ancienne.entrees.app, nouvelle.entrees.app);
            }
            ancienne = std::move(nouvelle);
            // Rows 3 and 4 changing the same roles form one dataChanged for 3..4; a row with other
            // roles starts a new block.
            if (debut >= 0 && roles != rolesDuBloc)
                emettre(i - 1);
            if (debut < 0) {
                debut = i;
                rolesDuBloc = std::move(roles);
            }
        }
        // Closes the block that reaches the last row, if any.
        emettre(int(nouvelles.size()) - 1);
    }
    if (m_lignes.size() != avant)
        Q_EMIT countChanged();
}

bool ModeleApps::suivreLaListe(const QList<AppDuMac> &apps, const QList<Ligne> &nouvelles, QList<bool> &reprises)
{
    // Same paths in the same order: the rows line up one for one, and rafraichir compares them.
    bool memes = apps.size() == m_lignes.size();
    for (qsizetype i = 0; memes && i < apps.size(); ++i)
        memes = chemin(int(i)) == apps.at(i).chemin();
    if (memes)
        return true;

    QHash<QString, qsizetype> nouveauxRangs;
    nouveauxRangs.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i)
        nouveauxRangs.insert(apps.at(i).chemin(), i);
    // The paths kept must keep their order, or rows would have to move.
    qsizetype dernier = -1;
    for (const Ligne &ligne : std::as_const(m_lignes)) {
        const auto trouve = nouveauxRangs.constFind(ligne.entrees.app.chemin());
        if (trouve == nouveauxRangs.cend())
            continue;
        // Old [A, B, C] and new [C, A] give A rank 1, then C rank 0 < 1: rows would move, so a
        // reset is asked for.
        if (*trouve < dernier)
            return false;
        dernier = *trouve;
    }

    // Removals from the end, so that the rows before keep their numbers.
    for (qsizetype fin = m_lignes.size() - 1; fin >= 0;) {
        if (nouveauxRangs.contains(chemin(int(fin)))) {
            --fin;
            continue;
        }
        qsizetype debut = fin;
        // Widens the run of removed rows downwards: old [A, B, C, D] and new [A, D] remove rows
        // 1..2 in one go.
        while (debut > 0 && !nouveauxRangs.contains(chemin(int(debut - 1))))
            --debut;
        beginRemoveRows(QModelIndex(), int(debut), int(fin));
        m_lignes.remove(debut, fin - debut + 1);
        endRemoveRows();
        fin = debut - 1;
    }
    // Then each run of new paths where it stands in the new list; the rows kept are the new
    // list less the new paths, so they line up as the runs go in.
    QSet<QString> anciens;
    for (const Ligne &ligne : std::as_const(m_lignes))
        anciens.insert(ligne.entrees.app.chemin());
    for (qsizetype i = 0; i < apps.size();) {
        if (anciens.contains(apps.at(i).chemin())) {
            ++i;
            continue;
        }
        qsizetype fin = i;
        while (fin + 1 < apps.size() && !anciens.contains(apps.at(fin + 1).chemin()))
            ++fin;
        beginInsertRows(QModelIndex(), int(i), int(fin));
        for (qsizetype j = i; j <= fin; ++j) {
            // Inserted at their new rank: every earlier row is already in place, kept or inserted.
            m_lignes.insert(j, nouvelles.at(j));
            // Inserted rows are announced by the insertion, so rafraichir sends no dataChanged for
            // them.
            reprises[j] = true;
        }
        endInsertRows();
        i = fin + 1;
    }
    // Ranks must follow the removals and insertions before any later look-up by path.
    indexer();
    return true;
}

void ModeleApps::indexer()
{
    m_rangs.clear();
    m_rangs.reserve(m_lignes.size());
    for (qsizetype i = 0; i < m_lignes.size(); ++i)
        m_rangs.insert(chemin(int(i)), int(i));
}

std::optional<AppDuMac> ModeleApps::app(const QString &chemin) const
{
    if (!m_store)
        return std::nullopt;
    const QList<AppDuMac> &apps = m_store->apps();
    // The store's list is the model's rows unless it changed since the last refresh.
    const int i = rang(chemin);
    // Fast path by rank, checked against the path; otherwise a linear search of the store's list.
    if (i >= 0 && i < apps.size() && apps.at(i).chemin() == chemin)
        return apps.at(i);
    const auto trouvee
        = std::find_if(apps.cbegin(), apps.cend(), [&](const AppDuMac &app) { return app.chemin() == chemin; });
    if (trouvee == apps.cend())
        return std::nullopt;
    return *trouvee;
}

void ModeleApps::rafraichirRangee(const QString &chemin)
{
    const int i = rang(chemin);
    const auto application = app(chemin);
    if (i < 0 || !application)
        return;
    Ligne &ligne = m_lignes[i];
    // Made apart from the others: the next refresh makes it again.
    ligne.aRefaire = true;
    if (!ligne.rangee) {
        // Unread: only the record and name are swapped, and the roles the record could change are
        // named.
        const QList<int> roles = rolesPossibles(ligne.entrees.app, *application);
        ligne.entrees.app = *application;
        ligne.nom = application->nom();
        Q_EMIT dataChanged(index(i), index(i), roles);
        return;
    }
    RangeeApp rangee = calculer(*application, m_communes.value_or(Communes{}));
    if (*ligne.rangee == rangee)
        return;
    const QList<int> roles = rolesDifferents(*ligne.rangee, rangee);
    ligne.rangee = std::move(rangee);
    Q_EMIT dataChanged(index(i), index(i), roles);
}

void ModeleApps::mettreAJour(const QString &chemin)
{
    // Forwarded only when the path names an application of the current store; app() gives nothing
    // without a store.
    if (const auto application = app(chemin))
        m_store->mettreAJour(*application);
}

void ModeleApps::ignorer(const QString &chemin)
{
    if (const auto application = app(chemin))
        m_store->ignorer(*application);
}

void ModeleApps::nePlusIgnorer(const QString &chemin)
{
    if (const auto application = app(chemin))
        m_store->nePlusIgnorer(*application);
}

void ModeleApps::poserAuto(const QString &chemin, bool actif)
{
    const auto application = app(chemin);
    // One change at a time per application: the switch shows the one asked for meanwhile.
    if (!application || m_autosDemandes.contains(chemin))
        return;
    // Shown before the store is asked, so the switch moves at once.
    m_autosDemandes.insert(chemin, actif);
    rafraichirRangee(chemin);
    poserAutoPuisMontrer(m_store, this, actif, *application);
}

QCoro::Task<> ModeleApps::poserAutoPuisMontrer(
    QPointer<VaviVaVidStore> store, QPointer<ModeleApps> modele, bool actif, AppDuMac app)
{
    // Both pointers are guarded: the store or the model may be destroyed while the change is
    // awaited. The application is taken by value, so it lives on in the coroutine.
    if (store)
        co_await store->poserAuto(actif, app);
    if (!modele)
        co_return;
    // The request is dropped and the row made again, so the switch now shows the store's own
    // state, whether the change took or not.
    modele->m_autosDemandes.remove(app.chemin());
    modele->rafraichirRangee(app.chemin());
}

bool ModeleApps::copierCommande(const QString &chemin)
{
    if (!m_store)
        return false;
    const auto resultat = m_store->etat().resultats.constFind(chemin);
    // False without a store or without a result for this path; otherwise whatever the copy
    // reports.
    return resultat != m_store->etat().resultats.cend() && ResultatLigne::copier(resultat->resultat);
}

void ModeleApps::ouvrirReglagesDuResultat()
{
    // Does nothing when no callback was given.
    if (ouvrirGestionDesApps)
        ouvrirGestionDesApps();
}

} // namespace Ilvaren
