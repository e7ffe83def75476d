/*
 * Exposes the kit's rules and palettes to QML as singletons. Each create() fetches the object
 * given to the engine through ObjetsQml and wraps it. LaqueQml and ThemeQml read the scheme from
 * Apparence on every property read and pass on its changee signal as schemaChange, so bindings are
 * evaluated again. KitQml mostly forwards to plain functions. It first turns QML's ints and
 * variants into a Language, an enum case or an optional text with the helpers at the top, and
 * reports a missing result as an invalid QColor, −1 or the like.
 */
#include "KitQml.h"

#include "Boutons.h"
#include "CartePhareMisesAJour.h"
#include "ChampRecherche.h"
#include "ChoixLaque.h"
#include "CreditOranthe.h"
#include "ObjetsQml.h"
#include "RenduLaque.h"
#include "Ressort.h"
#include "Tuiles.h"

#include "Plateforme/EspaceDeTravail.h"

#include <QAccessible>
#include <QJSEngine>

#include <cmath>

namespace Ilvaren::Kit {

namespace {

Language langueDepuis(int valeur)
{
    // QML passes the language's underlying int; it is matched against each known language.
    for (const Language langue : toutesLesLangues) {
        if (static_cast<int>(langue) == valeur)
            return langue;
    }
    // As Langue.dans() in QML: an unknown value reads as French.
    return Language::fr;
}

// null and undefined stand for an absent text.
std::optional<QString> texteOptionnel(const QVariant &valeur)
{
    // Both undefined (invalid) and null mean absent; an empty string stays a present empty text.
    if (!valeur.isValid() || valeur.isNull())
        return std::nullopt;
    return valeur.toString();
}

// The case of a list whose value is `valeur`: QML hands enumerations as their values.
template<class Liste>
auto casDepuis(const Liste &cas, int valeur) -> std::optional<std::decay_t<decltype(*std::begin(cas))>>
{
    // The result has the list's element type; a value not in the list gives nullopt.
    for (const auto c : cas) {
        if (static_cast<int>(c) == valeur)
            return c;
    }
    return std::nullopt;
}

} // namespace

Apparence *ApparenceQml::create(QQmlEngine *moteur, QJSEngine *)
{
    Apparence &apparence = ObjetsQml::de<Apparence>(moteur);
    // It outlives the engine: the engine may not delete it.
    QJSEngine::setObjectOwnership(&apparence, QJSEngine::CppOwnership);
    return &apparence;
}

LaqueQml::LaqueQml(const Apparence &apparence, QObject *parent)
    : QObject(parent)
    , m_apparence(apparence)
{
    // One scheme change notifies every palette property at once, since they all share
    // schemaChange.
    connect(&apparence, &Apparence::changee, this, &LaqueQml::schemaChange);
}

LaqueQml *LaqueQml::create(QQmlEngine *moteur, QJSEngine *)
{
    return new LaqueQml(ObjetsQml::de<Apparence>(moteur));
}

QColor LaqueQml::materiau() const
{
    // No blur of what lies behind: a light or dark translucent layer stands for the material.
    return schema() == Schema::sombre ? QColor(0x1C, 0x1E, 0x2A, 178) : QColor(0xF7, 0xF8, 0xFC, 178);
}

QColor LaqueQml::teinte(int teinte) const
{
    const auto cas = casDepuis(Laque::toutesLesTeintes, teinte);
    // An int that names no tint gives an invalid QColor rather than a default colour.
    return cas ? Laque::rvb(*cas).couleur() : QColor();
}

QColor LaqueQml::teinteSombre(int teinte) const
{
    const auto cas = casDepuis(Laque::toutesLesTeintes, teinte);
    return cas ? Laque::sombre(*cas).couleur() : QColor();
}

QColor LaqueQml::phareHaut(int ton, bool nuit) const
{
    const auto cas = casDepuis(Laque::tousLesPhares, ton);
    return cas ? Laque::degrade(*cas, nuit).haut.couleur() : QColor();
}

QColor LaqueQml::phareBas(int ton, bool nuit) const
{
    const auto cas = casDepuis(Laque::tousLesPhares, ton);
    return cas ? Laque::degrade(*cas, nuit).bas.couleur() : QColor();
}

QColor LaqueQml::statut(const QString &statut) const
{
    // The status is looked up by its name; an unknown name gives an invalid QColor.
    const auto cas = Tessolin::Plateforme::casDepuisNom<Tessolin::StatutApp>(statut);
    return cas ? PastilleStatut::couleur(*cas).couleur() : QColor();
}

QColor LaqueQml::credit(int rang, bool nuit) const
{
    // The credit gradient has two colours; any other rank gets an invalid colour without indexing
    // the array.
    if (rang < 0 || rang > 1)
        return {};
    // nuit picks the dark or light colour directly, whatever the current scheme.
    return CreditOranthe::degrade[std::size_t(rang)].resoudre(nuit ? Schema::sombre : Schema::clair);
}

ThemeQml::ThemeQml(const Apparence &apparence, QObject *parent)
    : QObject(parent)
    , m_apparence(apparence)
{
    connect(&apparence, &Apparence::changee, this, &ThemeQml::schemaChange);
}

ThemeQml *ThemeQml::create(QQmlEngine *moteur, QJSEngine *)
{
    return new ThemeQml(ObjetsQml::de<Apparence>(moteur));
}

KitQml::KitQml(EspaceOuvertureReel &espace, QObject *parent)
    : QObject(parent)
    , m_espace(espace)
{
    // A change in the handlers' answers may change whether settings can be opened, so QML is told
    // to read reglagesOuvrables again.
    connect(&espace.gestionnaires(), &GestionnairesAdresses::reponsesChanged, this,
            &KitQml::reglagesOuvrablesChanged);
}

KitQml *KitQml::create(QQmlEngine *moteur, QJSEngine *)
{
    return new KitQml(ObjetsQml::de<EspaceOuvertureReel>(moteur));
}

bool KitQml::capsuleDansLeChamp() const
{
    return ChampRecherche::capsuleDansLeChamp(VersionSysteme::courante());
}

bool KitQml::capsuleAutour() const
{
    return ChampRecherche::capsuleAutour(VersionSysteme::courante());
}

QEasingCurve KitQml::courbeRessort() const
{
    return Ressort::courbeDuKit();
}

QEasingCurve KitQml::courbeEntreeSortie() const
{
    return Ressort::courbeEntreeSortie();
}

bool KitQml::lecteurEcoute() const
{
    return QAccessible::isActive();
}

int KitQml::dureeRessort(qreal reponse) const
{
    // Seconds converted to whole milliseconds, rounding half away from zero: 0.4125 gives 413.
    return int(std::lround(Ressort::duree(reponse, Ressort::amortissementDuKit) * 1000));
}

int KitQml::tonMisesAJour(int nombre, const QVariant &attente) const
{
    // The tone is returned as its underlying int, matching how QML compares enumeration values.
    return static_cast<int>(CartePhareMisesAJour::ton(nombre, texteOptionnel(attente)));
}

QString KitQml::motMisesAJour(int nombre, int langue) const
{
    return CartePhareMisesAJour::mot(nombre, langueDepuis(langue));
}

QString KitQml::titreMisesAJour(int nombre, int langue, const QVariant &attente) const
{
    return CartePhareMisesAJour::titre(nombre, langueDepuis(langue), texteOptionnel(attente));
}

QString KitQml::symboleMisesAJour(int nombre, const QVariant &attente) const
{
    return CartePhareMisesAJour::symbole(nombre, texteOptionnel(attente));
}

bool KitQml::actionMisesAJour(int nombre) const
{
    return CartePhareMisesAJour::montreAction(nombre);
}

qreal KitQml::rayonTuile(qreal taille) const
{
    return Tuile::rayon(taille);
}

qreal KitQml::symboleTuile(qreal taille) const
{
    return Tuile::tailleSymbole(taille);
}

qreal KitQml::echelleCapsule(bool presse, bool mouvementReduit) const
{
    return Boutons::echelleCapsule(presse, mouvementReduit);
}

qreal KitQml::echelleRond(bool presse, bool survol, bool mouvementReduit) const
{
    return Boutons::echelleRond(presse, survol, mouvementReduit);
}

qreal KitQml::opaciteCapsule(bool actif) const
{
    return Boutons::opaciteCapsule(actif);
}

qreal KitQml::opaciteRond(bool actif) const
{
    return Boutons::opaciteRond(actif);
}

QString KitQml::texteChoisi(const QVariantList &choix, const QVariant &selection) const
{
    // The QML list is converted to Choix pairs on every call.
    return SelecteurLaque::texteChoisi(SelecteurLaque::depuisQml(choix), selection);
}

int KitQml::rangChoisi(const QVariantList &identifiants, const QVariant &selection) const
{
    const auto rang = ChoixPucesLaque::rangChoisi(identifiants, selection);
    // No match gives −1, as indexOf does in QML.
    return rang ? int(*rang) : -1;
}

qreal KitQml::defilementCentre(qreal xPuce, qreal largeurPuce, qreal largeurVue, qreal largeurContenu) const
{
    return ChoixPucesLaque::defilementCentre(xPuce, largeurPuce, largeurVue, largeurContenu);
}

bool KitQml::rebondit(qreal largeurContenu, qreal largeurVue) const
{
    return ChoixPucesLaque::rebondit(largeurContenu, largeurVue);
}

bool KitQml::montreEffacer(const QString &texte) const
{
    return ChampRecherche::montreEffacer(texte);
}

QString KitQml::libelleEffacer(int langue) const
{
    return ChampRecherche::libelleEffacer(langueDepuis(langue));
}

QString KitQml::phraseCredit(int langue) const
{
    return CreditOranthe::phrase(langueDepuis(langue));
}

QUrl KitQml::adresseCredit(int langue) const
{
    return CreditOranthe::adresse(langueDepuis(langue));
}

QString KitQml::nomMarque() const
{
    return CreditOranthe::nomMarque;
}

void KitQml::ouvrirAdresse(const QUrl &adresse) const
{
    // The address is passed fully percent-encoded as text.
    Tessolin::Plateforme::ouvrir(adresse.toString(QUrl::FullyEncoded));
}

bool KitQml::reglagesOuvrables() const
{
    return LiensVaviVaVid::reglagesOuvrables(m_espace.gestionnaires());
}

void KitQml::ouvrirReglagesMiseAJour() const
{
    LiensVaviVaVid::ouvrirReglagesMiseAJour(m_espace);
}

void KitQml::ouvrirGestionDesApps() const
{
    LiensVaviVaVid::ouvrirGestionDesApps(m_espace);
}

} // namespace Ilvaren::Kit
