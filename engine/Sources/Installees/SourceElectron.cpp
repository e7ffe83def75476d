/*
 * Finds where an Electron application publishes its update feed, using a small settings file in
 * its bundle, and reads the newest version from that feed. The file is read as UTF-8 and split
 * into flat "key: value" pairs by cles. adresse turns those pairs into an https address for a
 * generic or a GitHub provider, naming the feed after the channel. chercher then fetches that
 * address and keeps the feed's version only if it is well formed. enJson and depuisJson store and
 * restore the address alone.
 */
#include "Installees/SourceElectron.h"

#include "Installees/ComparateurVersions.h"
#include "Plateforme/Fichiers.h"

#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace Tessolin {

QJsonObject SourceElectron::enJson() const
{
    // The address is stored fully encoded so that depuisJson can read it back in strict mode.
    return QJsonObject{{u"adresse"_s, adresse.toString(QUrl::FullyEncoded)}};
}

std::optional<SourceElectron> SourceElectron::depuisJson(const QJsonObject &objet)
{
    const QJsonValue valeur = objet.value(u"adresse"_s);
    if (!valeur.isString())
        return std::nullopt;
    QUrl url(valeur.toString(), QUrl::StrictMode);
    // A missing, non-text, invalid or empty address yields no source.
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return SourceElectron{url};
}

namespace FluxElectron {

namespace {

bool estSautDeLigne(QChar c)
{
    const char16_t u = c.unicode();
    // Matches line feed through carriage return, next line, and the line and paragraph separators.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Whether a name may go into an address unchanged.
bool sur(QStringView nom, bool points)
{
    // Rejecting "." and ".." keeps a name from standing for a whole path segment of its own, even
    // where dots are allowed.
    if (nom.isEmpty() || nom == u"." || nom == u"..")
        return false;
    for (const QChar c : nom) {
        const char16_t u = c.unicode();
        const bool ascii = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!ascii && u != '-' && u != '_' && !(points && u == '.'))
            return false;
    }
    return true;
}

std::optional<QString> texteUtf8(QByteArrayView octets)
{
    // The decoder is stateless, so one invalid byte sequence anywhere rejects the whole text.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = decodeur.decode(octets);
    if (decodeur.hasError())
        return std::nullopt;
    return texte;
}

std::optional<QUrl> adresseGenerique(const QString &url, const QString &nomFlux)
{
    // Addresses containing "$" or a backslash are refused outright.
    if (url.contains(u'$') || url.contains(u'\\'))
        return std::nullopt;
    // QUrl lower-cases the scheme: the exact "https" is checked on the text itself.
    if (!url.startsWith(u"https:"))
        return std::nullopt;
    const QUrl base(url, QUrl::StrictMode);
    // Only a bare https address with a host is accepted: any query, fragment, user name or
    // password refuses it.
    if (!base.isValid() || base.scheme() != u"https" || base.host().isEmpty() || base.hasQuery()
        || base.hasFragment() || !base.userName().isEmpty() || !base.password().isEmpty())
        return std::nullopt;
    QString chemin = base.path(QUrl::FullyEncoded);
    // A path "/updates" becomes "/updates/latest-mac.yml" for the default channel.
    if (!chemin.endsWith(u'/'))
        chemin += u'/';
    QUrl resultat = base;
    resultat.setPath(chemin + nomFlux, QUrl::TolerantMode);
    if (!resultat.isValid())
        return std::nullopt;
    return resultat;
}

std::optional<QUrl> adresseGitHub(const Cles &c, const QString &nomFlux, const QString &hoteGitHub)
{
    const QString hote = c.value(u"host"_s);
    // A "host" key, when present, must name the configured GitHub host exactly.
    if (!hote.isEmpty() && hote != hoteGitHub)
        return std::nullopt;
    // "private: true" in any letter case means no address.
    if (c.contains(u"private"_s) && c.value(u"private"_s).toLower() == u"true")
        return std::nullopt;
    const auto proprietaire = c.constFind(u"owner"_s);
    const auto depot = c.constFind(u"repo"_s);
    if (proprietaire == c.cend() || depot == c.cend() || !sur(*proprietaire, true) || !sur(*depot, true))
        return std::nullopt;
    const QUrl url(u"https://"_s + hoteGitHub + u'/' + *proprietaire + u'/' + *depot
                       + u"/releases/latest/download/"_s + nomFlux,
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<Cles> cles(QStringView texte)
{
    Cles resultat;
    qsizetype debut = 0;
    const qsizetype n = texte.size();
    // The <= lets the last line through even without a final break; a break at the very end only
    // adds an empty slice, which is skipped.
    while (debut <= n) {
        qsizetype fin = debut;
        while (fin < n && !estSautDeLigne(texte[fin]))
            ++fin;
        const QStringView ligne = texte.sliced(debut, fin - debut);
        debut = fin + 1;
        if (ligne.isEmpty())
            continue;
        const QChar premier = ligne.front();
        // Indented lines, comments and list items are skipped, so only top-level keys count.
        if (premier.isSpace() || premier == u'#' || premier == u'-')
            continue;
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints < 0)
            continue;
        const QString cle = ligne.first(deuxPoints).trimmed().toString();
        const QStringView reste = ligne.sliced(deuxPoints + 1).trimmed();
        QString valeur;
        if (!reste.isEmpty() && (reste.front() == u'\'' || reste.front() == u'"')) {
            // A quoted value runs to the next matching quote; an unclosed quote drops the line.
            const qsizetype fermeture = reste.indexOf(reste.front(), 1);
            if (fermeture < 0)
                continue;
            valeur = reste.sliced(1, fermeture - 1).toString();
        } else {
            // An unquoted value stops at " #", so "url: x # note" gives "x".
            const qsizetype commentaire = reste.indexOf(u" #");
            valeur = (commentaire >= 0 ? reste.first(commentaire).trimmed() : reste).toString();
        }
        // A key seen twice makes the whole text unreadable.
        if (resultat.contains(cle))
            return std::nullopt;
        resultat.insert(cle, valeur);
    }
    return resultat;
}

std::optional<QUrl> adresse(QStringView texte, const QString &hoteGitHub)
{
    const auto c = cles(texte);
    if (!c)
        return std::nullopt;
    QString canal = c->value(u"channel"_s);
    // An empty, "null" or "~" channel means "latest"; "beta" gives the feed name "beta-mac.yml".
    if (canal.isEmpty() || canal == u"null" || canal == u"~")
        canal = u"latest"_s;
    // Dots are not allowed in a channel name.
    if (!sur(canal, false))
        return std::nullopt;
    const QString nomFlux = canal + u"-mac.yml"_s;

    const auto fournisseur = c->constFind(u"provider"_s);
    if (fournisseur == c->cend())
        return std::nullopt;
    if (*fournisseur == u"generic") {
        const auto url = c->constFind(u"url"_s);
        if (url == c->cend())
            return std::nullopt;
        return adresseGenerique(*url, nomFlux);
    }
    if (*fournisseur == u"github")
        return adresseGitHub(*c, nomFlux, hoteGitHub);
    return std::nullopt;
}

std::optional<SourceElectron> lire(const QString &cheminApp, const QString &hoteGitHub)
{
    QString chemin = cheminApp;
    if (!chemin.endsWith(u'/'))
        chemin += u'/';
    chemin += fichier;
    // At most tailleMax bytes are read; any failure to read means no source.
    const auto octets = Plateforme::lireFichierBorne(chemin, tailleMax, Plateforme::Liens::refuser);
    return octets ? source(*octets, hoteGitHub) : std::nullopt;
}

std::optional<SourceElectron> source(const QByteArray &octets, const QString &hoteGitHub)
{
    const auto texte = texteUtf8(octets);
    if (!texte)
        return std::nullopt;
    const auto url = adresse(*texte, hoteGitHub);
    if (!url)
        return std::nullopt;
    return SourceElectron{*url};
}

std::optional<QString> version(const QByteArray &donnees)
{
    const auto texte = texteUtf8(donnees);
    if (!texte)
        return std::nullopt;
    const auto c = cles(*texte);
    if (!c)
        return std::nullopt;
    const auto valeur = c->constFind(u"version"_s);
    // The version must be non-empty and accepted by ComparateurVersions::morceaux, or the feed
    // counts as having none.
    if (valeur == c->cend() || valeur->isEmpty() || !ComparateurVersions::morceaux(*valeur))
        return std::nullopt;
    return *valeur;
}

QCoro::Task<ReponseSource> chercher(SourceElectron source, std::shared_ptr<ReseauVaviVaVid> reseau)
{
    QByteArray donnees;
    try {
        donnees = co_await reseau->donnees(source.adresse);
    } catch (...) {
        // A failed fetch is an error; an unreadable feed, or one without a version, is only
        // absent.
        co_return ReponseSource::erreur();
    }
    // A feed may weigh megabytes: it is read off the main thread.
    const auto v = co_await QtConcurrent::run(&version, std::move(donnees));
    if (!v)
        co_return ReponseSource::absente();
    // The one version string fills both version fields, with no item number.
    co_return ReponseSource::trouvee(VersionProposee{*v, *v, std::nullopt});
}

} // namespace FluxElectron

} // namespace Tessolin
