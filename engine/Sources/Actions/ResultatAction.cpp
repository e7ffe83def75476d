/*
 * Converts an action's outcome, and that outcome with its date, to and from JSON for the state
 * file. enJson writes the case name as the only key, holding an object whose "_0" carries the text
 * for the cases that have one. depuisJson reverses this and says why a value is refused.
 * ResultatDate adds an ISO 8601 date and yields nothing when either part fails.
 */
#include "Actions/ResultatAction.h"

#include "Plateforme/DatesIso.h"
#include "Plateforme/NomsDeCas.h"

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

const QString cleTexte = u"_0"_s;

} // namespace

// Only these cases write or expect "_0"; for any other case, the text is neither written nor read.
bool ResultatAction::porteTexte(Cas cas) noexcept
{
    return cas == Cas::motDePasse || cas == Cas::echec || cas == Cas::echecReseau || cas == Cas::rienInstalle;
}

QJsonObject ResultatAction::enJson() const
{
    QJsonObject contenu;
    if (porteTexte(m_cas))
        contenu.insert(cleTexte, m_texte);
    // For example, motDePasse("brew upgrade") gives {"motDePasse": {"_0": "brew upgrade"}} and
    // fait() gives {"fait": {}}.
    return QJsonObject{{nom(m_cas), contenu}};
}

std::variant<ResultatAction, QString> ResultatAction::depuisJson(const QJsonValue &valeur)
{
    if (!valeur.isObject())
        return u"Expected an object."_s;
    const QJsonObject objet = valeur.toObject();
    std::optional<Cas> trouve;
    QJsonValue contenu;
    // Keys that are not case names are ignored. Counting the known ones refuses both an object
    // with none and one with two, such as {"fait": {}, "echec": {}}.
    int reconnues = 0;
    for (auto it = objet.constBegin(); it != objet.constEnd(); ++it) {
        if (const auto cas = Plateforme::casDepuisNom<Cas>(it.key())) {
            ++reconnues;
            trouve = cas;
            contenu = it.value();
        }
    }
    if (reconnues != 1)
        return u"Invalid number of keys found, expected one."_s;
    if (!contenu.isObject())
        return u"Expected an object for the case \"%1\"."_s.arg(nom(*trouve));
    QString texte;
    if (porteTexte(*trouve)) {
        const QJsonValue brut = contenu.toObject().value(cleTexte);
        // A missing "_0" is not a string, so a case that carries text must have it; other keys
        // inside the content are ignored.
        if (!brut.isString())
            return u"Expected a string for the key \"_0\" of the case \"%1\"."_s.arg(nom(*trouve));
        texte = brut.toString();
    }
    return ResultatAction(*trouve, std::move(texte));
}

std::optional<QJsonObject> ResultatDate::enJson() const
{
    const QString texteDate = Plateforme::texteIso8601(date);
    // An invalid date has no text, and then the whole record is left out rather than written
    // without a date.
    if (texteDate.isEmpty())
        return std::nullopt;
    return QJsonObject{{u"resultat"_s, resultat.enJson()}, {u"date"_s, texteDate}};
}

std::optional<ResultatDate> ResultatDate::depuisJson(const QJsonValue &valeur)
{
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    auto date = Plateforme::dateIso8601(objet.value(u"date"_s));
    if (!date)
        return std::nullopt;
    auto lu = ResultatAction::depuisJson(objet.value(u"resultat"_s));
    // The reason for the refusal is dropped: a bad outcome just makes the whole record unreadable.
    auto *resultat = std::get_if<ResultatAction>(&lu);
    if (!resultat)
        return std::nullopt;
    return ResultatDate{std::move(*resultat), std::move(*date)};
}

} // namespace Tessolin

#include "moc_ResultatAction.cpp"
