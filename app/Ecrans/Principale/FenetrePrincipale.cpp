/*
 * Builds the main window on its first show and keeps its frame between launches. montrer hands
 * FenetreEcran a callback that prepares the models and the window once. construire restores the
 * saved frame and attaches an Enregistreur. The Enregistreur writes the window's geometry to the
 * settings a moment after it stops moving or resizing, and at once when the window hides.
 */
#include "FenetrePrincipale.h"

#include "FenetreEcran.h"
#include "ModeleApps.h"
#include "ModeleTableau.h"
#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// Saves the window's frame a moment after it stops moving, and when it hides.
class Enregistreur : public QObject
{
public:
    // Parented to the window, so it is destroyed along with the window it watches.
    Enregistreur(QWindow *fenetre, QSettings *cadres)
        : QObject(fenetre)
        , m_fenetre(fenetre)
        , m_cadres(cadres)
    {
        m_attente.setSingleShot(true);
        // Each move or resize restarts this single-shot timer, so a drag saves once, 400 ms after
        // its last change.
        m_attente.setInterval(400);
        connect(&m_attente, &QTimer::timeout, this, &Enregistreur::enregistrer);
        for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                                  &QWindow::heightChanged})
            connect(fenetre, signal, this, [this] {
                // Changes while the window is hidden don't start the timer, because hiding has
                // already saved the frame.
                if (m_fenetre->isVisible())
                    m_attente.start();
            });
        connect(fenetre, &QWindow::visibleChanged, this, [this](bool visible) {
            // Saving on hide also stops any pending timer, so the same frame isn't written twice.
            if (!visible)
                enregistrer();
        });
    }

private:
    void enregistrer()
    {
        m_attente.stop();
        // The settings are held through QPointer, so nothing is written once they are destroyed.
        if (m_cadres)
            m_cadres->setValue(CadrePrincipal::nom, m_fenetre->geometry());
    }

    QWindow *m_fenetre;
    QPointer<QSettings> m_cadres;
    QTimer m_attente;
};

} // namespace

FenetrePrincipale::FenetrePrincipale(Tessolin::VaviVaVidStore &store, QSettings *cadres,
                                     const ServicesLignes &services, FabriqueFenetres &fenetres,
                                     ActionsApplication &application, ModeLancement mode, QObject *parent)
    : QObject(parent)
    , mode(mode)
    , m_store(store)
    , m_cadres(cadres)
    , m_services(services)
    , m_fenetres(fenetres)
    , m_application(application)
{
}

FenetrePrincipale::~FenetrePrincipale() = default;

void FenetrePrincipale::montrer()
{
    FenetreEcran::montrer(mode, [this]() -> QWindow * {
        preparer();
        return m_fenetre.get();
    });
}

void FenetrePrincipale::preparer()
{
    // Once built, the window is reused on later shows.
    if (m_fenetre)
        return;
    // The models are made only once, even when a failed build is tried again on a later show.
    if (!m_tableau) {
        m_source = std::make_unique<ModeleApps>(&m_store, m_services);
        m_tableau = std::make_unique<ModeleTableau>(&m_store, m_source.get(), m_services.reglages, m_application);
    }
    m_fenetre = construire();
}

std::unique_ptr<QQuickWindow> FenetrePrincipale::construire()
{
    QSettings *const cadres = m_cadres;
    auto fenetre = m_fenetres.construire(
        {
            .contenu = QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Principale/TableauApps.qml"_s),
            .proprietes = {{u"modele"_s, QVariant::fromValue<QObject *>(m_tableau.get())}},
            .taille = CadrePrincipal::taille,
            .titre = u"Ilvaren"_s,
            .miniaturisable = true,
            .minimum = CadrePrincipal::minimum,
        },
        {});
    // Without a window or settings there is nothing to restore or save, and the window keeps the
    // factory's size.
    if (!fenetre || !cadres)
        return fenetre;
    const QList<QRect> zones = CadrePrincipal::zonesEcrans();
    const auto cadre = CadrePrincipal::restaurer(cadres->value(CadrePrincipal::nom), zones,
                                                 zones.isEmpty() ? QRect() : zones.first());
    // With no usable frame the geometry is left alone, so the window keeps its default size and
    // placement.
    if (cadre)
        fenetre->setGeometry(*cadre);
    new Enregistreur(fenetre.get(), cadres);
    return fenetre;
}

} // namespace Ilvaren
