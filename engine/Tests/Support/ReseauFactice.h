#pragma once

#include "Installees/ReseauVaviVaVid.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Tessolin::Tests {

// An in-memory client: answers from a table, records the addresses asked in order, and can hold
// every request until released, so that a test sees what is asked while others wait.
class ReseauFactice : public ReseauVaviVaVid
{
public:
    using Reponse = std::variant<QByteArray, ErreurReseau::Cas>;

    ReseauFactice();

    void repondre(const QUrl &url, QByteArray corps);
    void echouer(const QUrl &url, ErreurReseau::Cas cas = ErreurReseau::Cas::transport);
    // Answers the addresses that the table does not hold; a transport error when unset.
    void repondreParDefaut(std::function<Reponse(const QUrl &)> reponse);
    // Answers every address outside the table with the same bytes; without any, fails them.
    void repondreATout(std::optional<QByteArray> corps);

    QList<QUrl> demandes() const;

    // While suspended, each request is recorded and then waits until it is released.
    void suspendre(bool suspendu);
    qsizetype enAttente() const;
    // Release the oldest waiting request, or all of them, on the next turn of the event loop.
    void libererPremiere();
    void libererTout();

    QCoro::Task<QByteArray> donnees(QUrl url) override;

private:
    struct Etat {
        QHash<QUrl, Reponse> table;
        std::function<Reponse(const QUrl &)> parDefaut;
        QList<QUrl> demandes;
        bool suspendu = false;
        QList<std::coroutine_handle<>> attentes;
    };

    std::shared_ptr<Etat> m_etat;
};

} // namespace Tessolin::Tests
