/*
 * Builds the application's QML windows on one lazily made engine. Each window is the CadreFenetre
 * frame created with the description's properties, then given a close filter, the activation
 * policy's flags and a centred position. The Fermeture filter turns every close into a hide plus a
 * callback, so the caller's unique_ptr keeps a live window it can show again. suivrePolitique
 * reapplies the flags at each policy change for as long as the window exists.
 */
#include "FenetresQml.h"

#include "BarreDesTaches.h"
#include "MoteurQml.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// Keeps a window through its closing: it is hidden, never destroyed, and the controller told.
class Fermeture : public QObject
{
public:
    // Parented to the window, the filter is deleted with it.
    Fermeture(QWindow *fenetre, std::function<void()> fermee)
        : QObject(fenetre)
        , m_fermee(std::move(fermee))
    {
        fenetre->installEventFilter(this);
    }

    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        // Other events pass on; returning true below stops the close itself, so the window is only
        // hidden.
        if (evenement->type() != QEvent::Close)
            return false;
        auto *const fenetre = static_cast<QWindow *>(objet);
        const bool visible = fenetre->isVisible();
        fenetre->hide();
        // The callback runs only when the window was shown, so closing an already hidden window
        // does not report again.
        if (visible && m_fermee)
            m_fermee();
        return true;
    }

private:
    std::function<void()> m_fermee;
};

void centrer(QWindow &fenetre)
{
    // A window not yet on a screen falls back to the primary one; with neither, the position stays
    // as it is.
    QScreen *const ecran = fenetre.screen() ? fenetre.screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect zone = ecran->availableGeometry();
    // For example an available area of 1920x1080 at the origin has its centre at (959, 539), so a
    // 360x200 window lands at (779, 439).
    fenetre.setPosition(zone.center() - QPoint(fenetre.width() / 2, fenetre.height() / 2));
}

} // namespace

FenetresQml::FenetresQml(Activation &activation, std::function<void(QQmlEngine &)> equiper)
    : m_activation(activation)
    , m_equiper(std::move(equiper))
{
}

FenetresQml::~FenetresQml() = default;

QQmlEngine &FenetresQml::moteur()
{
    // The engine is made on the first call only, and equiper runs once on it after the shared
    // configuration.
    if (!m_moteur) {
        m_moteur = std::make_unique<QQmlEngine>();
        configurerMoteurQml(*m_moteur);
        if (m_equiper)
            m_equiper(*m_moteur);
    }
    return *m_moteur;
}

std::unique_ptr<QQuickWindow> FenetresQml::construire(const Description &description, std::function<void()> fermee)
{
    QQmlComponent composant(&moteur(), QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Fenetres/CadreFenetre.qml"_s));
    // Qt 6.4 makes nothing of a component in error but a crash.
    if (!composant.isReady()) {
        qWarning("Ilvaren : cadre de fenêtre impossible à charger : %s", qPrintable(composant.errorString()));
        return nullptr;
    }
    QVariantMap proprietes{
        {u"contenu"_s, description.contenu},
        {u"proprietes"_s, description.proprietes},
        {u"taille"_s, description.taille},
        {u"miniaturisable"_s, description.miniaturisable},
        {u"minimum"_s, description.minimum},
        {u"title"_s, description.titre},
    };
    // Owned by objet until it proves to be a window, so an object of another type is deleted on
    // return.
    std::unique_ptr<QObject> objet(composant.createWithInitialProperties(proprietes));
    auto *const fenetre = qobject_cast<QQuickWindow *>(objet.get());
    if (!fenetre) {
        qWarning("Ilvaren : fenêtre %s impossible à construire : %s", qPrintable(description.contenu.toString()),
                 qPrintable(composant.errorString()));
        return nullptr;
    }
    objet.release();
    new Fermeture(fenetre, std::move(fermee));
    suivrePolitique(*fenetre, m_activation);
    centrer(*fenetre);
    return std::unique_ptr<QQuickWindow>(fenetre);
}

Qt::WindowFlags FenetresQml::drapeaux(Qt::WindowFlags actuels, Activation::Politique politique)
{
    const Qt::WindowType type =
        politique == Activation::Politique::reguliere ? Qt::Window : Qt::Tool;
    // Clearing the type mask first matters because Qt::Tool shares bits with Qt::Window; for
    // example Window with StaysOnTopHint under an accessory policy becomes Tool with
    // StaysOnTopHint.
    return (actuels & ~Qt::WindowType_Mask) | type;
}

void FenetresQml::suivrePolitique(QWindow &fenetre, Activation &activation)
{
    const auto appliquer = [fenetre = &fenetre, activation = &activation] {
        const Activation::Politique politique = activation->politique();
        const bool dehors = politique != Activation::Politique::reguliere;
        const Qt::WindowFlags voulus = drapeaux(fenetre->flags(), politique);
        // With the flags already right, only the task bar hints are reapplied.
        if (voulus == fenetre->flags()) {
            BarreDesTaches::suivre(*fenetre, dehors);
            return;
        }
        // A window manager reads the type when the window is mapped: a shown window is mapped
        // again with its new type, and asked again for the task bar's hints, which a window
        // manager may drop from a window it maps again.
        const bool visible = fenetre->isVisible();
        if (visible)
            fenetre->hide();
        BarreDesTaches::suivre(*fenetre, dehors);
        fenetre->setFlags(voulus);
        if (visible) {
            fenetre->show();
            BarreDesTaches::suivre(*fenetre, dehors);
        }
    };
    appliquer();
    // The window is the connection's context, so the connection ends when the window is destroyed.
    QObject::connect(&activation, &Activation::politiqueChanged, &fenetre, appliquer);
}

} // namespace Ilvaren
