/*
 * Chooses the updates card's tone, headline and symbol from the number of updates and an optional
 * text shown while the first check runs.
 */
#include "CartePhareMisesAJour.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::CartePhareMisesAJour {

Laque::Phare ton(int nombre, const std::optional<QString> &attente)
{
    // 0 with no waiting text is green; 0 while waiting, or 3 updates, is indigo.
    return nombre == 0 && !attente ? Laque::Phare::vert : Laque::Phare::indigo;
}

QString mot(int nombre, Language langue)
{
    // Only exactly one takes the singular.
    if (nombre == 1)
        return choisir(langue, LString{u"mise à jour"_s, u"update"_s, u"actualización"_s, u"Update"_s});
    return choisir(langue, LString{u"mises à jour"_s, u"updates"_s, u"actualizaciones"_s, u"Updates"_s});
}

QString toutEstAJour(Language langue)
{
    return choisir(langue, LString{u"Tout est à jour"_s, u"Everything is up to date"_s, u"Todo está al día"_s,
                                   u"Alles ist aktuell"_s});
}

QString titre(int nombre, Language langue, const std::optional<QString> &attente)
{
    if (nombre == 0)
        return attente ? *attente : toutEstAJour(langue);
    // 3 in English gives "3 updates".
    return QString::number(nombre) + u' ' + mot(nombre, langue);
}

QString symbole(int nombre, const std::optional<QString> &attente)
{
    // A negative count falls through to the waiting or checkmark symbol, as 0 does.
    if (nombre >= 1)
        return u"arrow.down"_s;
    return attente ? u"arrow.clockwise"_s : u"checkmark"_s;
}

} // namespace Ilvaren::CartePhareMisesAJour
