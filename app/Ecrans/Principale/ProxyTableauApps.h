#pragma once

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

// The main table's rows over the list of applications: the store's filter and search, then the
// sort order over each row's key texts. The source model needs only a role named "chemin"
// (the bundle path); the keys come from the store, read again by relire() whenever the store or
// the language changed.
class ProxyTableauApps : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ProxyTableauApps(QObject *parent = nullptr);
    ~ProxyTableauApps() override;

    void setStore(Tessolin::VaviVaVidStore *store);
    void setLangue(Language langue);
    Tessolin::FiltreApps filtre() const noexcept { return m_filtre; }
    void setFiltre(Tessolin::FiltreApps filtre);
    const QString &recherche() const noexcept [[clang::lifetimebound]] { return m_recherche; }
    void setRecherche(const QString &recherche);
    const TableauApps::Tri &tri() const noexcept [[clang::lifetimebound]] { return m_tri; }
    void setTri(TableauApps::Tri tri);

    // Every row's keys and the filter, again from the store.
    void relire();
    // The row of a bundle path as the proxy last read it; null when it has none.
    const LigneTableauApps *ligne(const QString &chemin) const;
    // The path of a row of the proxy.
    QString chemin(int rang) const;

    void setSourceModel(QAbstractItemModel *source) override;

protected:
    bool filterAcceptsRow(int rangSource, const QModelIndex &parent) const override;
    bool lessThan(const QModelIndex &gauche, const QModelIndex &droite) const override;

private:
    struct Cles {
        LigneTableauApps ligne;
        // Made on the first comparison by the column.
        mutable std::array<std::optional<QCollatorSortKey>, 6> tri;
    };

    QString cheminSource(int rangSource) const;
    const QCollatorSortKey &cleTri(const Cles &cles [[clang::lifetimebound]], Colonne colonne) const;
    void garder();

    QPointer<Tessolin::VaviVaVidStore> m_store;
    Language m_langue = Language::fr;
    Tessolin::FiltreApps m_filtre = Tessolin::FiltreApps::toutes;
    QString m_recherche;
    TableauApps::Tri m_tri = TableauApps::triInitial();
    QHash<QString, Cles> m_cles;
    QSet<QString> m_gardees;
    int m_roleChemin = -1;
};

} // namespace Ilvaren
