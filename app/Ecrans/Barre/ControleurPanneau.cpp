/*
 * Builds the status item's popup panel: a controller that filters the store's applications by the
 * search text, and a flat list model of titles, rows, a divider and a no-match text for the QML
 * view. Store signals funnel through planifier into one queued rafraichir, which builds the
 * entries with ListePanneau::entrees and hands them to poser. poser either updates changed entries
 * in place or resets the model and rebuilds its path-to-rows index. Row data is read from
 * ModeleApps by path at each read, so source changes only re-signal RoleLigne. construirePopup
 * loads the QML, passes a new controller in as an initial property and parents it to the window.
 */
#include "ControleurPanneau.h"

#include "BarreDesTaches.h"
#include "Reglages.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;
using Tessolin::AppDuMac;
using Tessolin::FiltreApps;
using Tessolin::VaviVaVidStore;

namespace Ilvaren {

// --- The list

ListePanneau::ListePanneau(ModeleApps *source, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(source)
{
    // With a null source no notifications are wired, and data answers an empty RangeeApp for every
    // row.
    if (!source)
        return;
    connect(source, &QAbstractItemModel::dataChanged, this, &ListePanneau::sourceChangee);
    // Rows are found by path at each read: a moved row needs no more than a new read.
    connect(source, &QAbstractItemModel::modelReset, this, &ListePanneau::toutesChangees);
    connect(source, &QAbstractItemModel::rowsInserted, this, &ListePanneau::toutesChangees);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &ListePanneau::toutesChangees);
    connect(source, &QAbstractItemModel::rowsMoved, this, &ListePanneau::toutesChangees);
}

// Maps each changed source row to its path, then through m_rangs to the one or two panel rows
// showing it, and signals only RoleLigne for those; the rowCount bound skips rows past the
// source's current end.
void ListePanneau::sourceChangee(const QModelIndex &debut, const QModelIndex &fin)
{
    for (int rang = debut.row(); rang <= fin.row() && rang < m_source->rowCount(); ++rang) {
        // A path hidden by the search has no entry in m_rangs, so value gives an empty list and
        // nothing is emitted.
        for (const int ici : m_rangs.value(m_source->chemin(rang))) {
            const QModelIndex index = createIndex(ici, 0);
            Q_EMIT dataChanged(index, index, {RoleLigne});
        }
    }
}

// The empty check keeps the range from running from row 0 to row -1.
void ListePanneau::toutesChangees()
{
    if (!m_entrees.isEmpty())
        Q_EMIT dataChanged(createIndex(0, 0), createIndex(nombre() - 1, 0), {RoleLigne});
}

// Example: 2 updates and 5 apps give a title, 2 rows, a divider, a title and 5 rows, 10 entries;
// no updates and no match give the "(0)" title and the no-match text, 2 entries. The extra 4
// reserved slots cover the four entry kinds that are not rows.
QList<EntreePanneau> ListePanneau::entrees(const QList<AppDuMac> &misesAJour, const QList<AppDuMac> &toutes,
                                           Language langue)
{
    using namespace GenreEntree;
    QList<EntreePanneau> liste;
    liste.reserve(misesAJour.size() + toutes.size() + 4);
    if (!misesAJour.isEmpty()) {
        liste.append({TitreMisesAJour, u"titreMisesAJour"_s,
                      ControleurPanneau::titreMisesAJour(static_cast<int>(misesAJour.size()), langue)});
        // The "maj|" prefix keeps an updatable app's identity distinct from its second row under
        // all apps.
        for (const AppDuMac &app : misesAJour)
            liste.append({Ligne, ControleurPanneau::idMisesAJour(app), app.chemin()});
        liste.append({Separateur, u"separateur"_s, QString()});
    }
    liste.append({TitreToutes, u"titreToutes"_s,
                  ControleurPanneau::titreToutes(static_cast<int>(toutes.size()), langue)});
    for (const AppDuMac &app : toutes)
        liste.append({Ligne, ControleurPanneau::idToutes(app), app.chemin()});
    if (toutes.isEmpty())
        liste.append({Aucune, u"aucune"_s, ControleurPanneau::aucune(langue)});
    return liste;
}

// Identical lists change nothing and emit nothing.
void ListePanneau::poser(QList<EntreePanneau> entrees)
{
    if (entrees == m_entrees)
        return;
    // The four-iterator std::equal also fails on different lengths. Equal identities imply equal
    // kinds and, for rows, equal paths, so only title or no-match texts can differ, as after a
    // language change.
    const bool memesLignes = std::equal(entrees.cbegin(), entrees.cend(), m_entrees.cbegin(), m_entrees.cend(),
                                        [](const EntreePanneau &a, const EntreePanneau &b) {
                                            return a.identite == b.identite;
                                        });
    if (memesLignes) {
        // Only titles' counts changed: the list keeps its place.
        for (qsizetype rang = 0; rang < entrees.size(); ++rang) {
            // Only entries whose text changed are replaced and signalled, so the view keeps its
            // scroll and selection.
            if (entrees.at(rang) != m_entrees.at(rang)) {
                m_entrees[rang] = entrees.at(rang);
                const QModelIndex index = createIndex(static_cast<int>(rang), 0);
                Q_EMIT dataChanged(index, index);
            }
        }
        return;
    }
    // Any other change resets the model and rebuilds m_rangs; an app with an update, for instance,
    // maps to its row under updates and its row under all apps.
    beginResetModel();
    m_entrees = std::move(entrees);
    m_rangs.clear();
    for (qsizetype rang = 0; rang < m_entrees.size(); ++rang) {
        if (m_entrees.at(rang).genre == GenreEntree::Ligne)
            m_rangs[m_entrees.at(rang).texte].append(static_cast<int>(rang));
    }
    endResetModel();
    // Sent only here because the in-place path above never changes the size.
    Q_EMIT countChanged();
}

int ListePanneau::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : nombre();
}

QVariant ListePanneau::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EntreePanneau &entree = m_entrees.at(index.row());
    switch (role) {
    case RoleGenre:
        return static_cast<int>(entree.genre);
    case RoleIdentite:
        return entree.identite;
    case Qt::DisplayRole:
    case RoleTexte:
        return entree.texte;
    case RoleChemin:
        return entree.genre == GenreEntree::Ligne ? entree.texte : QString();
    // Looks the app's source row up by path at each read; a path the source no longer has gives
    // rang -1 and an empty RangeeApp.
    case RoleLigne: {
        if (entree.genre != GenreEntree::Ligne || !m_source)
            return QVariant::fromValue(RangeeApp());
        const int rang = m_source->rang(entree.texte);
        return rang < 0 ? QVariant::fromValue(RangeeApp()) : QVariant::fromValue(m_source->rangee(rang));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ListePanneau::roleNames() const
{
    return {{RoleGenre, "genre"}, {RoleIdentite, "identite"}, {RoleTexte, "texte"}, {RoleChemin, "chemin"},
            {RoleLigne, "ligne"}};
}

// --- The panel

ControleurPanneau::ControleurPanneau(VaviVaVidStore &store, const ServicesLignes &services, ActionsPanneau actions,
                           QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_reglages(services.reglages)
    , m_actions(std::move(actions))
    , m_apps(new ModeleApps(&store, services, this))
    , m_liste(new ListePanneau(m_apps, this))
{
    // All four store signals go to planifier, so a burst of them costs one refresh.
    for (const auto signal : {&VaviVaVidStore::appsChanged, &VaviVaVidStore::etatChanged,
                              &VaviVaVidStore::revisionChanged, &VaviVaVidStore::enCoursChanged})
        connect(&store, signal, this, &ControleurPanneau::planifier);
    connect(&store, &VaviVaVidStore::verificationEnCoursChanged, this, &ControleurPanneau::verificationEnCoursChanged);
    // Titles and button texts depend on the language: langueChanged re-reads textes, and the
    // refresh rebuilds the titles at once.
    connect(&m_reglages, &AppSettings::languageChanged, this, [this] {
        Q_EMIT langueChanged();
        rafraichir();
    });
    // Filled once before QML can read the list.
    rafraichir();
}

ControleurPanneau::~ControleurPanneau() = default;

QString ControleurPanneau::idMisesAJour(const AppDuMac &app)
{
    return u"maj|"_s + app.chemin();
}

QString ControleurPanneau::idToutes(const AppDuMac &app)
{
    return u"toutes|"_s + app.chemin();
}

QVariantMap ControleurPanneau::textes(Language langue)
{
    return {
        {u"verifier"_s, choisir(langue, u"Vérifier maintenant"_s, u"Check now"_s, u"Comprobar ahora"_s, u"Jetzt prüfen"_s)},
        {u"rechercher"_s, choisir(langue, u"Rechercher une app"_s, u"Search apps"_s, u"Buscar una app"_s, u"App suchen"_s)},
        {u"reglages"_s, choisir(langue, u"Réglages…"_s, u"Settings…"_s, u"Ajustes…"_s, u"Einstellungen…"_s)},
        {u"aPropos"_s, choisir(langue, u"À propos d'Ilvaren"_s, u"About Ilvaren"_s, u"Acerca de Ilvaren"_s, u"Über Ilvaren"_s)},
        {u"quitter"_s, choisir(langue, u"Quitter Ilvaren"_s, u"Quit Ilvaren"_s, u"Salir de Ilvaren"_s, u"Ilvaren beenden"_s)},
        {u"ouvrir"_s, choisir(langue, u"Ouvrir Ilvaren"_s, u"Open Ilvaren"_s, u"Abrir Ilvaren"_s, u"Ilvaren öffnen"_s)},
    };
}

// The count is inserted into the title's %1.
QString ControleurPanneau::titreMisesAJour(int nombre, Language langue)
{
    // German keeps the English title.
    return choisir(langue, u"Mises à jour (%1)"_s, u"Updates (%1)"_s, u"Actualizaciones (%1)"_s, u"Updates (%1)"_s)
        .arg(nombre);
}

QString ControleurPanneau::titreToutes(int nombre, Language langue)
{
    return choisir(langue, u"Toutes les apps (%1)"_s, u"All apps (%1)"_s, u"Todas las apps (%1)"_s, u"Alle Apps (%1)"_s)
        .arg(nombre);
}

QString ControleurPanneau::aucune(Language langue)
{
    return choisir(langue, u"Aucune app ne correspond"_s, u"No matching app"_s, u"Ninguna app coincide"_s,
                   u"Keine passende App"_s);
}

QObject *ControleurPanneau::objetStore() const
{
    return m_store.data();
}

void ControleurPanneau::setRecherche(const QString &recherche)
{
    if (recherche == m_recherche)
        return;
    m_recherche = recherche;
    Q_EMIT rechercheChanged();
    rafraichir();
}

QVariantMap ControleurPanneau::textes() const
{
    return textes(m_reglages.language());
}

bool ControleurPanneau::verificationEnCours() const
{
    return m_store && m_store->verificationEnCours();
}


// The first call queues rafraichir on the event loop; later calls before it runs find m_planifie
// set and do nothing.
void ControleurPanneau::planifier()
{
    if (m_planifie)
        return;
    m_planifie = true;
    QMetaObject::invokeMethod(this, &ControleurPanneau::rafraichir, Qt::QueuedConnection);
}

void ControleurPanneau::rafraichir()
{
    // Cleared first, so a store change after this point queues a new refresh.
    m_planifie = false;
    if (!m_store)
        return;
    // Both sections are filtered with the same search text.
    const QList<AppDuMac> misesAJour = m_store->filtrer(FiltreApps::aMettreAJour, m_recherche);
    m_liste->poser(ListePanneau::entrees(misesAJour, m_store->filtrer(FiltreApps::toutes, m_recherche),
                                         m_reglages.language()));
    // The hero card counts every update, whatever the search.
    m_nombreMisesAJour = static_cast<int>(m_store->nombreAMettreAJour());
    // Notifies nombreMisesAJour, which this refresh may have changed.
    Q_EMIT listeChanged();
}

void ControleurPanneau::verifier()
{
    // With the store gone, a check does nothing.
    if (m_store)
        m_store->verifier();
}

void ControleurPanneau::fermer()
{
    // Each action is optional: an empty function leaves the button without effect.
    if (m_actions.fermer)
        m_actions.fermer();
}

void ControleurPanneau::ouvrirFenetre()
{
    if (m_actions.ouvrirFenetre)
        m_actions.ouvrirFenetre();
}

void ControleurPanneau::ouvrirReglages()
{
    if (m_actions.ouvrirReglages)
        m_actions.ouvrirReglages();
}

void ControleurPanneau::ouvrirAPropos()
{
    if (m_actions.ouvrirAPropos)
        m_actions.ouvrirAPropos();
}

void ControleurPanneau::quitter()
{
    if (m_actions.quitter)
        m_actions.quitter();
}

// The component is compiled once per call from the module's resources; a failed load returns null
// before any controller exists.
std::unique_ptr<QQuickWindow> ControleurPanneau::construirePopup(QQmlEngine &moteur, VaviVaVidStore &store,
                                                             const ServicesLignes &services, ActionsPanneau actions)
{
    QQmlComponent composant(&moteur, QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Barre/PopupBarre.qml"_s));
    if (!composant.isReady()) {
        qWarning("Ilvaren : panneau impossible à charger : %s", qPrintable(composant.errorString()));
        return nullptr;
    }
    // Made without a parent so it can be handed to the QML as its initial controleur property; it
    // is deleted by hand if the window cannot be made.
    auto *const panneau = new ControleurPanneau(store, services, std::move(actions));
    // Holding the created root in a unique_ptr destroys a root that is not a QQuickWindow on the
    // early return.
    std::unique_ptr<QObject> objet(
        composant.createWithInitialProperties({{u"controleur"_s, QVariant::fromValue<QObject *>(panneau)}}));
    auto *const fenetre = qobject_cast<QQuickWindow *>(objet.get());
    if (!fenetre) {
        qWarning("Ilvaren : panneau impossible à construire : %s", qPrintable(composant.errorString()));
        delete panneau;
        return nullptr;
    }
    // Ownership moves to the returned pointer, and parenting the controller to the window makes it
    // die with the window.
    objet.release();
    panneau->setParent(fenetre);
    // A popup never belongs in a task bar, whatever the application's policy.
    BarreDesTaches::suivre(*fenetre, true);
    return std::unique_ptr<QQuickWindow>(fenetre);
}

} // namespace Ilvaren
