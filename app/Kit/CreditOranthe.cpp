/*
 * Gives the credit phrase in each language, and the credit link with the language's code added as
 * its lang query.
 */
#include "CreditOranthe.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::CreditOranthe {

QString phrase(Language langue)
{
    return choisir(langue, LString{u"Créé avec ❤️ par"_s, u"Made with ❤️ by"_s, u"Creado con ❤️ por"_s,
                                   u"Erstellt mit ❤️ von"_s});
}

QUrl adresse(Language langue)
{
    return QUrl(racine + u"?lang="_s + nom(langue), QUrl::StrictMode);
}

} // namespace Ilvaren::CreditOranthe
