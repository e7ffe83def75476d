#include "ProxyTableauApps.h"

#include "Store/VaviVaVidStore.h"

#include <QCollator>

namespace Ilvaren {

ProxyTableauApps::ProxyTableauApps(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The order is the proxy's own; QSortFilterProxyModel only has to keep it up.
    sort(0, Qt::AscendingOrder);
}

ProxyTableauApps::~ProxyTableauApps() = default;

void ProxyTableauApps::setSourceModel(QAbstractItemModel *source)
{
    m_roleChemin = source ? source->roleNames().key("chemin", -1) : -1;
    QSortFilterProxyModel::setSourceModel(source);
    sort(0, Qt::AscendingOrder);
}

void ProxyTableauApps::setStore(Tessolin::VaviVaVidStore *store)
{
    m_store = store;
    relire();
}

void ProxyTableauApps::setLangue(Language langue)
{
    if (langue == m_langue)
        return;
    m_langue = langue;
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
    m_cles.clear();
    if (m_store) {
        for (const Tessolin::AppDuMac &app : m_store->apps())
            m_cles.insert(app.chemin(), {LigneTableauApps::calculer(*m_store, app, m_langue), {}});
    }
    garder();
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

const LigneTableauApps *ProxyTableauApps::ligne(const QString &chemin) const
{
    const auto trouvee = m_cles.constFind(chemin);
    return trouvee == m_cles.cend() ? nullptr : &trouvee->ligne;
}

QString ProxyTableauApps::chemin(int rang) const
{
    return data(index(rang, 0), m_roleChemin).toString();
}

QString ProxyTableauApps::cheminSource(int rangSource) const
{
    return sourceModel()->data(sourceModel()->index(rangSource, 0), m_roleChemin).toString();
}

bool ProxyTableauApps::filterAcceptsRow(int rangSource, const QModelIndex &parent) const
{
    return !parent.isValid() && m_gardees.contains(cheminSource(rangSource));
}

const QCollatorSortKey &ProxyTableauApps::cleTri(const Cles &cles [[clang::lifetimebound]], Colonne colonne) const
{
    std::optional<QCollatorSortKey> &cle = cles.tri[static_cast<size_t>(colonne)];
    if (!cle)
        cle = TableauApps::collateur().sortKey(cles.ligne.cle(colonne));
    return *cle;
}

bool ProxyTableauApps::lessThan(const QModelIndex &gauche, const QModelIndex &droite) const
{
    const auto a = m_cles.constFind(sourceModel()->data(gauche, m_roleChemin).toString());
    const auto b = m_cles.constFind(sourceModel()->data(droite, m_roleChemin).toString());
    // A row the store does not know yet: its keys come with the next relire().
    if (a == m_cles.cend() || b == m_cles.cend())
        return a != m_cles.cend() && b == m_cles.cend();
    for (const TableauApps::CritereTri &critere : m_tri) {
        const int resultat = cleTri(*a, critere.colonne).compare(cleTri(*b, critere.colonne));
        if (resultat != 0)
            return critere.ordre == Qt::AscendingOrder ? resultat < 0 : resultat > 0;
    }
    return false;
}

} // namespace Ilvaren
