#include "UneSeuleIlvaren.h"

#include "Emplacement.h"
#include "SignalBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <limits>
#include <utility>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Ilvaren::UneSeuleIlvaren {

namespace {

int appels = 0;

QString nom(qint32 pid)
{
    return prefixeNom.toString() + QString::number(pid);
}

// The process number a copy's name carries, written as the copy writes it.
std::optional<qint32> pidDuNom(const QString &nom)
{
    if (!nom.startsWith(prefixeNom))
        return std::nullopt;
    const QStringView chiffres = QStringView(nom).sliced(prefixeNom.size());
    if (chiffres.isEmpty() || chiffres.size() > 10 || chiffres.front() == u'0'
        || !std::ranges::all_of(chiffres, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const qint64 pid = chiffres.toLongLong();
    if (pid > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(pid);
}

// Tells of each copy that comes on the bus after this one.
class Veille : public QObject
{
    Q_OBJECT

public:
    explicit Veille(QString moi)
        : m_moi(std::move(moi))
    {
    }

    std::function<void()> arrivee;
    bool branchee = false;

public Q_SLOTS:
    void nomChange(const QString &nom, const QString &avant, const QString &apres)
    {
        if (avant.isEmpty() && !apres.isEmpty() && nom != m_moi && pidDuNom(nom) && arrivee)
            arrivee();
    }

private:
    QString m_moi;
};

// The show-request listener of a run; without it the requests wait again.
class Ecoute : public QObject
{
    Q_OBJECT

public:
    explicit Ecoute(Copie &copie)
        : m_copie(&copie)
    {
    }

    ~Ecoute() override
    {
        if (m_copie)
            m_copie->ecouter({});
    }

private:
    QPointer<Copie> m_copie;
};

std::optional<QByteArray> lire(const QString &fichier, qint64 limite)
{
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray contenu = f.read(limite);
    if (contenu.isEmpty())
        return std::nullopt;
    return contenu;
}

// The boot's date in seconds since the epoch, the "btime" line of /proc/stat.
std::optional<qint64> demarrageSysteme(const QString &racineProc)
{
    const auto contenu = lire(racineProc + u"/stat"_s, 1 << 20);
    if (!contenu)
        return std::nullopt;
    for (const QByteArray &ligne : contenu->split('\n')) {
        if (!ligne.startsWith("btime "))
            continue;
        bool ok = false;
        const qint64 secondes = ligne.sliced(6).trimmed().toLongLong(&ok);
        return ok && secondes > 0 ? std::optional(secondes) : std::nullopt;
    }
    return std::nullopt;
}

bool avant(const Instance &a, const Instance &b)
{
    if (a.dansApplications != b.dansApplications)
        return a.dansApplications;
    if (a.lancement != b.lancement) {
        if (!a.lancement || !b.lancement)
            return a.lancement.has_value();
        return *a.lancement < *b.lancement;
    }
    return a.pid < b.pid;
}

// The copies of `pids` still running at the end of the wait, in that order.
QList<qint32> attendreLaFin(SystemeCopies &systeme, const QList<qint32> &pids)
{
    const auto limite = systeme.maintenant() + attenteMax;
    for (;;) {
        if (std::ranges::none_of(pids, [&](qint32 pid) { return systeme.tourne(pid); }))
            return {};
        if (systeme.maintenant() >= limite)
            break;
        systeme.patienter(tranche);
    }
    QList<qint32> restantes;
    std::ranges::copy_if(pids, std::back_inserter(restantes), [&](qint32 pid) { return systeme.tourne(pid); });
    return restantes;
}

// Hands over to the copy and waits for its answer. One that does not answer in time still has
// the request waiting for it.
Reponse cederEtAttendre(SystemeCopies &systeme, qint32 pid)
{
    // The answer may come after this wait, when nothing here is left.
    const auto reponse = std::make_shared<std::optional<Reponse>>();
    systeme.ceder(pid, [reponse](Reponse r) { *reponse = r; });
    const auto limite = systeme.maintenant() + attenteReponse;
    while (!*reponse && systeme.maintenant() < limite)
        systeme.patienter(tranche);
    return reponse->value_or(Reponse::prise);
}

// Whether the copy ended before `limite`.
bool attendreDepart(SystemeCopies &systeme, qint32 pid, std::chrono::milliseconds limite)
{
    while (systeme.tourne(pid)) {
        if (systeme.maintenant() >= limite)
            return false;
        systeme.patienter(tranche);
    }
    return true;
}

} // namespace

int appelsAuSysteme()
{
    return appels;
}

Copie::Copie(qint32 pid, std::function<void()> auQuitter, QObject *parent)
    : QObject(parent)
    , m_pid(QString::number(pid))
    , m_auQuitter(std::move(auQuitter))
{
}

void Copie::ecouter(std::function<void()> action)
{
    m_montrer = std::move(action);
    if (m_montrer && std::exchange(m_enAttente, false))
        montrerEnsuite();
}

void Copie::montrerEnsuite()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_montrer)
                m_montrer();
        },
        Qt::QueuedConnection);
}

void Copie::partir()
{
    m_sortante = true;
    m_enAttente = false;
}

void Copie::Quitter()
{
    // A copy that starts now cannot know this one is leaving: its request must not stop the
    // commands this one waits for.
    if (!m_sortante)
        m_auQuitter();
}

bool Copie::Montrer(const QString &pid)
{
    if (pid != m_pid || m_sortante)
        return false;
    // Answered first: the window may take a while to come.
    if (m_montrer)
        montrerEnsuite();
    else
        m_enAttente = true;
    return true;
}

Decision decider(const QList<Instance> &copies, const Instance &moi)
{
    QList<Instance> autres;
    std::ranges::copy_if(copies, std::back_inserter(autres),
                         [&](const Instance &copie) { return copie.pid != moi.pid; });
    if (!autres.isEmpty()) {
        const Instance &meilleure = *std::ranges::min_element(autres, avant);
        if (avant(meilleure, moi))
            return Decision::ceder(meilleure.pid);
    }
    if (moi.dansApplications) {
        QList<qint32> faibles;
        for (const Instance &autre : std::as_const(autres)) {
            if (!autre.dansApplications)
                faibles.append(autre.pid);
        }
        if (!faibles.isEmpty()) {
            std::ranges::sort(faibles);
            return Decision::arreter(std::move(faibles));
        }
    }
    return Decision::rester();
}

bool cederSiUneAutreTourne(SystemeCopies &systeme, ModeLancement mode)
{
    // Inscribed before looking, so that of two copies started together the later one sees the
    // other; the earlier one learns of the later one as it comes (veiller()).
    if (!mode.regleLesCopies() || !systeme.inscrire())
        return false;
    const auto limite = systeme.maintenant() + attenteSortie;
    for (;;) {
        const Decision decision = decider(systeme.copies(), systeme.moi());
        qint32 meilleure = 0;
        switch (decision.cas()) {
        case Decision::Cas::ceder:
            meilleure = decision.pids().first();
            break;
        case Decision::Cas::arreter: {
            systeme.demanderDeQuitter(decision.pids());
            const QList<qint32> restantes = attendreLaFin(systeme, decision.pids());
            if (restantes.isEmpty())
                return false;
            meilleure = restantes.first();
            break;
        }
        case Decision::Cas::rester:
            return false;
        }
        switch (cederEtAttendre(systeme, meilleure)) {
        case Reponse::prise:
            return true;
        case Reponse::sortante:
            // It saves what its last commands did as it ends: this copy runs after it, or
            // beside it once the wait is over.
            if (!attendreDepart(systeme, meilleure, limite))
                return false;
            break;
        case Reponse::absente:
            systeme.patienter(tranche);
            break;
        }
        if (systeme.maintenant() >= limite)
            return false;
    }
}

std::optional<qint32> cederA(const QList<Instance> &copies, const Instance &moi)
{
    const Decision decision = decider(copies, moi);
    if (decision.cas() != Decision::Cas::ceder)
        return std::nullopt;
    const qint32 pid = decision.pids().first();
    const auto meilleure = std::ranges::find(copies, pid, &Instance::pid);
    if (meilleure->dansApplications && !moi.dansApplications)
        return std::nullopt;
    return pid;
}

void veiller(SystemeCopies &systeme, ModeLancement mode, std::function<void()> partir)
{
    if (!mode.regleLesCopies())
        return;
    // Set from the hand-over until its answer: one hand-over at a time, and one departure.
    const auto enCours = std::make_shared<bool>(false);
    const auto reverifier = [&systeme, enCours, partir = std::move(partir)] {
        if (*enCours)
            return;
        const std::optional<qint32> pid = cederA(systeme.copies(), systeme.moi());
        if (!pid)
            return;
        *enCours = true;
        systeme.ceder(*pid, [enCours, partir](Reponse reponse) {
            // A better copy that is leaving or has gone leaves this one where it is.
            if (reponse == Reponse::prise)
                partir();
            else
                *enCours = false;
        });
    };
    systeme.surArrivee(reverifier);
    reverifier();
}

std::unique_ptr<QObject> ecouter(Copie &copie, ModeLancement mode, std::function<void()> action)
{
    if (!mode.regleLesCopies())
        return nullptr;
    copie.ecouter(std::move(action));
    return std::make_unique<Ecoute>(copie);
}

SystemeCopiesReel::SystemeCopiesReel(QDBusConnection bus, QString maison, Copie &copie,
                                     std::function<void(const QString &)> journal, QString racineProc)
    : m_bus(std::move(bus))
    , m_maison(std::move(maison))
    , m_copie(copie)
    , m_journal(std::move(journal))
    , m_racineProc(std::move(racineProc))
    , m_veille(std::make_unique<Veille>(nom(static_cast<qint32>(::getpid()))))
{
}

SystemeCopiesReel::~SystemeCopiesReel() = default;

bool SystemeCopiesReel::inscrire()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QString ici = chemin.toString();
    if (m_bus.objectRegisteredAt(ici) != &m_copie
        && !m_bus.registerObject(ici, &m_copie, QDBusConnection::ExportScriptableSlots))
        return false;
    // Watched before this copy can be seen, so that no copy coming after it is missed.
    auto &veille = static_cast<Veille &>(*m_veille);
    if (!veille.branchee)
        veille.branchee = SignalBus::suivre(m_bus, u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                            u"org.freedesktop.DBus"_s, u"NameOwnerChanged"_s, &veille,
                                            SLOT(nomChange(QString, QString, QString)), m_journal);
    // Already this connection's own name, it stays so.
    return m_bus.registerService(nom(static_cast<qint32>(::getpid())));
}

Instance SystemeCopiesReel::moi()
{
    return instance(static_cast<qint32>(::getpid()));
}

QList<Instance> SystemeCopiesReel::copies()
{
    const QDBusReply<QStringList> noms = m_bus.interface()->registeredServiceNames();
    QList<qint32> pids;
    for (const QString &nom : noms.value()) {
        if (const auto pid = pidDuNom(nom); pid && vivant(*pid))
            pids.append(*pid);
    }
    std::ranges::sort(pids);
    QList<Instance> instances;
    for (const qint32 pid : std::as_const(pids))
        instances.append(instance(pid));
    return instances;
}

bool SystemeCopiesReel::tourne(qint32 pid)
{
    return m_bus.interface()->isServiceRegistered(nom(pid)) && vivant(pid);
}

void SystemeCopiesReel::demanderDeQuitter(const QList<qint32> &pids)
{
    ++appels;
    for (const qint32 pid : pids) {
        QDBusMessage quitter =
            QDBusMessage::createMethodCall(nom(pid), chemin.toString(), interfaceCopie.toString(), u"Quitter"_s);
        quitter.setAutoStartService(false);
        // The copy may ask its user before it quits: nobody waits for its answer.
        m_bus.send(quitter);
    }
}

void SystemeCopiesReel::ceder(qint32 pid, std::function<void(Reponse)> reponse)
{
    ++appels;
    QDBusMessage demande =
        QDBusMessage::createMethodCall(nom(pid), chemin.toString(), interfaceCopie.toString(), montrer.toString());
    demande << QString::number(pid);
    demande.setAutoStartService(false);
    auto *const attente =
        new QDBusPendingCallWatcher(m_bus.asyncCall(demande, static_cast<int>(attenteReponse.count())), m_veille.get());
    QObject::connect(attente, &QDBusPendingCallWatcher::finished, m_veille.get(),
                     [this, reponse = std::move(reponse)](QDBusPendingCallWatcher *appel) {
                         appel->deleteLater();
                         const QDBusPendingReply<bool> lue = *appel;
                         Reponse issue = Reponse::prise;
                         if (lue.isError())
                             issue = lue.error().type() == QDBusError::NoReply ? Reponse::prise : Reponse::absente;
                         else if (!lue.value())
                             issue = Reponse::sortante;
                         reponse(issue);
                         if (m_boucle)
                             m_boucle->quit();
                     });
}

void SystemeCopiesReel::surArrivee(std::function<void()> action)
{
    static_cast<Veille &>(*m_veille).arrivee = std::move(action);
}

std::chrono::milliseconds SystemeCopiesReel::maintenant()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemeCopiesReel::patienter(std::chrono::milliseconds duree)
{
    QEventLoop boucle;
    m_boucle = &boucle;
    QTimer::singleShot(duree, &boucle, &QEventLoop::quit);
    boucle.exec();
}

Instance SystemeCopiesReel::instance(qint32 pid) const
{
    const QString dossier = m_racineProc + u'/' + QString::number(pid);
    Instance copie{pid, std::nullopt, false};
    const auto stat = lire(dossier + u"/stat"_s, 4096);
    const auto etat = stat ? lireStat(*stat) : std::nullopt;
    const auto boot = demarrageSysteme(m_racineProc);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (etat && boot && ticks > 0)
        copie.lancement = QDateTime::fromMSecsSinceEpoch(*boot * 1000 + etat->debut * 1000 / ticks, QTimeZone::utc());
    // A replaced executable reads "<path> (deleted)": its folder is still the one it ran from.
    const QString executable = QFile::symLinkTarget(dossier + u"/exe"_s);
    copie.dansApplications = Emplacement::dansApplications(executable, m_maison);
    return copie;
}

bool SystemeCopiesReel::vivant(qint32 pid) const
{
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    const auto contenu = lire(m_racineProc + u'/' + QString::number(pid) + u"/stat"_s, 4096);
    const auto stat = contenu ? lireStat(*contenu) : std::nullopt;
    // A copy that crashed may stay a zombie until its parent reaps it.
    return stat && stat->etat != 'Z' && stat->etat != 'X';
}

std::optional<Stat> lireStat(QByteArrayView contenu)
{
    // The command name, in parentheses, may itself hold spaces and parentheses.
    const qsizetype fin = contenu.lastIndexOf(')');
    if (fin < 0)
        return std::nullopt;
    QList<QByteArray> champs = contenu.sliced(fin + 1).toByteArray().simplified().split(' ');
    champs.removeIf([](const QByteArray &champ) { return champ.isEmpty(); });
    // The state is the third field of the line, the start time the twenty-second.
    if (champs.size() < 20 || champs[0].size() != 1)
        return std::nullopt;
    bool ok = false;
    const qint64 debut = champs[19].toLongLong(&ok);
    if (!ok || debut < 0)
        return std::nullopt;
    return Stat{champs[0].front(), debut};
}

} // namespace Ilvaren::UneSeuleIlvaren

#include "UneSeuleIlvaren.moc"
