/*
 * Builds the about window on demand and keeps that one window for the object's life. montrer()
 * passes FenetreEcran::montrer the run mode and a callback that calls preparer() and returns the
 * window. preparer() builds the window from the factory only the first time, and always retitles
 * it, so a language change made since the last show reaches the title.
 */
#include "FenetreAPropos.h"

#include "FenetreEcran.h"
#include "Reglages.h"

#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren {

FenetreAPropos::FenetreAPropos(const AppSettings &reglages, FabriqueFenetres &fenetres, ModeLancement mode,
                               QObject *parent)
    : QObject(parent)
    , mode(mode)
    , m_reglages(reglages)
    , m_fenetres(fenetres)
{
}

FenetreAPropos::~FenetreAPropos() = default;

QString FenetreAPropos::titre(Language langue)
{
    return choisir(langue, u"À propos d'Ilvaren"_s, u"About Ilvaren"_s, u"Acerca de Ilvaren"_s, u"Über Ilvaren"_s);
}

QString FenetreAPropos::description(Language langue)
{
    return choisir(langue, u"Les mises à jour de vos apps, depuis la barre des menus."_s,
                   u"Your apps' updates, from the menu bar."_s,
                   u"Las actualizaciones de sus apps, desde la barra de menús."_s,
                   u"Die Updates Ihrer Apps, direkt aus der Menüleiste."_s);
}

void FenetreAPropos::montrer()
{
    // The window is built only inside this callback, which is handed over together with the mode,
    // so building waits until the callback is actually called.
    FenetreEcran::montrer(mode, [this]() -> QWindow * {
        preparer();
        return m_fenetre.get();
    });
}

void FenetreAPropos::preparer()
{
    if (!m_fenetre) {
        // The window is built with no close callback (the empty second argument), and is then kept
        // in m_fenetre for reuse.
        m_fenetre = m_fenetres.construire(
            {
                .contenu = QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Fenetres/VueAPropos.qml"_s),
                .proprietes = {},
                .taille = QSize(360, 380),
                .titre = titre(m_reglages.language()),
                .miniaturisable = false,
            },
            {});
    }
    // This runs even right after construction, which has just set the title. For a window kept
    // from an earlier show, it brings the title up to the current language.
    retitrer();
}

void FenetreAPropos::retitrer()
{
    if (m_fenetre)
        m_fenetre->setTitle(titre(m_reglages.language()));
}

} // namespace Ilvaren
