#pragma once

#include "ModeLancement.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ilvaren {

// The workspace as the links see it: it opens an address, exactly as written, and says whether
// it did.
class EspaceOuverture
{
public:
    virtual ~EspaceOuverture() = default;
    virtual bool ouvrir(const QString &adresse) = 0;
};

// Whether this desktop has a handler for an address scheme, as the opening layer knows it: each
// scheme is looked up off the main thread the first time it is asked about, and the answer kept.
// A button whose only action is such an address shows while the answer is yes. One per run, the
// application owner's, over EspaceOuvertureReel::schemaPrisEnCharge.
class GestionnairesAdresses : public QObject
{
    Q_OBJECT

public:
    using Recherche = std::function<bool(const QString &schema)>;

    explicit GestionnairesAdresses(Recherche recherche, QObject *parent = nullptr);

    // The answer known now for the scheme (compared without case): false until its look-up has
    // answered, which the first question starts; reponsesChanged tells when an answer changes.
    // The web and files are always handled.
    bool prisEnCharge(const QString &schema);
    // Looks every scheme asked about again: handlers installed or removed since. The answers
    // known stay until the new ones come.
    void relire();
    // Looks schemes up with another function from now on, and forgets every answer.
    void setRecherche(Recherche recherche);

Q_SIGNALS:
    void reponsesChanged();

private:
    void chercher(const QString &schema);

    Recherche m_recherche;
    QSet<QString> m_demandes;
    QHash<QString, bool> m_reponses;
    // Answers of look-ups started before the last relire() or setRecherche() are dropped.
    quint64 m_generation = 0;
};

// The desktop's workspace: an address whose scheme no application of the desktop handles, as
// `gestionnaires` knows it now, is refused (System Settings addresses are, on this system);
// another one is handed to the engine's opener. Nothing is opened in a run that leaves the
// desktop's opener alone.
class EspaceOuvertureReel : public QObject, public EspaceOuverture
{
    Q_OBJECT

public:
    EspaceOuvertureReel(GestionnairesAdresses &gestionnaires, ModeLancement mode, QObject *parent = nullptr);

    bool ouvrir(const QString &adresse) override;

    // Whether a desktop entry handles the scheme: one that the desktop's lists of default and
    // added applications name, or whose MimeType lists "x-scheme-handler/<scheme>", in the XDG
    // data and config folders, that exists and is not hidden, and that no list removes. The web
    // and files always have one. It reads files: never on the main thread.
    static bool schemaPrisEnCharge(const QString &schema);

    GestionnairesAdresses &gestionnaires() const noexcept { return m_gestionnaires; }

private:
    GestionnairesAdresses &m_gestionnaires;
    ModeLancement m_mode;
};

// Pages of System Settings. Neither operation reports anything: an address that does not
// form is skipped, a refusal of the last one ends the operation.
namespace LiensVaviVaVid {

inline const QString schemaReglages = QStringLiteral("x-apple.systempreferences");
inline const QString adresseMiseAJour =
    QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
inline const QStringList adressesGestionDesApps{
    QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AppBundles"),
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles"),
};

// Whether the desktop can open System Settings pages, as `gestionnaires` knows it now.
bool reglagesOuvrables(GestionnairesAdresses &gestionnaires);

// The addresses in order until the workspace opens one.
void ouvrirPremiere(EspaceOuverture &espace, const QStringList &adresses);

void ouvrirReglagesMiseAJour(EspaceOuverture &espace);
void ouvrirGestionDesApps(EspaceOuverture &espace);

} // namespace LiensVaviVaVid

} // namespace Ilvaren
