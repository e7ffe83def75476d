#pragma once

#include "Installees/ReseauVaviVaVid.h"

#include <QEventLoop>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace Tessolin::Tests {

// How a task ended: its value, the network error it threw, another exception, or nothing yet
// when the guard ran out.
template<typename T>
struct Issue {
    std::optional<T> valeur;
    std::optional<ErreurReseau> erreur;
    std::optional<QString> autreException;

    bool finie() const { return valeur || erreur || autreException; }
    std::optional<ErreurReseau::Cas> cas() const
    {
        return erreur ? std::optional(erreur->cas()) : std::nullopt;
    }
};

namespace Detail {

template<typename T>
QCoro::Task<> capturer(QCoro::Task<T> tache, std::shared_ptr<Issue<T>> issue, QPointer<QEventLoop> boucle)
{
    try {
        issue->valeur.emplace(co_await std::move(tache));
    } catch (const ErreurReseau &e) {
        issue->erreur.emplace(e);
    } catch (const std::exception &e) {
        issue->autreException = QString::fromUtf8(e.what());
    }
    if (boucle)
        boucle->quit();
}

} // namespace Detail

// Runs the event loop until the task ends (or the guard runs out). Unlike QCoro::waitFor it
// also ends when the task throws, and takes values that have no default constructor.
template<typename T>
Issue<T> attendre(QCoro::Task<T> tache, std::chrono::milliseconds garde = std::chrono::seconds(60))
{
    auto issue = std::make_shared<Issue<T>>();
    QEventLoop boucle;
    auto enCours = Detail::capturer(std::move(tache), issue, QPointer<QEventLoop>(&boucle));
    if (!issue->finie()) {
        QTimer::singleShot(garde, &boucle, &QEventLoop::quit);
        boucle.exec();
    }
    return std::move(*issue);
}

} // namespace Tessolin::Tests
