/*
 * Looks up App Store versions for many identifiers, either by bundle identifier or by item number,
 * through the lookup service whose host comes from Hotes. Identifiers are deduplicated and sent in
 * batches. Each batch is asked first in the given storefront, then in the default one for whatever
 * is still missing. Each answer is parsed off the main thread into a table keyed the same way as
 * the identifiers, so the caller's spelling can be matched back. Every distinct identifier ends
 * with a found, absent or failed answer.
 */
#include "Installees/SourceAppStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace Tessolin::SourceAppStore {

namespace {

using Cle = std::optional<QString> (*)(const QJsonObject &);

std::optional<QString> cleParId(const QJsonObject &resultat)
{
    // The item number becomes the key in decimal, so it matches identifiers passed as decimal text
    // when chercherTous works by item number.
    const auto trackId = entierJson(resultat.value(u"trackId"_s));
    if (!trackId)
        return std::nullopt;
    return QString::number(*trackId);
}

std::optional<QString> cleParBundle(const QJsonObject &resultat)
{
    const QJsonValue bundleId = resultat.value(u"bundleId"_s);
    if (!bundleId.isString())
        return std::nullopt;
    // The key is lower-cased so that a bundle identifier matches whatever case the caller used;
    // chercherTous lower-cases its own side the same way.
    return bundleId.toString().toLower();
}

QHash<QString, VersionProposee> lire(const QByteArray &donnees, Cle cle)
{
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(donnees, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue valeur = document.object().value(u"results"_s);
    if (!valeur.isArray())
        return {};
    const QJsonArray resultats = valeur.toArray();
    // One non-object entry makes the whole answer unreadable, not just that entry.
    for (const QJsonValue &resultat : resultats) {
        if (!resultat.isObject())
            return {};
    }
    QHash<QString, VersionProposee> versions;
    for (const QJsonValue &element : resultats) {
        const QJsonObject resultat = element.toObject();
        const auto k = cle(resultat);
        const QJsonValue version = resultat.value(u"version"_s);
        // Entries with no key or with an empty or non-text version are skipped; a later entry with
        // the same key replaces an earlier one.
        if (!k || !version.isString() || version.toString().isEmpty())
            continue;
        versions.insert(*k, VersionProposee{version.toString(), version.toString(), entierJson(resultat.value(u"trackId"_s))});
    }
    return versions;
}

// Each identifier is encoded on its own, reserved characters included ("+" too, which a query
// object would leave alone), so that no identifier can add or change a key of the query.
QUrl adresse(const QStringList &identifiants, const std::optional<QString> &pays, bool iPhone, bool parId,
             const Hotes &hotes)
{
    // For {"a+b", "c"} by bundle, without a country, the query is
    // bundleId=a%2Bb,c&entity=desktopSoftware.
    QByteArray requete = parId ? "id=" : "bundleId=";
    for (qsizetype i = 0; i < identifiants.size(); ++i) {
        if (i > 0)
            requete += ',';
        requete += QUrl::toPercentEncoding(identifiants[i]);
    }
    requete += iPhone ? "&entity=software" : "&entity=desktopSoftware";
    if (pays)
        requete += "&country=" + QUrl::toPercentEncoding(*pays);
    QUrl url = hotes.rechercheAppStore;
    url.setPath(u"/lookup"_s);
    url.setQuery(QString::fromLatin1(requete), QUrl::StrictMode);
    return url;
}

} // namespace

QHash<QString, VersionProposee> lireTousParId(const QByteArray &donnees)
{
    return lire(donnees, cleParId);
}

QHash<QString, VersionProposee> lireTous(const QByteArray &donnees)
{
    return lire(donnees, cleParBundle);
}

QCoro::Task<QHash<QString, ReponseSource>> chercherTous(QStringList identifiants, std::optional<QString> pays,
                                                        std::shared_ptr<ReseauVaviVaVid> reseau, bool iPhone,
                                                        bool parId, Hotes hotes)
{
    QStringList distincts;
    // Only exact duplicates are dropped, and the first occurrence is kept. Identifiers differing
    // only in case both stay, and in bundle mode they share one key.
    QSet<QString> vus;
    for (const QString &identifiant : identifiants) {
        if (!vus.contains(identifiant)) {
            vus.insert(identifiant);
            distincts.append(identifiant);
        }
    }

    QList<std::optional<QString>> vitrines;
    if (pays)
        vitrines.append(pays);
    // The default storefront always comes last, and is the only one asked when no country is
    // given.
    vitrines.append(std::nullopt);
    const auto cle = [parId](const QString &identifiant) { return parId ? identifiant : identifiant.toLower(); };
    const auto lecture = parId ? &lireTousParId : &lireTous;

    QHash<QString, ReponseSource> reponses;
    // With 45 identifiers the batches hold 20, 20 and 5, fetched one after another.
    for (qsizetype debut = 0; debut < distincts.size(); debut += tailleLot) {
        const QStringList lot = distincts.mid(debut, tailleLot);
        QHash<QString, VersionProposee> trouvees;
        bool echec = false;
        for (const auto &vitrine : vitrines) {
            QStringList restants;
            for (const QString &identifiant : lot) {
                if (!trouvees.contains(cle(identifiant)))
                    restants.append(identifiant);
            }
            // Once everything is found in the country's storefront, the default one is not asked.
            if (restants.isEmpty())
                break;
            QByteArray donnees;
            bool recue = false;
            try {
                donnees = co_await reseau->donnees(adresse(restants, vitrine, iPhone, parId, hotes));
                recue = true;
            } catch (...) {
                // A failed request is not retried; the next storefront is still asked for the same
                // identifiers.
                echec = true;
            }
            if (!recue)
                continue;
            // An answer may weigh megabytes: it is read off the main thread.
            trouvees.insert(co_await QtConcurrent::run(lecture, std::move(donnees)));
        }
        // An identifier not found is reported as an error when any request of its batch failed,
        // even if another storefront answered; otherwise it is absent.
        for (const QString &identifiant : lot) {
            const auto version = trouvees.constFind(cle(identifiant));
            if (version != trouvees.cend())
                reponses.insert(identifiant, ReponseSource::trouvee(*version));
            else
                reponses.insert(identifiant, echec ? ReponseSource::erreur() : ReponseSource::absente());
        }
    }
    co_return reponses;
}

QCoro::Task<ReponseSource> chercher(QString identifiant, std::optional<QString> pays,
                                    std::shared_ptr<ReseauVaviVaVid> reseau, Hotes hotes)
{
    // A single identifier is looked up as a Mac application by bundle identifier. The absent
    // fallback below applies only if the table lacks it.
    const auto reponses = co_await chercherTous(QStringList{identifiant}, std::move(pays), std::move(reseau), false,
                                                false, std::move(hotes));
    const auto reponse = reponses.constFind(identifiant);
    co_return reponse != reponses.cend() ? *reponse : ReponseSource::absente();
}

} // namespace Tessolin::SourceAppStore
