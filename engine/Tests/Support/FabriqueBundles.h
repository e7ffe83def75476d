#pragma once

#include "Plateforme/ListePropriete.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Application bundles built on disk for tests and benchmarks. Every helper makes the folders
// it needs and answers whether everything was written.
namespace Tessolin::Tests::FabriqueBundles {

// The Info.plist keys of a bundle; an empty text leaves its key out.
QVariantMap infos(const QString &identifiant, const QString &version = {}, const QString &build = {});

// The bundle at `chemin` with this "Contents/Info.plist".
bool app(const QString &chemin, const QVariantMap &infos,
         Plateforme::FormatPropriete format = Plateforme::FormatPropriete::xml);

// The App Store receipt, "Contents/_MASReceipt/receipt".
bool recu(const QString &app);

// "Contents/Resources/app-update.yml".
bool configElectron(const QString &app, const QByteArray &texte);

// An iPhone or iPad application: "Wrapper/<interne>/Info.plist" and, unless `metadonnees` is
// empty, "Wrapper/iTunesMetadata.plist".
bool appIPhone(const QString &chemin, const QString &interne, const QVariantMap &infos,
               const QVariantMap &metadonnees = {});

enum class Lien { absolu, relatif };

// The link "<caskroom>/<token>/<version>/<file name of cible>" to the bundle `cible`, written
// as an absolute path or relative to the version folder.
bool lienCask(const QString &caskroom, const QString &token, const QString &version, const QString &cible,
              Lien lien = Lien::absolu);

} // namespace Tessolin::Tests::FabriqueBundles
