/*
 * Builds a QPalette for one scheme from the Theme and Laque colours; the night branch is taken
 * only for Schema::sombre, so Schema::aucun yields the light palette.
 */
#include "PaletteBureau.h"

namespace Ilvaren {

QPalette paletteBureau(Schema schema)
{
    const bool nuit = schema == Schema::sombre;
    const QColor fond = Theme::panel.resoudre(schema);
    const QColor base = Theme::night.resoudre(schema);
    const QColor trait = Theme::panelStroke.resoudre(schema);
    const QColor encre = Laque::encre.resoudre(schema);
    const QColor secondaire = Laque::secondaire.resoudre(schema);
    const QColor accent = Laque::accent.resoudre(schema);

    QPalette palette;
    const auto poser = [&palette](QPalette::ColorRole role, const QColor &couleur) {
        // QPalette::All sets every colour group at once, so the disabled overrides at the end must
        // come after these calls or they would be overwritten.
        palette.setColor(QPalette::All, role, couleur);
    };
    poser(QPalette::Window, fond);
    poser(QPalette::WindowText, encre);
    poser(QPalette::Base, base);
    poser(QPalette::AlternateBase, base);
    poser(QPalette::Text, encre);
    poser(QPalette::BrightText, encre);
    poser(QPalette::PlaceholderText, secondaire);
    // By night buttons take the stroke colour, by day the base.
    poser(QPalette::Button, nuit ? trait : base);
    poser(QPalette::ButtonText, encre);
    // The bevels and frames of the buttons, around the panel's outline.
    poser(QPalette::Light, nuit ? trait.lighter(140) : fond);
    poser(QPalette::Midlight, nuit ? trait.lighter(120) : base);
    poser(QPalette::Mid, trait);
    poser(QPalette::Dark, nuit ? base : trait.darker(120));
    // Night shadows are plain black; day shadows are the stroke darkened by darker(160), deeper
    // than Dark's darker(120).
    poser(QPalette::Shadow, nuit ? QColor(Qt::black) : trait.darker(160));
    poser(QPalette::Highlight, accent);
    // The light accent of the night carries the dark base; the deep accent of the day, white.
    poser(QPalette::HighlightedText, nuit ? base : QColor(Qt::white));
    poser(QPalette::Link, accent);
    poser(QPalette::LinkVisited, accent);
    poser(QPalette::ToolTipBase, fond);
    poser(QPalette::ToolTipText, encre);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondaire);
    return palette;
}

} // namespace Ilvaren
