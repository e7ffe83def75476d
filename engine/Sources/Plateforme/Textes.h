#pragma once

#include <QStringView>

namespace Tessolin::Plateforme {

// Without the spaces and tabs at either end; other white space (line breaks, no-break
// spaces) stays.
constexpr QStringView rognerEspacesEtTabulations(QStringView texte [[clang::lifetimebound]])
{
    constexpr auto blanc = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!texte.isEmpty() && blanc(texte.front()))
        texte = texte.sliced(1);
    while (!texte.isEmpty() && blanc(texte.back()))
        texte.chop(1);
    return texte;
}

} // namespace Tessolin::Plateforme
