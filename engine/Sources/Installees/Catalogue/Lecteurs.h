#pragma once

#include "Installees/CatalogueHomebrew.h"

#include <QtGlobal>

#include <cstddef>

namespace Tessolin::CatalogueHomebrew {

// The length of a version without its ",build" suffix, then without a "-" followed by a commit
// hash of 7 hexadecimal digits or more. Works on UTF-16 and on UTF-8 alike: every character it
// looks at is ASCII.
template<typename Car>
qsizetype longueurNettoyee(const Car *texte, qsizetype taille)
{
    qsizetype fin = taille;
    for (qsizetype i = 0; i < taille; ++i) {
        if (texte[i] == Car(',')) {
            fin = i;
            break;
        }
    }
    for (qsizetype tiret = fin - 1; tiret > 0; --tiret) {
        if (texte[tiret] != Car('-'))
            continue;
        if (fin - tiret - 1 < 7)
            return fin;
        for (qsizetype i = tiret + 1; i < fin; ++i) {
            const Car c = texte[i];
            const bool hexa = (c >= Car('0') && c <= Car('9')) || (c >= Car('a') && c <= Car('f'))
                || (c >= Car('A') && c <= Car('F'));
            if (!hexa)
                return fin;
        }
        return tiret;
    }
    return fin;
}

// The casks of a document, from the "{" of its first cask at `premier` to the document's end at
// `fin`, parsed in runs of about `tailleSuite` bytes (0: cask by cask). Nothing when the document
// is not an array made only of objects.
Catalogue lireCasks(const char *premier, const char *fin, size_t tailleDocument, size_t tailleSuite);

} // namespace Tessolin::CatalogueHomebrew
