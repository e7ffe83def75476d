#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Ilvaren {

// The workspace as the links see it: it opens an address, exactly as written, and says whether
// it did.
class EspaceOuverture
{
public:
    virtual ~EspaceOuverture() = default;
    virtual bool ouvrir(const QString &adresse) = 0;
};

// The desktop's: an address whose scheme no application of the desktop handles is refused
// (System Settings addresses are, on this system); another one is handed to the engine's
// opener. Nothing is opened under a test run.
class EspaceOuvertureReel : public EspaceOuverture
{
public:
    bool ouvrir(const QString &adresse) override;

    // Whether a desktop entry handles the scheme, by the desktop's lists of default and added
    // applications; the web and files always have one.
    static bool schemaPrisEnCharge(const QString &schema);
};

// Pages of System Settings. Neither operation reports anything: an address that does not
// form is skipped, a refusal of the last one ends the operation.
namespace LiensVaviVaVid {

inline const QString adresseMiseAJour =
    QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
inline const QStringList adressesGestionDesApps{
    QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AppBundles"),
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles"),
};

// The addresses in order until the workspace opens one.
void ouvrirPremiere(EspaceOuverture &espace, const QStringList &adresses);

void ouvrirReglagesMiseAJour(EspaceOuverture &espace);
void ouvrirGestionDesApps(EspaceOuverture &espace);

// The same on the desktop's workspace.
void ouvrirReglagesMiseAJour();
void ouvrirGestionDesApps();

} // namespace LiensVaviVaVid

} // namespace Ilvaren
