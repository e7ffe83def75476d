/*
 * Writes fake application bundles into a test folder. Each helper builds paths under the bundle
 * and, where needed, encodes dictionaries with Plateforme::ecrirePropriete. It then hands the
 * bytes to ecrireFichier, which makes the folders. A false answer means an encoding came back
 * empty, or a write or a link failed.
 */
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests::FabriqueBundles {

QVariantMap infos(const QString &identifiant, const QString &version, const QString &build)
{
    QVariantMap dictionnaire;
    if (!identifiant.isEmpty())
        dictionnaire.insert(u"CFBundleIdentifier"_s, identifiant);
    if (!version.isEmpty())
        dictionnaire.insert(u"CFBundleShortVersionString"_s, version);
    if (!build.isEmpty())
        dictionnaire.insert(u"CFBundleVersion"_s, build);
    return dictionnaire;
}

bool app(const QString &chemin, const QVariantMap &infos, Plateforme::FormatPropriete format)
{
    const QByteArray octets = Plateforme::ecrirePropriete(infos, format);
    // An empty encoding counts as failure, so Info.plist is never written empty.
    return !octets.isEmpty() && ecrireFichier(chemin + u"/Contents/Info.plist"_s, octets);
}

bool recu(const QString &app)
{
    return ecrireFichier(app + u"/Contents/_MASReceipt/receipt"_s, QByteArrayLiteral("receipt"));
}

bool configElectron(const QString &app, const QByteArray &texte)
{
    return ecrireFichier(app + u"/Contents/Resources/app-update.yml"_s, texte);
}

bool appIPhone(const QString &chemin, const QString &interne, const QVariantMap &infos, const QVariantMap &metadonnees)
{
    const QString wrapper = chemin + u"/Wrapper"_s;
    // The inner Info.plist is always XML, while the metadata below is always binary, whatever the
    // dictionaries hold.
    const QByteArray octets = Plateforme::ecrirePropriete(infos, Plateforme::FormatPropriete::xml);
    if (octets.isEmpty() || !ecrireFichier(wrapper + u'/' + interne + u"/Info.plist"_s, octets))
        return false;
    if (metadonnees.isEmpty())
        return true;
    const QByteArray meta = Plateforme::ecrirePropriete(metadonnees, Plateforme::FormatPropriete::binaire);
    return !meta.isEmpty() && ecrireFichier(wrapper + u"/iTunesMetadata.plist"_s, meta);
}

bool lienCask(const QString &caskroom, const QString &token, const QString &version, const QString &cible, Lien lien)
{
    const QString dossier = caskroom + u'/' + token + u'/' + version;
    if (!QDir().mkpath(dossier))
        return false;
    // A relative target is computed from the version folder, where the link sits: from /c/t/1.0
    // the bundle /apps/X.app is written as ../../../apps/X.app.
    const QString texte = lien == Lien::absolu ? cible : QDir(dossier).relativeFilePath(cible);
    const QString nom = dossier + u'/' + QFileInfo(cible).fileName();
    // symlink fails when the name already exists, so a second call for the same token and version
    // answers false.
    return ::symlink(QFile::encodeName(texte).constData(), QFile::encodeName(nom).constData()) == 0;
}

} // namespace Tessolin::Tests::FabriqueBundles
