#pragma once

#include "ModeleApps.h"
#include "TableauApps.h"

#include "Store/VaviVaVidStore.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>

#include <array>
#include <optional>

namespace Ilvaren {

// The main table's rows over the rows' model (ModeleApps, the only source it takes): the store's
// filter and search, then the sort order over the rows' key texts (name, versions, the Action and
// Auto keys, family title). A row is moved as the model tells its change; relire() reads the
// filter again from the store and sorts every row again.
class ProxyTableauApps : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProxyTableauApps(QObject *parent = nullptr);
    ~ProxyTableauApps() override;

    void setStore(Tessolin::VaviVaVidStore *store);
    Tessolin::FiltreApps filtre() const noexcept { return m_filtre; }
    void setFiltre(Tessolin::FiltreApps filtre);
    const QString &recherche() const noexcept [[clang::lifetimebound]] { return m_recherche; }
    void setRecherche(const QString &recherche);
    const TableauApps::Tri &tri() const noexcept [[clang::lifetimebound]] { return m_tri; }
    void setTri(TableauApps::Tri tri);

    // The filter again from the store, then the whole order.
    void relire();

    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool filterAcceptsRow(int rangSource, const QModelIndex &parent) const override;
    bool lessThan(const QModelIndex &gauche, const QModelIndex &droite) const override;

private:
    // The key of a source row's text in a column, made at its first comparison and kept until
    // the row changes.
    const QCollatorSortKey &cleTri(int rangSource, Colonne colonne, const QString &texte) const;
    void suivreLesCles(QAbstractItemModel *source);
    void oublierLesCles();
    void garder();

    QPointer<Tessolin::VaviVaVidStore> m_store;
    Tessolin::FiltreApps m_filtre = Tessolin::FiltreApps::toutes;
    QString m_recherche;
    TableauApps::Tri m_tri = TableauApps::triInitial();
    QSet<QString> m_gardees;
    QPointer<ModeleApps> m_lignes;
    // By source row, then by column.
    using ClesLigne = std::array<std::optional<QCollatorSortKey>, 6>;
    mutable QList<ClesLigne> m_clesTri;
    QList<QMetaObject::Connection> m_connexionsCles;
};

} // namespace Ilvaren
