#pragma once

#include "L10n.h"
#include "ModeleApps.h"

#include "Installees/AppDuMac.h"
#include "Store/VaviVaVidStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace Ilvaren {

// What the panel's buttons do besides the store's check; the status item builds them.
struct ActionsPanneau {
    std::function<void()> fermer;
    std::function<void()> ouvrirFenetre;
    std::function<void()> ouvrirReglages;
    std::function<void()> ouvrirAPropos;
    // The application's own way of quitting, which may ask first.
    std::function<void()> quitter;
};

namespace GenreEntree {
Q_NAMESPACE
QML_NAMED_ELEMENT(EntreePanneau)

// A section title, an application's row, the divider after the updates, the no-match text.
enum Genre { TitreMisesAJour, Ligne, Separateur, TitreToutes, Aucune };
Q_ENUM_NS(Genre)

} // namespace GenreEntree

// One entry of the panel's list.
struct EntreePanneau {
    GenreEntree::Genre genre = GenreEntree::Ligne;
    // Unique in the list: "maj|" or "toutes|" and the path for rows, the genre's name otherwise.
    QString identite;
    // The title's or the no-match text; the application's path for rows.
    QString texte;

    bool operator==(const EntreePanneau &) const = default;
};

// The panel's list: the applications to update (when there are any) under their title and
// followed by a divider, then all applications under theirs, or the no-match text. A row's
// `ligne` is the application's row of `source`, followed as it changes.
class ListePanneau : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ nombre NOTIFY countChanged)

public:
    enum Role { RoleGenre = Qt::UserRole + 100, RoleIdentite, RoleTexte, RoleChemin, RoleLigne };

    explicit ListePanneau(ModeleApps *source, QObject *parent = nullptr);

    static QList<EntreePanneau> entrees(const QList<Tessolin::AppDuMac> &misesAJour,
                                        const QList<Tessolin::AppDuMac> &toutes, Language langue);

    void poser(QList<EntreePanneau> entrees);
    const QList<EntreePanneau> &liste() const noexcept [[clang::lifetimebound]] { return m_entrees; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int nombre() const { return static_cast<int>(m_entrees.size()); }

Q_SIGNALS:
    void countChanged();

private:
    void sourceChangee(const QModelIndex &debut, const QModelIndex &fin);
    void toutesChangees();

    QPointer<ModeleApps> m_source;
    QList<EntreePanneau> m_entrees;
    // The rows of each application's path: one, or two when it has an update.
    QHash<QString, QList<int>> m_rangs;
};

// The status item's panel: its rules, texts and actions, for its QML view PanneauBarre.qml. Made
// with each popup; its search text lives as long as it does.
class ControleurPanneau : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ControleurPanneau)
    QML_UNCREATABLE("Made by the status item")

    Q_PROPERTY(QObject *store READ objetStore CONSTANT)
    Q_PROPERTY(QString recherche READ recherche WRITE setRecherche NOTIFY rechercheChanged)
    // { verifier, rechercher, reglages, aPropos, quitter, ouvrir } in the interface language.
    Q_PROPERTY(QVariantMap textes READ textes NOTIFY langueChanged)
    // The applications to update whatever the search.
    Q_PROPERTY(int nombreMisesAJour READ nombreMisesAJour NOTIFY listeChanged)
    Q_PROPERTY(bool verificationEnCours READ verificationEnCours NOTIFY verificationEnCoursChanged)
    // The rows' model, whose operations the rows start.
    Q_PROPERTY(Ilvaren::ModeleApps *apps READ apps CONSTANT)
    Q_PROPERTY(QAbstractItemModel *liste READ liste CONSTANT)

public:
    ControleurPanneau(Tessolin::VaviVaVidStore &store, const ServicesLignes &services, ActionsPanneau actions,
                 QObject *parent = nullptr);
    ~ControleurPanneau() override;

    static QString idMisesAJour(const Tessolin::AppDuMac &app);
    static QString idToutes(const Tessolin::AppDuMac &app);
    static QVariantMap textes(Language langue);
    static QString titreMisesAJour(int nombre, Language langue);
    static QString titreToutes(int nombre, Language langue);
    static QString aucune(Language langue);

    // A hidden popup window of `moteur` around a new panel over `store`; empty, with a warning,
    // when the panel cannot be made.
    static std::unique_ptr<QQuickWindow> construirePopup(QQmlEngine &moteur, Tessolin::VaviVaVidStore &store,
                                                         const ServicesLignes &services, ActionsPanneau actions);
    static constexpr int largeur = 440;

    QObject *objetStore() const;
    const QString &recherche() const noexcept [[clang::lifetimebound]] { return m_recherche; }
    void setRecherche(const QString &recherche);
    QVariantMap textes() const;
    int nombreMisesAJour() const noexcept { return m_nombreMisesAJour; }
    bool verificationEnCours() const;
    ModeleApps *apps() const noexcept { return m_apps; }
    ListePanneau *liste() const noexcept { return m_liste; }

    // The entries again from the store now.
    void rafraichir();

    Q_INVOKABLE void verifier();
    Q_INVOKABLE void fermer();
    Q_INVOKABLE void ouvrirFenetre();
    Q_INVOKABLE void ouvrirReglages();
    Q_INVOKABLE void ouvrirAPropos();
    // The application's own way of quitting, which may ask first; the popup stays.
    Q_INVOKABLE void quitter();

Q_SIGNALS:
    void rechercheChanged();
    void langueChanged();
    void listeChanged();
    void verificationEnCoursChanged();

private:
    void planifier();

    QPointer<Tessolin::VaviVaVidStore> m_store;
    const AppSettings &m_reglages;
    ActionsPanneau m_actions;
    QString m_recherche;
    ModeleApps *m_apps;
    ListePanneau *m_liste;
    int m_nombreMisesAJour = 0;
    bool m_planifie = false;
};

} // namespace Ilvaren
