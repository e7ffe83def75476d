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
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Tessolin {

// The update of one application through the means of its family. Every outside effect is a
// field, so tests replace any of them. The coroutines take copies of the fields they need before
// their first suspension: the value may be changed or destroyed while a command runs. What reads
// or writes other files (the running applications, a bundle read again, the manager's look-up,
// another application's preferences) runs off the main thread.
class ActionsMiseAJour
{
public:
    using Version = std::pair<QString, QString>; // version, build

    ActionsMiseAJour();

    std::shared_ptr<ExecuteurBrew> brew;
    std::shared_ptr<ExecuteurMicrosoft> microsoft;
    // Reads the application folders' bundles: called off the main thread.
    std::function<std::optional<QString>(const QString &identifiant)> trouverApp;
    ReglageSparkle sparkle;
    JournalVaviVaVid journal;
    // Reads the bundle again: called off the main thread.
    std::function<std::optional<Version>(const AppDuMac &)> versionInstallee;
    // Opens an address, given exactly as written (Plateforme::ouvrir).
    std::function<void(const QString &adresse)> ouvrir;
    // The running applications now: called off the main thread, once per operation.
    std::function<Plateforme::ReleveEnCours()> releverEnCours;
    std::function<void(const Plateforme::AppEnCours &)> mettreDevant;
    // The App Store's web host goes into application pages.
    Hotes hotes;

    static QString pageMisesAJourStore();
    // The first running application, in the order of the snapshot, whose bundle identifier is
    // the application's (when it has one) or whose bundle is the application's path.
    static std::optional<Plateforme::AppEnCours> applicationOuverte(const AppDuMac &app,
                                                                    const Plateforme::ReleveEnCours &enCours);

    // One snapshot of the running applications, taken off the main thread.
    QCoro::Task<Plateforme::ReleveEnCours> relever() const;

    // Takes its own snapshot of the running applications.
    QCoro::Task<ResultatAction> mettreAJour(AppDuMac app, std::optional<VersionProposee> proposee) const;
    // With the snapshot of the operation that decided to run it.
    QCoro::Task<ResultatAction> mettreAJour(AppDuMac app, std::optional<VersionProposee> proposee,
                                            Plateforme::ReleveEnCours enCours) const;
    QCoro::Task<ResultatAction> upgrade(AppDuMac app, QString cask, std::optional<VersionProposee> proposee) const;
    QCoro::Task<ResultatAction> installerMicrosoft(AppDuMac app, QString id,
                                                   std::optional<VersionProposee> proposee) const;
    void ouvrirMisesAJourStore() const;

    // Whether a cask token may reach the Homebrew tool as an argument.
    static bool tokenCaskAcceptable(QStringView token);
    // The tool's arguments that upgrade a cask, and the command line that says so to the user.
    static QStringList argumentsUpgrade(const QString &cask);
    static QString commandeUpgrade(const QString &cask);

    // Readings of a command's output.
    static bool demandeMotDePasse(QStringView texte);
    static bool refusDeGestionDesApps(QStringView texte);
    static bool panneDeReseau(QStringView texte);
    static QString derniereLigne(QStringView texte);
    static QString ligneAvertissement(QStringView texte);

    // A duration as the journal gives it: one decimal, with a point whatever the locale.
    static QString texteSecondes(double secondes);

    // The most characters of a command's output that a result carries: results are kept in
    // the state file, and a tool may print one endless line.
    static constexpr qsizetype texteResultatMax = 1000;
};

} // namespace Tessolin
