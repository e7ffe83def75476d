#pragma once

#include "Alertes.h"
#include "L10n.h"
#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace Ilvaren {

// The texts of updating all applications, in a language.
namespace TexteToutMettreAJour {

// The button's title, also the busy alert's message.
QString titre(Language langue);
QString titreConfirmation(Language langue);
QString confirmer(Language langue);
QString annuler(Language langue);
QString rienALancer(Language langue);

// The names of the first six applications joined with ", ", and "…" right after the sixth when
// there are more.
QString noms(const QList<Tessolin::AppDuMac> &apps);
// One line per route of the plan that holds applications.
QString message(const Tessolin::PlanMiseAJourGenerale &plan, Language langue);
// The lines, and the nothing-to-start text when the plan starts nothing.
QString texteAlerte(const Tessolin::PlanMiseAJourGenerale &plan, Language langue);

} // namespace TexteToutMettreAJour

// The confirmation and the busy alert, in the interface language when they are shown.
namespace ConfirmationToutMettreAJour {

Alerte alerteConfirmation(const Tessolin::PlanMiseAJourGenerale &plan, Language langue);
Alerte alerteOccupe(Language langue);

// True when the user chose to update; always false for a plan that starts nothing, which
// only has "OK".
QCoro::Task<bool> demander(std::shared_ptr<Alertes> alertes, Tessolin::PlanMiseAJourGenerale plan, Language langue);
void direOccupe(const std::shared_ptr<Alertes> &alertes, Language langue);

} // namespace ConfirmationToutMettreAJour

// The one "Update all" of a run, whichever button starts it (the panel's or the main
// window's): the plan, its confirmation and the busy alert in the interface language, then the
// run of that very plan. A click while a confirmation is open starts nothing. The application's
// owner makes it; the buttons' QML takes the one their engine was given.
class ActionToutMettreAJour : public QObject
{
    Q_OBJECT

public:
    ActionToutMettreAJour(const AppSettings &reglages, std::shared_ptr<Alertes> alertes, QObject *parent = nullptr);

    const AppSettings &reglages() const noexcept [[clang::lifetimebound]] { return m_reglages; }

    // The whole action. It outlives the button, whose panel may close meanwhile. Nothing while
    // a confirmation is open.
    void lancer(Tessolin::VaviVaVidStore *store);

private:
    static QCoro::Task<> executer(QPointer<ActionToutMettreAJour> action, QPointer<Tessolin::VaviVaVidStore> store);

    const AppSettings &m_reglages;
    std::shared_ptr<Alertes> m_alertes;
    bool m_demandeOuverte = false;
};

// The "Update all" button's state and action, for its QML view BoutonToutMettreAJour.
class ModeleToutMettreAJour : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *store READ objetStore WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString titre READ titre NOTIFY change)
    Q_PROPERTY(QString aide READ aide NOTIFY change)
    Q_PROPERTY(bool actif READ actif NOTIFY change)
    Q_PROPERTY(bool enCours READ enCours NOTIFY change)

public:
    // As QML makes it: over the action that its engine was given.
    explicit ModeleToutMettreAJour(QObject *parent = nullptr);
    explicit ModeleToutMettreAJour(ActionToutMettreAJour &action, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // Whether the button may be clicked, and its help text.
    static bool actif(bool occupe, bool rienAMettreAJour) { return !occupe && !rienAMettreAJour; }
    static QString aide(bool occupe, Language langue);

    QObject *objetStore() const;
    // Takes a VaviVaVidStore; anything else leaves the button disabled.
    void setStore(QObject *store);

    QString titre() const;
    QString aide() const;
    bool actif() const;
    bool enCours() const;

    // The click: the action, unless the button is disabled.
    Q_INVOKABLE void cliquer();

Q_SIGNALS:
    void storeChanged();
    void change();

private:
    void suivreAction(ActionToutMettreAJour &action);
    void recompter();
    Language langue() const;

    QPointer<ActionToutMettreAJour> m_action;
    QPointer<Tessolin::VaviVaVidStore> m_store;
    QList<QMetaObject::Connection> m_connexions;
    bool m_rienAMettreAJour = true;
};

} // namespace Ilvaren
