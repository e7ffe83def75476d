#include "Installees/ReseauReel.h"

#include "Plateforme/Environnement.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace Tessolin {

LectureBornee::LectureBornee(qint64 annonce, qint64 limite)
    : m_limite(limite)
{
    if (annonce > limite) {
        m_depassee = true;
        return;
    }
    if (annonce > 0)
        m_resultat.reserve(static_cast<qsizetype>(annonce));
    m_tampon.resize(tailleTampon);
}

bool LectureBornee::compter(qint64 n)
{
    m_compte += n;
    if (m_compte > m_limite) {
        m_depassee = true;
        m_resultat = QByteArray();
        m_tampon = QByteArray();
        m_rempli = 0;
    }
    return !m_depassee;
}

void LectureBornee::viderSiPlein()
{
    if (m_rempli == tailleTampon) {
        m_resultat.append(m_tampon.constData(), m_rempli);
        m_rempli = 0;
    }
}

bool LectureBornee::lireDepuis(QIODevice &source)
{
    while (!m_depassee) {
        const qint64 lus = source.read(m_tampon.data() + m_rempli, tailleTampon - m_rempli);
        if (lus <= 0)
            break;
        // The bytes are in the buffer already; on passing the cap they are dropped with the rest.
        if (!compter(lus))
            break;
        m_rempli += static_cast<qsizetype>(lus);
        viderSiPlein();
    }
    return !m_depassee;
}

bool LectureBornee::ajouter(QByteArrayView octets)
{
    while (!m_depassee && !octets.isEmpty()) {
        const qsizetype n = std::min(octets.size(), tailleTampon - m_rempli);
        if (!compter(n))
            break;
        std::copy_n(octets.data(), n, m_tampon.data() + m_rempli);
        m_rempli += n;
        octets = octets.sliced(n);
        viderSiPlein();
    }
    return !m_depassee;
}

QByteArray LectureBornee::terminer()
{
    if (m_rempli > 0)
        m_resultat.append(m_tampon.constData(), m_rempli);
    m_rempli = 0;
    return std::exchange(m_resultat, QByteArray());
}

namespace {

QPointer<QNetworkAccessManager> &gestionnaireDuFil()
{
    thread_local QPointer<QNetworkAccessManager> gestionnaire;
    return gestionnaire;
}

// The main thread's manager goes while the application still stands: Qt's HTTP thread needs the
// TLS back-end to close its sockets, and that back-end is gone once the application is.
void oublierGestionnairePrincipal()
{
    delete gestionnaireDuFil().data();
}

// One manager per thread for the life of the thread: a manager destroyed right after its reply
// is unsafe with this stack.
QNetworkAccessManager &gestionnaire()
{
    QPointer<QNetworkAccessManager> &partage = gestionnaireDuFil();
    if (!partage) {
        auto *nouveau = new QNetworkAccessManager;
        nouveau->setCache(nullptr);
        nouveau->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        QThread *fil = QThread::currentThread();
        QCoreApplication *application = QCoreApplication::instance();
        if (application && application->thread() == fil) {
            nouveau->setParent(application);
            qAddPostRoutine(&oublierGestionnairePrincipal);
        } else {
            QObject::connect(fil, &QThread::finished, nouveau, &QObject::deleteLater);
        }
        partage = nouveau;
    }
    return *partage;
}

ErreurReseau refusee()
{
    return ErreurReseau(ErreurReseau::Cas::badServerResponse, u"refused response"_s);
}

ErreurReseau tropLong()
{
    return ErreurReseau(ErreurReseau::Cas::dataLengthExceedsMaximum, u"body larger than allowed"_s);
}

// Shared by the reply's handlers and the coroutine, so it lives as long as either needs it.
struct Transfert {
    qint64 limite;
    std::optional<LectureBornee> lecture;
    std::optional<ErreurReseau> erreur;
    // What the transport said first; an abort that follows replaces its own error text.
    std::optional<QString> erreurTransport;

    // Notes the first failure and stops the transfer.
    void echouer(QNetworkReply *reponse, ErreurReseau e)
    {
        if (erreur)
            return;
        erreur.emplace(std::move(e));
        arreter(reponse);
    }

    // A failure while a successful response's body arrives may leave the reply open until the
    // idle time-out (Qt gives up on a body that inflates past its bounds and keeps reading the
    // connection): it is stopped now. Other failures finish the reply by themselves.
    void echecTransport(QNetworkReply *reponse)
    {
        if (!erreurTransport)
            erreurTransport = reponse->errorString();
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (statut >= 200 && statut <= 299)
            arreter(reponse);
    }

    // The abort is queued: it ends the awaited reply, and the coroutine must not resume inside
    // one of this transfer's own handlers.
    static void arreter(QNetworkReply *reponse)
    {
        QMetaObject::invokeMethod(
            reponse,
            [reponse] {
                if (!reponse->isFinished())
                    reponse->abort();
            },
            Qt::QueuedConnection);
    }

    // Checks the status and the announced length once, before any byte of the body is read.
    std::optional<ErreurReseau> ouvrir(QNetworkReply &reponse)
    {
        if (lecture)
            return std::nullopt;
        const QVariant statut = reponse.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statut.isValid())
            return refusee();
        const int code = statut.toInt();
        if (code < 200 || code > 299)
            return refusee();
        const QVariant longueur = reponse.header(QNetworkRequest::ContentLengthHeader);
        const qint64 annonce = longueur.isValid() ? longueur.toLongLong() : -1;
        lecture.emplace(annonce, limite);
        if (lecture->depassee())
            return tropLong();
        return std::nullopt;
    }

    void lireDisponible(QNetworkReply *reponse)
    {
        if (erreur)
            return;
        if (auto refus = ouvrir(*reponse)) {
            echouer(reponse, std::move(*refus));
            return;
        }
        if (!lecture->lireDepuis(*reponse))
            echouer(reponse, tropLong());
    }
};

QCoro::Task<QByteArray> transferer(QUrl url, QString agent, qint64 limite, std::chrono::milliseconds inactivite,
                                   std::chrono::milliseconds echeance)
{
    // Only an HTTP response is ever accepted; no other scheme is even opened.
    const QString schema = url.scheme();
    if (schema != u"http" && schema != u"https")
        throw refusee();

    QNetworkRequest requete(url);
    requete.setRawHeader("User-Agent", agent.toUtf8());
    requete.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    requete.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    requete.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    requete.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    requete.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setTransferTimeout(static_cast<int>(inactivite.count()));
    // A connection is closed a second after the last request that used it. Aborting a request that
    // timed out does not close a connection still waiting for its TLS handshake (the request was
    // only queued on it); kept for reuse, as Qt keeps connections for two minutes, it would hold
    // every later request to its host, and each of them would keep it longer. Requests that
    // follow one another at once still share it.
    requete.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 1);

    QPointer<QNetworkReply> reponse = gestionnaire().get(requete);
    // Qt holds no more than one buffer of the body ahead of us.
    reponse->setReadBufferSize(LectureBornee::tailleTampon);

    auto transfert = std::make_shared<Transfert>();
    transfert->limite = limite;
    QNetworkReply *brute = reponse.data();
    QObject::connect(brute, &QIODevice::readyRead, brute, [transfert, brute] { transfert->lireDisponible(brute); });
    QObject::connect(brute, &QNetworkReply::errorOccurred, brute,
                     [transfert, brute] { transfert->echecTransport(brute); });

    QTimer echeancier;
    echeancier.setSingleShot(true);
    QObject::connect(&echeancier, &QTimer::timeout, brute, [transfert, brute] {
        transfert->echouer(brute, ErreurReseau(ErreurReseau::Cas::transport, u"request deadline passed"_s));
    });
    // QTimer counts in int milliseconds.
    echeancier.start(std::min(echeance, std::chrono::milliseconds(std::numeric_limits<int>::max())));

    co_await brute;
    echeancier.stop();

    if (!reponse)
        throw ErreurReseau(ErreurReseau::Cas::transport, u"request dropped"_s);
    reponse->deleteLater();

    if (transfert->erreur)
        throw *transfert->erreur;
    const bool http = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const auto echecTransport = [&] {
        return ErreurReseau(ErreurReseau::Cas::transport, transfert->erreurTransport.value_or(reponse->errorString()));
    };
    if (!http && reponse->error() != QNetworkReply::NoError)
        throw echecTransport();
    if (auto refus = transfert->ouvrir(*reponse))
        throw *refus;
    if (reponse->error() != QNetworkReply::NoError)
        throw echecTransport();
    if (!transfert->lecture->lireDepuis(*reponse))
        throw tropLong();
    co_return transfert->lecture->terminer();
}

} // namespace

ReseauReel::ReseauReel(QString agent, QUrl urlCatalogue)
    : agent(std::move(agent))
    , urlCatalogue(std::move(urlCatalogue))
{
}

QCoro::Task<QByteArray> ReseauReel::donnees(QUrl url)
{
    if (Plateforme::sousTest())
        throw ErreurReseau(ErreurReseau::Cas::dataNotAllowed, u"no network under a test run"_s);
    co_return co_await telecharger(std::move(url));
}

QCoro::Task<QByteArray> ReseauReel::telecharger(QUrl url) const
{
    // Everything the transfer needs is copied now: the client need not outlive the request.
    const bool catalogue = url == urlCatalogue;
    return transferer(std::move(url), agent, catalogue ? limiteCatalogue : limiteOrdinaire, delaiInactivite,
                      catalogue ? echeanceCatalogue : echeanceOrdinaire);
}

} // namespace Tessolin
