#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QMetaEnum>
#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>

namespace Tessolin::Plateforme {

// The raw texts of an enumeration declared with Q_ENUM or Q_ENUM_NS, read from its meta-enum:
// each case's text is its own name, whatever its place in the declaration.

template<class E>
    requires std::is_enum_v<E>
QString nomDuCas(E cas)
{
    const char *cle = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(cas));
    return cle ? QString::fromLatin1(cle) : QString();
}

// Exactly a case's name: no other case, no scope before it.
template<class E>
    requires std::is_enum_v<E>
std::optional<E> casDepuisNom(QStringView texte)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (texte == QLatin1StringView(meta.key(i)))
            return static_cast<E>(meta.value(i));
    }
    return std::nullopt;
}

// In declaration order.
template<class E>
    requires std::is_enum_v<E>
QList<E> tousLesCas()
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    QList<E> cas;
    cas.reserve(meta.keyCount());
    for (int i = 0; i < meta.keyCount(); ++i)
        cas.append(static_cast<E>(meta.value(i)));
    return cas;
}

} // namespace Tessolin::Plateforme
