/*
 * Looks up the version each application's source currently offers and returns the answers keyed by
 * application path. App Store applications are sorted into four batches (Mac by item id, Mac by
 * identifier, iPhone by identifier, iPhone by item id), and each batch is asked in one request.
 * Every other application is queued by its index into a shared File. Up to lookupsSimultanes
 * worker coroutines then take turns pulling the next index and asking the matching source, so the
 * look-ups overlap. Batch answers and worker answers land in the same Reponses, which is moved out
 * once every worker has finished.
 */
#include "Store/VaviVaVidStore.h"

#include "Installees/CatalogueHomebrew.h"
#include "Installees/FluxSparkle.h"
#include "Installees/SourceAppStore.h"
#include "Installees/SourceElectron.h"
#include "Installees/SourceMicrosoft.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <QElapsedTimer>
#include <QtConcurrent>

#include <chrono>
#include <exception>
#include <vector>

namespace Tessolin {

namespace {

using Reponses = VaviVaVidStore::Reponses;
using Index = CatalogueHomebrew::Index;

// What the look-up workers share: the applications still to ask, by their place in the list
// (the list itself is shared, not copied), and the answers so far.
struct File {
    // A copy of the input list; the workers keep references into it, so it must not change while
    // they run.
    QList<AppDuMac> apps;
    // Indices into apps of the applications left for the workers: everything that is not an App
    // Store application with an identifier.
    QList<qsizetype> aDemander;
    // Next position in aDemander. A worker reads and increments it before its first await, so two
    // workers never take the same application.
    qsizetype suivante = 0;
    Reponses reponses;
    // Since the main thread's event loop last turned under the workers.
    QElapsedTimer tour;
};

// Most look-ups answer without waiting (no source, a cask found in the index, a request refused
// at once): tens of thousands of them in a row would keep the main thread from its event loop.
// The workers let it turn after this many, or after this long.
constexpr qsizetype lookupsParTour = 256;
constexpr qint64 msParTour = 4;

// A failed download gives erreur, while a feed with no suitable version gives absente, so the two
// stay distinct. The arguments are taken by value so that they stay alive across the suspension.
QCoro::Task<ReponseSource> chercherMicrosoft(QString id, QString nomFichier, std::shared_ptr<ReseauVaviVaVid> reseau,
                                             Hotes hotes)
{
    QByteArray donnees;
    bool telecharge = true;
    try {
        donnees = co_await reseau->donnees(SourceMicrosoft::url(id, hotes));
    } catch (const std::exception &) {
        telecharge = false;
    }
    if (!telecharge)
        co_return ReponseSource::erreur();
    // A feed may be several megabytes of property list.
    const std::optional<VersionProposee> version = co_await QtConcurrent::run(
        [donnees = std::move(donnees), nomFichier = std::move(nomFichier)] {
            // The parse runs on a thread-pool thread; the data and the file name are moved into
            // the lambda so that thread owns its own copies.
            return SourceMicrosoft::meilleure(donnees, nomFichier, FluxSparkle::versionSysteme());
        });
    co_return version ? ReponseSource::trouvee(*version) : ReponseSource::absente();
}

// Dispatches on the family. A missing source key gives absente, but a Homebrew or other
// application with no index gives erreur, because the catalogue was unavailable rather than
// silent. An App Store application with an empty identifier is sent here by chercher and also gets
// absente.
QCoro::Task<ReponseSource> chercherUne(AppDuMac app, std::shared_ptr<ReseauVaviVaVid> reseau,
                                       std::shared_ptr<const Index> index, Hotes hotes)
{
    switch (app.famille()) {
    case FamilleApp::sparkle:
        if (!app.flux())
            co_return ReponseSource::absente();
        co_return co_await FluxSparkle::chercher(*app.flux(), std::move(reseau));
    case FamilleApp::microsoft:
        if (!app.microsoftID())
            co_return ReponseSource::absente();
        co_return co_await chercherMicrosoft(*app.microsoftID(), app.nomFichier(), std::move(reseau), std::move(hotes));
    case FamilleApp::electron:
        if (!app.electron())
            co_return ReponseSource::absente();
        co_return co_await FluxElectron::chercher(*app.electron(), std::move(reseau));
    case FamilleApp::homebrew:
    case FamilleApp::autre: {
        if (app.setapp)
            co_return ReponseSource::absente();
        if (!index)
            co_return ReponseSource::erreur();
        const auto cask = CatalogueHomebrew::correspondance(app, *index);
        if (!cask)
            co_return ReponseSource::absente();
        const QString version = cask->version();
        // The cask version serves both as the compared version and as the displayed one.
        co_return ReponseSource::trouvee(VersionProposee{version, version, std::nullopt});
    }
    case FamilleApp::appStore:
    case FamilleApp::gereeAilleurs:
        co_return ReponseSource::absente();
    }
    // Reached only if famille() holds a value outside the listed enumerators.
    co_return ReponseSource::absente();
}

QCoro::Task<> ouvrier(std::shared_ptr<File> file, std::shared_ptr<ReseauVaviVaVid> reseau,
                      std::shared_ptr<const Index> index, Hotes hotes)
{
    while (file->suivante < file->aDemander.size()) {
        // Nothing changes the list while the workers run.
        const AppDuMac &app = file->apps.at(file->aDemander.at(file->suivante++));
        ReponseSource reponse = ReponseSource::erreur();
        // An exception from any source becomes erreur for that one application, so the worker goes
        // on with the rest of the queue instead of ending.
        try {
            reponse = co_await chercherUne(app, reseau, index, hotes);
        } catch (const std::exception &) {
            reponse = ReponseSource::erreur();
        }
        file->reponses.insert(app.chemin(), std::move(reponse));
        // suivante counts the picks of all workers together, so the pause comes at the 256th,
        // 512th and later picks overall, or whenever 4 ms have passed since the last turn.
        // Sleeping for zero milliseconds returns to the event loop, and the clock restarts
        // afterwards.
        if (file->suivante % lookupsParTour == 0 || file->tour.hasExpired(msParTour)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            file->tour.start();
        }
    }
}

// One App Store request: its applications, whether it asks for iPhone applications, and whether it
// asks by item id or by identifier.
struct LotStore {
    QList<AppDuMac> apps;
    bool iPhone;
    bool parId;
};

// The key must be built the same way when asking and when reading back. parId dereferences itemId,
// so it is used only for lots 0 and 3, which receive only applications that have an item id.
QString identifiantStore(const AppDuMac &app, bool parId)
{
    return parId ? QString::number(*app.itemId()) : app.identifiant();
}

} // namespace

QCoro::Task<VaviVaVidStore::Reponses> VaviVaVidStore::chercher(QList<AppDuMac> apps,
                                                               std::shared_ptr<ReseauVaviVaVid> reseau,
                                                               std::optional<QString> pays,
                                                               std::shared_ptr<const CatalogueHomebrew::Index> index,
                                                               Hotes hotes)
{
    // Held by shared_ptr so that every worker owns the same File for as long as it runs.
    auto file = std::make_shared<File>();
    file->apps = apps;
    file->aDemander.reserve(apps.size());
    file->reponses.reserve(apps.size());

    std::array<LotStore, 4> lots{LotStore{{}, false, true}, LotStore{{}, false, false}, LotStore{{}, true, false},
                                 LotStore{{}, true, true}};
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const AppDuMac &app = apps.at(i);
        if (app.famille() != FamilleApp::appStore || app.identifiant().isEmpty()) {
            file->aDemander.append(i);
            continue;
        }
        // Example: a Mac application with storeNonGere and no item id gets absente and is not
        // asked. With an item id, it gets absente first and is still asked by id in lot 0.
        if (!app.appIPhone) {
            if (app.storeNonGere)
                file->reponses.insert(app.chemin(), ReponseSource::absente());
            if (app.itemId())
                lots[0].apps.append(app);
            else if (!app.storeNonGere)
                lots[1].apps.append(app);
        } else {
            lots[app.itemId() ? 3 : 2].apps.append(app);
        }
    }

    // The batches are awaited one after another, all before any worker starts. An identifier
    // missing from the answers gives absente.
    for (const LotStore &lot : lots) {
        QStringList identifiants;
        for (const AppDuMac &app : lot.apps)
            identifiants.append(identifiantStore(app, lot.parId));
        const auto trouvees = co_await SourceAppStore::chercherTous(identifiants, pays, reseau, lot.iPhone,
                                                                    lot.parId, hotes);
        for (const AppDuMac &app : lot.apps)
            file->reponses.insert(app.chemin(),
                                  trouvees.value(identifiantStore(app, lot.parId), ReponseSource::absente()));
    }

    // Started before the workers so that their first time check measures from here.
    file->tour.start();
    std::vector<QCoro::Task<>> ouvriers;
    // Zero when every application was handled by the batches: no worker is created and the batch
    // answers are returned as they are.
    const qsizetype nombre = std::min<qsizetype>(lookupsSimultanes, file->aDemander.size());
    ouvriers.reserve(static_cast<std::size_t>(nombre));
    // QCoro tasks start running as soon as they are called, so all workers make progress while the
    // loop below awaits them in order.
    for (qsizetype i = 0; i < nombre; ++i)
        ouvriers.push_back(ouvrier(file, reseau, index, hotes));
    for (auto &tache : ouvriers)
        co_await std::move(tache);

    co_return std::move(file->reponses);
}

} // namespace Tessolin
