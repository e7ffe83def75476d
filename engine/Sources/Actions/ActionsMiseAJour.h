#pragma once

#include "Actions/Executeurs.h"
#include "Actions/JournalVaviVaVid.h"
#include "Actions/ReglageSparkle.h"
#include "Actions/ResultatAction.h"
#include "Installees/AppDuMac.h"
#include "Installees/VersionProposee.h"
#include "Plateforme/EspaceDeTravail.h"
#include "Plateforme/Hotes.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Tessolin {

// The update of one application through the means of its family. Every outside effect is a
// field, so tests replace any of them. The coroutines read the value's fields after their first
// suspension: call them on a value that outlives the call (the store awaits them on a copy).
class ActionsMiseAJour
{
public:
    using Version = std::pair<QString, QString>; // version, build

    ActionsMiseAJour();

    std::shared_ptr<ExecuteurBrew> brew;
    std::shared_ptr<ExecuteurMicrosoft> microsoft;
    std::function<std::optional<QString>(const QString &identifiant)> trouverApp;
    ReglageSparkle sparkle;
    JournalVaviVaVid journal;
    std::function<std::optional<Version>(const AppDuMac &)> versionInstallee;
    std::function<void(const QUrl &)> ouvrir;
    std::function<bool(const AppDuMac &)> appEnCours;
    std::function<void(const AppDuMac &)> mettreDevant;
    // The App Store's web host goes into application pages.
    Hotes hotes;

    static QUrl pageMisesAJourStore();
    static std::optional<Plateforme::AppEnCours> applicationOuverte(const AppDuMac &app);

    QCoro::Task<ResultatAction> mettreAJour(AppDuMac app, std::optional<VersionProposee> proposee) const;
    QCoro::Task<ResultatAction> upgrade(AppDuMac app, QString cask, std::optional<VersionProposee> proposee) const;
    QCoro::Task<ResultatAction> installerMicrosoft(AppDuMac app, QString id,
                                                   std::optional<VersionProposee> proposee) const;
    void ouvrirMisesAJourStore() const;

    // Readings of a command's output.
    static bool demandeMotDePasse(QStringView texte);
    static bool refusDeGestionDesApps(QStringView texte);
    static bool panneDeReseau(QStringView texte);
    static QString derniereLigne(QStringView texte);
    static QString ligneAvertissement(QStringView texte);
};

} // namespace Tessolin
