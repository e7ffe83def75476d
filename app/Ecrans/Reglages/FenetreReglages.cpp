/*
 * Builds the settings window on demand and steers its view through the ChoixRubrique counters that
 * the view and its model watch. montrer gives FenetreEcran a factory, which calls preparer and
 * then starts following returns to the application. preparer makes the ModeleReglages and the
 * window only once; later calls just retitle the window. Every call then counts an opening and
 * selects a section. The connection to applicationStateChanged lasts from that follow until
 * windowWillClose or destruction, and each activation in between counts a re-reading of the login
 * item.
 */
#include "FenetreReglages.h"

#include "ActionsApplication.h"
#include "FenetreEcran.h"
#include "Reglages.h"
#include "ModeleReglages.h"

#include <QGuiApplication>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren {

QString nom(RubriqueReglages rubrique)
{
    // Any section other than misesAJour is named "general". The names match the enum cases, so
    // rubriqueDepuisNom maps them back exactly.
    return rubrique == RubriqueReglages::misesAJour ? u"misesAJour"_s : u"general"_s;
}

std::optional<RubriqueReglages> rubriqueDepuisNom(QStringView texte)
{
    // Compares the text against each case's name in turn, so any other text, including a
    // differently cased one, gives nullopt.
    for (const RubriqueReglages rubrique : {RubriqueReglages::general, RubriqueReglages::misesAJour}) {
        if (texte == nom(rubrique))
            return rubrique;
    }
    return std::nullopt;
}

void ChoixRubrique::aller(RubriqueReglages rubrique)
{
    // cibleChanged fires only on a real change, but jeton grows on every call. Asking twice for
    // the same section therefore still makes the view scroll there again.
    if (rubrique != m_cible) {
        m_cible = rubrique;
        Q_EMIT cibleChanged();
    }
    ++m_jeton;
    Q_EMIT jetonChanged();
}

void ChoixRubrique::compterOuverture()
{
    ++m_ouvertures;
    Q_EMIT ouverturesChanged();
}

void ChoixRubrique::compterRelecture()
{
    ++m_relectures;
    Q_EMIT relecturesChanged();
}

FenetreReglages::FenetreReglages(AppSettings &reglages, Tessolin::VaviVaVidStore &store, MisesAJourIlvaren &misesAJour,
                                 GestionnairesAdresses &gestionnaires, std::optional<QVariantMap> infos,
                                 ServicesFenetres services, FabriqueFenetres &fenetres,
                                 ActionsApplication &application, QObject *parent)
    : QObject(parent)
    , m_reglages(reglages)
    , m_store(store)
    , m_misesAJour(misesAJour)
    , m_gestionnaires(gestionnaires)
    , m_infos(std::move(infos))
    , m_services(std::move(services))
    , m_fenetres(fenetres)
    , m_application(application)
{
}

FenetreReglages::~FenetreReglages()
{
    // Drops the activation handler, so that it cannot reach this object once it is gone.
    disconnect(m_retour);
}

QString FenetreReglages::titre(Language langue)
{
    return choisir(langue, u"Réglages"_s, u"Settings"_s, u"Ajustes"_s, u"Einstellungen"_s);
}

void FenetreReglages::montrer(RubriqueReglages rubrique)
{
    // The factory runs only if FenetreEcran shows a window in this mode. Preparing and following
    // both happen inside it, so a run that shows nothing does neither.
    FenetreEcran::montrer(m_services.mode, [this, rubrique]() -> QWindow * {
        preparer(rubrique);
        suivreLeRetour(qGuiApp, m_services.mode);
        return m_fenetre.get();
    });
}

void FenetreReglages::preparer(RubriqueReglages rubrique)
{
    if (!m_fenetre) {
        // Both the model's language callback and the window's close callback hold a QPointer, so
        // either one does nothing once this object is destroyed.
        m_vue = std::make_unique<ModeleReglages>(choix, m_reglages, m_store, m_misesAJour, m_gestionnaires, m_infos,
                                               [reglages = QPointer(this)] {
                                                   if (reglages)
                                                       reglages->langueChoisie();
                                               },
                                               m_services);
        m_fenetre = m_fenetres.construire(
            {
                .contenu = QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Reglages/ReglagesView.qml"_s),
                .proprietes = {{u"modele"_s, QVariant::fromValue<QObject *>(m_vue.get())}},
                .taille = QSize(520, 680),
                .titre = titre(m_reglages.language()),
                .miniaturisable = true,
            },
            [reglages = QPointer(this)] {
                if (reglages)
                    reglages->windowWillClose();
            });
    } else {
        // An existing window keeps its contents and model. Only its title is refreshed, to follow
        // a language chosen since the last show.
        m_fenetre->setTitle(titre(m_reglages.language()));
    }
    // The opening is counted on every show, not only the first. Through ouverturesChanged this
    // makes the model read the login item again each time the window appears.
    choix.compterOuverture();
    choix.aller(rubrique);
}

void FenetreReglages::suivreLeRetour(QGuiApplication *centre, ModeLancement mode)
{
    // A connection already in place means a follow is running, so this return keeps a single
    // handler.
    if (!mode.montreALEcran() || m_retour || !centre)
        return;
    // The source is remembered so that windowWillClose can tell whether a follow was started.
    m_centreRetour = centre;
    m_retour = connect(centre, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState etat) {
        if (etat == Qt::ApplicationActive)
            choix.compterRelecture();
    });
}

void FenetreReglages::windowWillClose()
{
    // Disconnects only if a follow was started, but resets the state either way, so the next show
    // can follow again.
    if (m_centreRetour)
        disconnect(m_retour);
    m_retour = {};
    m_centreRetour = nullptr;
}

void FenetreReglages::langueChoisie()
{
    if (m_fenetre)
        m_fenetre->setTitle(titre(m_reglages.language()));
    // The window is retitled first, and then the application hears of the new language.
    m_application.changementDeLangue();
}

} // namespace Ilvaren
