#include "LiensVaviVaVid.h"

#include "Plateforme/Environnement.h"
#include "Plateforme/EspaceDeTravail.h"
#include "Plateforme/Fichiers.h"

#include <QDirIterator>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// Desktop entries and association lists are small; one that is not cannot be ours to read.
constexpr qint64 tailleFichierMax = 1024 * 1024;

bool toujoursPrisEnCharge(const QString &schema)
{
    return schema == u"https" || schema == u"http" || schema == u"file";
}

// The entries of a "key=a;b;" value, blanks and empty entries left out.
QList<QByteArray> entrees(QByteArrayView valeur)
{
    QList<QByteArray> liste;
    for (const QByteArray &entree : valeur.toByteArray().split(';')) {
        const QByteArray propre = entree.trimmed();
        if (!propre.isEmpty())
            liste.append(propre);
    }
    return liste;
}

// What one group of a desktop file holds for a key, by group name.
using Groupes = QHash<QByteArray, QHash<QByteArray, QByteArray>>;

Groupes lireGroupes(const QString &chemin)
{
    Groupes groupes;
    const auto octets = Tessolin::Plateforme::lireFichierBorne(chemin, tailleFichierMax);
    if (!octets)
        return groupes;
    QByteArray groupe;
    for (const QByteArray &brute : octets->split('\n')) {
        const QByteArray ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.startsWith('#'))
            continue;
        if (ligne.startsWith('[') && ligne.endsWith(']')) {
            groupe = ligne.sliced(1, ligne.size() - 2);
            continue;
        }
        const qsizetype egal = ligne.indexOf('=');
        if (egal <= 0 || groupe.isEmpty())
            continue;
        // The first value of a key counts, as the desktop's own readers take it.
        QHash<QByteArray, QByteArray> &cles = groupes[groupe];
        const QByteArray cle = ligne.first(egal).trimmed().toLower();
        if (!cles.contains(cle))
            cles.insert(cle, ligne.sliced(egal + 1).trimmed());
    }
    return groupes;
}

struct EntreeBureau {
    bool cachee = false;
    QList<QByteArray> types;
};

// Every desktop entry of the applications folders by its identifier (its path below the folder,
// "/" written "-"); the first folder that holds an identifier wins, as the user's own folder
// comes first.
QHash<QString, EntreeBureau> entreesBureau(const QStringList &dossiers)
{
    QHash<QString, EntreeBureau> resultat;
    for (const QString &dossier : dossiers) {
        QDirIterator parcours(dossier, {u"*.desktop"_s}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                              QDirIterator::Subdirectories);
        while (parcours.hasNext()) {
            const QString chemin = parcours.next();
            QString identifiant = chemin.sliced(dossier.size() + 1);
            identifiant.replace(u'/', u'-');
            if (resultat.contains(identifiant))
                continue;
            const auto cles = lireGroupes(chemin).value("Desktop Entry");
            EntreeBureau entree;
            entree.cachee = cles.value("hidden").toLower() == "true";
            for (const QByteArray &type : entrees(cles.value("mimetype")))
                entree.types.append(type.toLower());
            resultat.insert(identifiant, entree);
        }
    }
    return resultat;
}

} // namespace

bool EspaceOuvertureReel::schemaPrisEnCharge(const QString &schema)
{
    if (toujoursPrisEnCharge(schema))
        return true;
    if (schema.isEmpty())
        return false;
    const QByteArray type = "x-scheme-handler/" + schema.toLower().toUtf8();
    const QStringList applications = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);

    // The lists of the user's and the system's choices.
    QStringList listes;
    for (const QString &dossier : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        listes.append(dossier + u"/mimeapps.list"_s);
    for (const QString &dossier : applications)
        listes.append(dossier + u"/mimeapps.list"_s);
    QSet<QString> nommees;
    QSet<QString> retirees;
    for (const QString &liste : std::as_const(listes)) {
        const Groupes groupes = lireGroupes(liste);
        for (const char *groupe : {"Default Applications", "Added Associations"}) {
            for (const QByteArray &identifiant : entrees(groupes.value(groupe).value(type)))
                nommees.insert(QString::fromUtf8(identifiant));
        }
        for (const QByteArray &identifiant : entrees(groupes.value("Removed Associations").value(type)))
            retirees.insert(QString::fromUtf8(identifiant));
    }

    const QHash<QString, EntreeBureau> bureau = entreesBureau(applications);
    for (auto entree = bureau.cbegin(); entree != bureau.cend(); ++entree) {
        if (entree->cachee || retirees.contains(entree.key()))
            continue;
        if (nommees.contains(entree.key()) || entree->types.contains(type))
            return true;
    }
    return false;
}

EspaceOuvertureReel::EspaceOuvertureReel(GestionnairesAdresses &gestionnaires, ModeLancement mode, QObject *parent)
    : QObject(parent)
    , m_gestionnaires(gestionnaires)
    , m_mode(mode)
{
}

bool EspaceOuvertureReel::ouvrir(const QString &adresse)
{
    if (!m_mode.ouvreLesAdresses() || !Tessolin::Plateforme::argumentsOuverture(adresse))
        return false;
    // The answer known now: reading the desktop's lists here would hold the main thread.
    if (!m_gestionnaires.prisEnCharge(QUrl(adresse, QUrl::StrictMode).scheme()))
        return false;
    Tessolin::Plateforme::ouvrir(adresse);
    return true;
}

GestionnairesAdresses::GestionnairesAdresses(Recherche recherche, QObject *parent)
    : QObject(parent)
    , m_recherche(std::move(recherche))
{
}

bool GestionnairesAdresses::prisEnCharge(const QString &schema)
{
    const QString cle = schema.toLower();
    if (toujoursPrisEnCharge(cle))
        return true;
    if (!m_demandes.contains(cle)) {
        m_demandes.insert(cle);
        chercher(cle);
    }
    return m_reponses.value(cle, false);
}

void GestionnairesAdresses::relire()
{
    ++m_generation;
    for (const QString &schema : std::as_const(m_demandes))
        chercher(schema);
}

void GestionnairesAdresses::setRecherche(Recherche recherche)
{
    m_recherche = std::move(recherche);
    const bool connues = !m_reponses.isEmpty();
    m_reponses.clear();
    relire();
    if (connues)
        Q_EMIT reponsesChanged();
}

void GestionnairesAdresses::chercher(const QString &schema)
{
    auto *veille = new QFutureWatcher<bool>(this);
    connect(veille, &QFutureWatcher<bool>::finished, this, [this, veille, schema, generation = m_generation] {
        veille->deleteLater();
        if (generation != m_generation)
            return;
        const bool reponse = veille->result();
        // Until its first answer a scheme counts as not handled: a first "no" tells nothing new,
        // and would have every screen work its rows out again for nothing.
        const bool avant = m_reponses.value(schema, false);
        m_reponses.insert(schema, reponse);
        if (reponse != avant)
            Q_EMIT reponsesChanged();
    });
    veille->setFuture(QtConcurrent::run([recherche = m_recherche, schema] { return recherche && recherche(schema); }));
}

namespace LiensVaviVaVid {

bool reglagesOuvrables(GestionnairesAdresses &gestionnaires)
{
    return gestionnaires.prisEnCharge(schemaReglages);
}

void ouvrirPremiere(EspaceOuverture &espace, const QStringList &adresses)
{
    for (const QString &adresse : adresses) {
        if (!Tessolin::Plateforme::argumentsOuverture(adresse))
            continue;
        if (espace.ouvrir(adresse))
            return;
    }
}

void ouvrirReglagesMiseAJour(EspaceOuverture &espace)
{
    ouvrirPremiere(espace, {adresseMiseAJour});
}

void ouvrirGestionDesApps(EspaceOuverture &espace)
{
    ouvrirPremiere(espace, adressesGestionDesApps);
}

} // namespace LiensVaviVaVid

} // namespace Ilvaren
