#include "IconeBarre.h"

#include "ActionsApplication.h"
#include "ControleurPanneau.h"
#include "PremierPlan.h"
#include "Reglages.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;
using Tessolin::VaviVaVidStore;

namespace Ilvaren {

// --- The badge

namespace {

// The item is 22 points square; its image 18 points, centred.
constexpr qreal coteElement = 22;
constexpr qreal coteImage = 18;
constexpr std::array tailles{16, 22, 24, 32, 44, 48, 64};

const QColor rougeJour(0xFF, 0x3B, 0x30);
const QColor encreClaire(0x1C, 0x1C, 0x1E);
// In points of the 22-point item.
constexpr qreal rayonHalo = 1.25;
const QColor rougeNuit(0xFF, 0x45, 0x3A);

} // namespace

PastilleBarre::PastilleBarre(ElementBarre &element, const Apparence &apparence)
    : m_element(element)
    , m_apparence(apparence)
    , m_texte(texte(0))
{
    redessiner();
}

QString PastilleBarre::texte(int nombre)
{
    return nombre > 99 ? u"99+"_s : QString::number(nombre);
}

int PastilleBarre::largeur(const QString &texte)
{
    return texte.size() <= 1 ? 12 : texte.size() == 2 ? 16 : 20;
}

void PastilleBarre::montrer(int nombre)
{
    if (nombre == m_nombre)
        return;
    m_nombre = nombre;
    m_texte = texte(nombre);
    m_largeur = largeur(m_texte);
    m_visible = nombre != 0;
    redessiner();
}

void PastilleBarre::redessiner()
{
    ++m_dessins;
    m_element.poserIcone(icone(m_texte, m_largeur, m_visible, m_apparence.sombre()));
}

QImage PastilleBarre::dessiner(int cote, const QString &texte, int largeur, bool visible, bool sombre)
{
    QImage image(cote, cote, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const qreal u = cote / coteElement;
    // The panel's colour is nobody's to know: a light panel under a dark appearance, a dark one
    // under a light appearance. The ink keeps a ring of the opposite colour around it, so that
    // the symbol and the badge stand out on white and on black alike.
    const QColor encre = sombre ? QColor(Qt::white) : encreClaire;
    const QColor halo = sombre ? encreClaire : QColor(Qt::white);
    const qreal rayon = std::max(1.0, rayonHalo * u);

    const auto teinte = [cote, u](const QColor &couleur) {
        QImage symbole(cote, cote, QImage::Format_ARGB32_Premultiplied);
        symbole.fill(Qt::transparent);
        QPainter peintre(&symbole);
        peintre.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer rendu(u":/ilvaren/MenuBarIcon.svg"_s);
        const qreal marge = (coteElement - coteImage) / 2 * u;
        rendu.render(&peintre, QRectF(marge, marge, coteImage * u, coteImage * u));
        peintre.setCompositionMode(QPainter::CompositionMode_SourceIn);
        peintre.fillRect(symbole.rect(), couleur);
        return symbole;
    };
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setRenderHint(QPainter::TextAntialiasing);
    const QImage contour = teinte(halo);
    for (int pas = 0; pas < 16; ++pas) {
        const qreal angle = pas * M_PI / 8;
        peintre.drawImage(QPointF(rayon * std::cos(angle), rayon * std::sin(angle)), contour);
    }
    peintre.drawImage(0, 0, teinte(encre));
    if (!visible)
        return image;

    const QRectF pastille(cote - largeur * u, 1 * u, largeur * u, 12 * u);
    QPainterPath bord;
    bord.addRoundedRect(pastille.adjusted(-rayon, -rayon, rayon, rayon), 6 * u + rayon, 6 * u + rayon);
    peintre.fillPath(bord, halo);
    QPainterPath forme;
    forme.addRoundedRect(pastille, 6 * u, 6 * u);
    peintre.fillPath(forme, sombre ? rougeNuit : rougeJour);
    QFont police = QGuiApplication::font();
    police.setPixelSize(std::max(1, qRound(8 * u)));
    police.setBold(true);
    peintre.setFont(police);
    peintre.setPen(Qt::white);
    peintre.drawText(QRectF(pastille.x(), pastille.y() + 1 * u, largeur * u, 10 * u), Qt::AlignCenter, texte);
    return image;
}

QIcon PastilleBarre::icone(const QString &texte, int largeur, bool visible, bool sombre)
{
    QIcon icone;
    for (const int cote : tailles)
        icone.addPixmap(QPixmap::fromImage(dessiner(cote, texte, largeur, visible, sombre)));
    return icone;
}

// --- The item

namespace {

// The popup takes the pointer and the keyboard while open. Wayland grabs only for its own
// popups, which a status item's panel cannot be: there the compositor tells the panel when it
// loses the focus.
void saisir(QWindow &popup, bool saisie)
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    popup.setMouseGrabEnabled(saisie);
    popup.setKeyboardGrabEnabled(saisie);
}

// Closes the popup on a press outside it, on Escape, and when the focus leaves it once it had it:
// to another window of ours (an alert opened from the panel) at once, to another application's
// once it has stayed away a moment. On X, Qt reports the focus gone when the window manager's
// focus comes back late (a loaded machine, the window manager focusing the popup after the
// popup's own grab), and a popup closed then would vanish as it opens.
class FermeturePopup : public QObject
{
public:
    static constexpr std::chrono::milliseconds delaiPerteDuFocus{300};

    FermeturePopup(QQuickWindow *fenetre, std::function<void(bool)> fermer)
        : QObject(fenetre)
        , m_fenetre(fenetre)
        , m_fermer(std::move(fermer))
        , m_perte(new QTimer(this))
    {
        fenetre->installEventFilter(this);
        m_perte->setObjectName(u"perteDuFocus"_s);
        m_perte->setSingleShot(true);
        m_perte->setInterval(delaiPerteDuFocus);
        connect(m_perte, &QTimer::timeout, this, [this] {
            if (m_fenetre->isVisible())
                m_fermer(true);
        });
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (focus == m_fenetre) {
                m_aEuLeFocus = true;
                m_perte->stop();
            } else if (focus && m_fenetre->isVisible()) {
                m_fermer(true);
            } else if (!focus && m_aEuLeFocus) {
                m_perte->start();
            }
        });
    }

    bool eventFilter(QObject *, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::MouseButtonPress: {
            const auto *const souris = static_cast<QMouseEvent *>(evenement);
            if (!QRectF(QPointF(0, 0), m_fenetre->size()).contains(souris->position())) {
                m_fermer(true);
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Escape && !menuOuvert()) {
                m_fermer(false);
                return true;
            }
            return false;
        case QEvent::Close:
            m_fermer(false);
            return true;
        default:
            return false;
        }
    }

private:
    // A menu open in the panel (a row's "…") has the keyboard: Escape closes it alone. Qt Quick
    // puts every open pop-up under its window's overlay.
    bool menuOuvert() const
    {
        for (const QQuickItem *item = m_fenetre->activeFocusItem(); item; item = item->parentItem()) {
            if (item->inherits("QQuickOverlay"))
                return true;
        }
        return false;
    }

    QQuickWindow *m_fenetre;
    std::function<void(bool)> m_fermer;
    QTimer *m_perte;
    bool m_aEuLeFocus = false;
};

} // namespace

IconeBarre::IconeBarre(VaviVaVidStore &store, const ServicesLignes &services, const Apparence &apparence,
                       FabriqueFenetres &fenetres, ActionsApplication &application, ModeLancement mode,
                       QObject *parent)
    : QObject(parent)
    , mode(mode)
    , souris([] { return QCursor::pos(); })
    , m_store(&store)
    , m_services(services)
    , m_apparence(apparence)
    , m_fenetres(fenetres)
    , m_application(application)
{
}

IconeBarre::~IconeBarre()
{
    // A panel reads the services that the owner hands this controller: it goes with it, not at
    // a later turn of the loop, when they may be gone.
    delete m_popover.data();
    for (const QPointer<QQuickWindow> &fermee : std::as_const(m_fermees))
        delete fermee.data();
}

void IconeBarre::installer()
{
    if (!mode.montreALEcran() || m_item || m_retire)
        return;
    m_item = fabriquerElement();
    m_pastille = habiller(m_item.get(), m_apparence);
    QPointer<IconeBarre> garde(this);
    m_item->auClic = [garde] {
        if (garde)
            garde->basculer();
    };
    m_item->auChangement = [garde] {
        if (garde)
            Q_EMIT garde->presenceChangee();
    };
    connect(&m_apparence, &Apparence::changee, this, [this] {
        if (m_pastille)
            m_pastille->redessiner();
    });

    m_minuteur = new QTimer(this);
    m_minuteur->setInterval(periodeRafraichissement);
    connect(m_minuteur, &QTimer::timeout, this, &IconeBarre::rafraichirSiChange);
    m_minuteur->start();
    rafraichirSiChange();
}

std::optional<bool> IconeBarre::presence() const
{
    return m_item ? m_item->montre() : std::nullopt;
}

void IconeBarre::rafraichirSiChange()
{
    if (!m_item || !m_store)
        return;
    const Montre montre{static_cast<int>(m_store->nombreAMettreAJour()), m_services.reglages.language()};
    if (montre == m_montre)
        return;
    m_montre = montre;
    afficher(m_item.get(), m_pastille.get(), montre.nombre, montre.langue);
}

void IconeBarre::retirer()
{
    m_retire = true;
    if (m_popover)
        fermer(m_popover, false);
    if (m_minuteur)
        m_minuteur->stop();
    m_pastille.reset();
    m_item.reset();
}

std::unique_ptr<PastilleBarre> IconeBarre::habiller(ElementBarre *element, const Apparence &apparence)
{
    if (!element)
        return nullptr;
    return std::make_unique<PastilleBarre>(*element, apparence);
}

QString IconeBarre::infobulle(int nombre, Language langue)
{
    // German keeps the English text.
    return choisir(langue, u"Ilvaren. Mises à jour : %1"_s, u"Ilvaren. Updates: %1"_s,
                   u"Ilvaren. Actualizaciones: %1"_s, u"Ilvaren. Updates: %1"_s)
        .arg(nombre);
}

void IconeBarre::rafraichir(ElementBarre *element, PastilleBarre *pastille, const VaviVaVidStore &store,
                            Language langue)
{
    afficher(element, pastille, static_cast<int>(store.nombreAMettreAJour()), langue);
}

void IconeBarre::afficher(ElementBarre *element, PastilleBarre *pastille, int nombre, Language langue)
{
    if (pastille)
        pastille->montrer(nombre);
    if (!element)
        return;
    const QString texte = infobulle(nombre, langue);
    if (element->infobulle() != texte)
        element->poserInfobulle(texte);
    if (element->nomAccessible() != texte)
        element->poserNomAccessible(texte);
}

void IconeBarre::basculer()
{
    if (m_popover && m_popover->isVisible()) {
        fermer(m_popover, false);
        return;
    }
    if (!m_item || !m_store)
        return;
    // The press that closed the popup was on the item: the click that follows is that one.
    if (m_fermeParLui && horloge() - *m_fermeParLui < delaiApresFermeture)
        return;

    QPointer<IconeBarre> garde(this);
    auto fenetre = std::make_shared<QPointer<QQuickWindow>>();
    const auto fermerPopup = [garde, fenetre] {
        if (garde && *fenetre)
            garde->fermer(*fenetre, false);
        else if (*fenetre)
            (*fenetre)->close();
    };
    const auto puis = [garde, fermerPopup](void (ActionsApplication::*ouvrir)()) {
        return [garde, fermerPopup, ouvrir] {
            fermerPopup();
            if (garde)
                std::invoke(ouvrir, garde->m_application);
        };
    };
    ActionsPanneau actions{
        .fermer = fermerPopup,
        .ouvrirFenetre = puis(&ActionsApplication::montrerFenetrePrincipale),
        .ouvrirReglages = puis(&ActionsApplication::montrerReglages),
        .ouvrirAPropos = puis(&ActionsApplication::montrerAPropos),
        // The popup stays: a confirmation may come over it.
        .quitter = [garde] {
            if (garde)
                garde->m_application.quitter();
        },
    };
    std::unique_ptr<QQuickWindow> nouvelle =
        ControleurPanneau::construirePopup(m_fenetres.moteur(), *m_store, m_services, std::move(actions));
    if (!nouvelle)
        return;
    *fenetre = nouvelle.get();
    QQuickWindow *const popup = nouvelle.release();
    new FermeturePopup(popup, [garde, fenetre](bool parLui) {
        if (garde && *fenetre)
            garde->fermer(*fenetre, parLui);
    });

    const QPoint pointeur = positionSouris();
    popup->setPosition(placer(popup->size(), m_item->geometrie(), pointeur));
    PremierPlan::activer(popup, mode);
    popup->show();
    popup->requestActivate();
    saisir(*popup, true);

    if (m_popover) {
        m_popover->deleteLater();
        m_fermees.append(m_popover);
    }
    m_popover = popup;
    ramenerDansLEcran(popup, pointeur);
    QMetaObject::invokeMethod(
        this, [popup = QPointer<QQuickWindow>(popup), pointeur] { ramenerDansLEcran(popup, pointeur); },
        Qt::QueuedConnection);
    Q_EMIT ouvert(popup);
}

void IconeBarre::fermer(QQuickWindow *fenetre, bool parLui)
{
    if (!fenetre || !fenetre->isVisible())
        return;
    if (parLui)
        m_fermeParLui = horloge();
    saisir(*fenetre, false);
    fenetre->hide();
    popoverDidClose(fenetre);
    fenetre->deleteLater();
    m_fermees.removeIf([](const QPointer<QQuickWindow> &autre) { return autre.isNull(); });
    m_fermees.append(fenetre);
}

void IconeBarre::popoverDidClose(QQuickWindow *fenetre)
{
    if (m_popover == fenetre)
        m_popover = nullptr;
}

QPoint IconeBarre::positionSouris() const
{
    return souris ? souris() : QCursor::pos();
}

// --- Keeping the popup on screen

std::optional<QRectF> IconeBarre::visibleDuClic(QPointF point, const QList<EcranBarre> &ecrans)
{
    for (const EcranBarre &ecran : ecrans) {
        const QRectF &cadre = ecran.cadre;
        if (point.x() >= cadre.left() && point.x() < cadre.right() && point.y() > cadre.top()
            && point.y() <= cadre.bottom())
            return ecran.visible;
    }
    return std::nullopt;
}

std::optional<QRectF> IconeBarre::cadreDansLEcran(QRectF cadre, QRectF visible)
{
    // Here top() is the minimum y, the bottom edge of a frame whose y grows upwards.
    if (visible.contains(cadre))
        return std::nullopt;
    qreal x = cadre.x();
    qreal y = cadre.y();
    if (cadre.right() > visible.right())
        x = visible.right() - cadre.width();
    if (x < visible.left())
        x = visible.left();
    if (cadre.top() < visible.top())
        y = visible.top();
    if (y + cadre.height() > visible.bottom())
        y = visible.bottom() - cadre.height();
    return QRectF(x, y, cadre.width(), cadre.height());
}

QRectF IconeBarre::retourner(const QRectF &rect)
{
    return QRectF(rect.x(), -rect.y() - rect.height(), rect.width(), rect.height());
}

void IconeBarre::ramenerDansLEcran(QWindow *fenetre, QPoint souris)
{
    if (!fenetre || !fenetre->isVisible())
        return;
    QList<EcranBarre> ecrans;
    for (QScreen *const ecran : QGuiApplication::screens())
        ecrans.append({retourner(ecran->geometry()), retourner(ecran->availableGeometry())});
    // A pixel of Qt's is the unit square below and right of its point.
    const std::optional<QRectF> visible = visibleDuClic(QPointF(souris.x(), -souris.y()), ecrans);
    if (!visible)
        return;
    const std::optional<QRectF> deplace = cadreDansLEcran(retourner(QRectF(fenetre->geometry())), *visible);
    if (deplace)
        fenetre->setPosition(retourner(*deplace).topLeft().toPoint());
}

QPoint IconeBarre::placer(QSize taille, QRect item, QPoint souris)
{
    const QRect ancre = item.isValid() ? item : QRect(souris, QSize(1, 1));
    const int x = ancre.center().x() - taille.width() / 2;
    int y = ancre.bottom() + 1 + 4;
    const QScreen *const ecran = QGuiApplication::screenAt(ancre.center());
    if (ecran && y + taille.height() > ecran->availableGeometry().bottom() + 1
        && ancre.top() - 4 - taille.height() >= ecran->availableGeometry().top())
        y = ancre.top() - 4 - taille.height();
    return {x, y};
}

} // namespace Ilvaren
