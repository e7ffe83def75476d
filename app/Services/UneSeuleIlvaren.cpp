#include "UneSeuleIlvaren.h"

#include "Emplacement.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <limits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Ilvaren::UneSeuleIlvaren {

namespace {

int appels = 0;

class EcouteMontrer : public QObject
{
    Q_OBJECT

public:
    EcouteMontrer(qint32 pid, std::function<void()> action)
        : m_pid(QString::number(pid))
        , m_action(std::move(action))
    {
    }

public Q_SLOTS:
    void recevoir(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 1 && arguments.first().metaType() == QMetaType::fromType<QString>()
            && arguments.first().toString() == m_pid)
            m_action();
    }

private:
    QString m_pid;
    std::function<void()> m_action;
};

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

void ceder(SystemeCopies &systeme, const QList<Instance> &copies, qint32 pid)
{
    if (std::ranges::any_of(copies, [pid](const Instance &copie) { return copie.pid == pid; }))
        systeme.ceder(pid);
}

} // namespace

int appelsAuSysteme()
{
    return appels;
}

void Copie::Quitter()
{
    if (auQuitter)
        auQuitter();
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

bool cederSiUneAutreTourne(SystemeCopies &systeme, bool sousTest)
{
    // Inscribed before looking, so that of two copies started together each sees the other.
    if (sousTest || !systeme.inscrire())
        return false;
    const Instance moi = systeme.moi();
    const QList<Instance> copies = systeme.copies();
    const Decision decision = decider(copies, moi);
    switch (decision.cas()) {
    case Decision::Cas::ceder:
        ceder(systeme, copies, decision.pids().first());
        return true;
    case Decision::Cas::arreter: {
        systeme.demanderDeQuitter(decision.pids());
        const QList<qint32> restantes = attendreLaFin(systeme, decision.pids());
        if (restantes.isEmpty())
            return false;
        ceder(systeme, copies, restantes.first());
        return true;
    }
    case Decision::Cas::rester:
        break;
    }
    return false;
}

std::unique_ptr<QObject> ecouter(QDBusConnection bus, qint32 pid, bool sousTest, std::function<void()> action)
{
    if (sousTest)
        return nullptr;
    auto ecoute = std::make_unique<EcouteMontrer>(pid, std::move(action));
    bus.connect(QString(), chemin.toString(), interfaceCopie.toString(), montrer.toString(), ecoute.get(),
                SLOT(recevoir(QDBusMessage)));
    return ecoute;
}

SystemeCopiesReel::SystemeCopiesReel(QDBusConnection bus, QString maison, Copie &copie, QString racineProc)
    : m_bus(std::move(bus))
    , m_maison(std::move(maison))
    , m_copie(copie)
    , m_racineProc(std::move(racineProc))
{
}

bool SystemeCopiesReel::inscrire()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QString ici = chemin.toString();
    if (m_bus.objectRegisteredAt(ici) != &m_copie
        && !m_bus.registerObject(ici, &m_copie, QDBusConnection::ExportScriptableSlots))
        return false;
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

void SystemeCopiesReel::ceder(qint32 pid)
{
    ++appels;
    QDBusMessage demande = QDBusMessage::createSignal(chemin.toString(), interfaceCopie.toString(), montrer.toString());
    demande << QString::number(pid);
    m_bus.send(demande);
    // This process ends next: a call answered after the signal proves the bus has it.
    m_bus.interface()->isServiceRegistered(nom(pid));
}

std::chrono::milliseconds SystemeCopiesReel::maintenant()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemeCopiesReel::patienter(std::chrono::milliseconds duree)
{
    QEventLoop boucle;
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
