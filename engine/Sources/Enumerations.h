#pragma once

#include "Plateforme/NomsDeCas.h"

#include <QHashFunctions>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>
#include <type_traits>

// The engine's enumerations without payload, on one meta-object: the screens read their cases
// by name, and their raw texts are the case names as the meta-enum spells them.
namespace Tessolin {

Q_NAMESPACE
// Some names are cases of two enumerations (inconnue, gereeAilleurs, setapp): QML reaches each
// through its enumeration's name.
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// How an application is updated.
enum class FamilleApp { appStore, homebrew, sparkle, microsoft, electron, gereeAilleurs, autre };
Q_ENUM_NS(FamilleApp)

// Who updates an application of the family `gereeAilleurs`.
enum class Gestionnaire { creativeCloud, setapp, lApp };
Q_ENUM_NS(Gestionnaire)

// The "Auto" state of one application.
enum class EtatAuto { actif, inactif, regleDansLApp, indisponible };
Q_ENUM_NS(EtatAuto)

enum class StatutApp { aJour, miseAJour, inconnue, ignoree, gereeAilleurs };
Q_ENUM_NS(StatutApp)

// The filters of the application list, in the order of the filter chips.
enum class FiltreApps { toutes, aMettreAJour, enAuto, ignorees, gereesAilleurs, inconnue };
Q_ENUM_NS(FiltreApps)

// The raw text of a case of any of the engine's enumerations, nested ones included.
template<class E>
    requires std::is_enum_v<E>
QString nom(E cas)
{
    return Plateforme::nomDuCas(cas);
}

// Every case, in declaration order.
template<class E>
    requires std::is_enum_v<E>
QList<E> allCases()
{
    return Plateforme::tousLesCas<E>();
}

inline std::optional<FamilleApp> familleDepuisNom(QStringView texte)
{
    return Plateforme::casDepuisNom<FamilleApp>(texte);
}

inline std::optional<Gestionnaire> gestionnaireDepuisNom(QStringView texte)
{
    return Plateforme::casDepuisNom<Gestionnaire>(texte);
}

inline std::optional<FiltreApps> filtreDepuisNom(QStringView texte)
{
    return Plateforme::casDepuisNom<FiltreApps>(texte);
}

inline size_t qHash(FamilleApp cas, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(cas), graine);
}

inline size_t qHash(Gestionnaire cas, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(cas), graine);
}

inline size_t qHash(EtatAuto cas, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(cas), graine);
}

inline size_t qHash(StatutApp cas, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(cas), graine);
}

inline size_t qHash(FiltreApps cas, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(cas), graine);
}

} // namespace Tessolin
