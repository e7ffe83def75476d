#include "Installees/SurveillanceInstallations.h"

#include "Plateforme/Fichiers.h"
#include "Plateforme/NomsDeFichiers.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// The inventory finds bundles in a folder and in its sub-folders down to folder/x/y/A.app,
// so ordinary folders are watched down to folder/x/y.
constexpr int niveauMaxDossier = 2;

// Every change of a folder's entries, of an entry's content or attributes, and of the
// folder itself. No per-file reporting: the event is reported as the folder.
constexpr uint32_t masqueVeille = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK;

int enMillisecondes(std::chrono::milliseconds duree)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(duree.count(), 0, INT_MAX));
}

QString joindre(const QString &dossier, const QString &nom)
{
    return dossier.endsWith(u'/') ? dossier + nom : dossier + u'/' + nom;
}

QByteArray joindre(const QByteArray &dossier, const QByteArray &nom)
{
    return dossier.endsWith('/') ? dossier + nom : dossier + '/' + nom;
}

// Folders below the roots: never through a link, and only folders.
constexpr uint32_t masqueSousRacine = IN_DONT_FOLLOW | IN_ONLYDIR;

bool nomDePaquet(QStringView nom)
{
    return nom.endsWith(u".app");
}

bool nomDePaquet(QByteArrayView nom)
{
    return nom.endsWith(".app");
}

// The folders in a folder, hidden ones included (the caller passes them over), links never. The
// kind comes with each entry on most file systems; only where it does not is an entry examined.
QList<QByteArray> sousDossiers(const QByteArray &chemin, bool racine)
{
    QList<QByteArray> noms;
    const int fd = ::open(chemin.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (racine ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return noms;
    DIR *const dossier = ::fdopendir(fd);
    if (!dossier) {
        ::close(fd);
        return noms;
    }
    while (const dirent *entree = ::readdir(dossier)) {
        const QByteArrayView nom(entree->d_name);
        if (nom == "." || nom == "..")
            continue;
        bool estDossier = entree->d_type == DT_DIR;
        if (entree->d_type == DT_UNKNOWN) {
            struct stat etat {};
            estDossier = ::fstatat(::dirfd(dossier), entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISDIR(etat.st_mode);
        }
        if (estDossier)
            noms.append(nom.toByteArray());
    }
    ::closedir(dossier);
    return noms;
}

QString causeDuRefus(int cause)
{
    switch (cause) {
    case ENOSPC:
        return u"limite de surveillances du système atteinte"_s;
    case EMFILE:
        return u"limite d'instances de surveillance du système atteinte"_s;
    case ENOMEM:
        return u"mémoire du système insuffisante"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(cause));
    }
}

} // namespace

SurveillanceInstallations::SurveillanceInstallations(std::chrono::milliseconds delai,
                                                     std::optional<std::chrono::milliseconds> relance,
                                                     Action action, QObject *parent)
    : QObject(parent)
    , m_delai(delai)
    , m_relance(relance)
    , m_action(std::move(action))
{
    for (QTimer *minuterie : {&m_minuterieDelai, &m_minuterieRelance}) {
        minuterie->setSingleShot(true);
        minuterie->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_minuterieDelai, &QTimer::timeout, this, [this] { lancer(true); });
    connect(&m_minuterieRelance, &QTimer::timeout, this, [this] { lancer(false); });
}

SurveillanceInstallations::~SurveillanceInstallations()
{
    arreter();
}

void SurveillanceInstallations::demarrer(const QStringList &dossiers)
{
    if (m_fd >= 0)
        return;
    QStringList existants;
    for (const QString &dossier : dossiers) {
        if (Plateforme::existe(dossier))
            existants.append(QDir::cleanPath(dossier));
    }
    if (existants.isEmpty())
        return;

    m_fd = appels.initialiser(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        signalerRefus(errno);
        return;
    }
    m_racines = existants;
    preparer();
}

void SurveillanceInstallations::preparer()
{
    // The tables are the worker's alone until preparee(): nothing reads the stream meanwhile.
    // inotify_add_watch may be called from any thread on one descriptor.
    if (m_notificateur)
        m_notificateur->setEnabled(false);
    m_abandon = false;
    m_preparation = std::make_unique<QFutureWatcher<void>>();
    connect(m_preparation.get(), &QFutureWatcher<void>::finished, this, [this] { preparee(); });
    m_preparation->setFuture(QtConcurrent::run([this] {
        for (const QString &racine : std::as_const(m_racines)) {
            if (m_abandon)
                return;
            veillerDossier(racine, QFile::encodeName(racine), 0, true);
        }
    }));
}

void SurveillanceInstallations::preparee()
{
    // From within its own signal: deleted once that is over.
    m_preparation.release()->deleteLater();
    if (m_refusATaire)
        dire(std::exchange(m_refusATaire, 0));
    if (m_notificateur) {
        m_notificateur->setEnabled(true);
        return;
    }
    if (m_dossiers.isEmpty()) {
        fermer();
        return;
    }
    m_notificateur = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notificateur.get(), &QSocketNotifier::activated, this, [this] { lire(); });
}

void SurveillanceInstallations::attendrePreparation()
{
    if (!m_preparation)
        return;
    // The worker stops at its next folder; one not started yet runs here, and stops at once.
    m_abandon = true;
    m_preparation->waitForFinished();
    m_preparation.reset();
    m_refusATaire = 0;
}

void SurveillanceInstallations::arreter()
{
    annulerAttente();
    m_attenteEnCours = false;
    fermer();
    m_refusDit = false;
}

void SurveillanceInstallations::fermer()
{
    attendrePreparation();
    m_notificateur.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_racines.clear();
    m_dossiers.clear();
    m_paquets.clear();
    m_noms.clear();
    m_nomsOublies = 0;
}

void SurveillanceInstallations::signaler(const QStringList &chemins)
{
    if (std::any_of(chemins.cbegin(), chemins.cend(),
                    [](const QString &chemin) { return concerneUneApp(chemin); }))
        signaler();
}

void SurveillanceInstallations::signaler()
{
    annulerAttente();
    m_attenteEnCours = true;
    m_minuterieDelai.start(enMillisecondes(m_delai));
}

bool SurveillanceInstallations::concerneUneApp(QStringView chemin)
{
    const auto composants = chemin.split(u'/', Qt::SkipEmptyParts);
    qsizetype paquet = -1;
    for (qsizetype i = composants.size() - 1; i >= 0; --i) {
        if (nomDePaquet(composants.at(i))) {
            paquet = i;
            break;
        }
    }
    if (paquet < 0 || paquet == composants.size() - 1)
        return true;
    if (paquet == composants.size() - 2) {
        const QStringView dernier = composants.last();
        return dernier == u"Contents" || dernier == u"Wrapper";
    }
    return false;
}

void SurveillanceInstallations::annulerAttente()
{
    // A run already under way finishes, but whatever it would start next is dropped.
    ++m_generation;
    m_minuterieDelai.stop();
    m_minuterieRelance.stop();
}

void SurveillanceInstallations::lancer(bool premiere)
{
    executer(m_generation, premiere, m_action);
}

QCoro::Task<> SurveillanceInstallations::executer(quint64 generation, bool premiere, Action action)
{
    // `action` is a copy: the closure must outlive its own coroutine even if the watcher goes.
    QPointer<SurveillanceInstallations> soi(this);
    if (action)
        co_await action();
    if (!soi || soi->m_generation != generation)
        co_return;
    if (premiere && soi->m_relance) {
        soi->m_minuterieRelance.start(enMillisecondes(*soi->m_relance));
        co_return;
    }
    soi->m_attenteEnCours = false;
}

int SurveillanceInstallations::ajouter(const QByteArray &chemin, std::uint32_t masque)
{
    const int veille = appels.ajouter(m_fd, chemin.constData(), masque);
    if (veille >= 0)
        return veille;
    const int cause = errno;
    // Gone, or not a folder (a link below the roots among them): nothing to watch there.
    if (cause == ENOENT || cause == ENOTDIR || cause == ELOOP)
        return -1;
    signalerRefus(cause);
    return -1;
}

void SurveillanceInstallations::signalerRefus(int cause)
{
    if (m_refusDit)
        return;
    m_refusDit = true;
    if (enPreparation())
        m_refusATaire = cause;
    else
        dire(cause);
}

void SurveillanceInstallations::dire(int cause)
{
    if (journal)
        journal(u"Surveillance des dossiers d'apps : certains dossiers ne sont pas surveillés ("_s
                + causeDuRefus(cause) + u")"_s);
}

void SurveillanceInstallations::veillerDossier(const QString &chemin, QByteArray octets, int niveau, bool racine)
{
    // Below the roots, a symbolic link is never followed: with IN_ONLYDIR it is refused.
    const int veille = ajouter(octets, masqueVeille | (racine ? 0u : masqueSousRacine));
    // The same folder reached twice (a root inside another) keeps its first watch.
    if (veille < 0 || m_dossiers.contains(veille) || m_paquets.contains(veille))
        return;
    m_dossiers.insert(veille, Dossier{chemin, octets, niveau});
    // Listed after the watch is in place: what appears in between is seen either way.
    for (const QByteArray &nom : sousDossiers(octets, racine)) {
        if (m_abandon)
            return;
        enfantApparu(veille, nom);
    }
}

bool SurveillanceInstallations::veillerPaquet(int dossier, const QByteArray &nom)
{
    const auto parent = m_dossiers.constFind(dossier);
    if (parent == m_dossiers.cend())
        return false;
    QByteArray chemin = parent->octets;
    chemin.append('/').append(nom);
    const qsizetype base = chemin.size();
    // A bundle with a Contents is read through it; its Wrapper, read only when the Contents holds
    // no property list, is not looked for: that would cost every bundle a second look-up.
    for (const Lieu lieu : {Lieu::contents, Lieu::wrapper}) {
        chemin.truncate(base);
        chemin.append(lieu == Lieu::contents ? "/Contents" : "/Wrapper");
        const int veille = ajouter(chemin, masqueVeille | masqueSousRacine);
        if (veille < 0 || m_dossiers.contains(veille))
            continue;
        if (!m_paquets.contains(veille))
            ajouterPaquet(veille, dossier, lieu, nom);
        return true;
    }
    // Neither yet: the bundle's own folder, until one of them appears.
    chemin.truncate(base);
    const int veille = ajouter(chemin, masqueVeille | masqueSousRacine);
    if (veille >= 0 && !m_dossiers.contains(veille) && !m_paquets.contains(veille))
        ajouterPaquet(veille, dossier, Lieu::paquet, nom);
    return false;
}

void SurveillanceInstallations::enfantApparu(int dossier, const QByteArray &nom)
{
    if (nom.isEmpty() || nom.startsWith('.'))
        return;
    if (nomDePaquet(nom)) {
        veillerPaquet(dossier, nom);
        return;
    }
    const auto parent = m_dossiers.constFind(dossier);
    if (parent == m_dossiers.cend() || parent->niveau >= niveauMaxDossier)
        return;
    QByteArray octets = parent->octets;
    octets.append('/').append(nom);
    veillerDossier(joindre(parent->chemin, QFile::decodeName(nom)), std::move(octets), parent->niveau + 1, false);
}

void SurveillanceInstallations::enfantParti(int dossier, const QByteArray &nom)
{
    if (nomDePaquet(nom)) {
        retirerPaquet(dossier, nom);
        return;
    }
    const auto parent = m_dossiers.constFind(dossier);
    if (parent != m_dossiers.cend())
        retirerSousArbre(Plateforme::nomDepuisOctets(joindre(parent->octets, nom)));
}

void SurveillanceInstallations::retirerPaquet(int dossier, const QByteArray &nom)
{
    for (auto it = m_paquets.begin(); it != m_paquets.end();) {
        if (it->dossier == dossier && nomDe(*it) == nom) {
            appels.retirer(m_fd, it.key());
            oublierPaquet(*it);
            it = m_paquets.erase(it);
        } else {
            ++it;
        }
    }
}

void SurveillanceInstallations::retirerSousArbre(const QString &chemin)
{
    // By the path's bytes, which `chemin` carries whole: two folders whose names differ only in
    // bytes that are not UTF-8 read alike as text.
    const QByteArray octets = Plateforme::octetsDepuisNom(chemin);
    const QByteArray prefixe = joindre(octets, QByteArray());
    QSet<int> retires;
    for (auto it = m_dossiers.begin(); it != m_dossiers.end();) {
        if (it->octets == octets || it->octets.startsWith(prefixe)) {
            appels.retirer(m_fd, it.key());
            retires.insert(it.key());
            it = m_dossiers.erase(it);
        } else {
            ++it;
        }
    }
    if (retires.isEmpty())
        return;
    for (auto it = m_paquets.begin(); it != m_paquets.end();) {
        if (retires.contains(it->dossier)) {
            appels.retirer(m_fd, it.key());
            oublierPaquet(*it);
            it = m_paquets.erase(it);
        } else {
            ++it;
        }
    }
}

QString SurveillanceInstallations::cheminDe(const Paquet &paquet) const
{
    const auto dossier = m_dossiers.constFind(paquet.dossier);
    // The name ends where its zero byte is.
    QString chemin = joindre(dossier == m_dossiers.cend() ? QString() : dossier->chemin,
                             QFile::decodeName(nomDe(paquet).data()));
    switch (paquet.lieu) {
    case Lieu::contents:
        return chemin + u"/Contents"_s;
    case Lieu::wrapper:
        return chemin + u"/Wrapper"_s;
    case Lieu::paquet:
        break;
    }
    return chemin;
}

QByteArrayView SurveillanceInstallations::nomDe(const Paquet &paquet) const
{
    const char *const debut = m_noms.constData() + paquet.nom;
    return QByteArrayView(debut, static_cast<qsizetype>(std::strlen(debut)));
}

void SurveillanceInstallations::ajouterPaquet(int veille, int dossier, Lieu lieu, QByteArrayView nom)
{
    const auto debut = static_cast<quint32>(m_noms.size());
    m_noms.append(nom).append('\0');
    m_paquets.insert(veille, Paquet{dossier, debut, lieu});
}

void SurveillanceInstallations::oublierPaquet(const Paquet &paquet)
{
    m_nomsOublies += nomDe(paquet).size() + 1;
}

void SurveillanceInstallations::compacterNoms()
{
    // Once the names forgotten take half the space: bundles come and go for as long as the
    // application runs.
    if (m_nomsOublies < 4096 || m_nomsOublies * 2 < m_noms.size())
        return;
    QByteArray noms;
    noms.reserve(m_noms.size() - m_nomsOublies);
    for (Paquet &paquet : m_paquets) {
        const QByteArrayView nom = nomDe(paquet);
        paquet.nom = static_cast<quint32>(noms.size());
        noms.append(nom).append('\0');
    }
    m_noms = std::move(noms);
    m_nomsOublies = 0;
}

void SurveillanceInstallations::reconstruire()
{
    for (auto it = m_dossiers.cbegin(); it != m_dossiers.cend(); ++it)
        appels.retirer(m_fd, it.key());
    for (auto it = m_paquets.cbegin(); it != m_paquets.cend(); ++it)
        appels.retirer(m_fd, it.key());
    m_dossiers.clear();
    m_paquets.clear();
    m_noms.clear();
    m_nomsOublies = 0;
    preparer();
}

void SurveillanceInstallations::lire()
{
    alignas(inotify_event) char tampon[64 * 1024];
    ssize_t lu = 0;
    do {
        lu = ::read(m_fd, tampon, sizeof tampon);
    } while (lu < 0 && errno == EINTR);
    if (lu <= 0)
        return;

    QStringList chemins;
    const auto rapporter = [&chemins](QString chemin) {
        if (!chemins.contains(chemin))
            chemins.append(std::move(chemin));
    };
    bool debordement = false;
    const auto taille = static_cast<size_t>(lu);
    size_t position = 0;
    while (position + sizeof(inotify_event) <= taille) {
        inotify_event evenement{};
        std::memcpy(&evenement, tampon + position, sizeof evenement);
        const char *nomBrut = tampon + position + sizeof evenement;
        position += sizeof evenement + evenement.len;
        if (position > taille)
            break;

        if (evenement.mask & IN_Q_OVERFLOW) {
            debordement = true;
            continue;
        }
        const QByteArray nom(nomBrut, static_cast<qsizetype>(::strnlen(nomBrut, evenement.len)));
        const bool apparu = (evenement.mask & IN_ISDIR) && (evenement.mask & (IN_CREATE | IN_MOVED_TO));
        const bool parti = (evenement.mask & IN_ISDIR) && (evenement.mask & (IN_DELETE | IN_MOVED_FROM));
        const bool lui = evenement.mask & (IN_DELETE_SELF | IN_MOVE_SELF);

        if (const auto dossier = m_dossiers.constFind(evenement.wd); dossier != m_dossiers.cend()) {
            if (evenement.mask & IN_IGNORED) {
                m_dossiers.erase(dossier);
                continue;
            }
            // Copies: the tables change below.
            const QString chemin = dossier->chemin;
            const bool racine = dossier->niveau == 0;
            rapporter(chemin);
            if (apparu)
                enfantApparu(evenement.wd, nom);
            else if (parti)
                enfantParti(evenement.wd, nom);
            // A root that went away takes its whole tree with it; what is below no longer has
            // the paths recorded for it.
            if (racine && lui)
                retirerSousArbre(chemin);
            continue;
        }

        const auto trouve = m_paquets.constFind(evenement.wd);
        if (trouve == m_paquets.cend())
            continue;
        if (evenement.mask & IN_IGNORED) {
            oublierPaquet(*trouve);
            m_paquets.erase(trouve);
            continue;
        }
        const Paquet paquet = *trouve;
        // A copy: the table and the names change below.
        const QByteArray nomPaquet = nomDe(paquet).toByteArray();
        rapporter(cheminDe(paquet));
        if (paquet.lieu == Lieu::paquet) {
            // A "Contents" or "Wrapper" appeared: watched in place of the bundle's folder.
            if ((apparu && (nom == "Contents" || nom == "Wrapper") && veillerPaquet(paquet.dossier, nomPaquet))
                || lui) {
                // Watched by its new folder now; or moved or deleted with its folder, whose own
                // event tells where it went.
                appels.retirer(m_fd, evenement.wd);
                oublierPaquet(paquet);
                m_paquets.remove(evenement.wd);
            }
        } else if (lui) {
            // "Contents" or "Wrapper" replaced or removed: the bundle is watched afresh, by the
            // new one or by its own folder until one comes.
            appels.retirer(m_fd, evenement.wd);
            oublierPaquet(paquet);
            m_paquets.remove(evenement.wd);
            veillerPaquet(paquet.dossier, nomPaquet);
        }
    }

    if (debordement) {
        // Events were lost, folders created meanwhile among them: watch everything afresh.
        reconstruire();
        signaler();
        return;
    }
    compacterNoms();
    if (!chemins.isEmpty())
        signaler(chemins);
}

} // namespace Tessolin
