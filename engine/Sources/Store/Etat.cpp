/*
 * Writes and reads the state file as JSON. encoderEtat builds one object from the Etat's maps and
 * sets, and Redacteur prints it with a two-space indent, object keys in code point order and sets
 * as sorted arrays, so hash order never shows in the file. decoderEtat is lenient: an unreadable
 * map member is dropped on its own, and a set holding one non-text element comes back empty.
 * lireEtat falls back to an empty Etat when the file cannot be read within tailleMaxEtat or does
 * not parse. ecrireEtat hands the bytes to remplacerFichier and turns any failure into a message.
 */
#include "Store/Etat.h"

#include "Plateforme/DatesIso.h"
#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Fichiers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Far beyond any real state (a few entries per installed application).
constexpr qint64 tailleMaxEtat = 64 * 1024 * 1024;

// These top-level member names are shared by encoderEtat and decoderEtat, so the two stay in step.
const QString cleDerniereVerification = u"derniereVerification"_s;
const QString cleProposees = u"proposees"_s;
const QString cleCasksAuto = u"casksAuto"_s;
const QString cleNotifiees = u"notifiees"_s;
const QString cleResultats = u"resultats"_s;
const QString cleEchecsAuto = u"echecsAuto"_s;
const QString cleIgnorees = u"ignorees"_s;

// The code point at `i`, which it passes; a lone surrogate, as a path read from the file system may
// hold (Plateforme/NomsDeFichiers.h), counts as its own value.
char32_t pointDeCode(QStringView texte, qsizetype &i)
{
    // E.g. for U+1F600, stored as D83D DE00, this returns 0x1F600 and moves i by 2; a lone DCE9
    // returns 0xDCE9 and moves i by 1.
    const QChar c = texte.at(i++);
    if (c.isHighSurrogate() && i < texte.size() && texte.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, texte.at(i++));
    return c.unicode();
}

// UTF-8 byte order is code point order, which UTF-16 code unit order is not.
QList<QString> triesParPointDeCode(QList<QString> textes)
{
    // E.g. U+FF21 is one unit and U+1F600 is D83D DE00. By code unit, D83D sorts before FF21, but
    // by code point 0xFF21 < 0x1F600, which matches their UTF-8 byte order.
    std::sort(textes.begin(), textes.end(), [](QStringView a, QStringView b) {
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < a.size() && j < b.size()) {
            const char32_t x = pointDeCode(a, i);
            const char32_t y = pointDeCode(b, j);
            if (x != y)
                return x < y;
        }
        // When every point compared is equal, a is less only if it ended and b did not, so equal
        // texts compare false, as std::sort needs.
        return i == a.size() && j < b.size();
    });
    return textes;
}

// A JSON writer for the state file's own form; QJsonDocument neither sorts by code point nor
// escapes "/".
class Redacteur
{
public:
    QByteArray sortie;

    // The caller writes the indent of the first line; each nested line gets two spaces per level.
    void valeur(const QJsonValue &v, int niveau)
    {
        switch (v.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            sortie += "null";
            break;
        case QJsonValue::Bool:
            sortie += v.toBool() ? "true" : "false";
            break;
        case QJsonValue::Double:
            // A value entierJson gives as a whole number is written without a fraction; any other
            // double gets 17 significant digits, enough to read back the same double.
            if (const auto entier = entierJson(v))
                sortie += QByteArray::number(*entier);
            else
                sortie += QByteArray::number(v.toDouble(), 'g', 17);
            break;
        case QJsonValue::String:
            texte(v.toString());
            break;
        case QJsonValue::Array: {
            const QJsonArray tableau = v.toArray();
            if (tableau.isEmpty()) {
                sortie += "[]";
                break;
            }
            // E.g. [1,2] at level 0 prints an opening bracket line, then "  1," and "  2", then
            // the closing bracket at no indent.
            sortie += "[\n";
            for (qsizetype i = 0; i < tableau.size(); ++i) {
                retrait(niveau + 1);
                valeur(tableau.at(i), niveau + 1);
                sortie += i + 1 < tableau.size() ? ",\n" : "\n";
            }
            retrait(niveau);
            sortie += ']';
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject objet = v.toObject();
            if (objet.isEmpty()) {
                sortie += "{}";
                break;
            }
            // Keys go out in code point order rather than QJsonObject's own order.
            const QList<QString> cles = triesParPointDeCode(objet.keys());
            sortie += "{\n";
            for (qsizetype i = 0; i < cles.size(); ++i) {
                retrait(niveau + 1);
                texte(cles.at(i));
                sortie += " : ";
                valeur(objet.value(cles.at(i)), niveau + 1);
                sortie += i + 1 < cles.size() ? ",\n" : "\n";
            }
            retrait(niveau);
            sortie += '}';
            break;
        }
        }
    }

private:
    void retrait(int niveau) { sortie.append(2 * niveau, ' '); }

    void texte(const QString &t)
    {
        sortie += '"';
        // A lone surrogate has no UTF-8 form: it is written as its escape, which reads back as itself.
        qsizetype debut = 0;
        for (qsizetype i = 0; i < t.size();) {
            const qsizetype position = i;
            const char32_t point = pointDeCode(t, i);
            if (point < 0xD800 || point > 0xDFFF)
                continue;
            octets(QStringView(t).sliced(debut, position - debut).toUtf8());
            sortie += "\\u";
            for (int decalage = 12; decalage >= 0; decalage -= 4)
                sortie += hex[point >> decalage & 0xf];
            // The next run starts just past the surrogate that was escaped.
            debut = i;
        }
        octets(QStringView(t).sliced(debut).toUtf8());
        sortie += '"';
    }

    static constexpr char hex[] = "0123456789abcdef";

    void octets(const QByteArray &utf8)
    {
        for (const char c : utf8) {
            switch (c) {
            case '"': sortie += "\\\""; break;
            case '\\': sortie += "\\\\"; break;
            case '/': sortie += "\\/"; break;
            case '\n': sortie += "\\n"; break;
            case '\r': sortie += "\\r"; break;
            case '\t': sortie += "\\t"; break;
            case '\b': sortie += "\\b"; break;
            case '\f': sortie += "\\f"; break;
            default: {
                const auto octet = static_cast<unsigned char>(c);
                if (octet < 0x20) {
                    sortie += "\\u00";
                    sortie += hex[octet >> 4];
                    sortie += hex[octet & 0xf];
                } else {
                    sortie += c;
                }
            }
            }
        }
    }
};

// QSet order can vary, so the set is written sorted.
QJsonArray tableauTrie(const QSet<QString> &ensemble)
{
    return QJsonArray::fromStringList(triesParPointDeCode(ensemble.values()));
}

// Fails as a whole as soon as one value cannot be encoded; insertion order does not matter, since
// Redacteur sorts the keys.
template<class T, class Encodeur>
std::optional<QJsonObject> objetDe(const QHash<QString, T> &entrees, Encodeur encoder)
{
    QJsonObject objet;
    for (auto it = entrees.cbegin(); it != entrees.cend(); ++it) {
        std::optional<QJsonValue> valeur = encoder(it.value());
        if (!valeur)
            return std::nullopt;
        objet.insert(it.key(), *valeur);
    }
    return objet;
}

// Each member read on its own: one that cannot be read is dropped alone.
template<class T, class Lecteur>
QHash<QString, T> entreesLisibles(const QJsonObject &racine, const QString &cle, Lecteur lire)
{
    QHash<QString, T> entrees;
    const QJsonValue valeur = racine.value(cle);
    // A member that is missing or is not an object gives an empty map.
    if (!valeur.isObject())
        return entrees;
    const QJsonObject objet = valeur.toObject();
    for (auto it = objet.constBegin(); it != objet.constEnd(); ++it) {
        if (std::optional<T> lu = lire(it.value()))
            entrees.insert(it.key(), std::move(*lu));
    }
    return entrees;
}

// All or nothing: one element that is not a text empties the whole set.
QSet<QString> ensembleDeTextes(const QJsonObject &racine, const QString &cle)
{
    const QJsonValue valeur = racine.value(cle);
    if (!valeur.isArray())
        return {};
    QSet<QString> ensemble;
    for (const QJsonValue &element : valeur.toArray()) {
        if (!element.isString())
            return {};
        ensemble.insert(element.toString());
    }
    return ensemble;
}

} // namespace

std::optional<QJsonObject> VersionDatee::enJson() const
{
    const QString texteDate = Plateforme::texteIso8601(date);
    // A date that gives an empty text makes this entry unencodable, and objetDe then fails the
    // whole encoding.
    if (texteDate.isEmpty())
        return std::nullopt;
    return QJsonObject{{u"proposee"_s, proposee.enJson()}, {u"date"_s, texteDate}};
}

std::optional<VersionDatee> VersionDatee::depuisJson(const QJsonValue &valeur)
{
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    auto date = Plateforme::dateIso8601(objet.value(u"date"_s));
    auto proposee = VersionProposee::depuisJson(objet.value(u"proposee"_s));
    // Both the date and the proposed version must read; when either fails, only this entry is
    // dropped, through entreesLisibles.
    if (!date || !proposee)
        return std::nullopt;
    return VersionDatee{std::move(*proposee), std::move(*date)};
}

QByteArray encoderEtat(const Etat &etat)
{
    QJsonObject racine;
    if (etat.derniereVerification) {
        const QString texteDate = Plateforme::texteIso8601(*etat.derniereVerification);
        // Success never gives empty bytes, since racine always holds the six other members, so an
        // empty result can only mean a failure.
        if (texteDate.isEmpty())
            return {};
        racine.insert(cleDerniereVerification, texteDate);
    }
    const auto proposees = objetDe(etat.proposees, [](const VersionDatee &v) -> std::optional<QJsonValue> {
        return v.enJson();
    });
    const auto resultats = objetDe(etat.resultats, [](const ResultatDate &r) -> std::optional<QJsonValue> {
        return r.enJson();
    });
    if (!proposees || !resultats)
        return {};
    const auto texte = [](const QString &t) -> std::optional<QJsonValue> { return QJsonValue(t); };
    racine.insert(cleProposees, *proposees);
    racine.insert(cleCasksAuto, tableauTrie(etat.casksAuto));
    racine.insert(cleNotifiees, tableauTrie(etat.notifiees));
    racine.insert(cleResultats, *resultats);
    // The text encoder never returns nullopt, so these two optionals always hold a value.
    racine.insert(cleEchecsAuto, *objetDe(etat.echecsAuto, texte));
    racine.insert(cleIgnorees, *objetDe(etat.ignorees, texte));

    Redacteur redacteur;
    redacteur.valeur(racine, 0);
    return redacteur.sortie;
}

std::optional<Etat> decoderEtat(const QByteArray &octets)
{
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(octets, &erreur);
    // A syntax error or a root that is not an object rejects the whole file; past this, each
    // member is read on its own.
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject racine = document.object();

    Etat etat;
    // A missing or unreadable date leaves the optional empty and does not reject the state.
    etat.derniereVerification = Plateforme::dateIso8601(racine.value(cleDerniereVerification));
    etat.proposees = entreesLisibles<VersionDatee>(racine, cleProposees, &VersionDatee::depuisJson);
    etat.casksAuto = ensembleDeTextes(racine, cleCasksAuto);
    etat.notifiees = ensembleDeTextes(racine, cleNotifiees);
    etat.resultats = entreesLisibles<ResultatDate>(racine, cleResultats, &ResultatDate::depuisJson);
    const auto texte = [](const QJsonValue &v) -> std::optional<QString> {
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    };
    etat.echecsAuto = entreesLisibles<QString>(racine, cleEchecsAuto, texte);
    etat.ignorees = entreesLisibles<QString>(racine, cleIgnorees, texte);
    return etat;
}

Etat lireEtat(const QString &fichier)
{
    const auto octets = Plateforme::lireFichierBorne(fichier, tailleMaxEtat);
    if (!octets)
        return {};
    // Unreadable bytes or a document that fails to parse give an empty state.
    return decoderEtat(*octets).value_or(Etat{});
}

std::optional<QString> ecrireEtat(const Etat &etat, const QString &fichier)
{
    const QByteArray octets = encoderEtat(etat);
    // encoderEtat returns empty bytes only when a date cannot be written.
    if (octets.isEmpty())
        return u"date invalide"_s;
    // A failure is returned as its text; nullopt means the file was replaced.
    if (const auto echec = Plateforme::remplacerFichier(fichier, octets))
        return echec->texte();
    return std::nullopt;
}

} // namespace Tessolin
