/*
 * Builds the two kinds of store: the normal one over the configured data paths, and a test one in
 * a fresh private temporary folder.
 */
#include "Magasin.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <string>

using namespace Qt::StringLiterals;

namespace Ilvaren::Magasin {

std::unique_ptr<Tessolin::VaviVaVidStore> fabriquer(const DossierDonnees::Chemins &chemins, int frequenceHeures)
{
    auto store = std::make_unique<Tessolin::VaviVaVidStore>(chemins.etat, chemins.catalogue, chemins.journal,
                                                             u"Ilvaren"_s);
    // Hours become seconds, so a frequency of 24 gives 86400.0.
    store->setIntervalleVerification(frequenceHeures * 3600.0);
    return store;
}

std::unique_ptr<Tessolin::VaviVaVidStore> fabriquerPourTests()
{
    // A folder with a name nobody can guess nor create first, readable by this user alone.
    std::string modele = QFile::encodeName(QDir::tempPath()).toStdString() + "/Ilvaren-tests-XXXXXX";
    // mkdtemp replaces the six X characters in the buffer and creates the folder with owner-only
    // permissions, and the folder name is then read back from that buffer; on failure qFatal stops
    // the process.
    if (!::mkdtemp(modele.data()))
        qFatal("Ilvaren : dossier de test impossible à créer dans %s", qPrintable(QDir::tempPath()));
    const QString dossier = QFile::decodeName(modele.c_str());
    return std::make_unique<Tessolin::VaviVaVidStore>(dossier + u"/etat.json"_s, std::nullopt, std::nullopt,
                                                      u"Tessolin"_s);
}

} // namespace Ilvaren::Magasin
