/*
 * Gives the quit-during-update alert its texts in the interface language, and asks it only in runs
 * that question the user, turning the chosen button's rank into yes or no.
 */
#include "Quitter.h"

using namespace Qt::StringLiterals;

namespace Ilvaren::Quitter {

Alerte alerte(Language langue)
{
    // A confirmed quit waits for the running update, so its result is still recorded.
    switch (langue) {
    case Language::en:
        return {u"An update is in progress. Quit anyway?"_s,
                u"Ilvaren will quit once the running update has ended, and will record its result."_s,
                {u"Quit"_s, u"Cancel"_s}};
    case Language::es:
        return {u"Hay una actualización en curso. ¿Salir de todos modos?"_s,
                u"Ilvaren se cerrará cuando termine la actualización en curso y anotará su resultado."_s,
                {u"Salir"_s, u"Cancelar"_s}};
    case Language::de:
        return {u"Ein Update läuft gerade. Trotzdem beenden?"_s,
                u"Ilvaren wird beendet, sobald das laufende Update abgeschlossen ist, und hält sein Ergebnis fest."_s,
                {u"Beenden"_s, u"Abbrechen"_s}};
    case Language::fr:
        // French leaves the switch for the final return, which also serves any value no case
        // names.
        break;
    }
    return {u"Une mise à jour est en cours. Quitter quand même ?"_s,
            u"Ilvaren quittera une fois la mise à jour en cours terminée, et notera son résultat."_s,
            {u"Quitter"_s, u"Annuler"_s}};
}

void demander(ModeLancement mode, Language langue, Alertes &alertes, std::function<void(bool quitter)> reponse)
{
    if (!mode.interrogeLUtilisateur()) {
        reponse(false);
        return;
    }
    // Rank 0 is the first button, "Quit"; any other rank, the second button included, answers
    // false.
    alertes.presenter(alerte(langue), [reponse = std::move(reponse)](int rang) { reponse(rang == 0); });
}

} // namespace Ilvaren::Quitter
