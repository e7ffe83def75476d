/*
 * Finds which offered choice matches the current selection for two QML pickers, a list of value
 * and text pairs and a strip of chips, and works out the scroll offset that centres a chip. Values
 * are matched with QVariant::compare, so 2 and 2.0 count as the same choice. depuisQml turns the
 * list of maps QML hands in into Choix pairs, which texteChoisi then searches.
 */
#include "ChoixLaque.h"

#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// QML hands numbers as doubles where the screens may have given integers: values compare by
// what they hold, not by their type.
bool memeValeur(const QVariant &a, const QVariant &b)
{
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

} // namespace

QString SelecteurLaque::texteChoisi(const QList<Choix> &choix, const QVariant &selection)
{
    const auto trouve = std::find_if(choix.cbegin(), choix.cend(),
                                     [&](const Choix &c) { return memeValeur(c.valeur, selection); });
    return trouve == choix.cend() ? QString() : trouve->texte;
}

QList<SelecteurLaque::Choix> SelecteurLaque::depuisQml(const QVariantList &liste)
{
    QList<Choix> choix;
    choix.reserve(liste.size());
    for (const QVariant &element : liste) {
        const QVariantMap paire = element.toMap();
        choix.append({paire.value(u"valeur"_s), paire.value(u"texte"_s).toString()});
    }
    return choix;
}

std::optional<qsizetype> ChoixPucesLaque::rangChoisi(const QVariantList &identifiants, const QVariant &selection)
{
    for (qsizetype i = 0; i < identifiants.size(); ++i) {
        if (memeValeur(identifiants.at(i), selection))
            return i;
    }
    return std::nullopt;
}

double ChoixPucesLaque::defilementCentre(double xPuce, double largeurPuce, double largeurVue, double largeurContenu)
{
    // Content narrower than the view gives a maximum of 0, so the strip never scrolls.
    const double maximum = std::max(0.0, largeurContenu - largeurVue);
    // Chip at 300, width 80, view 200, content 400: 300 + 40 − 100 = 240, clamped to the maximum
    // of 200.
    return std::clamp(xPuce + largeurPuce / 2 - largeurVue / 2, 0.0, maximum);
}

} // namespace Ilvaren
