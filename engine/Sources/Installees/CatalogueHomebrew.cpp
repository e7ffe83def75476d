/*
 * Loads the Homebrew cask catalogue and matches installed Mac apps against it. `charger` tries the
 * cache file while it is fresh, then a download, then the cache file of any age, and runs each
 * read or parse on a QtConcurrent thread that the coroutine awaits. `lire` checks the document's
 * opening bracket, skips an optional byte-order mark and blanks, and hands the first cask to
 * `lireCasks`. `correspondance` looks up an app by its explicit cask token, or else by the index
 * group of its file name, where exactly one cask must qualify.
 */
#include "Installees/CatalogueHomebrew.h"

#include "Installees/Catalogue/Arene.h"
#include "Installees/Catalogue/Decoupage.h"
#include "Installees/Catalogue/Lecteurs.h"
#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Fichiers.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace Tessolin::CatalogueHomebrew {

namespace {

Catalogue lireCache(const QString &chemin)
{
    // A file that cannot be read gives an empty Catalogue, which every caller treats like a miss.
    const std::optional<Plateforme::OctetsEnBloc> octets = Plateforme::lireFichierEnBloc(chemin, tailleMax);
    return octets ? lire(octets->vue()) : Catalogue();
}

} // namespace

QUrl url(const Hotes &hotes)
{
    return hotes.urlCatalogue();
}

QCoro::Task<std::optional<Catalogue>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                              QDateTime maintenant, Hotes hotes)
{
    Catalogue catalogue = co_await QtConcurrent::run([cache, maintenant] {
        const QDateTime modifie = QFileInfo(cache).lastModified();
        // A date ahead of the clock tells nothing of the file's age (the clock was wrong, or
        // set back): such a file would otherwise pass for fresh until real time caught up.
        const qint64 age = modifie.isValid() ? modifie.msecsTo(maintenant) : -1;
        // The limit is 86,400,000 ms, so a file 25 hours old, one with an invalid date (age -1) or
        // one dated in the future is not fresh.
        if (age < 0 || age >= fraicheurSecondes * 1000)
            return Catalogue();
        return lireCache(cache);
    });
    if (!catalogue.casks.isEmpty())
        co_return catalogue;

    std::optional<QByteArray> telecharge;
    if (reseau) {
        try {
            telecharge = co_await reseau->donnees(url(hotes));
        } catch (...) {
            telecharge.reset();
        }
    }
    if (telecharge) {
        catalogue = co_await QtConcurrent::run([cache, octets = *telecharge] {
            Catalogue lu = lire(octets);
            // A download without casks never replaces the last good catalogue.
            if (lu.casks.isEmpty())
                return lu;
            // Nor does one that lost most of its casks to faults, as a catalogue does not lose half
            // its casks from one day to the next: the next check tries again.
            Catalogue ancien = lireCache(cache);
            // Example: the cache holds 10,000 casks; a download reading 4,000 gives 8,000 < 10,000
            // and the cache wins, while one reading 5,000 gives 10,000, which is not less, and
            // replaces it.
            if (2 * lu.casks.size() < ancien.casks.size()) {
                ancien.ecarte = Catalogue::Ecarte{lu.casks.size(), lu.illisibles};
                return ancien;
            }
            // Written only after both checks pass, with the downloaded bytes as they came.
            Plateforme::ecrireFichierAtomique(cache, octets);
            return lu;
        });
        if (!catalogue.casks.isEmpty())
            co_return catalogue;
    }

    // Last resort: the cache file whatever its age.
    catalogue = co_await QtConcurrent::run([cache] { return lireCache(cache); });
    if (!catalogue.casks.isEmpty())
        co_return catalogue;
    co_return std::nullopt;
}

QList<EntreeCask> analyser(QByteArrayView donnees)
{
    return lire(donnees, tailleSuite).casks;
}

QList<EntreeCask> analyser(QByteArrayView donnees, size_t tailleSuite)
{
    return lire(donnees, tailleSuite).casks;
}

Catalogue lire(QByteArrayView donnees)
{
    return lire(donnees, tailleSuite);
}

Catalogue lire(QByteArrayView donnees, size_t tailleSuite)
{
    const char *const fin = donnees.data() + donnees.size();
    // A UTF-8 byte-order mark may open the document.
    const char *p = sauterBlancs(donnees.data() + (donnees.startsWith("\xEF\xBB\xBF") ? 3 : 0), fin);
    if (p == fin || *p != '[')
        return {};
    p = sauterBlancs(p + 1, fin);
    // "[]" and blanks inside it yield an empty catalogue; otherwise `p` now sits on the first
    // cask, which `lireCasks` expects.
    if (p < fin && *p == ']')
        return {};
    return lireCasks(p, fin, size_t(donnees.size()), tailleSuite);
}

QList<EntreeCask> lireFichier(const QString &chemin)
{
    return lireCache(chemin).casks;
}

QString nettoyer(QStringView version)
{
    return version.first(longueurNettoyee(version.utf16(), version.size())).toString();
}

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index)
{
    // An app that names its cask skips the file-name heuristics.
    if (app.cask())
        return index.parJeton(*app.cask());

    const QString fichier = app.nomFichier();
    const std::optional<QByteArray> cle = cleUtf8(fichier);
    const Index::Groupe *candidats = cle ? index.groupe(*cle) : nullptr;
    if (!candidats)
        return std::nullopt;
    // "Visual Studio Code.app" becomes "visual-studio-code", compared with the tokens of casks
    // that declare no quit identifier.
    const std::optional<QByteArray> derive =
        cleUtf8((fichier.endsWith(u".app") ? fichier.chopped(4) : fichier).toLower().replace(u' ', u'-'));
    const std::optional<QByteArray> identifiant = cleUtf8(app.identifiant());

    const auto quitte = [&identifiant](const Fiche &cask) {
        for (quint32 i = 0; identifiant && i < cask.identifiants; ++i) {
            if (cask.identifiant(i) == *identifiant)
                return true;
        }
        return false;
    };
    std::optional<quint32> retenu;
    // The group is a linked chain through `m_liens`, ended by `Index::aucun`.
    for (quint32 lien = candidats->premier; lien != Index::aucun; lien = index.m_liens[lien].suivant) {
        const quint32 position = index.m_liens[lien].cask;
        const Fiche &cask = *Acces::fiche(index.m_casks.at(position));
        const bool garde = cask.identifiants == 0 ? derive && cask.jeton() == *derive : quitte(cask);
        if (!garde)
            continue;
        // A second matching cask makes the match ambiguous, so nothing is returned.
        if (retenu)
            return std::nullopt;
        retenu = position;
    }
    if (!retenu)
        return std::nullopt;
    return index.m_casks.at(*retenu);
}

} // namespace Tessolin::CatalogueHomebrew
