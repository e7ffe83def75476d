/*
 * Times VaviVaVidStore::chercher over 400 generated apps whose sources are loopback servers that
 * each wait 20 ms before answering. Parc builds the apps, a Homebrew index and two ServeurLent
 * instances: a plain one for App Store look-ups, the Microsoft feed and Electron files, and a TLS
 * one for appcasts. Each server runs on its own thread through FilServeur. BM_Chercher makes one
 * untimed search, then times each round by hand, resetting the servers' atomic counters first and
 * comparing the time measured with an ideal time worked out from those counters. BM_UneRequete
 * times single requests, and faireConfianceALAutorite is handed to TESSOLIN_BENCH_MAIN.
 */
#include "Installees/CatalogueHomebrew.h"
#include "Installees/ReseauReel.h"
#include "Installees/SourceMicrosoft.h"
#include "Plateforme/ListePropriete.h"
#include "Store/VaviVaVidStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// Parc makes this many apps, and BM_Chercher aborts unless each search answers exactly this many;
// with i % 10 choosing the family, each of the ten cases gets 40 apps.
constexpr int nombreApps = 400;
// The wait before every response, and also the unit of BM_Chercher's ideal time.
constexpr int delaiMs = 20;

QString fichierTls(const char *nom)
{
    // The file name joined under the TESSOLIN_TLS directory with a '/'.
    return QStringLiteral(TESSOLIN_TLS) + u'/' + QLatin1StringView(nom);
}

enum class Transport { clair, tls };

// A loopback HTTP server, plain or over TLS with the test authority's certificate, that answers
// every request 20 ms after reading it, on connections kept open, and counts App Store look-ups
// apart from the other requests.
// It lives on a thread of its own, so that its timing does not depend on the client's.
class ServeurLent : public QObject
{
public:
    explicit ServeurLent(Transport transport)
        : m_transport(transport)
    {
        // Any missing certificate or unreadable key aborts the whole benchmark rather than letting
        // a server run without TLS; VerifyNone means the server asks clients for no certificate.
        if (transport == Transport::tls) {
            auto *serveur = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            const QList<QSslCertificate> certificats = QSslCertificate::fromPath(fichierTls("serveur.pem"));
            QFile fichierCle(fichierTls("serveur-cle.pem"));
            if (certificats.isEmpty() || !fichierCle.open(QIODevice::ReadOnly))
                std::abort();
            // The key is read as an elliptic-curve key; a key of another algorithm comes out null
            // and aborts.
            const QSslKey cle(&fichierCle, QSsl::Ec);
            if (cle.isNull())
                std::abort();
            configuration.setLocalCertificate(certificats.first());
            configuration.setPrivateKey(cle);
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            serveur->setSslConfiguration(configuration);
            m_serveur = serveur;
        } else {
            m_serveur = new QTcpServer(this);
        }
        // Port 0 lets the system choose a free port, which is read back for origine().
        if (!m_serveur->listen(QHostAddress::LocalHost, 0))
            std::abort();
        m_port = m_serveur->serverPort();
        // Over TLS a connection is pending only once its handshake is over.
        connect(m_serveur, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Several connections may be waiting at once, hence the loop. Each socket gets the
            // server as parent, so it dies with it. The first lire catches bytes that arrived
            // before readyRead was connected.
            while (QTcpSocket *socket = m_serveur->nextPendingConnection()) {
                ++connexions;
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { lire(socket); });
                // A closed connection also drops its unfinished request buffer.
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_entrees.remove(socket);
                    socket->deleteLater();
                });
                lire(socket);
            }
        });
    }

    QUrl origine() const
    {
        return QUrl((m_transport == Transport::tls ? u"https://127.0.0.1:%1"_s : u"http://127.0.0.1:%1"_s).arg(m_port));
    }

    // Atomic because the benchmark thread resets and reads these while the server thread
    // increments them.
    std::atomic_int lookups = 0;
    std::atomic_int autres = 0;
    // Connections accepted, handshakes over.
    std::atomic_int connexions = 0;

private:
    // The client sends one request at a time on a connection, which stays open for the next.
    void lire(QTcpSocket *socket)
    {
        // operator[] makes an empty buffer on the first read. The loop answers every complete
        // header in the buffer and leaves a partial one for the next read.
        QByteArray &entree = m_entrees[socket];
        entree += socket->readAll();
        for (qsizetype fin = entree.indexOf("\r\n\r\n"); fin >= 0; fin = entree.indexOf("\r\n\r\n")) {
            // For "GET /lookup?id=1 HTTP/1.1\r\n...\r\n\r\n", the line is "GET /lookup?id=1
            // HTTP/1.1" and the target is "/lookup?id=1"; the first CRLF always lies at or before
            // fin.
            const QByteArray ligne = entree.first(entree.indexOf("\r\n"));
            entree.remove(0, fin + 4);
            // value(1) yields an empty target when the line has no space.
            const QByteArray cible = ligne.split(' ').value(1);
            // The target is glued onto the origin so QUrl can split path and query.
            const QByteArray corps = repondre(QUrl(origine().toString() + QString::fromLatin1(cible)));
            // A timer fires a little late; the last millisecond is slept to the exact deadline.
            const auto echeance = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
            // The socket is the timer's context, so the reply is dropped if the socket is
            // destroyed first; every reply is a 200 with an exact Content-Length.
            QTimer::singleShot(delaiMs - 1, Qt::PreciseTimer, socket, [socket, corps, echeance] {
                std::this_thread::sleep_until(echeance);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                              + QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
            });
        }
    }

    // Each comma-separated identifier gets a result with version 9.0, keyed by trackId when the
    // query has id and by bundleId otherwise. For example, id=100000,100020 gives two results with
    // trackId 100000 and 100020.
    QByteArray repondre(const QUrl &url)
    {
        if (url.path() == u"/lookup") {
            ++lookups;
            const QUrlQuery requete(url);
            const bool parId = requete.hasQueryItem(u"id"_s);
            QJsonArray resultats;
            const QString liste = requete.queryItemValue(parId ? u"id"_s : u"bundleId"_s, QUrl::FullyDecoded);
            for (const QString &identifiant : liste.split(u',')) {
                QJsonObject resultat{{u"version"_s, u"9.0"_s}};
                if (parId)
                    resultat.insert(u"trackId"_s, identifiant.toLongLong());
                else
                    resultat.insert(u"bundleId"_s, identifiant);
                resultats.append(resultat);
            }
            return QJsonDocument(QJsonObject{{u"results"_s, resultats}}).toJson(QJsonDocument::Compact);
        }
        // Every other path counts in autres: Electron paths get a YAML file, appcast paths the
        // RSS, and any other path the Microsoft feed.
        ++autres;
        if (url.path().startsWith(u"/electron/"))
            return "version: 2.4.1\npath: Exemple-2.4.1.zip\n";
        if (url.path().startsWith(u"/appcast/"))
            return m_appcast;
        return m_fluxMicrosoft;
    }

    Transport m_transport;
    QTcpServer *m_serveur = nullptr;
    quint16 m_port = 0;
    QHash<QTcpSocket *, QByteArray> m_entrees;
    // One Word update entry serialized as an XML property list.
    QByteArray m_fluxMicrosoft = Plateforme::ecrirePropriete(
        QVariantList{QVariantMap{{u"Update Version"_s, u"16.90.24091630"_s},
                                 {u"Application Name"_s, u"Microsoft Word.app"_s},
                                 {u"Title"_s, u"Microsoft Word Update 16.90"_s}}},
        Plateforme::FormatPropriete::xml);
    QByteArray m_appcast =
        "<rss xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\"><channel><item>"
        "<enclosure url=\"https://127.0.0.1/Exemple-9.0.zip\" sparkle:version=\"900\""
        " sparkle:shortVersionString=\"9.0\"/></item></channel></rss>";
};

// The server, made, run and destroyed on its own thread.
class FilServeur
{
public:
    // The thread starts before the anchor moves to it. The blocking queued call runs the lambda on
    // that thread and waits, so ServeurLent and its sockets and timers belong to m_fil, and
    // m_serveur is set before the constructor returns.
    explicit FilServeur(Transport transport)
    {
        m_fil.start();
        m_ancre.moveToThread(&m_fil);
        QMetaObject::invokeMethod(
            &m_ancre, [this, transport] { m_serveur = new ServeurLent(transport); }, Qt::BlockingQueuedConnection);
    }
    // The server is deleted on the thread that owns it. The anchor then moves back, so that it is
    // destroyed on this thread after m_fil has stopped.
    ~FilServeur()
    {
        QThread *principal = QThread::currentThread();
        QMetaObject::invokeMethod(
            &m_ancre,
            [this, principal] {
                delete m_serveur;
                m_ancre.moveToThread(principal);
            },
            Qt::BlockingQueuedConnection);
        m_fil.quit();
        m_fil.wait();
    }
    // Gives access to the counters and origine(); origine only reads values set in ServeurLent's
    // constructor.
    ServeurLent *operator->() const { return m_serveur; }

private:
    QThread m_fil;
    QObject m_ancre;
    ServeurLent *m_serveur = nullptr;
};

struct Parc {
    FilServeur serveur{Transport::clair};
    // Appcasts are fetched over https only.
    FilServeur serveurTls{Transport::tls};
    Hotes hotes;
    QList<AppDuMac> apps;
    std::shared_ptr<const CatalogueHomebrew::Index> index;

    Parc()
    {
        // Both hosts point to the plain server, which tells the two apart by path.
        hotes.rechercheAppStore = serveur->origine();
        hotes.fluxMicrosoft = serveur->origine();
        QJsonArray casks;
        const QStringList microsoft{u"MSWD2019"_s, u"XCEL2019"_s, u"PPT32019"_s, u"OPIM2019"_s};
        // i % 10 picks the family: 0–1 App Store (i % 20 == 0 gets itemId 100000 + i, i % 20 == 1
        // is an iPhone app), 2–3 Electron, 4–5 Microsoft Word, 6–7 Homebrew cask, 8 Sparkle over
        // TLS, 9 managed elsewhere. For example, i = 20 gets itemId 100020 and i = 21 is an iPhone
        // app.
        for (int i = 0; i < nombreApps; ++i) {
            const QString nom = u"Application %1"_s.arg(i);
            const QString chemin = u"/Applications/"_s + nom + u".app"_s;
            const QString identifiant = u"com.exemple.app%1"_s.arg(i);
            AppDuMac::Champs champs{.chemin = chemin, .nom = nom, .identifiant = identifiant, .version = u"1.0"_s,
                                    .build = u"1"_s, .autoPermiseParLApp = false};
            switch (i % 10) {
            case 0:
            case 1:
                champs.famille = FamilleApp::appStore;
                champs.appIPhone = i % 20 == 1;
                if (i % 20 == 0)
                    champs.itemId = 100000 + i;
                break;
            case 2:
            case 3:
                champs.famille = FamilleApp::electron;
                champs.electron = SourceElectron{QUrl(serveur->origine().toString() + u"/electron/%1.yml"_s.arg(i))};
                break;
            case 4:
            case 5:
                champs.chemin = u"/Applications/Bureau %1/Microsoft Word.app"_s.arg(i);
                champs.nom = u"Microsoft Word"_s;
                champs.version = u"16.80"_s;
                champs.build = u"16.80.1"_s;
                champs.famille = FamilleApp::microsoft;
                // i % 4 cycles the four codes: i = 4, 5, 14 and 15 take indices 0, 1, 2 and 3.
                champs.microsoftID = microsoft.at(i % microsoft.size());
                break;
            case 6:
            case 7: {
                const QString jeton = u"cask-%1"_s.arg(i);
                casks.append(QJsonObject{{u"token"_s, jeton}, {u"version"_s, u"3.%1"_s.arg(i)}});
                champs.build.clear();
                champs.famille = FamilleApp::homebrew;
                champs.cask = jeton;
                break;
            }
            case 8:
                champs.famille = FamilleApp::sparkle;
                champs.flux = serveurTls->origine().toString() + u"/appcast/%1.xml"_s.arg(i);
                champs.autoPermiseParLApp = true;
                break;
            default:
                champs.famille = FamilleApp::gereeAilleurs;
                break;
            }
            apps.append(AppDuMac(std::move(champs)));
        }
        // The index is parsed from the compact JSON of every cask's token and version "3.i".
        index = std::make_shared<const CatalogueHomebrew::Index>(
            CatalogueHomebrew::analyser(QJsonDocument(casks).toJson(QJsonDocument::Compact)));
    }
};

// The values 0 and 1 reach the benchmark as range(0).
enum class Connexions { gardees, neuves };

// Kept: the connections, TLS sessions included, stay open from one round to the next, as in a
// running application between two look-ups a few seconds apart. New: every round opens its own,
// handshakes included, as a check does after its connections have timed out.
void BM_Chercher(benchmark::State &state)
{
    const auto connexions = static_cast<Connexions>(state.range(0));
    Parc parc;
    auto reseau = std::make_shared<ReseauReel>(u"Tessolin"_s);
    // An untimed first search, so that in the kept case the rounds start with connections and TLS
    // sessions already open.
    QCoro::waitFor(VaviVaVidStore::chercher(parc.apps, reseau, std::nullopt, parc.index, parc.hotes));
    double mesure = 0;
    double ideal = 0;
    int trouvees = 0;
    for (auto _ : state) {
        if (connexions == Connexions::neuves) {
            // Only managers that are children of the application instance are cleared.
            for (QNetworkAccessManager *gestionnaire :
                 QCoreApplication::instance()->findChildren<QNetworkAccessManager *>())
                gestionnaire->clearConnectionCache();
        }
        // Reset each round, so the ideal time and the final counters describe one round.
        parc.serveur->lookups = 0;
        parc.serveur->autres = 0;
        parc.serveurTls->autres = 0;
        parc.serveur->connexions = 0;
        parc.serveurTls->connexions = 0;
        QElapsedTimer chrono;
        chrono.start();
        const auto reponses = QCoro::waitFor(VaviVaVidStore::chercher(parc.apps, reseau, std::nullopt, parc.index,
                                                                      parc.hotes));
        const double ms = static_cast<double>(chrono.nsecsElapsed()) / 1e6;
        // SetIterationTime takes seconds, so the milliseconds are divided by 1000.
        state.SetIterationTime(ms / 1000.0);
        // Aborts unless there is one answer per app and none is an error.
        if (reponses.size() != nombreApps)
            std::abort();
        trouvees = 0;
        for (const ReponseSource &reponse : reponses) {
            if (reponse.cas() == ReponseSource::Cas::erreur)
                std::abort();
            trouvees += reponse.cas() == ReponseSource::Cas::trouvee;
        }
        mesure += ms;
        const int autres = parc.serveur->autres + parc.serveurTls->autres;
        // App Store look-ups are counted as one delay each, one after another; other requests are
        // counted in batches of lookupsSimultanes. Were it 8, 2 look-ups and 120 other requests
        // would give 20 × (2 + 15) = 340 ms.
        ideal += delaiMs * (parc.serveur->lookups + std::ceil(autres / double(VaviVaVidStore::lookupsSimultanes)));
    }
    state.counters["ideal_ms"] = ideal / static_cast<double>(state.iterations());
    // A ratio of 1 means no cost beyond the servers' delays; the remaining counters come from the
    // last round only.
    state.counters["ideal/mesure"] = ideal / mesure;
    state.counters["trouvees"] = trouvees;
    state.counters["requetes_store"] = parc.serveur->lookups.load();
    state.counters["autres_requetes"] = parc.serveur->autres + parc.serveurTls->autres;
    state.counters["requetes_appcast"] = parc.serveurTls->autres.load();
    state.counters["connexions"] = parc.serveur->connexions + parc.serveurTls->connexions;
    state.counters["connexions_tls"] = parc.serveurTls->connexions.load();
}
BENCHMARK(BM_Chercher)
    ->ArgName("neuves")
    ->Arg(static_cast<int>(Connexions::gardees))
    ->Arg(static_cast<int>(Connexions::neuves))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// One request after another: the transport's own cost over the server's 20 ms.
void BM_UneRequete(benchmark::State &state)
{
    Parc parc;
    auto reseau = std::make_shared<ReseauReel>(u"Tessolin"_s);
    // Each iteration waits for one Electron file from the plain server, so the 20 ms is the floor.
    const QUrl url(parc.serveur->origine().toString() + u"/electron/0.yml"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(reseau->donnees(url)));
}
BENCHMARK(BM_UneRequete)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The client trusts the appcast server's test authority, and nothing else changes.
std::optional<int> faireConfianceALAutorite()
{
    // Adds the test authority to the default configuration, so that TLS sockets built from it
    // accept the appcast server's certificate.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(fichierTls("autorite.pem")));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return std::nullopt;
}

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication, faireConfianceALAutorite)
