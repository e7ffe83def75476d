#include "Quitter.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::Quitter {

Alerte alerte(Language langue)
{
    switch (langue) {
    case Language::en:
        return {u"An update is in progress. Quit anyway?"_s, u"Ilvaren won't be able to record its result."_s,
                {u"Quit"_s, u"Cancel"_s}};
    case Language::es:
        return {u"Hay una actualización en curso. ¿Salir de todos modos?"_s,
                u"Ilvaren no podrá anotar su resultado."_s, {u"Salir"_s, u"Cancelar"_s}};
    case Language::de:
        return {u"Ein Update läuft gerade. Trotzdem beenden?"_s,
                u"Ilvaren kann sein Ergebnis dann nicht festhalten."_s, {u"Beenden"_s, u"Abbrechen"_s}};
    case Language::fr:
        break;
    }
    return {u"Une mise à jour est en cours. Quitter quand même ?"_s, u"Ilvaren ne pourra pas noter son résultat."_s,
            {u"Quitter"_s, u"Annuler"_s}};
}

void demander(bool sousTest, Language langue, Alertes &alertes, std::function<void(bool quitter)> reponse)
{
    if (sousTest) {
        reponse(false);
        return;
    }
    alertes.presenter(alerte(langue), [reponse = std::move(reponse)](int rang) { reponse(rang == 0); });
}

} // namespace Ilvaren::Quitter
