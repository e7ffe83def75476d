#pragma once

#include "ProxyTableauApps.h"
#include "TableauApps.h"

#include "Store/VaviVaVidStore.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <functional>

namespace Ilvaren {

class ActionsApplication;
class AppSettings;

// What the main window's content shows and keeps: its search text, its filter and its sort
// order (kept as long as the window), the sorted rows, the chips with their counts, the hero
// card's count, the banner and the no-match text, in the interface language. Everything follows
// the store and the language, worked out again once per turn of the event loop.
class ModeleTableau : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString recherche READ recherche WRITE setRecherche NOTIFY rechercheChanged)
    // A Tessolin::FiltreApps.
    Q_PROPERTY(int filtre READ filtre WRITE setFiltre NOTIFY filtreChanged)
    // [{ cle, croissant }], the first comparator first.
    Q_PROPERTY(QVariantList tri READ varianteTri NOTIFY triChanged)
    Q_PROPERTY(QObject *store READ objetStore CONSTANT)
    // The applications, one role per field of a row; the cells read it.
    Q_PROPERTY(QAbstractItemModel *source READ source CONSTANT)
    // The table's rows, over `source`.
    Q_PROPERTY(QAbstractItemModel *lignes READ lignes CONSTANT)
    Q_PROPERTY(int nombreLignes READ nombreLignes NOTIFY lignesChanged)
    // [{ id, titre }] for the chip selector.
    Q_PROPERTY(QVariantList puces READ puces NOTIFY etatChanged)
    Q_PROPERTY(int nombreAMettreAJour READ nombreAMettreAJour NOTIFY etatChanged)
    Q_PROPERTY(bool bandeauStore READ bandeauStore NOTIFY etatChanged)
    Q_PROPERTY(bool verificationEnCours READ verificationEnCours NOTIFY etatChanged)
    Q_PROPERTY(bool texteAucune READ texteAucune NOTIFY lignesChanged)
    // [{ cle, titre, minimum, ideale }] in the table's order.
    Q_PROPERTY(QVariantList colonnes READ colonnes NOTIFY langueChanged)
    // The table's width, which the columns share.
    Q_PROPERTY(qreal disponible READ disponible WRITE setDisponible NOTIFY largeursChanged)
    // The widths that the headers' titles need, in the table's order: until the user drags an
    // edge, no column is narrower.
    Q_PROPERTY(QVariantList entetes READ entetes WRITE setEntetes NOTIFY largeursChanged)
    // The widths that the columns' cells show at the widest, in the table's order: no column is
    // ever narrower.
    Q_PROPERTY(QVariantList contenus READ contenus WRITE setContenus NOTIFY largeursChanged)
    // A row of each action form, and one of each result link, in the interface language, for
    // the screen to measure.
    Q_PROPERTY(QVariantList exemplesActions READ exemplesActions NOTIFY langueChanged)
    Q_PROPERTY(QVariantList exemplesLiens READ exemplesLiens NOTIFY langueChanged)
    // The column widths in the table's order, kept as long as the window.
    Q_PROPERTY(QVariantList largeurs READ largeurs NOTIFY largeursChanged)
    // invite, verifierMaintenant, reglages, aucune, ouvrirReglages, phrase, bandeau.
    Q_PROPERTY(QVariantMap textes READ textes NOTIFY langueChanged)

public:
    // The header's settings button asks `application` for the settings window.
    ModeleTableau(Tessolin::VaviVaVidStore *store, ModeleApps *source, const AppSettings &reglages,
                  ActionsApplication &application, QObject *parent = nullptr);
    ~ModeleTableau() override;

    Tessolin::VaviVaVidStore *store() const { return m_store; }
    QObject *objetStore() const;
    QAbstractItemModel *source() const { return m_source; }
    QAbstractItemModel *lignes() { return &m_proxy; }
    int nombreLignes() const { return m_proxy.rowCount(); }

    const QString &recherche() const noexcept [[clang::lifetimebound]] { return m_proxy.recherche(); }
    void setRecherche(const QString &recherche);
    int filtre() const noexcept { return static_cast<int>(m_proxy.filtre()); }
    // An unknown value is ignored.
    void setFiltre(int filtre);
    const TableauApps::Tri &tri() const noexcept [[clang::lifetimebound]] { return m_proxy.tri(); }
    QVariantList varianteTri() const;

    QVariantList puces() const;
    int nombreAMettreAJour() const noexcept { return m_nombres.value(1); }
    bool bandeauStore() const noexcept { return m_bandeauStore; }
    bool verificationEnCours() const noexcept { return m_verificationEnCours; }
    bool texteAucune() const;
    QVariantList colonnes() const;
    QVariantMap textes() const;

    // A click on the header of the column of that key; an unknown key is ignored.
    Q_INVOKABLE void trier(const QString &cle);
    qreal disponible() const noexcept { return m_disponible; }
    void setDisponible(qreal disponible);
    QVariantList largeurs() const;
    QVariantList entetes() const;
    void setEntetes(const QVariantList &entetes);
    QVariantList contenus() const;
    void setContenus(const QVariantList &contenus);
    QVariantList exemplesActions() const;
    QVariantList exemplesLiens() const;
    const TableauApps::Largeurs &largeursChoisies() const noexcept [[clang::lifetimebound]] { return m_choisies; }
    // The narrowest each column may be, with what the screen measured of its cells.
    TableauApps::Largeurs minimums() const { return TableauApps::minimumsDesColonnes(m_contenus); }
    // A drag of the edge after column `bord`: its start, then each move by `decalage` points
    // from where it started.
    Q_INVOKABLE void commencerDeplacement();
    Q_INVOKABLE void deplacerBord(int bord, qreal decalage);
    // Starts a check and returns at once.
    Q_INVOKABLE void verifier();
    Q_INVOKABLE void demanderReglages();

    // Works everything out again from the store now; tells only what changed.
    void rafraichir();

Q_SIGNALS:
    void rechercheChanged();
    void filtreChanged();
    void triChanged();
    // The rows shown, or the check flag that hides the no-match text.
    void lignesChanged();
    // The chips, the counts, the banner or the check flag.
    void etatChanged();
    void langueChanged();
    void largeursChanged();

private:
    void planifier();
    Language langue() const;

    ActionsApplication &m_application;
    QPointer<Tessolin::VaviVaVidStore> m_store;
    QPointer<QAbstractItemModel> m_source;
    const AppSettings &m_reglages;
    ProxyTableauApps m_proxy;
    // By filter, in the chips' order.
    QList<int> m_nombres;
    bool m_bandeauStore = false;
    bool m_verificationEnCours = false;
    Language m_langue;
    bool m_planifie = false;
    qreal m_disponible = 0;
    TableauApps::Largeurs m_entetes{};
    TableauApps::Largeurs m_contenus{};
    TableauApps::Largeurs m_choisies = TableauApps::largeursIdeales();
    TableauApps::Largeurs m_depart = m_choisies;
    // An edge has been dragged: the widths are the user's.
    bool m_tirees = false;
};

} // namespace Ilvaren
