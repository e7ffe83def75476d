#include "Actions/LanceurCommande.h"

#include "Plateforme/Descripteur.h"
#include "Plateforme/NomsDeFichiers.h"
#include "Plateforme/Processus.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Tessolin {

Interruption::Interruption()
    : m_descripteur(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

Interruption::~Interruption()
{
    if (m_descripteur >= 0)
        ::close(m_descripteur);
}

void Interruption::demander() noexcept
{
    m_demandee.store(true, std::memory_order_release);
    if (m_descripteur >= 0) {
        const uint64_t un = 1;
        // Never read back: the descriptor stays readable for every run that waits on it.
        [[maybe_unused]] const ssize_t ecrit = ::write(m_descripteur, &un, sizeof un);
    }
}

namespace LanceurCommande {

namespace {

using Horloge = std::chrono::steady_clock;
using Instant = Horloge::time_point;

Horloge::duration duree(double secondes)
{
    if (!(secondes > 0)) // also NaN
        return Horloge::duration::zero();
    // About thirty years: far beyond any limit, and no overflow of the clock's type.
    const double borne = std::min(secondes, 1e9);
    return std::chrono::duration_cast<Horloge::duration>(std::chrono::duration<double>(borne));
}

using Plateforme::Descripteur;

struct ActionsFichiers {
    posix_spawn_file_actions_t valeur;
    int erreur = ::posix_spawn_file_actions_init(&valeur);
    ~ActionsFichiers()
    {
        if (erreur == 0)
            ::posix_spawn_file_actions_destroy(&valeur);
    }
};

struct Attributs {
    posix_spawnattr_t valeur;
    int erreur = ::posix_spawnattr_init(&valeur);
    ~Attributs()
    {
        if (erreur == 0)
            ::posix_spawnattr_destroy(&valeur);
    }
};

// Texts of the command line and of the environment, kept alive for the spawn.
class Chaines
{
public:
    void ajouter(QByteArray chaine) { m_chaines.push_back(std::move(chaine)); }

    std::vector<char *> pointeurs()
    {
        std::vector<char *> p;
        p.reserve(m_chaines.size() + 1);
        for (QByteArray &c : m_chaines)
            p.push_back(c.data());
        p.push_back(nullptr);
        return p;
    }

private:
    std::vector<QByteArray> m_chaines;
};

// Starts the command as the leader of a process group of its own, standard input from the
// null device, standard output and error into `ecriture`.
struct Demarrage {
    pid_t pid = -1;
    int erreur = 0;
};

Demarrage demarrer(const QString &chemin, const QStringList &arguments,
                                  const QHash<QString, QString> &environnement, int ecriture)
{
    const QByteArray executable = Plateforme::octetsDepuisNom(chemin);
    Chaines argv;
    argv.ajouter(executable);
    for (const QString &argument : arguments)
        argv.ajouter(Plateforme::octetsDepuisNom(argument));
    Chaines envp;
    for (auto it = environnement.cbegin(); it != environnement.cend(); ++it)
        envp.ajouter(Plateforme::octetsDepuisNom(it.key()) + '=' + Plateforme::octetsDepuisNom(it.value()));

    ActionsFichiers actions;
    Attributs attributs;
    if (actions.erreur != 0)
        return {-1, actions.erreur};
    if (attributs.erreur != 0)
        return {-1, attributs.erreur};

    // The copies onto 1 and 2 come first: the pipe may itself sit on 0 when this process runs
    // without standard descriptors.
    int erreur = ::posix_spawn_file_actions_adddup2(&actions.valeur, ecriture, STDOUT_FILENO);
    if (erreur == 0)
        erreur = ::posix_spawn_file_actions_adddup2(&actions.valeur, ecriture, STDERR_FILENO);
    if (erreur == 0)
        erreur = ::posix_spawn_file_actions_addopen(&actions.valeur, STDIN_FILENO, "/dev/null",
                                                    O_RDONLY, 0);

    // Signals this process ignores or blocks (Qt ignores SIGPIPE) must not carry over: a
    // command that ignored SIGTERM would outlive its time limit by the grace period.
    sigset_t masque;
    sigemptyset(&masque);
    sigset_t parDefaut;
    sigfillset(&parDefaut);
    if (erreur == 0)
        erreur = ::posix_spawnattr_setflags(
            &attributs.valeur, static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK
                                                  | POSIX_SPAWN_SETSIGDEF));
    if (erreur == 0)
        erreur = ::posix_spawnattr_setpgroup(&attributs.valeur, 0);
    if (erreur == 0)
        erreur = ::posix_spawnattr_setsigmask(&attributs.valeur, &masque);
    if (erreur == 0)
        erreur = ::posix_spawnattr_setsigdefault(&attributs.valeur, &parDefaut);
    if (erreur != 0)
        return {-1, erreur};

    pid_t pid = 0;
    std::vector<char *> args = argv.pointeurs();
    std::vector<char *> env = envp.pointeurs();
    erreur = ::posix_spawn(&pid, executable.constData(), &actions.valeur, &attributs.valeur,
                           args.data(), env.data());
    return {erreur == 0 ? pid : -1, erreur};
}

// One started command: its output, and whether it has ended. The process is never reaped
// before the destructor, so its id (and the id of the group it leads) cannot be handed to
// another process while the run may still signal it.
class Course
{
public:
    Course(pid_t pid, int lecture)
        : m_pid(pid)
        , m_lecture(lecture)
        , m_pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)))
    {
        const int drapeaux = ::fcntl(m_lecture.fd, F_GETFL);
        if (drapeaux >= 0)
            ::fcntl(m_lecture.fd, F_SETFL, drapeaux | O_NONBLOCK);
    }

    ~Course()
    {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED) != 0 && errno == EINTR) {
        }
    }

    Course(const Course &) = delete;
    Course &operator=(const Course &) = delete;

    bool termine() const { return m_termine; }
    bool finSortie() const { return m_finSortie; }

    // The status as a process object reports it: the exit status, or the number of the
    // signal that ended the command; -1 when it is unknown.
    int code() const
    {
        if (!m_info)
            return -1;
        return m_info->si_status;
    }

    // Collects output until `jusqua`, returning earlier when something arrives, the command
    // ends or `reveil` becomes readable.
    void attendre(Instant jusqua, int reveil = -1)
    {
        pollfd fds[3] = {{m_finSortie ? -1 : m_lecture.fd, POLLIN, 0},
                         {m_termine ? -1 : m_pidfd.fd, POLLIN, 0},
                         {reveil, POLLIN, 0}};
        const auto reste = std::chrono::ceil<std::chrono::milliseconds>(jusqua - Horloge::now());
        int attente = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(reste.count(), 0, INT_MAX));
        // Without a process descriptor the end of the command can only be polled for.
        if (!m_termine && m_pidfd.fd < 0)
            attente = std::min(attente, 20);
        if (::poll(fds, 3, attente) > 0 && fds[0].revents != 0)
            lire();
        verifierFin();
    }

    // Collects output until `jusqua`, whatever happens.
    void patienter(Instant jusqua)
    {
        while (Horloge::now() < jusqua)
            attendre(jusqua);
    }

    QString texte() const
    {
        QByteArray octets = m_sortie.size() > sortieMax ? m_sortie.right(sortieMax) : m_sortie;
        if (m_tronquee || m_sortie.size() > sortieMax) {
            // The cut may fall inside a character: its remaining bytes are dropped rather
            // than shown as a replacement character.
            qsizetype debut = 0;
            while (debut < 3 && debut < octets.size() && (static_cast<uchar>(octets[debut]) & 0xC0) == 0x80)
                ++debut;
            octets.remove(0, debut);
        }
        return QString::fromUtf8(octets);
    }

private:
    void lire()
    {
        char tampon[65536];
        const ssize_t lu = ::read(m_lecture.fd, tampon, sizeof tampon);
        if (lu > 0) {
            m_sortie.append(tampon, static_cast<qsizetype>(lu));
            // Trimmed in batches, so the copying stays linear in the amount read.
            if (m_sortie.size() > 2 * sortieMax) {
                m_sortie.remove(0, m_sortie.size() - sortieMax);
                m_tronquee = true;
            }
        } else if (lu == 0 || (errno != EINTR && errno != EAGAIN)) {
            m_finSortie = true;
        }
    }

    void verifierFin()
    {
        if (m_termine)
            return;
        siginfo_t info{};
        int resultat;
        do {
            resultat = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (resultat != 0 && errno == EINTR);
        if (resultat != 0) {
            // Reaped by someone else (SIGCHLD ignored): its status is lost.
            m_termine = true;
        } else if (info.si_pid == m_pid) {
            m_termine = true;
            m_info = info;
        }
    }

    pid_t m_pid;
    Descripteur m_lecture;
    Descripteur m_pidfd;
    QByteArray m_sortie;
    bool m_tronquee = false;
    bool m_finSortie = false;
    bool m_termine = false;
    std::optional<siginfo_t> m_info;
};

QThreadPool *reserve()
{
    // A run holds its thread for up to half an hour, so runs get threads of their own instead
    // of the shared pool. Never destroyed: destroying a pool waits for its runs, and leaving
    // the application must not wait for a command.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(32);
        return p;
    }();
    return pool;
}

} // namespace

SortieCommande executer(const QString &chemin, const QStringList &arguments,
                        const QHash<QString, QString> &environnement, double delai,
                        double graceKill, double attenteSortie,
                        const std::shared_ptr<const Interruption> &interruption)
{
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0)
        return {-1, qt_error_string(errno), SortieCommande::Issue::normale};
    Descripteur lecture(tube[0]);
    Descripteur ecriture(tube[1]);

    const Instant debut = Horloge::now();
    const auto demarre = demarrer(chemin, arguments, environnement, ecriture.fd);
    // Only the child may hold the writing end, or the end of the output never comes.
    ecriture.fermer();
    if (demarre.erreur != 0)
        return {-1, qt_error_string(demarre.erreur), SortieCommande::Issue::normale};
    const pid_t pid = demarre.pid;

    const bool propreGroupe = pid >= 2 && ::getpgid(pid) == pid && pid != ::getpgrp();
    const pid_t cible = propreGroupe ? -pid : pid;
    Course course(pid, lecture.fd);
    lecture.fd = -1;

    const Instant limite = debut + duree(delai);
    const auto grace = duree(graceKill);
    // The time limit, the hard kill and the end of the command are all decided on this
    // thread, one after the other: a limit that falls after the exit changes nothing, and no
    // signal is sent once the command is known to have ended.
    std::optional<Instant> arret;
    bool interrompue = false;
    bool tue = false;
    const auto demandee = [&interruption] { return interruption && interruption->demandee(); };
    // Until the stop, an interruption wakes the wait; an eventfd stays readable once written.
    const int reveil = interruption && interruption->descripteur() >= 0 ? interruption->descripteur() : -1;
    while (!course.termine()) {
        const Instant maintenant = Horloge::now();
        if (!arret && (maintenant >= limite || demandee())) {
            arret = maintenant;
            interrompue = maintenant < limite;
            ::kill(cible, SIGTERM);
        } else if (arret && !tue && maintenant >= *arret + grace) {
            tue = true;
            ::kill(cible, SIGKILL);
        } else if (!arret) {
            // Without a descriptor to wake it, an interruption is seen within a second.
            course.attendre(reveil >= 0 ? limite : std::min(limite, maintenant + 1s), reveil);
        } else {
            course.attendre(!tue ? *arret + grace : maintenant + 1s);
        }
    }

    // The notice of a command stopped on request says so, with the same reasons as the limit's.
    const QString entete = interrompue ? u"\n[Tessolin] interrompue avant la fin : "_s : u"\n[Tessolin] délai dépassé : "_s;
    QString avis;
    if (interrompue)
        avis = entete + u"arrêtée à la demande"_s;
    if (arret && !propreGroupe) {
        avis = entete + u"la commande n'avait pas son propre groupe de processus, elle seule a été arrêtée"_s;
    } else if (arret) {
        // The leader has ended but is not reaped yet: its id stays taken, so the group id
        // cannot be given to anyone else and signalling the group hits only the command's own
        // processes. The same zombie would make kill(-pid, 0) succeed for ever, hence the
        // look at the members that can still run; a member this user may not signal is seen
        // there too.
        const auto vivant = [pid] { return !Plateforme::membresDuGroupe(pid).isEmpty(); };
        const Instant limiteGroupe = *arret + grace;
        while (vivant() && Horloge::now() < limiteGroupe)
            course.patienter(Horloge::now() + 50ms);
        if (vivant()) {
            ::kill(-pid, SIGKILL);
            course.patienter(Horloge::now() + 200ms);
            if (vivant())
                avis = entete + u"des processus de la commande tournent encore (droits administrateur ?)"_s;
        }
    }

    // A process left behind may hold the pipe open long after the command has ended.
    const Instant limiteSortie = Horloge::now() + duree(attenteSortie);
    while (!course.finSortie() && Horloge::now() < limiteSortie)
        course.attendre(limiteSortie);

    if (arret)
        return {-1, course.texte() + avis,
                interrompue ? SortieCommande::Issue::interrompue : SortieCommande::Issue::delaiDepasse};
    return {course.code(), course.texte(), SortieCommande::Issue::normale};
}

QCoro::Task<SortieCommande> lancer(QString chemin, QStringList arguments,
                                   QHash<QString, QString> environnement, double delai,
                                   double graceKill, double attenteSortie,
                                   std::shared_ptr<const Interruption> interruption)
{
    co_return co_await QtConcurrent::run(reserve(), [=] {
        return executer(chemin, arguments, environnement, delai, graceKill, attenteSortie, interruption);
    });
}

} // namespace LanceurCommande

} // namespace Tessolin
