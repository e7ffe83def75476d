/*
 * Answers network requests from a table keyed by URL, recording each request and, while suspended,
 * holding it until a test releases it. All settings sit in a shared Etat that every pending
 * request also holds.
 */
#include "ReseauFactice.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

namespace {

void reprendrePlusTard(std::coroutine_handle<> attente)
{
    // The resumption is queued on the application object, so a released request resumes on a later
    // event-loop turn, not inside the test's call. A QCoreApplication must exist.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [attente] { attente.resume(); }, Qt::QueuedConnection);
}

} // namespace

ReseauFactice::ReseauFactice()
    : m_etat(std::make_shared<Etat>())
{
}

void ReseauFactice::repondre(const QUrl &url, QByteArray corps)
{
    m_etat->table.insert(url, std::move(corps));
}

void ReseauFactice::echouer(const QUrl &url, ErreurReseau::Cas cas)
{
    m_etat->table.insert(url, cas);
}

void ReseauFactice::repondreParDefaut(std::function<Reponse(const QUrl &)> reponse)
{
    m_etat->parDefaut = std::move(reponse);
}

void ReseauFactice::repondreATout(std::optional<QByteArray> corps)
{
    // A body answers every URL missing from the table. No body removes the default, so those
    // requests fail as transport errors.
    if (corps)
        m_etat->parDefaut = [corps = *std::move(corps)](const QUrl &) -> Reponse { return corps; };
    else
        m_etat->parDefaut = nullptr;
}

QList<QUrl> ReseauFactice::demandes() const
{
    return m_etat->demandes;
}

void ReseauFactice::suspendre(bool suspendu)
{
    m_etat->suspendu = suspendu;
}

qsizetype ReseauFactice::enAttente() const
{
    return m_etat->attentes.size();
}

void ReseauFactice::libererPremiere()
{
    if (!m_etat->attentes.isEmpty())
        reprendrePlusTard(m_etat->attentes.takeFirst());
}

void ReseauFactice::libererTout()
{
    // The list is emptied before the resumptions are posted, so enAttente reads zero right away.
    for (const auto attente : std::exchange(m_etat->attentes, {}))
        reprendrePlusTard(attente);
}

QCoro::Task<QByteArray> ReseauFactice::donnees(QUrl url)
{
    // The state, not the client, is what this request holds on to while it waits.
    const std::shared_ptr<Etat> etat = m_etat;
    etat->demandes.append(url);

    struct Attente {
        std::shared_ptr<Etat> etat;
        // Only a suspension in force when the request starts makes it wait; clearing suspendre
        // does not resume requests already held.
        bool await_ready() const noexcept { return !etat->suspendu; }
        void await_suspend(std::coroutine_handle<> suite) { etat->attentes.append(suite); }
        void await_resume() const noexcept {}
    };
    co_await Attente{etat};

    // The table wins over the default answer, and with neither the request fails as transport.
    Reponse reponse = ErreurReseau::Cas::transport;
    if (const auto trouvee = etat->table.constFind(url); trouvee != etat->table.cend())
        reponse = *trouvee;
    else if (etat->parDefaut)
        reponse = etat->parDefaut(url);
    if (const auto *cas = std::get_if<ErreurReseau::Cas>(&reponse))
        throw ErreurReseau(*cas, u"fake failure for "_s + url.toString());
    co_return std::get<QByteArray>(reponse);
}

} // namespace Tessolin::Tests
