/*
 * Builds the texts and alerts of updating all applications and drives the run itself. A click on
 * ModeleToutMettreAJour calls ActionToutMettreAJour::lancer. That asks the store for a plan, shows
 * the plan's confirmation, then hands that same plan to the store's run and reports a busy
 * outcome. The model follows the store's signals to recount whether anything needs updating and to
 * announce its title, help, enabled and running state again. The action keeps a flag set while a
 * plan or confirmation is pending, and a click during that time starts nothing.
 */
#include "ToutMettreAJour.h"

#include "LigneApp.h"
#include "ObjetsQml.h"

using namespace Qt::StringLiterals;
using Tessolin::AppDuMac;
using Tessolin::FamilleApp;
using Tessolin::PlanMiseAJourGenerale;
using Tessolin::VaviVaVidStore;

namespace Ilvaren {

namespace TexteToutMettreAJour {

namespace {

// Replaces every "%@" of the format with the names. For example, "Homebrew installs: %@" with apps
// A and B gives "Homebrew installs: A, B".
QString avecNoms(const QString &format, const QList<AppDuMac> &apps)
{
    return QString(format).replace(u"%@"_s, noms(apps));
}

// Keeps the applications of one family in their order, so the apps without a tool can be told
// apart by which tool is missing.
QList<AppDuMac> deFamille(const QList<AppDuMac> &apps, FamilleApp famille)
{
    QList<AppDuMac> gardees;
    for (const AppDuMac &app : apps) {
        if (app.famille() == famille)
            gardees.append(app);
    }
    return gardees;
}

} // namespace

QString titre(Language langue)
{
    return choisir(langue, u"Tout mettre à jour"_s, u"Update all"_s, u"Actualizar todo"_s, u"Alle aktualisieren"_s);
}

QString titreConfirmation(Language langue)
{
    return choisir(langue, u"Tout mettre à jour ?"_s, u"Update all?"_s, u"¿Actualizar todo?"_s,
                   u"Alle aktualisieren?"_s);
}

QString confirmer(Language langue)
{
    return choisir(langue, u"Mettre à jour"_s, u"Update"_s, u"Actualizar"_s, u"Aktualisieren"_s);
}

QString annuler(Language langue)
{
    return choisir(langue, u"Annuler"_s, u"Cancel"_s, u"Cancelar"_s, u"Abbrechen"_s);
}

QString rienALancer(Language langue)
{
    return choisir(langue, u"Rien à lancer d'ici."_s, u"Nothing to start from here."_s,
                   u"Nada que iniciar desde aquí."_s, u"Von hier aus ist nichts zu starten."_s);
}

QString noms(const QList<AppDuMac> &apps)
{
    QStringList premiers;
    // At most six names. With eight apps, ranks 0 to 5 are taken and "…" follows, giving "A, B, C,
    // D, E, F…". With no apps the text is empty.
    for (qsizetype rang = 0; rang < std::min<qsizetype>(apps.size(), 6); ++rang)
        premiers.append(apps.at(rang).nom());
    QString texte = premiers.join(u", "_s);
    if (apps.size() > 6)
        texte += u'…';
    return texte;
}

QString message(const PlanMiseAJourGenerale &plan, Language langue)
{
    QStringList lignes;
    // Only a route that holds applications adds a line, so a plan with none gives an empty
    // message.
    const auto ajouter = [&lignes](const QList<AppDuMac> &apps, const QString &format) {
        if (!apps.isEmpty())
            lignes.append(avecNoms(format, apps));
    };
    ajouter(plan.store,
            choisir(langue, u"D'abord, le Mac App Store s'ouvre sur ses mises à jour : %@"_s,
                    u"First, the Mac App Store opens to its Updates page: %@"_s,
                    u"Primero, la Mac App Store se abre en la página de actualizaciones: %@"_s,
                    u"Zuerst öffnet sich der Mac App Store auf der Seite „Updates“: %@"_s));
    ajouter(plan.homebrew, choisir(langue, u"Homebrew installe : %@"_s, u"Homebrew installs: %@"_s,
                                   u"Homebrew instala: %@"_s, u"Homebrew installiert: %@"_s));
    ajouter(plan.microsoft,
            choisir(langue, u"Microsoft AutoUpdate installe : %@"_s, u"Microsoft AutoUpdate installs: %@"_s,
                    u"Microsoft AutoUpdate instala: %@"_s, u"Microsoft AutoUpdate installiert: %@"_s));
    // The count goes in before the names, which may hold "%d" themselves.
    ajouter(plan.uneParUne,
            QString(choisir(langue, u"À mettre à jour une par une (%d) : %@"_s, u"To update one by one (%d): %@"_s,
                            u"Para actualizar una a una (%d): %@"_s, u"Einzeln zu aktualisieren (%d): %@"_s))
                .replace(u"%d"_s, QString::number(plan.uneParUne.size())));
    // The apps without a tool get one line per missing tool. A family with no such apps gives no
    // line, and apps of any family other than these two appear in no line.
    ajouter(deFamille(plan.sansOutil, FamilleApp::homebrew),
            choisir(langue, u"Homebrew est introuvable, rien lancé : %@"_s, u"Homebrew not found, nothing started: %@"_s,
                    u"No se encuentra Homebrew, no se inicia nada: %@"_s,
                    u"Homebrew nicht gefunden, nichts gestartet: %@"_s));
    ajouter(deFamille(plan.sansOutil, FamilleApp::microsoft),
            choisir(langue, u"Microsoft AutoUpdate est introuvable, rien lancé : %@"_s,
                    u"Microsoft AutoUpdate not found, nothing started: %@"_s,
                    u"No se encuentra Microsoft AutoUpdate, no se inicia nada: %@"_s,
                    u"Microsoft AutoUpdate nicht gefunden, nichts gestartet: %@"_s));
    ajouter(plan.ouvertes,
            choisir(langue, u"Ouvertes, ou liées à une app ouverte, sautées : %@"_s,
                    u"Open, or tied to an open app, not updated: %@"_s,
                    u"Abiertas, o ligadas a una app abierta, no se actualizan: %@"_s,
                    u"Geöffnet oder an eine geöffnete App gebunden, nicht aktualisiert: %@"_s));
    // The lines come in this fixed order: the store, Homebrew, Microsoft, one by one, each missing
    // tool, and then the open apps.
    return lignes.join(u'\n');
}

QString texteAlerte(const PlanMiseAJourGenerale &plan, Language langue)
{
    const QString lignes = message(plan, langue);
    // A plan that starts something shows only its lines. Otherwise the nothing-to-start sentence
    // follows the lines after a blank line, or stands alone when there are no lines.
    if (!plan.rienALancer())
        return lignes;
    if (lignes.isEmpty())
        return rienALancer(langue);
    return lignes + u"\n\n"_s + rienALancer(langue);
}

} // namespace TexteToutMettreAJour

namespace ConfirmationToutMettreAJour {

Alerte alerteConfirmation(const PlanMiseAJourGenerale &plan, Language langue)
{
    using namespace TexteToutMettreAJour;
    // A plan that starts nothing offers only OK. Otherwise button 0 confirms and button 1 cancels,
    // and demander relies on that order.
    return {
        .message = titreConfirmation(langue),
        .informatif = texteAlerte(plan, langue),
        .boutons = plan.rienALancer() ? QStringList{u"OK"_s} : QStringList{confirmer(langue), annuler(langue)},
    };
}

Alerte alerteOccupe(Language langue)
{
    return {
        .message = TexteToutMettreAJour::titre(langue),
        .informatif = texteOccupe(langue),
        .boutons = {u"OK"_s},
    };
}

QCoro::Task<bool> demander(std::shared_ptr<Alertes> alertes, PlanMiseAJourGenerale plan, Language langue)
{
    // Choice 0 counts only when the plan starts something, because for a plan that starts nothing,
    // 0 is its lone OK.
    const bool rien = plan.rienALancer();
    const int choix = co_await Ilvaren::demander(alertes, alerteConfirmation(plan, langue));
    co_return !rien && choix == 0;
}

void direOccupe(const std::shared_ptr<Alertes> &alertes, Language langue)
{
    // The answer is ignored, because this alert only informs.
    alertes->presenter(alerteOccupe(langue), [](int) {});
}

} // namespace ConfirmationToutMettreAJour

// --- The action

ActionToutMettreAJour::ActionToutMettreAJour(const AppSettings &reglages, std::shared_ptr<Alertes> alertes,
                                             QObject *parent)
    : QObject(parent)
    , m_reglages(reglages)
    , m_alertes(std::move(alertes))
{
}

void ActionToutMettreAJour::lancer(VaviVaVidStore *store)
{
    // A null store, or a plan or confirmation still pending, makes the click do nothing.
    if (!store || m_demandeOuverte)
        return;
    // The returned task is not awaited. executer holds the action and the store only through
    // QPointer and checks them after each suspension.
    executer(this, store);
}

QCoro::Task<> ActionToutMettreAJour::executer(QPointer<ActionToutMettreAJour> action,
                                              QPointer<VaviVaVidStore> store)
{
    // Set before the first suspension: a second click meanwhile finds it.
    action->m_demandeOuverte = true;
    // The alerts are copied into the coroutine so that they stay usable even if the action is
    // destroyed during a suspension.
    const std::shared_ptr<Alertes> alertes = action->m_alertes;
    // After this suspension the action or the store may be gone, which is why the checks below
    // come before any further use.
    const PlanMiseAJourGenerale plan = co_await store->planToutMettreAJour();
    bool confirme = false;
    // No confirmation is shown if either one went away while the plan was being made.
    if (store && action)
        confirme = co_await ConfirmationToutMettreAJour::demander(alertes, plan, action->m_reglages.language());
    // The flag is cleared whatever the answer, and before the run, so that a later click can ask
    // again.
    if (action)
        action->m_demandeOuverte = false;
    if (!confirme || !store || !action)
        co_return;
    // The plan shown, and no other: the store keeps only what it holds.
    const Tessolin::IssueToutMettreAJour issue = co_await store->toutMettreAJour(plan);
    // Only the busy outcome is reported here; every other outcome shows nothing from this action.
    if (issue.cas() == Tessolin::IssueToutMettreAJour::Cas::occupe && action)
        ConfirmationToutMettreAJour::direOccupe(alertes, action->m_reglages.language());
}

// --- The button

ModeleToutMettreAJour::ModeleToutMettreAJour(QObject *parent)
    : QObject(parent)
{
}

ModeleToutMettreAJour::ModeleToutMettreAJour(ActionToutMettreAJour &action, QObject *parent)
    : QObject(parent)
{
    suivreAction(action);
}

void ModeleToutMettreAJour::classBegin()
{
    // A model made by QML finds its action among the engine's registered objects in classBegin,
    // before QML assigns properties such as store.
    suivreAction(ObjetsQml::de<ActionToutMettreAJour>(qmlEngine(this)));
}

void ModeleToutMettreAJour::suivreAction(ActionToutMettreAJour &action)
{
    m_action = &action;
    // A language change announces the title and help again through change.
    connect(&action.reglages(), &AppSettings::languageChanged, this, &ModeleToutMettreAJour::change);
}

Language ModeleToutMettreAJour::langue() const
{
    // With no action, the texts fall back to French.
    return m_action ? m_action->reglages().language() : Language::fr;
}

QString ModeleToutMettreAJour::aide(bool occupe, Language langue)
{
    return occupe ? texteOccupe(langue) : TexteToutMettreAJour::titre(langue);
}

QObject *ModeleToutMettreAJour::objetStore() const
{
    return m_store.data();
}

void ModeleToutMettreAJour::setStore(QObject *objet)
{
    auto *const store = qobject_cast<VaviVaVidStore *>(objet);
    // Setting the same store again changes nothing and emits nothing.
    if (store == m_store)
        return;
    // The old store's connections are dropped so that its signals no longer recount this model.
    for (const QMetaObject::Connection &connexion : std::as_const(m_connexions))
        disconnect(connexion);
    m_connexions.clear();
    m_store = store;
    if (store) {
        // What the list of applications to update depends on.
        for (const auto signal : {&VaviVaVidStore::appsChanged, &VaviVaVidStore::etatChanged,
                                  &VaviVaVidStore::revisionChanged, &VaviVaVidStore::enCoursChanged})
            m_connexions.append(connect(store, signal, this, &ModeleToutMettreAJour::recompter));
        // These signals change only the busy or running state, not the list, so they announce
        // change without recounting.
        for (const auto signal : {&VaviVaVidStore::occupeChanged, &VaviVaVidStore::toutEnCoursChanged})
            m_connexions.append(connect(store, signal, this, &ModeleToutMettreAJour::change));
    }
    // The recount runs even for a null store. No store counts as nothing to update, which disables
    // the button.
    recompter();
    Q_EMIT storeChanged();
}

void ModeleToutMettreAJour::recompter()
{
    // The result is cached and refreshed only on the list-related signals and on a store change,
    // not at each read of actif.
    m_rienAMettreAJour = !m_store || m_store->aMettreAJour().isEmpty();
    Q_EMIT change();
}

QString ModeleToutMettreAJour::titre() const
{
    return TexteToutMettreAJour::titre(langue());
}

QString ModeleToutMettreAJour::aide() const
{
    return aide(m_store && m_store->occupe(), langue());
}

bool ModeleToutMettreAJour::actif() const
{
    // The button is enabled only with a store that is not busy and has something to update.
    return m_store && actif(m_store->occupe(), m_rienAMettreAJour);
}

bool ModeleToutMettreAJour::enCours() const
{
    return m_store && m_store->toutEnCours();
}

void ModeleToutMettreAJour::cliquer()
{
    // The same condition is checked again here, so a click while the button is disabled starts
    // nothing.
    if (actif() && m_action)
        m_action->lancer(m_store);
}

} // namespace Ilvaren
