#include "ProxyTableauApps.h"

#include "Store/VaviVaVidStore.h"

#include <QCollator>

namespace Ilvaren {

namespace {

// The field of a row that holds a column's key text.
QString RangeeApp::*champDeLaCle(Colonne colonne)
{
    switch (colonne) {
    case Colonne::nom:
        return &RangeeApp::nom;
    case Colonne::installee:
        return &RangeeApp::versionInstallee;
    case Colonne::nouvelle:
        return &RangeeApp::versionNouvelle;
    case Colonne::action:
        return &RangeeApp::cleTriAction;
    case Colonne::etatAuto:
        return &RangeeApp::cleTriAuto;
    case Colonne::famille:
        break;
    }
    return &RangeeApp::titreFamille;
}

} // namespace

ProxyTableauApps::ProxyTableauApps(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The order is the proxy's own; QSortFilterProxyModel only has to keep it up.
    sort(0, Qt::AscendingOrder);
}

ProxyTableauApps::~ProxyTableauApps() = default;

void ProxyTableauApps::setSourceModel(QAbstractItemModel *source)
{
    m_lignes = qobject_cast<ModeleApps *>(source);
    // Every change of a row names the role "ligne": any change may move the row.
    setSortRole(ModeleApps::roleLigne);
    QSortFilterProxyModel::setSourceModel(source);
    sort(0, Qt::AscendingOrder);
}

void ProxyTableauApps::setStore(Tessolin::VaviVaVidStore *store)
{
    m_store = store;
    relire();
}

void ProxyTableauApps::setFiltre(Tessolin::FiltreApps filtre)
{
    if (filtre == m_filtre)
        return;
    m_filtre = filtre;
    garder();
    invalidateRowsFilter();
}

void ProxyTableauApps::setRecherche(const QString &recherche)
{
    if (recherche == m_recherche)
        return;
    m_recherche = recherche;
    garder();
    invalidateRowsFilter();
}

void ProxyTableauApps::setTri(TableauApps::Tri tri)
{
    if (tri == m_tri)
        return;
    m_tri = std::move(tri);
    invalidate();
}

void ProxyTableauApps::relire()
{
    // Keys of texts no row shows any more go now and then.
    if (m_clesTri.size() > 8 * (sourceModel() ? sourceModel()->rowCount() : 0) + 64)
        m_clesTri.clear();
    garder();
    // Sorted again whole: rows of equal keys keep the store's order, which moving each changed
    // row alone would not.
    invalidate();
}

void ProxyTableauApps::garder()
{
    m_gardees.clear();
    if (!m_store)
        return;
    for (const Tessolin::AppDuMac &app : m_store->filtrer(m_filtre, m_recherche))
        m_gardees.insert(app.chemin());
}

bool ProxyTableauApps::filterAcceptsRow(int rangSource, const QModelIndex &parent) const
{
    return !parent.isValid() && m_lignes && m_gardees.contains(m_lignes->rangee(rangSource).chemin);
}

QCollatorSortKey ProxyTableauApps::cleTri(const QString &texte) const
{
    auto cle = m_clesTri.find(texte);
    if (cle == m_clesTri.end())
        cle = m_clesTri.insert(texte, TableauApps::collateur().sortKey(texte));
    return *cle;
}

bool ProxyTableauApps::lessThan(const QModelIndex &gauche, const QModelIndex &droite) const
{
    if (!m_lignes)
        return false;
    // The rows themselves rather than their roles' variants: a sort compares thousands of pairs.
    const RangeeApp &ligneA = m_lignes->rangee(gauche.row());
    const RangeeApp &ligneB = m_lignes->rangee(droite.row());
    for (const TableauApps::CritereTri &critere : m_tri) {
        const QString RangeeApp::*champ = champDeLaCle(critere.colonne);
        const QString &a = ligneA.*champ;
        const QString &b = ligneB.*champ;
        if (a == b)
            continue;
        // Copies (shared): a second key may move the first within the table.
        const QCollatorSortKey cleA = cleTri(a);
        const int resultat = cleA.compare(cleTri(b));
        if (resultat != 0)
            return critere.ordre == Qt::AscendingOrder ? resultat < 0 : resultat > 0;
    }
    return false;
}

} // namespace Ilvaren
