#pragma once

#include "Notifications.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace Ilvaren::Tests {

// A gate that a test opens once; whoever waits on it goes on then.
class Porte : public QObject
{
    Q_OBJECT

public:
    bool ouverte() const noexcept { return m_ouverte; }
    void ouvrir();
    QCoro::Task<> franchir();

Q_SIGNALS:
    void ouverture();

private:
    bool m_ouverte = false;
};

// The system's side of notifications as a test scripts it. Every answer comes after the caller
// has suspended, as a real one would; with `retenir...` set it waits for its gate as well.
class SystemeFactice : public SystemeNotifications
{
public:
    StatutNotifications reponseStatut = StatutNotifications::autorise;
    bool accord = true;
    std::optional<QString> echecAccord;
    std::optional<QString> echecAjout;

    bool retenirStatut = false;
    bool retenirAjout = false;
    Porte porteStatut;
    Porte porteAjout;

    QList<RequeteNotification> ajoutees;
    QStringList retirees;
    int statutsDemandes = 0;
    int ajoutsDemandes = 0;

    QCoro::Task<StatutNotifications> statut() override;
    QCoro::Task<bool> demanderAccord() override;
    QCoro::Task<> ajouter(RequeteNotification requete) override;
    void retirer(const QString &id) override;
};

} // namespace Ilvaren::Tests
