#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace Tessolin::Plateforme {

// Names of the cases of an enumeration whose values run 0, 1, 2... in the order of the list.

template<class E, std::size_t N>
QString nomDuCas(const std::array<QStringView, N> &noms, E cas)
{
    const auto rang = static_cast<std::size_t>(cas);
    return rang < N ? noms[rang].toString() : QString();
}

template<class E, std::size_t N>
std::optional<E> casDepuisNom(const std::array<QStringView, N> &noms, QStringView texte)
{
    for (std::size_t rang = 0; rang < N; ++rang) {
        if (noms[rang] == texte)
            return static_cast<E>(rang);
    }
    return std::nullopt;
}

} // namespace Tessolin::Plateforme
