/*
 * Reads Microsoft AutoUpdate feeds for a few Office bundles. The table maps a bundle identifier to
 * its feed identifier, and url builds that feed's address on the configured host. meilleure parses
 * a downloaded property-list feed and picks the newest entry this system can install. The version
 * shown to the user comes from the entry's title when the title has a number after "Update ", and
 * otherwise from the entry's version.
 */
#include "Installees/SourceMicrosoft.h"

#include "Installees/ComparateurVersions.h"
#include "Plateforme/ListePropriete.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace Tessolin::SourceMicrosoft {

namespace {

using ComparateurVersions::Resultat;

// Yields a value only when the key is present and holds a string, so a missing key and a
// non-string value are treated alike.
std::optional<QString> texte(const QVariantMap &entree, const QString &cle)
{
    const auto it = entree.constFind(cle);
    if (it == entree.cend() || it->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

bool chiffre(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> applications{
        {u"com.microsoft.Word"_s, u"MSWD2019"_s},
        {u"com.microsoft.Excel"_s, u"XCEL2019"_s},
        {u"com.microsoft.Powerpoint"_s, u"PPT32019"_s},
        {u"com.microsoft.Outlook"_s, u"OPIM2019"_s},
        {u"com.microsoft.onenote.mac"_s, u"ONMC2019"_s},
    };
    return applications;
}

QUrl url(const QString &id, const Hotes &hotes)
{
    QUrl adresse = hotes.fluxMicrosoft;
    adresse.setPath(u"/pr/C1297A47-86C4-4C1F-97FA-950631F94777/MacAutoupdate/0409"_s + id + u".xml"_s);
    return adresse;
}

std::optional<QString> numeroDuTitre(QStringView titre)
{
    static constexpr QStringView mot = u"Update ";
    // Tries each "Update " in turn and skips one not followed by a digit, so "Update notes, Update
    // 16.89" yields "16.89".
    for (qsizetype debut = titre.indexOf(mot); debut >= 0; debut = titre.indexOf(mot, debut + 1)) {
        const qsizetype nombre = debut + mot.size();
        qsizetype fin = nombre;
        while (fin < titre.size() && chiffre(titre[fin]))
            ++fin;
        if (fin == nombre)
            continue;
        // Further groups count only with a digit after their dot: "16.89." reads as 16.89.
        while (fin + 1 < titre.size() && titre[fin] == u'.' && chiffre(titre[fin + 1])) {
            // Steps over the dot and the digit already checked, then reads the rest of that group.
            fin += 2;
            while (fin < titre.size() && chiffre(titre[fin]))
                ++fin;
        }
        return titre.sliced(nombre, fin - nombre).toString();
    }
    return std::nullopt;
}

std::optional<VersionProposee> meilleure(const QByteArray &donnees, const QString &nomFichier,
                                         const QString &systeme)
{
    const auto racine = Plateforme::lirePropriete(donnees);
    // A root that is not a list, or any element that is not a dictionary, rejects the whole feed
    // rather than only that entry.
    if (!racine || racine->metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList entrees = racine->toList();
    for (const QVariant &entree : entrees)
        if (entree.metaType().id() != QMetaType::QVariantMap)
            return std::nullopt;

    std::optional<QString> version;
    std::optional<QString> titre;
    for (const QVariant &valeur : entrees) {
        const QVariantMap entree = valeur.toMap();
        const auto candidate = texte(entree, u"Update Version"_s);
        if (!candidate)
            continue;
        const auto morceaux = ComparateurVersions::morceaux(*candidate);
        if (!morceaux || morceaux->isEmpty())
            continue;
        // An entry without an application name never equals the name, so it is skipped.
        if (texte(entree, u"Application Name"_s) != nomFichier)
            continue;
        const auto minimum = texte(entree, u"Minimum OS"_s);
        // An entry with no minimum system counts as installable everywhere.
        if (minimum && ComparateurVersions::comparer(systeme, *minimum) == Resultat::plusAncienne)
            continue;
        // Only a strictly newer version replaces the one kept, so among equal versions the
        // earliest entry wins and keeps its title.
        if (version && ComparateurVersions::comparer(*version, *candidate) != Resultat::plusAncienne)
            continue;
        version = candidate;
        titre = texte(entree, u"Title"_s);
    }
    if (!version)
        return std::nullopt;
    const auto numero = titre ? numeroDuTitre(*titre) : std::nullopt;
    // With no title, or no number in it, the version itself is shown.
    return VersionProposee{*version, numero.value_or(*version), std::nullopt};
}

} // namespace Tessolin::SourceMicrosoft
