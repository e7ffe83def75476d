#include "Installees/SurveillanceInstallations.h"

#include "Plateforme/Fichiers.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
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

bool nomDePaquet(QStringView nom)
{
    return nom.endsWith(u".app");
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

    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_racines = existants;
    for (const QString &racine : std::as_const(m_racines))
        veiller(racine, 0, Genre::dossier, true);
    if (m_veilles.isEmpty()) {
        fermer();
        return;
    }
    m_notificateur = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notificateur.get(), &QSocketNotifier::activated, this, [this] { lire(); });
}

void SurveillanceInstallations::arreter()
{
    annulerAttente();
    m_attenteEnCours = false;
    fermer();
}

void SurveillanceInstallations::fermer()
{
    m_notificateur.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_racines.clear();
    m_veilles.clear();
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

void SurveillanceInstallations::veiller(const QString &chemin, int niveau, Genre genre, bool racine)
{
    // Below the roots, a symbolic link is never followed: with IN_ONLYDIR it is refused.
    const uint32_t masque = masqueVeille | (racine ? 0u : IN_DONT_FOLLOW | IN_ONLYDIR);
    const QByteArray nom = QFile::encodeName(chemin);
    const int wd = ::inotify_add_watch(m_fd, nom.constData(), masque);
    // The same folder reached twice (a root inside another) keeps its first watch.
    if (wd < 0 || m_veilles.contains(wd))
        return;
    const Veille veille{chemin, niveau, genre};
    m_veilles.insert(wd, veille);
    // Listed after the watch is in place: what appears in between is seen either way.
    explorer(veille);
}

void SurveillanceInstallations::explorer(const Veille &veille)
{
    switch (veille.genre) {
    case Genre::dossier: {
        const QStringList noms = QDir(veille.chemin).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
        for (const QString &nom : noms)
            enfantApparu(veille, nom);
        break;
    }
    case Genre::paquet:
        enfantApparu(veille, u"Contents"_s);
        enfantApparu(veille, u"Wrapper"_s);
        break;
    case Genre::interieurPaquet:
        break;
    }
}

void SurveillanceInstallations::enfantApparu(const Veille &parent, const QString &nom)
{
    if (nom.isEmpty() || nom.startsWith(u'.'))
        return;
    const QString chemin = joindre(parent.chemin, nom);
    switch (parent.genre) {
    case Genre::dossier:
        if (nomDePaquet(nom))
            veiller(chemin, parent.niveau + 1, Genre::paquet, false);
        else if (parent.niveau < niveauMaxDossier)
            veiller(chemin, parent.niveau + 1, Genre::dossier, false);
        break;
    case Genre::paquet:
        if (nom == u"Contents" || nom == u"Wrapper")
            veiller(chemin, parent.niveau + 1, Genre::interieurPaquet, false);
        break;
    case Genre::interieurPaquet:
        break;
    }
}

void SurveillanceInstallations::retirerSousArbre(const QString &chemin)
{
    const QString prefixe = joindre(chemin, QString());
    for (auto it = m_veilles.begin(); it != m_veilles.end();) {
        if (it->chemin == chemin || it->chemin.startsWith(prefixe)) {
            ::inotify_rm_watch(m_fd, it.key());
            it = m_veilles.erase(it);
        } else {
            ++it;
        }
    }
}

void SurveillanceInstallations::reconstruire()
{
    for (auto it = m_veilles.cbegin(); it != m_veilles.cend(); ++it)
        ::inotify_rm_watch(m_fd, it.key());
    m_veilles.clear();
    for (const QString &racine : std::as_const(m_racines))
        veiller(racine, 0, Genre::dossier, true);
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
        const auto trouvee = m_veilles.constFind(evenement.wd);
        if (trouvee == m_veilles.cend())
            continue;
        if (evenement.mask & IN_IGNORED) {
            m_veilles.remove(evenement.wd);
            continue;
        }
        // A copy: the table changes below.
        const Veille veille = *trouvee;
        if (!chemins.contains(veille.chemin))
            chemins.append(veille.chemin);

        const QString nom = QFile::decodeName(QByteArray(nomBrut, static_cast<qsizetype>(
                                                  ::strnlen(nomBrut, evenement.len))));
        if (evenement.mask & IN_ISDIR) {
            if (evenement.mask & (IN_CREATE | IN_MOVED_TO))
                enfantApparu(veille, nom);
            else if (evenement.mask & (IN_DELETE | IN_MOVED_FROM))
                retirerSousArbre(joindre(veille.chemin, nom));
        }
        // A root that went away takes its whole tree with it; what is below no longer has
        // the paths recorded for it.
        if (veille.niveau == 0 && (evenement.mask & (IN_DELETE_SELF | IN_MOVE_SELF)))
            retirerSousArbre(veille.chemin);
    }

    if (debordement) {
        // Events were lost, folders created meanwhile among them: watch everything afresh.
        reconstruire();
        signaler();
        return;
    }
    if (!chemins.isEmpty())
        signaler(chemins);
}

} // namespace Tessolin
