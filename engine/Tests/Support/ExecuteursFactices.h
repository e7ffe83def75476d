#pragma once

#include "Actions/Executeurs.h"

#include <QList>
#include <QPromise>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tessolin::Tests {

// The scripted side of a fake tool. Each call takes its answer when it starts (the next of
// `reponses`, or `parDefaut` once they are used up) and gives it back asynchronously, after
// a zero-delay timer, never before the caller has suspended. While `retenir` is set, calls
// wait until `liberer()`.
class ScenarioFactice
{
public:
    QList<SortieCommande> reponses;
    SortieCommande parDefaut{0, QString(), SortieCommande::Issue::normale};
    bool retenir = false;
    // Runs as each call gives its answer: what the real tool would have changed on disk by then.
    std::function<void()> effet;

    // Calls started and not answered yet, waiting ones included.
    int enCours() const noexcept { return m_enCours; }
    // The most calls that were in progress at the same time.
    int maxSimultanes() const noexcept { return m_maxSimultanes; }
    // Calls held by `retenir` and not released yet.
    qsizetype enAttente() const noexcept { return m_attentes.size(); }
    // Lets every held call go on to its answer.
    void liberer();

    QCoro::Task<SortieCommande> repondre();

private:
    QList<std::shared_ptr<QPromise<void>>> m_attentes;
    int m_enCours = 0;
    int m_maxSimultanes = 0;
};

// Stands for the Homebrew tool; records the arguments of every call.
class BrewFactice final : public ExecuteurBrew, public ScenarioFactice
{
public:
    bool estDisponible = true;
    QList<QStringList> appels;

    bool disponible() const override { return estDisponible; }
    QCoro::Task<SortieCommande> lancer(QStringList arguments) override;
};

// Stands for Microsoft AutoUpdate's tool; records the identifier of every call.
class MicrosoftFactice final : public ExecuteurMicrosoft, public ScenarioFactice
{
public:
    bool estDisponible = true;
    QStringList appels;

    bool disponible() const override { return estDisponible; }
    QCoro::Task<SortieCommande> installer(QString id) override;
    QString autoUpdate() const override { return QStringLiteral("/Outils de test/Microsoft AutoUpdate.app"); }
};

} // namespace Tessolin::Tests
