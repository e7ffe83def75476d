/*
 * Turns version texts into lists of numbers and orders two of them. No answer comes back when
 * either text cannot be read or the two look like different numbering schemes. morceaux feeds
 * comparer. comparerAuCatalogue falls back on the build when the installed version is a strict
 * prefix of the offered one. paire uses comparer to decide whether builds are shown.
 */
#include "Installees/ComparateurVersions.h"

#include "Plateforme/Textes.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace ComparateurVersions {

namespace {

// Two or more pieces whose first is at least this read as a date, as in 2024.3.
constexpr quint64 debutDesDates = 1990;
// A lone number at least this, set against a dotted version, reads as another scheme: 412 against
// 4.1 gets no answer.
constexpr quint64 grandNombre = 100;

bool commeUneDate(const QList<quint64> &m)
{
    return m.size() >= 2 && m.front() >= debutDesDates;
}

std::optional<quint64> nombre(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    quint64 valeur = 0;
    for (const QChar c : piece) {
        const char16_t u = c.unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        const quint64 chiffre = u - '0';
        // Tested before multiplying: if valeur*10+chiffre would pass the largest quint64, the
        // piece is refused instead of wrapping.
        if (valeur > (std::numeric_limits<quint64>::max() - chiffre) / 10)
            return std::nullopt;
        valeur = valeur * 10 + chiffre;
    }
    return valeur;
}

} // namespace

std::optional<QList<quint64>> morceaux(QStringView texte)
{
    texte = Plateforme::rognerEspacesEtTabulations(texte);
    // Only the text before the first space or comma is read, so "1.2 beta" gives 1.2.
    const auto coupure = std::find_if(texte.begin(), texte.end(), [](QChar c) { return c == u' ' || c == u','; });
    texte = texte.first(coupure - texte.begin());
    if (!texte.isEmpty() && (texte.front() == u'v' || texte.front() == u'V'))
        texte = texte.sliced(1);
    if (texte.isEmpty())
        return std::nullopt;

    QList<quint64> resultat;
    // Empty pieces are kept, so "1..2" or "1." yields an empty piece and is refused.
    for (const QStringView piece : texte.tokenize(u'.')) {
        const auto n = nombre(piece);
        if (!n)
            return std::nullopt;
        resultat.append(*n);
    }
    return resultat;
}

std::optional<Resultat> comparer(QStringView a, QStringView b)
{
    const auto ma = morceaux(a);
    const auto mb = morceaux(b);
    if (!ma || !mb)
        return std::nullopt;
    const qsizetype na = ma->size();
    const qsizetype nb = mb->size();
    if (na >= 2 && nb >= 2 && commeUneDate(*ma) != commeUneDate(*mb))
        return std::nullopt;
    if (na >= 2 && nb == 1 && (commeUneDate(*ma) || mb->front() >= grandNombre))
        return std::nullopt;
    if (na == 1 && nb >= 2 && (commeUneDate(*mb) || ma->front() >= grandNombre))
        return std::nullopt;

    // Missing pieces count as zero: 2 equals 2.0.0, and 1.2 is older than 1.2.1.
    for (qsizetype i = 0; i < std::max(na, nb); ++i) {
        const quint64 x = i < na ? (*ma)[i] : 0;
        const quint64 y = i < nb ? (*mb)[i] : 0;
        if (x < y)
            return Resultat::plusAncienne;
        if (x > y)
            return Resultat::plusRecente;
    }
    return Resultat::egale;
}

std::optional<Resultat> comparerAuCatalogue(QStringView installee, QStringView build, QStringView proposee)
{
    const auto r = comparer(installee, proposee);
    if (r != Resultat::plusAncienne)
        return r;
    // comparer answered, so both versions have pieces.
    const auto mi = morceaux(installee);
    const auto mp = morceaux(proposee);
    // Example: installed 1.2 with build 1.2.3, offered 1.2.3, is a prefix case, so the build
    // answers egale instead of plusAncienne.
    const bool prefixe = mi->size() < mp->size() && std::equal(mi->begin(), mi->end(), mp->begin());
    if (!prefixe)
        return Resultat::plusAncienne;
    // A build with fewer pieces than the offered version cannot stand for it, so there is no
    // answer.
    const auto mb = morceaux(build);
    if (!mb || mb->size() < mp->size())
        return std::nullopt;
    return comparer(build, proposee);
}

} // namespace ComparateurVersions

namespace FormatVersions {

Paire paire(const QString &installee, const QString &build, const QString &nouvelle,
            const std::optional<QString> &buildPropose)
{
    // Builds are appended only when both are given and differ while the versions compare equal, as
    // in 2.1 (210) against 2.1 (214).
    if (!build.isEmpty() && buildPropose && !buildPropose->isEmpty() && build != *buildPropose
        && ComparateurVersions::comparer(installee, nouvelle) == ComparateurVersions::Resultat::egale)
        return {installee + u" ("_s + build + u')', nouvelle + u" ("_s + *buildPropose + u')'};
    return {installee, nouvelle};
}

} // namespace FormatVersions

} // namespace Tessolin
