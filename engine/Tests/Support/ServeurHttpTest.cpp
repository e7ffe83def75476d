#include "ServeurHttpTest.h"

#include "SupportTests.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

namespace {

// Upper bound on the bytes held for one connection before its blank line arrives; lire aborts a
// connection whose buffer passes it without one.
constexpr qsizetype tailleEnTetesMax = 65536;
// Name of a dynamic property set on a socket once its headers have been parsed; lire then throws
// away any later bytes, so a connection carries at most one request.
const char *const repondue = "repondue";

QByteArray raison(int statut)
{
    switch (statut) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Works on the header block without its final blank line. Lines are split on '\n' and trimmed,
// which also drops the '\r' of CRLF. The first line must split on single spaces into exactly three
// parts, so "GET /a?b=1 HTTP/1.1" gives method "GET" and target "/a?b=1". Order and duplicate
// header names are both kept.
std::optional<RequeteRecue> analyser(QByteArrayView tete)
{
    const QList<QByteArray> lignes = tete.toByteArray().split('\n');
    if (lignes.isEmpty())
        return std::nullopt;
    const QList<QByteArray> premiere = lignes.first().trimmed().split(' ');
    // Two spaces in a row, a space inside the target or a missing version all fail here, and lire
    // then aborts the connection.
    if (premiere.size() != 3)
        return std::nullopt;
    RequeteRecue requete{premiere[0], premiere[1], {}};
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QByteArray ligne = lignes[i].trimmed();
        const qsizetype deuxPoints = ligne.indexOf(':');
        // -1 means the line has no colon and 0 means the name is empty; both lines are skipped.
        if (deuxPoints <= 0)
            continue;
        requete.entetes.append({ligne.first(deuxPoints).trimmed(), ligne.sliced(deuxPoints + 1).trimmed()});
    }
    return requete;
}

// A server that may keep a new connection for itself before doing anything with it.
template<typename Base>
class ServeurQuiTrie : public Base
{
public:
    using Base::Base;
    // Receives the raw descriptor before the base class wraps it. Returning true means the
    // callback has taken the descriptor, and the base never queues a connection for it.
    std::function<bool(qintptr)> prendre;

protected:
    void incomingConnection(qintptr descripteur) override
    {
        // Without a callback, or when it declines, the base server handles the connection as usual
        // (for QSslServer, that includes the handshake).
        if (prendre && prendre(descripteur))
            return;
        Base::incomingConnection(descripteur);
    }
};

// With "Connection: close" and possibly no Content-Length, the close is what ends the body for the
// client; garderOuverte leaves the socket connected after the last byte.
void terminer(QTcpSocket *socket, bool garderOuverte)
{
    if (!garderOuverte)
        socket->disconnectFromHost();
}

} // namespace

// "/a?b=1" gives "/a"; a target without '?' comes back whole.
QByteArray RequeteRecue::chemin() const
{
    const qsizetype q = cible.indexOf('?');
    return q < 0 ? cible : cible.first(q);
}

// "/a?b=1" gives "b=1" and "/a?" gives an empty array, while a target without '?' gives a null
// array.
QByteArray RequeteRecue::requete() const
{
    const qsizetype q = cible.indexOf('?');
    return q < 0 ? QByteArray() : cible.sliced(q + 1);
}

// Scans in the order sent, so with duplicate names the first one wins.
std::optional<QByteArray> RequeteRecue::entete(QByteArrayView nom) const
{
    for (const auto &[cle, valeur] : entetes) {
        if (cle.compare(nom, Qt::CaseInsensitive) == 0)
            return valeur;
    }
    return std::nullopt;
}

QList<QByteArray> RequeteRecue::nomsEntetes() const
{
    QList<QByteArray> noms;
    for (const auto &entete : entetes)
        noms.append(entete.first.toLower());
    return noms;
}

ReponseHttp ReponseHttp::avec(int statut, QByteArray corps)
{
    ReponseHttp reponse;
    reponse.statut = statut;
    reponse.corps = std::move(corps);
    return reponse;
}

// Both modes go through ServeurQuiTrie, so a mute connection is taken before any TLS handshake
// begins. In TLS mode, the certificate and EC key come from the fixtures folder. If the key file
// cannot be opened, no private key is set.
ServeurHttpTest::ServeurHttpTest(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    if (mode == Mode::tls) {
        auto *serveur = new ServeurQuiTrie<QSslServer>(this);
        serveur->prendre = [this](qintptr descripteur) { return prendreMuette(descripteur); };
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate::fromPath(fixtures(u"tls/serveur.pem"_s)).value(0));
        QFile cle(fixtures(u"tls/serveur-cle.pem"_s));
        if (cle.open(QIODevice::ReadOnly))
            configuration.setPrivateKey(QSslKey(&cle, QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        serveur->setSslConfiguration(configuration);
        m_serveur = serveur;
    } else {
        auto *serveur = new ServeurQuiTrie<QTcpServer>(this);
        serveur->prendre = [this](qintptr descripteur) { return prendreMuette(descripteur); };
        m_serveur = serveur;
    }
    connect(m_serveur, &QTcpServer::pendingConnectionAvailable, this, &ServeurHttpTest::accepter);
    // Port 0 lets the system choose a free port, which port() reads back. A failure to listen is
    // not reported here; enEcoute() tells the test.
    m_serveur->listen(QHostAddress::LocalHost, 0);
}

ServeurHttpTest::~ServeurHttpTest()
{
    // The sockets go first, while the tables their handlers touch still exist.
    delete m_serveur;
}

bool ServeurHttpTest::enEcoute() const
{
    return m_serveur->isListening();
}

quint16 ServeurHttpTest::port() const
{
    return m_serveur->serverPort();
}

QUrl ServeurHttpTest::origine() const
{
    QUrl url;
    // The host is the literal address the server listens on, so an https origin names the same
    // host as the test certificate.
    url.setScheme(m_mode == Mode::tls ? u"https"_s : u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port());
    return url;
}

QUrl ServeurHttpTest::url(const QString &cheminEtRequete) const
{
    // Plain concatenation, so the argument must start with "/" and already be encoded. StrictMode
    // makes text such as "/a b" yield an invalid URL instead of a silently corrected one.
    return QUrl(origine().toString() + cheminEtRequete, QUrl::StrictMode);
}

void ServeurHttpTest::servir(const QString &chemin, ReponseHttp reponse)
{
    // The fixed response is moved into a handler that returns a copy of it on every request.
    servir(chemin, [reponse = std::move(reponse)](const RequeteRecue &) { return reponse; });
}

void ServeurHttpTest::servir(const QString &chemin, Gestionnaire gestionnaire)
{
    // The key is the path's UTF-8 bytes, compared with the raw path sent; a second call for the
    // same path replaces the first handler.
    m_chemins.insert(chemin.toUtf8(), std::move(gestionnaire));
}

void ServeurHttpTest::relacher()
{
    // Taking the list out first leaves retenues() at 0 afterwards. Sockets closed while their
    // answer was held are null here and get skipped.
    const auto retenues = std::exchange(m_retenues, {});
    for (const auto &[socket, reponse] : retenues) {
        if (socket)
            repondre(socket, reponse);
    }
}

qsizetype ServeurHttpTest::retenues() const
{
    return m_retenues.size();
}

int ServeurHttpTest::connexionsOuvertes() const
{
    int ouvertes = 0;
    // Deleted sockets read as null and sockets that are closing are not in ConnectedState, so
    // neither is counted.
    for (const QPointer<QTcpSocket> &socket : m_sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++ouvertes;
    }
    return ouvertes;
}

void ServeurHttpTest::suivre(QTcpSocket *socket)
{
    // Drops the entries whose socket is gone, so the list does not grow with every finished
    // connection.
    m_sockets.removeIf([](const QPointer<QTcpSocket> &ancienne) { return !ancienne; });
    m_sockets.append(QPointer<QTcpSocket>(socket));
}

bool ServeurHttpTest::prendreMuette(qintptr descripteur)
{
    // Counted before the check, so connexions() includes both mute and served connections.
    ++m_connexions;
    if (m_muettesAVenir <= 0)
        return false;
    --m_muettesAVenir;
    // A plain socket reads what the client sends (so that its close is seen) and answers nothing.
    auto *socket = new QTcpSocket(this);
    // When the descriptor cannot be wrapped, no object owns it, so it is closed by hand. true is
    // still returned so that the base never uses it.
    if (!socket->setSocketDescriptor(descripteur)) {
        delete socket;
        ::close(static_cast<int>(descripteur));
        return true;
    }
    connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    suivre(socket);
    return true;
}

// Takes every queued connection. lire is also called right away, because bytes may have arrived
// before the readyRead connection was made.
void ServeurHttpTest::accepter()
{
    while (QTcpSocket *socket = m_serveur->nextPendingConnection()) {
        suivre(socket);
        connect(socket, &QIODevice::readyRead, this, [this, socket] { lire(socket); });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Removes any partial buffer, so the hash never keeps a key for a deleted socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_entrees.remove(socket); });
        lire(socket);
    }
}

// Appends what has arrived and looks for "\r\n\r\n". For "GET / HTTP/1.1\r\nHost: x\r\n\r\n", fin
// points at the blank line, and only the text before it is parsed. Bytes after it, such as a body,
// are ignored.
void ServeurHttpTest::lire(QTcpSocket *socket)
{
    if (socket->property(repondue).toBool()) {
        socket->readAll();
        return;
    }
    QByteArray &entree = m_entrees[socket];
    entree += socket->readAll();
    const qsizetype fin = entree.indexOf("\r\n\r\n");
    if (fin < 0) {
        // A client that keeps sending without a blank line is cut off once more than 65536 bytes
        // are held.
        if (entree.size() > tailleEnTetesMax)
            socket->abort();
        return;
    }
    const auto requete = analyser(QByteArrayView(entree).first(fin));
    m_entrees.remove(socket);
    // Set before the parse result is checked, so even a malformed request closes the door to any
    // second request on this socket.
    socket->setProperty(repondue, true);
    if (!requete) {
        socket->abort();
        return;
    }
    m_requetes.append(*requete);
    // Lookup by path without its query, so "/a?x=1" and "/a" reach the same handler; an unknown
    // path answers 404 with the body "not found".
    const auto gestionnaire = m_chemins.constFind(requete->chemin());
    const ReponseHttp reponse = gestionnaire != m_chemins.cend() ? (*gestionnaire)(*requete)
                                                                  : ReponseHttp::avec(404, "not found");
    // A held answer is parked with a QPointer to its socket until relacher().
    if (reponse.retenue)
        m_retenues.append({QPointer<QTcpSocket>(socket), reponse});
    else
        repondre(socket, reponse);
}

void ServeurHttpTest::repondre(QTcpSocket *socket, const ReponseHttp &reponse)
{
    // A status of 404 gives "HTTP/1.1 404 Not Found\r\n". Custom headers follow in order.
    // Content-Length is longueurAnnoncee when set and otherwise the body size, so a body "abc"
    // with longueurAnnoncee 10 announces 10 but sends 3 bytes. "Connection: close" is always sent.
    QByteArray tete = "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' + raison(reponse.statut) + "\r\n";
    for (const auto &[nom, valeur] : reponse.entetes)
        tete += nom + ": " + valeur + "\r\n";
    if (!reponse.sansLongueur)
        tete += "Content-Length: " + QByteArray::number(reponse.longueurAnnoncee.value_or(reponse.corps.size())) + "\r\n";
    tete += "Connection: close\r\n\r\n";
    socket->write(tete);

    // Without chunking, or with nothing to send, the whole body goes in one write.
    if (reponse.morceau <= 0 || reponse.corps.isEmpty()) {
        socket->write(reponse.corps);
        terminer(socket, reponse.garderOuverte);
        return;
    }
    // The timer is parented to the socket, so it dies with it. The shared counter carries the
    // bytes sent across timeouts: a 10-byte body with morceau 4 goes out as 4, 4, then 2, and then
    // the timer stops and the connection ends.
    auto *minuteur = new QTimer(socket);
    auto envoyes = std::make_shared<qsizetype>(0);
    connect(minuteur, &QTimer::timeout, socket, [socket, minuteur, envoyes, reponse] {
        const qsizetype n = std::min(reponse.morceau, reponse.corps.size() - *envoyes);
        socket->write(reponse.corps.sliced(*envoyes, n));
        *envoyes += n;
        if (*envoyes == reponse.corps.size()) {
            minuteur->stop();
            terminer(socket, reponse.garderOuverte);
        }
    });
    // An interval of 0 sends one piece on each turn of the event loop.
    minuteur->start(reponse.intervalle);
}

// Changes the process-wide default, so only TLS sockets configured from the default after this
// call trust the test authority.
void faireConfianceAutoriteDeTest()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(fixtures(u"tls/autorite.pem"_s)));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace Tessolin::Tests
