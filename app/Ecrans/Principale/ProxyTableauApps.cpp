#include "ProxyTableauApps.h"

#include "Store/VaviVaVidStore.h"

#include <QCollator>

namespace Ilvaren {

namespace {

// The role of the rows' model that holds a column's key text.
QByteArray roleDeLaCle(Colonne colonne)
{
    switch (colonne) {
    case Colonne::nom:
        return "nom";
    case Colonne::installee:
        return "versionInstallee";
    case Colonne::nouvelle:
        return "versionNouvelle";
    case Colonne::action:
        return "cleTriAction";
    case Colonne::etatAuto:
        return "cleTriAuto";
    case Colonne::famille:
        break;
    }
    return "titreFamille";
}

} // namespace

ProxyTableauApps::ProxyTableauApps(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    m_rolesCles.fill(-1);
    // The order is the proxy's own; QSortFilterProxyModel only has to keep it up.
    sort(0, Qt::AscendingOrder);
}

ProxyTableauApps::~ProxyTableauApps() = default;

void ProxyTableauApps::setSourceModel(QAbstractItemModel *source)
{
    const QHash<int, QByteArray> roles = source ? source->roleNames() : QHash<int, QByteArray>();
    m_roleChemin = roles.key("chemin", -1);
    for (const TableauApps::ColonneTableau &colonne : TableauApps::colonnes())
        m_rolesCles[static_cast<size_t>(colonne.colonne)] = roles.key(roleDeLaCle(colonne.colonne), -1);
    // The rows' model names every change with its role "ligne": any change of a row may move it.
    setSortRole(roles.key("ligne", Qt::DisplayRole));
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
    return !parent.isValid()
        && m_gardees.contains(sourceModel()->data(sourceModel()->index(rangSource, 0), m_roleChemin).toString());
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
    for (const TableauApps::CritereTri &critere : m_tri) {
        const int role = m_rolesCles[static_cast<size_t>(critere.colonne)];
        const QString a = sourceModel()->data(gauche, role).toString();
        const QString b = sourceModel()->data(droite, role).toString();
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
