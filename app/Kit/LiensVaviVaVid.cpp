#include "LiensVaviVaVid.h"

#include "Plateforme/Environnement.h"
#include "Plateforme/EspaceDeTravail.h"

#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// A desktop association list holds lines "type=entry;entry;..." under its sections.
bool listeAssocie(const QString &chemin, const QString &type)
{
    QFile fichier(chemin);
    // These lists are small; one that is not cannot be ours to read.
    if (!fichier.open(QIODevice::ReadOnly) || fichier.size() > 4 * 1024 * 1024)
        return false;
    const QByteArray prefixe = type.toUtf8() + '=';
    while (!fichier.atEnd()) {
        const QByteArray ligne = fichier.readLine(64 * 1024).trimmed();
        if (ligne.startsWith(prefixe) && ligne.size() > prefixe.size()
            && !ligne.sliced(prefixe.size()).replace(';', "").trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool EspaceOuvertureReel::schemaPrisEnCharge(const QString &schema)
{
    if (schema == u"https" || schema == u"http" || schema == u"file")
        return true;
    if (schema.isEmpty())
        return false;
    const QString type = u"x-scheme-handler/"_s + schema;
    QStringList listes = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, u"mimeapps.list"_s);
    listes += QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, u"mimeapps.list"_s);
    listes += QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, u"mimeinfo.cache"_s);
    for (const QString &liste : std::as_const(listes)) {
        if (listeAssocie(liste, type))
            return true;
    }
    return false;
}

bool EspaceOuvertureReel::ouvrir(const QString &adresse)
{
    if (Tessolin::Plateforme::sousTest() || !Tessolin::Plateforme::argumentsOuverture(adresse))
        return false;
    if (!schemaPrisEnCharge(QUrl(adresse, QUrl::StrictMode).scheme()))
        return false;
    Tessolin::Plateforme::ouvrir(adresse);
    return true;
}

namespace LiensVaviVaVid {

namespace {

EspaceOuvertureReel &espaceReel()
{
    static EspaceOuvertureReel espace;
    return espace;
}

} // namespace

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

void ouvrirReglagesMiseAJour()
{
    ouvrirReglagesMiseAJour(espaceReel());
}

void ouvrirGestionDesApps()
{
    ouvrirGestionDesApps(espaceReel());
}

} // namespace LiensVaviVaVid

} // namespace Ilvaren
