/*
 * Turns the store, the rows' proxy and the settings' language into the properties and calls that
 * the main table's screen reads. Store and language signals only schedule work through
 * planifier(), so any number of them in one turn of the event loop lead to a single queued
 * rafraichir(). That refresh reads the counts, banner and check flag again, has the proxy filter
 * and sort again, and emits only the signals whose values changed. Search, filter and sort order
 * are handed to the proxy. Column widths are worked out by TableauApps from the available width,
 * the measured header and cell widths and the user's drags; commencerDeplacement() must come
 * before the deplacerBord() calls of a drag.
 */
#include "ModeleTableau.h"

#include "ActionsApplication.h"
#include "LigneApp.h"
#include "ModeleApps.h"
#include "ResultatLigne.h"
#include "Reglages.h"

#include "Store/FiltresApps.h"
#include "Store/VaviVaVidStore.h"

using namespace Qt::StringLiterals;
using Tessolin::FiltreApps;

namespace Ilvaren {

ModeleTableau::ModeleTableau(Tessolin::VaviVaVidStore *store, ModeleApps *source, const AppSettings &reglages,
                             ActionsApplication &application, QObject *parent)
    : QObject(parent)
    , m_application(application)
    , m_store(store)
    , m_source(source)
    , m_reglages(reglages)
    , m_langue(reglages.language())
{
    // The source goes in before the store, so the relire() that setStore() runs filters and sorts
    // rows the proxy already has.
    m_proxy.setSourceModel(source);
    m_proxy.setStore(store);
    // Inserted or removed rows and resets change the row count, so nombreLignes and texteAucune
    // are notified at once rather than waiting for the queued refresh.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_proxy, signal, this, &ModeleTableau::lignesChanged);
    connect(&m_proxy, &QAbstractItemModel::modelReset, this, &ModeleTableau::lignesChanged);
    // With no store, no store signal ever schedules a refresh, and the counts stay the zeros that
    // rafraichir() puts in.
    if (store) {
        for (const auto signal : {&Tessolin::VaviVaVidStore::appsChanged, &Tessolin::VaviVaVidStore::etatChanged,
                                  &Tessolin::VaviVaVidStore::revisionChanged,
                                  &Tessolin::VaviVaVidStore::verificationEnCoursChanged})
            connect(store, signal, this, &ModeleTableau::planifier);
    }
    connect(&reglages, &AppSettings::languageChanged, this, &ModeleTableau::planifier);
    // Runs at once so the properties hold real values before the screen first reads them; m_langue
    // already holds the settings' language, so this first pass never emits langueChanged.
    rafraichir();
}

ModeleTableau::~ModeleTableau() = default;

QObject *ModeleTableau::objetStore() const
{
    return m_store;
}

Language ModeleTableau::langue() const
{
    return m_reglages.language();
}

void ModeleTableau::planifier()
{
    // Coalesces the calls of one turn of the event loop; rafraichir() clears the flag first, so a
    // signal that arrives during or after it schedules another pass.
    if (m_planifie)
        return;
    m_planifie = true;
    QMetaObject::invokeMethod(this, &ModeleTableau::rafraichir, Qt::QueuedConnection);
}

void ModeleTableau::rafraichir()
{
    m_planifie = false;
    // Without a store, one zero per filter, so the chips still list every filter with a count of 0
    // and the list compares equal from one refresh to the next.
    QList<int> nombres = m_store ? Tessolin::FiltresApps::nombres(*m_store)
                                 : QList<int>(Tessolin::allCases<FiltreApps>().size(), 0);
    const bool bandeau = m_store && TableauApps::avecBandeauStore(m_store->apps());
    const bool verification = m_store && m_store->verificationEnCours();
    const Language choisie = langue();
    m_proxy.relire();

    const bool autreLangue = choisie != m_langue;
    const bool autreVerification = verification != m_verificationEnCours;
    // Every flag compares the new value with the one kept, before it is overwritten. For example,
    // when only a check starts, autreVerification is true, so etatChanged and lignesChanged are
    // emitted and langueChanged is not.
    const bool autreEtat = autreLangue || autreVerification || nombres != m_nombres || bandeau != m_bandeauStore;
    m_nombres = std::move(nombres);
    m_bandeauStore = bandeau;
    m_verificationEnCours = verification;
    m_langue = choisie;
    if (autreLangue)
        Q_EMIT langueChanged();
    if (autreEtat)
        Q_EMIT etatChanged();
    // texteAucune depends on the check flag as well as on the row count, and it is notified
    // through lignesChanged.
    if (autreVerification)
        Q_EMIT lignesChanged();
}

void ModeleTableau::setRecherche(const QString &recherche)
{
    if (recherche == m_proxy.recherche())
        return;
    m_proxy.setRecherche(recherche);
    Q_EMIT rechercheChanged();
}

void ModeleTableau::setFiltre(int filtre)
{
    const auto filtres = Tessolin::allCases<FiltreApps>();
    // The int is an index into allCases(); -1, any value past the last case, or the current filter
    // does nothing and emits nothing.
    if (filtre < 0 || filtre >= filtres.size() || filtre == this->filtre())
        return;
    m_proxy.setFiltre(filtres.at(filtre));
    Q_EMIT filtreChanged();
}

QVariantList ModeleTableau::varianteTri() const
{
    QVariantList tri;
    for (const TableauApps::CritereTri &critere : m_proxy.tri()) {
        // The criterion's enum value is used as the index into colonnes(), so that array must stay
        // in the order of Colonne's values.
        tri.append(QVariantMap{{u"cle"_s, TableauApps::colonnes()[static_cast<size_t>(critere.colonne)].cle},
                               {u"croissant"_s, critere.ordre == Qt::AscendingOrder}});
    }
    return tri;
}

void ModeleTableau::trier(const QString &cle)
{
    const auto colonne = TableauApps::colonneDepuisCle(cle);
    if (!colonne)
        return;
    m_proxy.setTri(TableauApps::cliquer(m_proxy.tri(), *colonne));
    Q_EMIT triChanged();
}

QVariantList ModeleTableau::puces() const
{
    // QList::value() gives 0 for an index the counts do not have, so a missing filter shows a
    // count of 0.
    const auto nombres = [this](FiltreApps filtre) { return m_nombres.value(static_cast<int>(filtre)); };
    QVariantList puces;
    for (const TableauApps::Puce &puce : TableauApps::rangeeDesFiltres(nombres, langue()))
        puces.append(QVariantMap{{u"id"_s, static_cast<int>(puce.filtre)}, {u"titre"_s, puce.titre}});
    return puces;
}

bool ModeleTableau::texteAucune() const
{
    return TableauApps::avecTexteAucune(m_proxy.rowCount(), m_verificationEnCours);
}

QVariantList ModeleTableau::colonnes() const
{
    QVariantList colonnes;
    for (const TableauApps::ColonneTableau &colonne : TableauApps::colonnes()) {
        colonnes.append(QVariantMap{{u"cle"_s, colonne.cle},
                                    {u"titre"_s, choisir(langue(), colonne.titre)},
                                    {u"minimum"_s, colonne.minimum},
                                    {u"ideale"_s, colonne.ideale}});
    }
    return colonnes;
}

QVariantMap ModeleTableau::textes() const
{
    const Language choisie = langue();
    return {
        {u"invite"_s, TableauApps::invite(choisie)},
        {u"verifierMaintenant"_s, TableauApps::verifierMaintenant(choisie)},
        {u"reglages"_s, TableauApps::reglages(choisie)},
        {u"aucune"_s, TableauApps::aucune(choisie)},
        {u"ouvrirReglages"_s, TableauApps::ouvrirReglages(choisie)},
        {u"phrase"_s, TableauApps::phrase(choisie)},
        {u"bandeau"_s, TableauApps::texteBandeau(choisie)},
        {u"triCroissant"_s, TableauApps::texteTri(true, choisie)},
        {u"triDecroissant"_s, TableauApps::texteTri(false, choisie)},
    };
}

void ModeleTableau::setDisponible(qreal disponible)
{
    if (disponible == m_disponible)
        return;
    m_disponible = disponible;
    Q_EMIT largeursChanged();
}

namespace {

QVariantList enListe(const TableauApps::Largeurs &largeurs)
{
    return QVariantList(largeurs.cbegin(), largeurs.cend());
}

TableauApps::Largeurs depuisListe(const QVariantList &liste)
{
    TableauApps::Largeurs largeurs{};
    // Missing entries stay 0, extra ones are dropped, and a value that is not a number reads as 0.
    for (size_t i = 0; i < largeurs.size() && i < static_cast<size_t>(liste.size()); ++i)
        largeurs[i] = liste.at(static_cast<qsizetype>(i)).toDouble();
    return largeurs;
}

} // namespace

QVariantList ModeleTableau::largeurs() const
{
    return enListe(TableauApps::largeurs(m_disponible, m_choisies, minimums()));
}

QVariantList ModeleTableau::entetes() const
{
    return enListe(m_entetes);
}

void ModeleTableau::setEntetes(const QVariantList &entetes)
{
    const TableauApps::Largeurs besoins = depuisListe(entetes);
    if (besoins == m_entetes)
        return;
    m_entetes = besoins;
    // Until an edge is dragged, each column starts at the wider of its ideal width and its
    // header's width; for example, a header of 170 makes the App column 170 instead of 148.
    if (!m_tirees)
        m_choisies = TableauApps::largeursDeDepart(m_entetes);
    Q_EMIT largeursChanged();
}

QVariantList ModeleTableau::contenus() const
{
    return enListe(m_contenus);
}

void ModeleTableau::setContenus(const QVariantList &contenus)
{
    const TableauApps::Largeurs besoins = depuisListe(contenus);
    // Measured cell widths do not change the chosen widths; they take effect through minimums().
    if (besoins == m_contenus)
        return;
    m_contenus = besoins;
    Q_EMIT largeursChanged();
}

QVariantList ModeleTableau::exemplesActions() const
{
    QVariantList exemples;
    for (const FormeAction::Valeur forme :
         {FormeAction::Progression, FormeAction::MettreAJour, FormeAction::NePlusIgnorer, FormeAction::Ouvrir}) {
        RangeeApp rangee;
        rangee.formeAction = forme;
        // Uses the language that rafraichir() last applied, so the samples change together with
        // langueChanged.
        rangee.texteAction = BoutonMettreAJour::texte(forme, m_langue);
        exemples.append(QVariant::fromValue(rangee));
    }
    return exemples;
}

QVariantList ModeleTableau::exemplesLiens() const
{
    QVariantList exemples;
    for (const BoutonResultat::Valeur bouton : {BoutonResultat::Copier, BoutonResultat::OuvrirReglages}) {
        RangeeApp rangee;
        rangee.avecResultat = true;
        rangee.boutonResultat = bouton;
        rangee.texteBoutonResultat = ResultatLigne::texteBouton(bouton, m_langue);
        exemples.append(QVariant::fromValue(rangee));
    }
    return exemples;
}

void ModeleTableau::commencerDeplacement()
{
    // Keeps the widths shown when the drag starts; each move applies its whole offset to this
    // snapshot, so the moves do not add up.
    m_depart = TableauApps::largeurs(m_disponible, m_choisies, minimums());
}

void ModeleTableau::deplacerBord(int bord, qreal decalage)
{
    const TableauApps::Largeurs choisies =
        TableauApps::deplacerBord(m_depart, m_disponible, bord, decalage, minimums());
    // A move that the minimums block gives the same widths, so nothing is emitted and the widths
    // are not marked as the user's.
    if (choisies == m_choisies)
        return;
    m_choisies = choisies;
    // From now on, new header widths no longer reset the chosen widths.
    m_tirees = true;
    Q_EMIT largeursChanged();
}

void ModeleTableau::verifier()
{
    // Nobody waits for it: the store's flag tells the screens what runs.
    if (m_store)
        m_store->verifier();
}

void ModeleTableau::demanderReglages()
{
    m_application.montrerReglages();
}

} // namespace Ilvaren
