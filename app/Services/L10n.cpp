#include "L10n.h"

#include <QLocale>
#include <QMetaEnum>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

QMetaEnum metaLangue()
{
    return QMetaEnum::fromType<Language>();
}

// Dates are formatted with patterns of our own rather than the locale's formats, which change
// with Qt's locale data: these are the ones the screens were drawn for.
struct Motifs {
    QString date;
    QString heure;
    QString liaison;
};

const Motifs &motifs(Language langue)
{
    static const Motifs fr{u"d MMM yyyy"_s, u"HH:mm"_s, u" 'à' "_s};
    static const Motifs en{u"MMM d, yyyy"_s, u"h:mm AP"_s, u" 'at' "_s};
    static const Motifs es{u"d MMM yyyy"_s, u"H:mm"_s, u", "_s};
    static const Motifs de{u"dd.MM.yyyy"_s, u"HH:mm"_s, u", "_s};
    return choisir(langue, fr, en, es, de);
}

// Made once: building a locale from its name costs more than formatting with it.
const QLocale &locale(Language langue)
{
    static const QLocale fr(QLocale::French), en(QLocale::English), es(QLocale::Spanish), de(QLocale::German);
    return choisir(langue, fr, en, es, de);
}

} // namespace

QString nom(Language langue)
{
    return QString::fromLatin1(metaLangue().valueToKey(static_cast<int>(langue)));
}

std::optional<Language> languageDepuisNom(QStringView texte)
{
    for (const Language langue : toutesLesLangues) {
        if (texte == nom(langue))
            return langue;
    }
    return std::nullopt;
}

Language depuis(const QStringList &tags)
{
    for (const QString &tag : tags) {
        if (const auto langue = languageDepuisNom(tag.left(2).toLower()))
            return *langue;
    }
    return Language::en;
}

namespace {

QString formatLocal(const QDateTime &local, Language langue)
{
    const Motifs &m = motifs(langue);
    return locale(langue).toString(local, m.date + m.liaison + m.heure);
}

} // namespace

QString admFormatted(const QDateTime &moment, Language langue)
{
    return formatLocal(moment.toLocalTime(), langue);
}

QString admHeureOuDate(const QDateTime &moment, Language langue, const QDateTime &maintenant)
{
    return admHeureOuDate(moment, langue, maintenant.toLocalTime().date());
}

QString admHeureOuDate(const QDateTime &moment, Language langue, QDate aujourdHui)
{
    const QDateTime local = moment.toLocalTime();
    if (local.date() == aujourdHui)
        return locale(langue).toString(local, motifs(langue).heure);
    return formatLocal(local, langue);
}

} // namespace Ilvaren
