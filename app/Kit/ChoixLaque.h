#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace Ilvaren {

namespace SelecteurLaque {

// One offered value and its text.
struct Choix {
    QVariant valeur;
    QString texte;
};

// The text of the first pair whose value equals the selection; empty when none does.
QString texteChoisi(const QList<Choix> &choix, const QVariant &selection);

// The pairs as QML gives them: a list of objects with "valeur" and "texte".
QList<Choix> depuisQml(const QVariantList &liste);

} // namespace SelecteurLaque

namespace ChoixPucesLaque {

// The rank of the first chip whose identifier equals the selection.
std::optional<qsizetype> rangChoisi(const QVariantList &identifiants, const QVariant &selection);

// The strip bounces only when its chips are wider than it.
constexpr bool rebondit(double largeurContenu, double largeurVue)
{
    return largeurContenu > largeurVue;
}

// The scroll offset that puts a chip in the middle of the strip, kept within the content.
double defilementCentre(double xPuce, double largeurPuce, double largeurVue, double largeurContenu);

} // namespace ChoixPucesLaque

} // namespace Ilvaren
