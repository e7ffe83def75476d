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
#include <source_location>

namespace Tessolin::Tests {

// Long enough for a whole check against loopback servers under the sanitizers; short enough that
// a hang fails within seconds, not at the test runner's limit.
inline constexpr std::chrono::milliseconds delaiDeFin{10'000};

// How a task ended: its value, the network error it threw, another exception, or nothing yet
// when the wait ran out.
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

inline QCoro::Task<bool> jusquAuBout(QCoro::Task<> tache)
{
    co_await std::move(tache);
    co_return true;
}

void signalerNonFinie(std::chrono::milliseconds delai, const std::source_location &appel);

} // namespace Detail

// Runs the event loop until the task ends, for `delai` at most. A task still running then is
// reported with the caller's line, where the caller's own check of the answer fails. Unlike
// QCoro::waitFor it also ends when the task throws, and takes values that have no default
// constructor.
template<typename T>
Issue<T> finir(QCoro::Task<T> tache, std::chrono::milliseconds delai = delaiDeFin,
               std::source_location appel = std::source_location::current())
{
    auto issue = std::make_shared<Issue<T>>();
    QEventLoop boucle;
    auto enCours = Detail::capturer(std::move(tache), issue, QPointer<QEventLoop>(&boucle));
    if (!issue->finie()) {
        QTimer::singleShot(delai, &boucle, &QEventLoop::quit);
        boucle.exec();
    }
    if (!issue->finie())
        Detail::signalerNonFinie(delai, appel);
    return std::move(*issue);
}

// True when the task ended without throwing.
inline bool finir(QCoro::Task<> tache, std::chrono::milliseconds delai = delaiDeFin,
                  std::source_location appel = std::source_location::current())
{
    return finir(Detail::jusquAuBout(std::move(tache)), delai, appel).valeur.has_value();
}

} // namespace Tessolin::Tests
