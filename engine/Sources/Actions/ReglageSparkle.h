#pragma once

#include "Installees/AppDuMac.h"

#include <QString>
#include <QVariant>

class QThreadPool;

#include <functional>
#include <memory>
#include <optional>

namespace Tessolin {

// Whether a bundle identifier may name a preference domain and a container folder: a plain
// reverse-DNS name (ASCII letters, digits, ".", "-", "_"), neither "." nor "..". Anything else
// could lead a path out of its folder, so it is never looked up, read or written.
bool domaineAcceptable(QStringView domaine);

// One key of another application's preference domain.
class StockageReglages
{
public:
    virtual ~StockageReglages() = default;
    // The key's value in the domain; nothing when unset.
    virtual std::optional<QVariant> lire(const QString &cle, const QString &domaine) const = 0;
    // Sets the key; nothing removes it.
    virtual void ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine) = 0;
};

// The domain's property-list file under the home's "Library/Preferences". Nothing is written
// under a test run; reading still works.
class StockageCFPreferences final : public StockageReglages
{
public:
    std::optional<QVariant> lire(const QString &cle, const QString &domaine) const override;
    void ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine) override;

    // "<home>/Library/Preferences/<domaine>.plist"; empty for a domain that is not acceptable.
    static QString fichier(const QString &domaine);
};

// One key of a preference file, without the test-run guard of StockageCFPreferences.
namespace FichierPreferences {
std::optional<QVariant> lire(const QString &fichier, const QString &cle);
// Rewrites the file atomically as a binary property list, keeping its other keys exactly as they
// were (kind, value and order). A file that exists but cannot be read as a dictionary is left
// alone rather than replaced.
bool ecrire(const QString &fichier, const QString &cle, const std::optional<QVariant> &valeur);
} // namespace FichierPreferences

// The Sparkle updater settings that the engine reads and writes in other applications' domains.
class ReglageSparkle
{
public:
    using ParDefaut = std::function<std::optional<QVariant>(const AppDuMac &, const QString &cle)>;

    explicit ReglageSparkle(std::shared_ptr<StockageReglages> stockage = std::make_shared<StockageCFPreferences>(),
                            QString conteneurs = conteneursParDefaut());

    std::shared_ptr<StockageReglages> stockage;
    // Where sandboxed applications keep their preferences, out of reach.
    QString conteneurs;
    // Used when the domain has no value: the key in the bundle's own Info.plist.
    ParDefaut parDefaut;

    static QString conteneursParDefaut();
    static std::optional<QVariant> valeurInfoPlist(const AppDuMac &app, const QString &cle);

    bool possible(const AppDuMac &app) const;
    EtatAuto etat(const AppDuMac &app) const;
    void poser(bool actif, const AppDuMac &app) const;
    // Makes the application's updater check at its next launch.
    void demanderVerification(const AppDuMac &app) const;
    // The key as yes or no: the domain's value, else the default, else no.
    bool lire(const QString &cle, const AppDuMac &app) const;

    // Where writes to other applications' preferences run, off the main thread and one after
    // another: each rewrites a whole file, and two at once on one file would lose one of them.
    static QThreadPool *ecritures();

    // A yes-or-no value of any form: Plateforme::booleenSouple.
    static std::optional<bool> booleen(const std::optional<QVariant> &valeur);

private:
    bool horsConteneur(const AppDuMac &app) const;
};

} // namespace Tessolin
