#pragma once

#include "Alertes.h"
#include "L10n.h"

#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>

namespace Ilvaren {

// The texts of updating all applications, in a language.
namespace TexteToutMettreAJour {

// The button's title, also the busy alert's message.
QString titre(Language langue);
QString occupe(Language langue);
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
QCoro::Task<bool> demander(std::shared_ptr<Alertes> alertes, Tessolin::PlanMiseAJourGenerale plan);
void direOccupe(const std::shared_ptr<Alertes> &alertes);

} // namespace ConfirmationToutMettreAJour

// The "Update all" button's state and action, for its QML view BoutonToutMettreAJour.
class ModeleToutMettreAJour : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *store READ objetStore WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString titre READ titre NOTIFY change)
    Q_PROPERTY(QString aide READ aide NOTIFY change)
    Q_PROPERTY(bool actif READ actif NOTIFY change)
    Q_PROPERTY(bool enCours READ enCours NOTIFY change)

public:
    explicit ModeleToutMettreAJour(QObject *parent = nullptr);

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

    // The confirmation and the busy alert go through these; the desktop's by default.
    std::shared_ptr<Alertes> alertes = Alertes::systeme();

    // The click: the plan, its confirmation, then the run of that very plan. Ignored while
    // another click's confirmation is still open.
    Q_INVOKABLE void cliquer();

    // The whole action. It outlives the button, whose panel may close meanwhile.
    static QCoro::Task<> lancer(QPointer<Tessolin::VaviVaVidStore> store, std::shared_ptr<Alertes> alertes);
    // True from a click until its confirmation has been answered.
    static bool demandeEnCours();

Q_SIGNALS:
    void storeChanged();
    void change();

private:
    void recompter();

    QPointer<Tessolin::VaviVaVidStore> m_store;
    QList<QMetaObject::Connection> m_connexions;
    bool m_rienAMettreAJour = true;
};

} // namespace Ilvaren
