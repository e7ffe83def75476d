#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace Tessolin::Tests {

// One request as the server read it.
struct RequeteRecue {
    QByteArray methode;
    QByteArray cible; // path and query, exactly as sent
    QList<QPair<QByteArray, QByteArray>> entetes; // in the order sent

    QByteArray chemin() const;  // the target up to "?"
    QByteArray requete() const; // after "?", still encoded
    std::optional<QByteArray> entete(QByteArrayView nom) const; // name compared without case
    QList<QByteArray> nomsEntetes() const; // lower case
};

// What the server answers on one path. It always closes the connection after the body
// (unless told to keep it open), so each request arrives on a connection of its own.
struct ReponseHttp {
    int statut = 200;
    QByteArray corps;
    QList<QPair<QByteArray, QByteArray>> entetes;
    // The Content-Length sent: the body's true length unless given (a lie, when it differs).
    std::optional<qint64> longueurAnnoncee;
    // No Content-Length at all: the body ends when the connection closes.
    bool sansLongueur = false;
    // Sends the body in pieces of this many bytes, one every `intervalle` (0: all at once).
    qsizetype morceau = 0;
    std::chrono::milliseconds intervalle{0};
    // After the last byte, keeps the connection open instead of closing it.
    bool garderOuverte = false;
    // Sends nothing at all until relacher().
    bool retenue = false;

    static ReponseHttp avec(int statut, QByteArray corps = {});
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, plain or over TLS with the test
// authority's certificate for 127.0.0.1. Unknown paths answer 404.
class ServeurHttpTest : public QObject
{
    Q_OBJECT

public:
    enum class Mode { http, tls };
    using Gestionnaire = std::function<ReponseHttp(const RequeteRecue &)>;

    explicit ServeurHttpTest(Mode mode = Mode::http, QObject *parent = nullptr);
    ~ServeurHttpTest() override;

    bool enEcoute() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT"
    QUrl origine() const;
    // The origin followed by an encoded path and query, which must start with "/".
    QUrl url(const QString &cheminEtRequete) const;

    // Paths are compared with the request's path as sent (still encoded), query left out.
    void servir(const QString &chemin, ReponseHttp reponse);
    void servir(const QString &chemin, Gestionnaire gestionnaire);

    // Sends every response held so far.
    void relacher();
    qsizetype retenues() const;

    // The next `nombre` connections are accepted and then left without a word, not even the
    // TLS handshake: a host that has stalled.
    void rendreMuettes(int nombre) { m_muettesAVenir = nombre; }
    // Every connection accepted so far, and those the client has not closed yet.
    int connexions() const { return m_connexions; }
    int connexionsOuvertes() const;

    QList<RequeteRecue> requetes() const { return m_requetes; }
    void oublierRequetes() { m_requetes.clear(); }

private:
    // Whether the server takes a new connection as a mute one (it then holds it itself).
    bool prendreMuette(qintptr descripteur);
    void suivre(QTcpSocket *socket);
    void accepter();
    void lire(QTcpSocket *socket);
    void repondre(QTcpSocket *socket, const ReponseHttp &reponse);

    Mode m_mode;
    QTcpServer *m_serveur = nullptr;
    QHash<QByteArray, Gestionnaire> m_chemins;
    QList<RequeteRecue> m_requetes;
    QHash<QTcpSocket *, QByteArray> m_entrees;
    QList<QPair<QPointer<QTcpSocket>, ReponseHttp>> m_retenues;
    int m_muettesAVenir = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_connexions = 0;
};

// Adds the test authority to this process's default TLS configuration, so the real transport
// trusts the TLS server above (and nothing else changes).
void faireConfianceAutoriteDeTest();

} // namespace Tessolin::Tests
