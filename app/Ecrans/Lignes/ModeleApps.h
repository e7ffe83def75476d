#pragma once

#include "L10n.h"
#include "LigneApp.h"
#include "ResultatLigne.h"

#include "Installees/AppDuMac.h"
#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroTask>

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace Ilvaren {

// Everything an application row shows, worked out in C++ from the store and the interface
// language. QML reads it as the value type `rangeeApp`; each property is also a role of
// ModeleApps, named after it. A case of the engine's enumerations is kept as the case and read
// as its name (Tessolin::nom, "miseAJour"): QML reads no lower-case enumeration key, and a name
// needs no copy of the enumeration on this side.
struct RangeeApp {
    Q_GADGET
    QML_VALUE_TYPE(rangeeApp)

    Q_PROPERTY(QString chemin MEMBER chemin)
    Q_PROPERTY(QString nom MEMBER nom)
    Q_PROPERTY(QString identifiant MEMBER identifiant)
    Q_PROPERTY(QString famille READ nomFamille)
    Q_PROPERTY(QString titreFamille MEMBER titreFamille)
    Q_PROPERTY(int teinteFamille MEMBER teinteFamille)
    Q_PROPERTY(QString statut READ nomStatut)
    Q_PROPERTY(QString versionInstallee MEMBER versionInstallee)
    Q_PROPERTY(QString versionNouvelle MEMBER versionNouvelle)
    Q_PROPERTY(QString texteNouvelle MEMBER texteNouvelle)
    Q_PROPERTY(int tonNouvelle MEMBER tonNouvelle)
    Q_PROPERTY(bool nouvelleGrasse MEMBER nouvelleGrasse)
    Q_PROPERTY(QString aideNouvelle MEMBER aideNouvelle)
    Q_PROPERTY(bool enCours MEMBER enCours)
    Q_PROPERTY(int formeAction MEMBER formeAction)
    Q_PROPERTY(QString texteAction MEMBER texteAction)
    Q_PROPERTY(bool actionActive MEMBER actionActive)
    Q_PROPERTY(QString aideAction MEMBER aideAction)
    Q_PROPERTY(QString nomAction MEMBER nomAction)
    Q_PROPERTY(QString texteIgnorer MEMBER texteIgnorer)
    Q_PROPERTY(QString libellePlusDActions MEMBER libellePlusDActions)
    Q_PROPERTY(QString etatAuto READ nomEtatAuto)
    Q_PROPERTY(int formeAuto MEMBER formeAuto)
    Q_PROPERTY(bool autoActif MEMBER autoActif)
    Q_PROPERTY(QString titreAuto MEMBER titreAuto)
    Q_PROPERTY(QString nomAuto MEMBER nomAuto)
    Q_PROPERTY(QString aideAuto MEMBER aideAuto)
    Q_PROPERTY(QString texteReglageDansLApp MEMBER texteReglageDansLApp)
    Q_PROPERTY(bool avecResultat MEMBER avecResultat)
    Q_PROPERTY(QString casResultat READ nomCasResultat)
    Q_PROPERTY(QString symboleResultat MEMBER symboleResultat)
    Q_PROPERTY(int tonResultat MEMBER tonResultat)
    Q_PROPERTY(QString texteResultat MEMBER texteResultat)
    Q_PROPERTY(QString aideResultat MEMBER aideResultat)
    Q_PROPERTY(int boutonResultat MEMBER boutonResultat)
    Q_PROPERTY(QString texteBoutonResultat MEMBER texteBoutonResultat)
    Q_PROPERTY(bool boutonResultatActif MEMBER boutonResultatActif)
    Q_PROPERTY(bool autoEnPause MEMBER autoEnPause)
    Q_PROPERTY(QString textePause MEMBER textePause)
    Q_PROPERTY(QString cleTriAuto MEMBER cleTriAuto)
    Q_PROPERTY(QString cleTriAction MEMBER cleTriAction)

public:
    QString chemin;
    QString nom;
    QString identifiant;
    Tessolin::FamilleApp famille = Tessolin::FamilleApp::autre;
    QString titreFamille;
    int teinteFamille = 0; // Laque::Teinte, as Teinte in QML
    Tessolin::StatutApp statut = Tessolin::StatutApp::aJour;
    QString versionInstallee;
    // The new version shown while an update is shown; empty otherwise.
    QString versionNouvelle;
    QString texteNouvelle;
    int tonNouvelle = Ton::Secondaire;
    bool nouvelleGrasse = false;
    QString aideNouvelle;
    bool enCours = false;
    int formeAction = FormeAction::Rien;
    QString texteAction;
    bool actionActive = true;
    QString aideAction;
    // The action button's name for a reader, with the application's name.
    QString nomAction;
    QString texteIgnorer;
    QString libellePlusDActions;
    Tessolin::EtatAuto etatAuto = Tessolin::EtatAuto::indisponible;
    int formeAuto = FormeAuto::Rien;
    // The switch's position: the store's state, or the one asked for while the store sets it.
    bool autoActif = false;
    QString titreAuto;
    // The switch's name for a reader, with the application's name.
    QString nomAuto;
    QString aideAuto;
    QString texteReglageDansLApp;
    bool avecResultat = false;
    // When there is a result.
    Tessolin::ResultatAction::Cas casResultat = Tessolin::ResultatAction::Cas::fait;
    QString symboleResultat;
    int tonResultat = Ton::Secondaire;
    // The message, " · " and the date; the help is the message alone.
    QString texteResultat;
    QString aideResultat;
    int boutonResultat = BoutonResultat::Aucun;
    QString texteBoutonResultat;
    bool boutonResultatActif = false;
    bool autoEnPause = false;
    QString textePause;
    QString cleTriAuto;
    QString cleTriAction;

    bool operator==(const RangeeApp &) const = default;

    QString nomFamille() const;
    QString nomStatut() const;
    QString nomEtatAuto() const;
    QString nomCasResultat() const;

    // The row of an application as the store sees it now, in a language, on the local date of
    // today. "Open settings" follows a refusal only where the desktop can open System Settings
    // (`reglagesOuvrables`). `autoDemande` is the switch position asked for while the store sets it.
    static RangeeApp calculer(const Tessolin::VaviVaVidStore &store, const Tessolin::AppDuMac &app, Language langue,
        QDate aujourdHui, bool reglagesOuvrables, std::optional<bool> autoDemande = std::nullopt);
};

class AppSettings;
class GestionnairesAdresses;
class IconesApps;

// What the rows read besides the store: the interface language, whether the desktop can open
// System Settings and what "Open settings" does, and the icons, read again at each new listing.
// The application's owner gives the run's; tests give theirs.
struct ServicesLignes {
    const AppSettings &reglages;
    GestionnairesAdresses &gestionnaires;
    IconesApps &icones;
    std::function<void()> ouvrirGestionDesApps;
};

// The store's applications as a list, one row per application in the store's order, for the
// panel and the main table (which put a QSortFilterProxyModel over it). QML never walks the
// store's lists: the model follows the store's signals and the interface language, and tells
// views what changed with targeted dataChanged, inserted and removed rows; only a list whose
// applications changed order is reset.
//
// A row is worked out when something first reads it: a view shows a few dozen of thousands of
// rows, and sorting by name needs none. A change to a row nobody has read names every role that
// its inputs can move.
//
// Roles: `ligne` (Qt::UserRole, the whole rangeeApp), then one role per property of RangeeApp,
// named after it, from Qt::UserRole + 1 in declaration order (role() gives the number of a
// name); Qt::DisplayRole is the name. The rows' operations are started here, on the main
// thread, and never awaited.
class ModeleApps : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens over their store")
    Q_PROPERTY(QObject *store READ objetStore WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ nombre NOTIFY countChanged)

public:
    static constexpr int roleLigne = Qt::UserRole;

    ModeleApps(Tessolin::VaviVaVidStore *store, const ServicesLignes &services, QObject *parent = nullptr);
    ~ModeleApps() override;

    Tessolin::VaviVaVidStore *store() const { return m_store; }
    QObject *objetStore() const;
    // Takes a VaviVaVidStore; anything else leaves the model empty.
    void setStore(QObject *store);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    int nombre() const { return int(m_lignes.size()); }

    // The role of a property of RangeeApp; -1 for an unknown name.
    static int role(const QByteArray &nom);
    // The row of an application's path; -1 when it has none.
    Q_INVOKABLE int rang(const QString &chemin) const;
    const RangeeApp &rangee(int rang) const [[clang::lifetimebound]];
    const QString &chemin(int rang) const [[clang::lifetimebound]] { return m_lignes.at(rang).entrees.app.chemin(); }
    // A text of the row that a sort compares; the name and the path without working the row out.
    // Here, for a sort calls it for every pair it compares.
    const QString &texte(int rang, QString RangeeApp::*champ) const [[clang::lifetimebound]]
    {
        const Ligne &ligne = m_lignes.at(rang);
        if (ligne.rangee)
            return *ligne.rangee.*champ;
        if (champ == &RangeeApp::nom)
            return ligne.nom;
        if (champ == &RangeeApp::chemin)
            return ligne.entrees.app.chemin();
        return rangee(rang).*champ;
    }

    // Works the rows out again from the store now and tells views what changed; a row whose
    // inputs are those it was made from is kept as it is. The store's signals and the language
    // ask for it once per turn of the event loop.
    void rafraichir();

    // The clock of the result and check texts; the current date when empty.
    std::function<QDateTime()> maintenant;
    // What "Open settings" does; the services' by default.
    std::function<void()> ouvrirGestionDesApps;

    Q_INVOKABLE void mettreAJour(const QString &chemin);
    Q_INVOKABLE void ignorer(const QString &chemin);
    Q_INVOKABLE void nePlusIgnorer(const QString &chemin);
    // The switch shows `actif` until the store has set it, then the store's state again,
    // whether it took the change or not.
    Q_INVOKABLE void poserAuto(const QString &chemin, bool actif);
    // Puts the row's command on the clipboard when it is one to copy; false otherwise.
    Q_INVOKABLE bool copierCommande(const QString &chemin);
    Q_INVOKABLE void ouvrirReglagesDuResultat();

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    void suivre(Tessolin::VaviVaVidStore *store);
    void planifier();
    // The store sets the switch; then the row shows the store's state, whatever it became. The
    // store and the model may both be gone by then.
    static QCoro::Task<> poserAutoPuisMontrer(
        QPointer<Tessolin::VaviVaVidStore> store, QPointer<ModeleApps> modele, bool actif, Tessolin::AppDuMac app);
    // The store's application of that path now.
    std::optional<Tessolin::AppDuMac> app(const QString &chemin) const;
    void rafraichirRangee(const QString &chemin);
    struct Ligne;
    struct Communes;
    // The row of an application now, with the switch position asked for if any.
    RangeeApp calculer(const Tessolin::AppDuMac &app, const Communes &communes) const;
    // Rows whose paths are gone are removed, new paths inserted (and marked kept); false when
    // the paths kept changed order, which only a reset can tell.
    bool suivreLaListe(const QList<Tessolin::AppDuMac> &apps, const QList<Ligne> &nouvelles, QList<bool> &reprises);
    void indexer();
    QDateTime instant() const;
    bool reglagesOuvrables() const;

    // What a row was worked out from, beside the language, the date, the desktop and the
    // store's busy flag, which all rows share: a row whose inputs are the same is not made again.
    struct Entrees {
        Tessolin::AppDuMac app;
        std::optional<Tessolin::VersionDatee> proposee;
        std::optional<QString> ignoree;
        std::optional<Tessolin::ResultatDate> resultat;
        std::optional<QString> echecAuto;
        Tessolin::EtatAuto etatAuto = Tessolin::EtatAuto::indisponible;
        bool enCours = false;
        std::optional<bool> autoDemande;

        bool operator==(const Entrees &) const = default;
    };
    struct Communes {
        Language langue = Language::en;
        QDate aujourdHui;
        bool reglagesOuvrables = false;
        bool occupe = false;

        bool operator==(const Communes &) const = default;
    };
    Entrees entrees(const Tessolin::AppDuMac &app) const;

    struct Ligne {
        Entrees entrees;
        QString nom;
        // The row was made again outside a whole refresh, from inputs `entrees` does not hold.
        bool aRefaire = false;
        // Until something reads it.
        mutable std::optional<RangeeApp> rangee;
    };

    ServicesLignes m_services;
    QPointer<Tessolin::VaviVaVidStore> m_store;
    QList<QMetaObject::Connection> m_connexions;
    QList<Ligne> m_lignes;
    // Those of the last refresh, which rows made later are made with.
    std::optional<Communes> m_communes;
    QHash<QString, int> m_rangs;
    // The switch positions asked for, by path, while the store sets them.
    QHash<QString, bool> m_autosDemandes;
    bool m_planifie = false;
};

} // namespace Ilvaren
