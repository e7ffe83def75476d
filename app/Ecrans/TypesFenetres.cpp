/*
 * Backs the QML side of the windows. The two create functions give every engine the process-wide
 * shared objects, kept under C++ ownership, and TextesFenetres turns QML's integer into a Language
 * before building the welcome and about texts.
 */
#include "TypesFenetres.h"

#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "InfosBundle.h"
#include "ReglagesActions.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;

namespace Ilvaren::Ecrans {

namespace {

// A language as QML passes it; an unknown value reads as French, as everywhere.
Language langueDe(int valeur)
{
    // Compares the integer with each language's underlying value; a value matching none, such as
    // -1, falls through to French.
    for (const Language langue : toutesLesLangues) {
        if (static_cast<int>(langue) == valeur)
            return langue;
    }
    return Language::fr;
}

} // namespace

MisesAJour *MisesAJourQml::create(QQmlEngine *, QJSEngine *)
{
    MisesAJour &misesAJour = MisesAJour::partage();
    // A singleton's create result is otherwise owned by the QML engine, which would delete the
    // shared object along with itself.
    QJSEngine::setObjectOwnership(&misesAJour, QJSEngine::CppOwnership);
    return &misesAJour;
}

MenuPrincipal::BarreMenus *BarreMenusQml::create(QQmlEngine *, QJSEngine *)
{
    MenuPrincipal::BarreMenus &barre = MenuPrincipal::BarreMenus::partage();
    // Same reason: the menu bar is shared and must outlive any engine.
    QJSEngine::setObjectOwnership(&barre, QJSEngine::CppOwnership);
    return &barre;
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
        {u"version"_s, ReglagesActions::version(InfosBundle::principales(), choisie)},
    };
}

} // namespace Ilvaren::Ecrans
