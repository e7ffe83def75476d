#pragma once

#include "Enumerations.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>
#include <variant>

namespace Tessolin {

// How an update of one application ended. The case names are the state file's keys.
class ResultatAction
{
    Q_GADGET
    Q_PROPERTY(Cas cas READ cas CONSTANT)
    Q_PROPERTY(QString texte READ texte CONSTANT)

public:
    enum class Cas {
        fait,
        ouvert,
        appOuverte,
        motDePasse,
        echec,
        echecReseau,
        brewIntrouvable,
        microsoftIntrouvable,
        delaiDepasse,
        rienInstalle,
        gestionDesApps,
        occupe,
    };
    Q_ENUM(Cas)

    // An action that did not start, with nothing to say; what a QVariant holding no outcome gives.
    ResultatAction()
        : ResultatAction(Cas::echec)
    {
    }

    static ResultatAction fait() { return ResultatAction(Cas::fait); }
    static ResultatAction ouvert() { return ResultatAction(Cas::ouvert); }
    static ResultatAction appOuverte() { return ResultatAction(Cas::appOuverte); }
    // The command line the user can run in a terminal.
    static ResultatAction motDePasse(QString commande) { return ResultatAction(Cas::motDePasse, std::move(commande)); }
    static ResultatAction echec(QString texte) { return ResultatAction(Cas::echec, std::move(texte)); }
    static ResultatAction echecReseau(QString texte) { return ResultatAction(Cas::echecReseau, std::move(texte)); }
    static ResultatAction brewIntrouvable() { return ResultatAction(Cas::brewIntrouvable); }
    static ResultatAction microsoftIntrouvable() { return ResultatAction(Cas::microsoftIntrouvable); }
    static ResultatAction delaiDepasse() { return ResultatAction(Cas::delaiDepasse); }
    static ResultatAction rienInstalle(QString texte) { return ResultatAction(Cas::rienInstalle, std::move(texte)); }
    static ResultatAction gestionDesApps() { return ResultatAction(Cas::gestionDesApps); }
    static ResultatAction occupe() { return ResultatAction(Cas::occupe); }

    Cas cas() const noexcept { return m_cas; }
    // The explanation carried by motDePasse, echec, echecReseau and rienInstalle; empty otherwise.
    const QString &texte() const noexcept [[clang::lifetimebound]] { return m_texte; }

    static bool porteTexte(Cas cas) noexcept;

    bool operator==(const ResultatAction &) const = default;

    // {"<case>": {}} or {"<case>": {"_0": "<text>"}}.
    QJsonObject enJson() const;
    // The value, or the reason it cannot be read.
    static std::variant<ResultatAction, QString> depuisJson(const QJsonValue &valeur);

private:
    explicit ResultatAction(Cas cas, QString texte = {})
        : m_cas(cas)
        , m_texte(std::move(texte))
    {
    }

    Cas m_cas;
    QString m_texte;
};

// An outcome and when it was recorded.
struct ResultatDate {
    Q_GADGET
    Q_PROPERTY(Tessolin::ResultatAction resultat MEMBER resultat CONSTANT)
    Q_PROPERTY(QDateTime date MEMBER date CONSTANT)

public:
    ResultatAction resultat;
    QDateTime date;

    bool operator==(const ResultatDate &) const = default;

    // {"resultat": ..., "date": "yyyy-MM-ddTHH:mm:ssZ"}; nothing when the date is invalid.
    std::optional<QJsonObject> enJson() const;
    static std::optional<ResultatDate> depuisJson(const QJsonValue &valeur);
};

} // namespace Tessolin
