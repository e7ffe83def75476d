import QtQml
import Ilvaren.Kit

QtObject {
    property string texte: Langue.texte("Vérifier", "Check", "Comprobar", "Prüfen")
    property bool allemand: AppSettings.language === Language.De
    property string donnee: Langue.dans(Language.Es, "a", "b", "c", "d")
}
