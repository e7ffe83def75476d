#include "ProxyTableauApps.h"

#include "Store/FiltresApps.h"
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
    // Before the proxy's own connections, so that a row's keys are gone when it is sorted again.
    suivreLesCles(source);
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

void ProxyTableauApps::suivreLesCles(QAbstractItemModel *source)
{
    for (const QMetaObject::Connection &connexion : std::as_const(m_connexionsCles))
        disconnect(connexion);
    m_connexionsCles.clear();
    oublierLesCles();
    if (!source)
        return;
    m_connexionsCles = {
        connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &debut, const QModelIndex &fin, const QList<int> &roles) {
                    if (!roles.isEmpty() && !roles.contains(ModeleApps::roleLigne))
                        return;
                    for (int rang = debut.row(); rang <= fin.row() && rang < m_clesTri.size(); ++rang)
                        m_clesTri[rang] = {};
                }),
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &parent, int debut, int fin) {
                    if (!parent.isValid() && debut <= m_clesTri.size())
                        m_clesTri.insert(debut, fin - debut + 1, ClesLigne{});
                    else
                        oublierLesCles();
                }),
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &parent, int debut, int fin) {
                    if (!parent.isValid() && fin < m_clesTri.size())
                        m_clesTri.remove(debut, fin - debut + 1);
                    else
                        oublierLesCles();
                }),
        connect(source, &QAbstractItemModel::rowsMoved, this, &ProxyTableauApps::oublierLesCles),
        connect(source, &QAbstractItemModel::layoutChanged, this, &ProxyTableauApps::oublierLesCles),
        connect(source, &QAbstractItemModel::modelReset, this, &ProxyTableauApps::oublierLesCles),
    };
}

void ProxyTableauApps::oublierLesCles()
{
    m_clesTri.clear();
}

void ProxyTableauApps::relire()
{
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
    const QList<Tessolin::AppDuMac> &apps = m_store->apps();
    const QList<bool> gardees = Tessolin::FiltresApps::gardees(*m_store, m_filtre, m_recherche);
    m_gardees.reserve(apps.size());
    for (qsizetype i = 0; i < apps.size(); ++i) {
        if (gardees.at(i))
            m_gardees.insert(apps.at(i).chemin());
    }
}

bool ProxyTableauApps::filterAcceptsRow(int rangSource, const QModelIndex &parent) const
{
    return !parent.isValid() && m_lignes && m_gardees.contains(m_lignes->chemin(rangSource));
}

const QCollatorSortKey &ProxyTableauApps::cleTri(int rangSource, Colonne colonne, const QString &texte) const
{
    std::optional<QCollatorSortKey> &cle = m_clesTri[rangSource][static_cast<size_t>(colonne)];
    if (!cle)
        cle = TableauApps::collateur().sortKey(texte);
    return *cle;
}

bool ProxyTableauApps::lessThan(const QModelIndex &gauche, const QModelIndex &droite) const
{
    if (!m_lignes)
        return false;
    // Rows the keys do not know yet have none; the keys are not moved while they are compared.
    const qsizetype rangs = std::max({m_lignes->rowCount(), gauche.row() + 1, droite.row() + 1});
    if (m_clesTri.size() < rangs)
        m_clesTri.resize(rangs);
    for (const TableauApps::CritereTri &critere : m_tri) {
        // The rows' texts rather than their roles' variants: a sort compares thousands of pairs.
        QString RangeeApp::*champ = champDeLaCle(critere.colonne);
        const QString &a = m_lignes->texte(gauche.row(), champ);
        const QString &b = m_lignes->texte(droite.row(), champ);
        if (a == b)
            continue;
        const int resultat = cleTri(gauche.row(), critere.colonne, a)
                                 .compare(cleTri(droite.row(), critere.colonne, b));
        if (resultat != 0)
            return critere.ordre == Qt::AscendingOrder ? resultat < 0 : resultat > 0;
    }
    return false;
}

} // namespace Ilvaren
