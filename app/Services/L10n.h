#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace Ilvaren {

namespace L10n {
Q_NAMESPACE

// The interface languages. Their names are their raw texts ("fr", "en", "es", "de").
enum class Language { fr, en, es, de };
Q_ENUM_NS(Language)

} // namespace L10n

using L10n::Language;

inline constexpr std::array<Language, 4> toutesLesLangues{Language::fr, Language::en, Language::es, Language::de};

QString nom(Language langue);
// Exactly one of the four raw texts, case included.
std::optional<Language> languageDepuisNom(QStringView texte);

inline size_t qHash(Language langue, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(langue), graine);
}

// The first preferred language tag whose first two letters, lower-cased, name one of the four
// languages; English when none does.
Language depuis(const QStringList &tags);

// One text in the four languages.
struct LString {
    QString fr;
    QString en;
    QString es;
    QString de;

    bool operator==(const LString &) const = default;
};

// The text of `langue` among four, chosen at the place of use. Unknown values read as French.
// The answer is one of the arguments: a caller that keeps it by reference past the statement
// must not pass temporaries, which clang refuses.
template<class T>
const T &choisir(Language langue, const T &fr [[clang::lifetimebound]], const T &en [[clang::lifetimebound]],
                 const T &es [[clang::lifetimebound]], const T &de [[clang::lifetimebound]])
{
    switch (langue) {
    case Language::en:
        return en;
    case Language::es:
        return es;
    case Language::de:
        return de;
    case Language::fr:
        break;
    }
    return fr;
}

inline const QString &choisir(Language langue, const LString &texte [[clang::lifetimebound]])
{
    return choisir(langue, texte.fr, texte.en, texte.es, texte.de);
}

// A moment as the screens show it: its medium date and short time in the conventions of the
// language, in the process's time zone.
QString admFormatted(const QDateTime &moment, Language langue);
// The short time alone for a moment of the same local day as `maintenant`, else admFormatted.
QString admHeureOuDate(const QDateTime &moment, Language langue,
                       const QDateTime &maintenant = QDateTime::currentDateTime());
// The same against the local date of today, for lists of moments: each local-time conversion
// reads the time zone again.
QString admHeureOuDate(const QDateTime &moment, Language langue, QDate aujourdHui);

} // namespace Ilvaren
