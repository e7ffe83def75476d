#include "Quitter.h"

#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::Quitter {

Alerte::Textes textes(Language langue)
{
    switch (langue) {
    case Language::en:
        return {u"An update is in progress. Quit anyway?"_s, u"Ilvaren won't be able to record its result."_s,
                u"Quit"_s, u"Cancel"_s};
    case Language::es:
        return {u"Hay una actualización en curso. ¿Salir de todos modos?"_s,
                u"Ilvaren no podrá anotar su resultado."_s, u"Salir"_s, u"Cancelar"_s};
    case Language::de:
        return {u"Ein Update läuft gerade. Trotzdem beenden?"_s,
                u"Ilvaren kann sein Ergebnis dann nicht festhalten."_s, u"Beenden"_s, u"Abbrechen"_s};
    case Language::fr:
        break;
    }
    return {u"Une mise à jour est en cours. Quitter quand même ?"_s, u"Ilvaren ne pourra pas noter son résultat."_s,
            u"Quitter"_s, u"Annuler"_s};
}

QMessageBox *demander(std::function<void(bool quitter)> reponse)
{
    return demander(Tessolin::VaviVaVidStore::sousTest(), AppSettings::shared().language(), std::move(reponse));
}

QMessageBox *demander(bool sousTest, Language langue, std::function<void(bool quitter)> reponse)
{
    if (sousTest) {
        reponse(false);
        return nullptr;
    }
    return Alerte::ouvrir(textes(langue), true, std::move(reponse));
}

} // namespace Ilvaren::Quitter
