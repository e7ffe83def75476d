/*
 * Gives the search field's clear button its accessibility label in the interface language.
 */
#include "ChampRecherche.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::ChampRecherche {

QString libelleEffacer(Language langue)
{
    return choisir(langue, LString{u"Effacer la recherche"_s, u"Clear search"_s, u"Borrar la búsqueda"_s,
                                   u"Suche löschen"_s});
}

} // namespace Ilvaren::ChampRecherche
