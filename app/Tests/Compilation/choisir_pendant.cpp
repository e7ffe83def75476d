// Must not compile: the reference would outlive the temporary texts it was chosen from, which
// the Release build then reads from a stack slot that has been reused.

#include "L10n.h"

using namespace Qt::StringLiterals;

QString infobulle(int nombre, Ilvaren::Language langue)
{
    const QString &format = Ilvaren::choisir(langue, u"Mises à jour : %1"_s, u"Updates: %1"_s,
                                             u"Actualizaciones: %1"_s, u"Updates: %1"_s);
    return format.arg(nombre);
}
