#pragma once

#include "Finir.h"
#include "Impression.h"
#include "StoreDeTest.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QStringList>

#include <memory>

namespace Tessolin::Tests {

inline const SortieCommande sortieReussie{0, QString(), SortieCommande::Issue::normale};
inline const SortieCommande sortieEchouee{1, QStringLiteral("Error: boom"), SortieCommande::Issue::normale};

// A store bench for updates: applications listed and shown at once, proposals dated by the
// bench's clock, versions read back after a run chosen per application, openings recorded.
struct BancMisesAJour : BancStore {
    BancMisesAJour();

    // Bundle path to the version (and build) read back after a run; the recorded one otherwise.
    std::shared_ptr<QHash<QString, QString>> relues = std::make_shared<QHash<QString, QString>>();
    std::shared_ptr<QStringList> ouverts = std::make_shared<QStringList>();

    void installer(const QList<AppDuMac> &apps);
    void proposer(const AppDuMac &app, const QString &version, const QString &affichage = {});
    // Installs the applications, each with a newer version proposed (2.0, or 16.80 for Microsoft).
    void installerAvecMiseAJour(const QList<AppDuMac> &apps);
    // The run of this application will have installed `version`.
    void relire(const AppDuMac &app, const QString &version);
    bool fichierEcrit() const;
};

AppDuMac appBrew(const QString &nom, const QString &cask, const QString &version = QStringLiteral("1.0"));
AppDuMac appMicrosoft(const QString &nom, const QString &id);
AppDuMac appDeFamille(const QString &nom, FamilleApp famille);

QStringList noms(const QList<AppDuMac> &apps);

// What a state holds for an application: its last result, the case of it, its paused version.
std::optional<ResultatDate> resultatDe(const Etat &etat, const AppDuMac &app);
std::optional<ResultatAction::Cas> casDe(const Etat &etat, const AppDuMac &app);
std::optional<QString> pauseDe(const Etat &etat, const AppDuMac &app);

} // namespace Tessolin::Tests
