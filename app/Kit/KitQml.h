#pragma once

#include "Apparence.h"
#include "Laque.h"
#include "LiensVaviVaVid.h"

#include "Enumerations.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace Ilvaren::Kit {

// The desktop's look: the object that the engine was given (ObjetsQml).
struct ApparenceQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::Apparence)
    QML_NAMED_ELEMENT(Apparence)
    QML_SINGLETON

public:
    static Apparence *create(QQmlEngine *, QJSEngine *);
};

// Laque.Teinte as QML names it, value for value: Teinte.General... Teinte.Erreur.
namespace TeinteQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(Teinte)

enum Valeur {
    General = static_cast<int>(Laque::Teinte::general),
    MisesAJourIlvaren = static_cast<int>(Laque::Teinte::misesAJourIlvaren),
    Internet = static_cast<int>(Laque::Teinte::internet),
    AppStore = static_cast<int>(Laque::Teinte::appStore),
    Microsoft = static_cast<int>(Laque::Teinte::microsoft),
    Homebrew = static_cast<int>(Laque::Teinte::homebrew),
    LApp = static_cast<int>(Laque::Teinte::lApp),
    Ailleurs = static_cast<int>(Laque::Teinte::ailleurs),
    AJour = static_cast<int>(Laque::Teinte::aJour),
    Erreur = static_cast<int>(Laque::Teinte::erreur),
};
Q_ENUM_NS(Valeur)

} // namespace TeinteQml

// Laque.Phare: Phare.Indigo, Phare.Vert.
namespace PhareQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(Phare)

enum Valeur {
    Indigo = static_cast<int>(Laque::Phare::indigo),
    Vert = static_cast<int>(Laque::Phare::vert),
};
Q_ENUM_NS(Valeur)

} // namespace PhareQml

// The main palette, resolved for the scheme of the moment: a binding that reads Laque.encre
// is evaluated again when the scheme changes.
class LaqueQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Laque)
    QML_SINGLETON
    Q_PROPERTY(QColor encre READ encre NOTIFY schemaChange)
    Q_PROPERTY(QColor secondaire READ secondaire NOTIFY schemaChange)
    Q_PROPERTY(QColor accent READ accent NOTIFY schemaChange)
    Q_PROPERTY(QColor ok READ ok NOTIFY schemaChange)
    Q_PROPERTY(QColor alerte READ alerte NOTIFY schemaChange)
    Q_PROPERTY(QColor erreur READ erreur NOTIFY schemaChange)
    // The day accent, in both schemes: the label of the white lacquered button.
    Q_PROPERTY(QColor accentJour READ accentJour CONSTANT)
    // The regular material: a translucent fill over what lies behind.
    Q_PROPERTY(QColor materiau READ materiau NOTIFY schemaChange)

public:
    explicit LaqueQml(const Apparence &apparence, QObject *parent = nullptr);
    // Over the appearance that the engine was given.
    static LaqueQml *create(QQmlEngine *moteur, QJSEngine *);

    QColor encre() const { return Laque::encre.resoudre(schema()); }
    QColor secondaire() const { return Laque::secondaire.resoudre(schema()); }
    QColor accent() const { return Laque::accent.resoudre(schema()); }
    QColor ok() const { return Laque::ok.resoudre(schema()); }
    QColor alerte() const { return Laque::alerte.resoudre(schema()); }
    QColor erreur() const { return Laque::erreur.resoudre(schema()); }
    QColor accentJour() const { return Laque::accentJour.couleur(); }
    QColor materiau() const;

    Q_INVOKABLE QColor teinte(int teinte) const;
    Q_INVOKABLE QColor teinteSombre(int teinte) const;
    // The hero tone's top and bottom colours, by day or by night.
    Q_INVOKABLE QColor phareHaut(int ton, bool nuit) const;
    Q_INVOKABLE QColor phareBas(int ton, bool nuit) const;
    // A status by its name, as the rows carry it ("miseAJour"); no colour for another text.
    Q_INVOKABLE QColor statut(const QString &statut) const;
    // The two colours of the maker's name.
    Q_INVOKABLE QColor credit(int rang, bool nuit) const;

Q_SIGNALS:
    void schemaChange();

private:
    Schema schema() const { return m_apparence.schema(); }

    const Apparence &m_apparence;
};

// The second palette: Theme.night, Theme.panel, Theme.panelStroke, Theme.secondaryText.
class ThemeQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor night READ night NOTIFY schemaChange)
    Q_PROPERTY(QColor panel READ panel NOTIFY schemaChange)
    Q_PROPERTY(QColor panelStroke READ panelStroke NOTIFY schemaChange)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY schemaChange)

public:
    explicit ThemeQml(const Apparence &apparence, QObject *parent = nullptr);
    static ThemeQml *create(QQmlEngine *moteur, QJSEngine *);

    QColor night() const { return Theme::night.resoudre(schema()); }
    QColor panel() const { return Theme::panel.resoudre(schema()); }
    QColor panelStroke() const { return Theme::panelStroke.resoudre(schema()); }
    QColor secondaryText() const { return Theme::secondaryText.resoudre(schema()); }

Q_SIGNALS:
    void schemaChange();

private:
    Schema schema() const { return m_apparence.schema(); }

    const Apparence &m_apparence;
};

// The kit's rules for its QML components. A language is a Language value; an optional text
// is a string or null.
class KitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
    // Which of the search field and its wrapper draws the one capsule on this system.
    Q_PROPERTY(bool capsuleDansLeChamp READ capsuleDansLeChamp CONSTANT)
    Q_PROPERTY(bool capsuleAutour READ capsuleAutour CONSTANT)
    // The kit's springs, over Kit.dureeRessort(response), and the sheen's ease-in-out.
    Q_PROPERTY(QEasingCurve courbeRessort READ courbeRessort CONSTANT)
    Q_PROPERTY(QEasingCurve courbeEntreeSortie READ courbeEntreeSortie CONSTANT)
    // Whether the desktop can open System Settings pages: a button that opens one shows only then.
    Q_PROPERTY(bool reglagesOuvrables READ reglagesOuvrables NOTIFY reglagesOuvrablesChanged)

public:
    // Addresses are opened through `espace`, which knows the desktop's handlers.
    explicit KitQml(EspaceOuvertureReel &espace, QObject *parent = nullptr);
    static KitQml *create(QQmlEngine *moteur, QJSEngine *);

    bool capsuleDansLeChamp() const;
    bool capsuleAutour() const;
    QEasingCurve courbeRessort() const;
    QEasingCurve courbeEntreeSortie() const;
    // The duration of the spring of this response, in milliseconds.
    Q_INVOKABLE int dureeRessort(qreal reponse) const;

    Q_INVOKABLE int tonMisesAJour(int nombre, const QVariant &attente) const;
    Q_INVOKABLE QString motMisesAJour(int nombre, int langue) const;
    Q_INVOKABLE QString titreMisesAJour(int nombre, int langue, const QVariant &attente) const;
    Q_INVOKABLE QString symboleMisesAJour(int nombre, const QVariant &attente) const;
    Q_INVOKABLE bool actionMisesAJour(int nombre) const;

    Q_INVOKABLE qreal rayonTuile(qreal taille) const;
    Q_INVOKABLE qreal symboleTuile(qreal taille) const;

    Q_INVOKABLE qreal echelleCapsule(bool presse, bool mouvementReduit) const;
    Q_INVOKABLE qreal echelleRond(bool presse, bool survol, bool mouvementReduit) const;
    Q_INVOKABLE qreal opaciteCapsule(bool actif) const;
    Q_INVOKABLE qreal opaciteRond(bool actif) const;

    Q_INVOKABLE QString texteChoisi(const QVariantList &choix, const QVariant &selection) const;
    Q_INVOKABLE int rangChoisi(const QVariantList &identifiants, const QVariant &selection) const;
    Q_INVOKABLE qreal defilementCentre(qreal xPuce, qreal largeurPuce, qreal largeurVue, qreal largeurContenu) const;
    Q_INVOKABLE bool rebondit(qreal largeurContenu, qreal largeurVue) const;

    Q_INVOKABLE bool montreEffacer(const QString &texte) const;

    Q_INVOKABLE QString libelleEffacer(int langue) const;
    Q_INVOKABLE QString phraseCredit(int langue) const;
    Q_INVOKABLE QUrl adresseCredit(int langue) const;
    Q_INVOKABLE QString nomMarque() const;

    // Whether assistive technology (a screen reader) listens now.
    Q_INVOKABLE bool lecteurEcoute() const;

    // Hands the address to the desktop (nothing under a test run).
    Q_INVOKABLE void ouvrirAdresse(const QUrl &adresse) const;
    bool reglagesOuvrables() const;
    Q_INVOKABLE void ouvrirReglagesMiseAJour() const;
    Q_INVOKABLE void ouvrirGestionDesApps() const;

Q_SIGNALS:
    void reglagesOuvrablesChanged();

private:
    EspaceOuvertureReel &m_espace;
};

} // namespace Ilvaren::Kit
