/*
 * Registers for QML the updater and the menu bar as singletons that return the objects already
 * given to the engine. It also registers TextesFenetres, which turns the int language QML passes
 * into a Language before building the welcome and about texts.
 */
#include "TypesFenetres.h"

#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "InfosBundle.h"
#include "ObjetsQml.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;

namespace Ilvaren::Ecrans {

namespace {

// A language as QML passes it; an unknown value reads as French, as everywhere.
Language langueDe(int valeur)
{
    // A value matching none of toutesLesLangues returns Language::fr.
    for (const Language langue : toutesLesLangues) {
        if (static_cast<int>(langue) == valeur)
            return langue;
    }
    return Language::fr;
}

} // namespace

MisesAJourIlvaren *MisesAJourIlvarenQml::create(QQmlEngine *moteur, QJSEngine *)
{
    MisesAJourIlvaren &misesAJour = ObjetsQml::de<MisesAJourIlvaren>(moteur);
    // CppOwnership keeps the engine from deleting an object it did not create.
    QJSEngine::setObjectOwnership(&misesAJour, QJSEngine::CppOwnership);
    return &misesAJour;
}

MenuPrincipal *MenuPrincipalQml::create(QQmlEngine *moteur, QJSEngine *)
{
    MenuPrincipal &menu = ObjetsQml::de<MenuPrincipal>(moteur);
    QJSEngine::setObjectOwnership(&menu, QJSEngine::CppOwnership);
    return &menu;
}

QVariantMap TextesFenetres::accueil(int langue) const
{
    return PremierLancement::textes(langueDe(langue));
}

QVariantMap TextesFenetres::aPropos(int langue) const
{
    const Language choisie = langueDe(langue);
    return {
        {u"titre"_s, FenetreAPropos::titre(choisie)},
        {u"description"_s, FenetreAPropos::description(choisie)},
        {u"version"_s, InfosBundle::version(InfosBundle::principales(), choisie)},
    };
}

} // namespace Ilvaren::Ecrans
