pragma Singleton

import QtQml
// Its own module, for the C++ types registered there.
import Ilvaren.Kit

// Four-language texts for QML. A binding that calls texte() reads `effective` through it, so
// every such binding is evaluated again when the language changes:
//     text: Langue.texte("Vérifier", "Check", "Comprobar", "Prüfen")
// A component given a language of its own passes it to dans() instead.
QtObject {
    readonly property int effective: AppSettings.language

    function texte(fr, en, es, de) {
        return dans(effective, fr, en, es, de)
    }

    function dans(langue, fr, en, es, de) {
        switch (langue) {
        case Language.En:
            return en
        case Language.Es:
            return es
        case Language.De:
            return de
        default:
            return fr
        }
    }
}
