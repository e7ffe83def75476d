#pragma once

#include "Apparence.h"
#include "ElementBarre.h"
#include "FabriqueFenetres.h"
#include "L10n.h"
#include "ModeLancement.h"
#include "ModeleApps.h"

#include "Store/VaviVaVidStore.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWindow;

namespace Ilvaren {

class ActionsApplication;

// The count badge of the status item, painted into its icon: red, in the top-right corner of
// the icon, growing leftwards.
class PastilleBarre
{
public:
    // The hidden badge on `element`'s icon, which it draws at once, for the panel's appearance.
    PastilleBarre(ElementBarre &element, const Apparence &apparence);

    // Nothing is drawn again for the count already shown; the first count always is.
    void montrer(int nombre);
    // Draws the icon again as it is, for another appearance.
    void redessiner();

    int nombre() const noexcept { return m_nombre; }
    const QString &texte() const noexcept [[clang::lifetimebound]] { return m_texte; }
    // In points of an 18-point icon on a 22-point item.
    int largeur() const noexcept { return m_largeur; }
    bool visible() const noexcept { return m_visible; }
    // How many times the icon was drawn.
    int dessins() const noexcept { return m_dessins; }

    // "99+" above 99.
    static QString texte(int nombre);
    // 12 points for one character, 16 for two, 20 for three.
    static int largeur(const QString &texte);
    // The item's icon, `cote` pixels square, in the ink of a dark or a light appearance ringed
    // with the other one.
    static QImage dessiner(int cote, const QString &texte, int largeur, bool visible, bool sombre);
    static QIcon icone(const QString &texte, int largeur, bool visible, bool sombre);

private:
    ElementBarre &m_element;
    const Apparence &m_apparence;
    int m_nombre = -1;
    QString m_texte;
    int m_largeur = 12;
    bool m_visible = false;
    int m_dessins = 0;
};

// A screen in the manner of the rules below: its frame and its visible frame.
struct EcranBarre {
    QRectF cadre;
    QRectF visible;
};

namespace Tests {
class AccesBarre;
}

// The status item and its popup panel. One per run, the application owner's; the application
// delegate calls installer() once the store has started.
class IconeBarre : public QObject
{
    Q_OBJECT

public:
    // How long after the popup closed itself a click on the item is taken for the click that
    // closed it.
    static constexpr std::chrono::milliseconds delaiApresFermeture{300};
    // The badge and the tooltip poll the store: the refresh at installation and this timer are
    // their only way of following it, by design, so they may lag it by up to 5 s. A tick with
    // nothing new reads the store's kept count and the kept language and writes nothing.
    static constexpr std::chrono::milliseconds periodeRafraichissement{5000};

    // Over `store`; its panel's rows read `services`, its popup is a window of `fenetres`, its
    // icon follows `apparence`, its buttons ask `application` for the windows and for quitting.
    // Nothing is shown in a run that shows nothing on screen (`mode`).
    IconeBarre(Tessolin::VaviVaVidStore &store, const ServicesLignes &services, const Apparence &apparence,
               FabriqueFenetres &fenetres, ActionsApplication &application, ModeLancement mode,
               QObject *parent = nullptr);
    ~IconeBarre() override;

    // The outside; tests give theirs.
    std::function<std::unique_ptr<ElementBarre>()> fabriquerElement = [] {
        return std::make_unique<ElementBarreSysteme>();
    };
    ModeLancement mode;
    std::function<std::chrono::steady_clock::time_point()> horloge = [] { return std::chrono::steady_clock::now(); };
    std::function<QPoint()> souris;

    // Once, and never in a run that shows nothing on screen: the item, its badge, the refresh every
    // 5 s and one now.
    void installer();
    // For an application on its way out: the popup closes and the item goes, for good.
    void retirer();
    // The item's click: closes the popup when it is shown, otherwise opens a new one with a
    // new panel, unless the popup has just closed itself.
    void basculer();
    // Forgets the popup that closed, unless a newer one was built since.
    void popoverDidClose(QQuickWindow *fenetre);

    // Whether the desktop has somewhere to show the item; nothing before it is installed or
    // while that is not known yet.
    std::optional<bool> presence() const;
    Tessolin::VaviVaVidStore &store() const noexcept { return *m_store; }

    // The item dressed with its icon; its new badge.
    static std::unique_ptr<PastilleBarre> habiller(ElementBarre *element, const Apparence &apparence);
    static QString infobulle(int nombre, Language langue);
    // The badge, the tooltip and the accessible name in a language; neither text is written when
    // unchanged.
    static void rafraichir(ElementBarre *element, PastilleBarre *pastille, const Tessolin::VaviVaVidStore &store,
                           Language langue);

    // Rules over rectangles whose y grows upwards, as the Mac's screens have them.
    // The visible frame of the first screen whose frame holds the point (the top edge in, the
    // bottom edge out).
    static std::optional<QRectF> visibleDuClic(QPointF point, const QList<EcranBarre> &ecrans);
    // Nothing when the frame lies inside the visible one; else the frame moved inside it, its
    // left edge, then its top edge, winning when it does not fit.
    static std::optional<QRectF> cadreDansLEcran(QRectF cadre, QRectF visible);
    // Between Qt's screen coordinates (y grows downwards) and those of the rules; its own inverse.
    static QRectF retourner(const QRectF &rect);
    // Moves the window inside the available area of the screen under `souris`.
    static void ramenerDansLEcran(QWindow *fenetre, QPoint souris);
    // Where the popup of `taille` opens: centred under the item, or over it when there is no
    // room below; the pointer stands for an item whose place the desktop does not tell.
    static QPoint placer(QSize taille, QRect item, QPoint souris);

Q_SIGNALS:
    // A popup was built and shown.
    void ouvert(QQuickWindow *fenetre);
    void presenceChangee();

private:
    friend class Tests::AccesBarre;

    static void afficher(ElementBarre *element, PastilleBarre *pastille, int nombre, Language langue);
    void rafraichirSiChange();
    void fermer(QQuickWindow *fenetre, bool parLui);
    QPoint positionSouris() const;

    QPointer<Tessolin::VaviVaVidStore> m_store;
    ServicesLignes m_services;
    const Apparence &m_apparence;
    FabriqueFenetres &m_fenetres;
    ActionsApplication &m_application;
    std::unique_ptr<ElementBarre> m_item;
    std::unique_ptr<PastilleBarre> m_pastille;
    QPointer<QQuickWindow> m_popover;
    // Closed panels waiting for the loop to delete them.
    QList<QPointer<QQuickWindow>> m_fermees;
    QTimer *m_minuteur = nullptr;
    struct Montre {
        int nombre;
        Language langue;
        bool operator==(const Montre &) const = default;
    };
    std::optional<Montre> m_montre;
    bool m_retire = false;
    std::optional<std::chrono::steady_clock::time_point> m_fermeParLui;
};

} // namespace Ilvaren
