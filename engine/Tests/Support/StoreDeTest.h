#pragma once

#include "ExecuteursFactices.h"
#include "Impression.h"
#include "StockageFactice.h"
#include "Store/VaviVaVidStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Tessolin::Tests {

// An application record for tests, named by its fields. The bundle path defaults to
// "<temporary root>/Applications/<nom>.app" and the identifier to "com.exemple.<nom>" (lower
// case, spaces dropped); give `identifiant` an empty text for a record without one.
struct DescriptionApp {
    QString nom;
    FamilleApp famille = FamilleApp::autre;
    QString version = QStringLiteral("1.0");
    QString build;
    std::optional<QString> identifiant;
    std::optional<QString> flux;
    std::optional<QString> cask;
    bool autoPermiseParLApp = false;
    bool appIPhone = false;
    std::optional<qint64> itemId;
    bool storeNonGere = false;
    bool setapp = false;
    std::optional<QString> microsoftID;
    std::optional<SourceElectron> electron;
    std::optional<Gestionnaire> gestionnaire;
    std::optional<QString> chemin;
};

AppDuMac appDeTest(const DescriptionApp &description);

// The installed applications as a test sets them; read by the store's listing off the main thread.
class InstalleesDeTest
{
public:
    void poser(QList<AppDuMac> apps);
    QList<AppDuMac> lire() const;
    int lectures() const;

private:
    mutable std::mutex m_verrou;
    QList<AppDuMac> m_apps;
    mutable int m_lectures = 0;
};

// A store in a temporary folder whose every outside effect is a fake: listing, clock, tools,
// preferences, opening and running applications. The network is left to each test.
struct OptionsBanc {
    // Changes the store's configuration before it is made.
    std::function<void(VaviVaVidStore::Configuration &)> configurer;
    // Lists, looks up and reads back bundles for real, in the configured folders.
    bool inventaireReel = false;
};

struct BancStore {
    explicit BancStore(const OptionsBanc &options = {});

    QTemporaryDir dossier;
    std::shared_ptr<InstalleesDeTest> installees = std::make_shared<InstalleesDeTest>();
    std::shared_ptr<BrewFactice> brew = std::make_shared<BrewFactice>();
    std::shared_ptr<MicrosoftFactice> microsoft = std::make_shared<MicrosoftFactice>();
    std::shared_ptr<StockageFactice> stockage = std::make_shared<StockageFactice>();
    std::shared_ptr<QDateTime> horloge;
    std::shared_ptr<QSet<QString>> ouvertes = std::make_shared<QSet<QString>>(); // running bundle paths
    // How many times the running applications were read.
    std::shared_ptr<std::atomic_int> releves = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<QList<AnnonceMiseAJour>> annonces = std::make_shared<QList<AnnonceMiseAJour>>();
    std::unique_ptr<VaviVaVidStore> store;

    QString fichierEtat() const;
    // The running applications as `ouvertes` says now.
    Plateforme::ReleveEnCours enCours() const;
    // The journal's lines without their time stamps.
    QStringList journal() const;
    // Collects the announcements in `annonces`.
    void ecouterAnnonces();
    void avancer(qint64 secondes);
};

} // namespace Tessolin::Tests
