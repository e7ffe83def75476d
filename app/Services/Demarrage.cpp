/*
 * Turns opening at login on and off through a ServiceOuverture; ServiceAutostart is the
 * implementation that writes, reads and removes a desktop entry in the user's autostart folder.
 * The Demarrage functions sit between callers and the service. Each real read or write first asks
 * the run's ModeLancement whether the system may be touched, and counts the calls that get past
 * that check. regler turns a thrown ErreurOuverture into a recorded RefusOuverture and a journal
 * line. appliquer decides which service calls to make, reading the status before a change and,
 * when turning on, again after it.
 */
#include "Demarrage.h"

#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Fichiers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace Ilvaren {

ErreurOuverture::ErreurOuverture(const QString &description)
    : std::runtime_error(description.toStdString())
    , m_description(description)
{
}

namespace {

// Cap in bytes (65,536) on how much of the entry status reads back; an entry that exists but
// yields no content counts as active.
constexpr qint64 tailleMaxEntree = 64 * 1024;

// "Hidden=true" in the entry's main group.
bool entreeCachee(const QByteArray &contenu)
{
    // Only keys under the [Desktop Entry] header count, and each later header sets the flag again,
    // so "[Other]\nHidden=true" gives false.
    bool groupePrincipal = false;
    for (const QByteArray &brute : contenu.split('\n')) {
        const QByteArray ligne = brute.trimmed();
        if (ligne.startsWith('[')) {
            groupePrincipal = ligne == "[Desktop Entry]";
            continue;
        }
        // egal > 0 skips lines with no '=' (-1) and lines that start with '=' and so have no key;
        // the first Hidden line in the main group decides, and it is true only for the exact value
        // true after trimming.
        const qsizetype egal = ligne.indexOf('=');
        if (groupePrincipal && egal > 0 && ligne.first(egal).trimmed() == "Hidden")
            return ligne.sliced(egal + 1).trimmed() == "true";
    }
    return false;
}

} // namespace

ServiceAutostart::ServiceAutostart(QString fichierEntree, QString executable)
    : m_fichierEntree(std::move(fichierEntree))
    , m_executable(std::move(executable))
{
}

ServiceAutostart ServiceAutostart::principal()
{
    return ServiceAutostart(cheminEntree(), QCoreApplication::applicationFilePath());
}

QString ServiceAutostart::cheminEntree()
{
    // An unset, empty or relative value falls back to ~/.config, as the XDG base directory rules
    // ask.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(u'/'))
        config = QDir::homePath() + u"/.config"_s;
    return config + u"/autostart/com.oranthe.ilvaren.desktop"_s;
}

std::optional<QString> ServiceAutostart::ligneExec(const QString &executable)
{
    // An empty path yields nothing, and enregistrer then throws instead of writing an entry with
    // no command.
    if (executable.isEmpty())
        return std::nullopt;
    // Inside the quotes, ", `, $ and \ take a backslash; the value then escapes each backslash
    // once more, and a field code's % is doubled.
    QString ligne = u"\""_s;
    for (const QChar c : executable) {
        // A control character makes the whole path unusable: a newline, for one, would end the
        // Exec line.
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        // Example: /opt/a$b%c gives "/opt/a\\$b%%c", with two backslash characters before the $;
        // each single backslash in the path becomes four.
        switch (c.unicode()) {
        case u'"':
        case u'`':
        case u'$':
            ligne += u"\\\\"_s + c;
            break;
        case u'\\':
            ligne += u"\\\\\\\\"_s;
            break;
        case u'%':
            ligne += u"%%"_s;
            break;
        default:
            ligne += c;
        }
    }
    return ligne + u'"';
}

StatutOuverture ServiceAutostart::status() const
{
    // With no entry at all, the result is not registered and no read is tried.
    if (!Tessolin::Plateforme::existe(m_fichierEntree))
        return StatutOuverture::nonEnregistre;
    const auto contenu = Tessolin::Plateforme::lireFichierBorne(m_fichierEntree, tailleMaxEntree);
    // Only a readable entry hidden in its main group counts as nonEnregistre; this service never
    // reports accordRequis or introuvable.
    return contenu && entreeCachee(*contenu) ? StatutOuverture::nonEnregistre : StatutOuverture::active;
}

void ServiceAutostart::enregistrer()
{
    const auto exec = ligneExec(m_executable);
    // A path that ligneExec rejects stops here, before any file is touched.
    if (!exec)
        throw ErreurOuverture(u"chemin de l'application inutilisable dans une entrée de démarrage"_s);
    // The whole entry is written each time with no Hidden key, so registering over a hidden entry
    // turns it on again.
    const QString entree = u"[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Ilvaren\n"
                           "Exec=%1\n"
                           "Icon=com.oranthe.ilvaren\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n"_s.arg(*exec);
    if (!Tessolin::Plateforme::ecrireFichierAtomique(m_fichierEntree, entree.toUtf8()))
        throw ErreurOuverture(u"écriture impossible de "_s + m_fichierEntree);
}

void ServiceAutostart::desenregistrer()
{
    QFile entree(m_fichierEntree);
    // A missing entry is already off; only a failed removal of an existing one throws.
    if (entree.exists() && !entree.remove())
        throw ErreurOuverture(u"suppression impossible de "_s + m_fichierEntree);
}

namespace Demarrage {

namespace {

// Count shared by lireReel, statutReel and poserReel of calls that passed the mode check; it only
// ever grows here.
int appels = 0;

} // namespace

AccordAttendu::AccordAttendu()
    : ErreurOuverture(u"macOS attend l'accord de l'utilisateur dans Réglages Système › Général › Ouverture"_s)
{
}

int appelsAuSysteme()
{
    return appels;
}

bool lireReel(const Contexte &contexte)
{
    // In a mode that must not touch the login item, this reports off without calling the service
    // or counting.
    if (!contexte.mode.toucheLOuverture())
        return false;
    ++appels;
    return contexte.service->status() == StatutOuverture::active;
}

std::optional<StatutOuverture> statutReel(const Contexte &contexte)
{
    // nullopt means the service was not asked, which is distinct from every status.
    if (!contexte.mode.toucheLOuverture())
        return std::nullopt;
    ++appels;
    return contexte.service->status();
}

void poserReel(bool actif, const Contexte &contexte)
{
    if (!contexte.mode.toucheLOuverture())
        return;
    ++appels;
    // contexte.service must be set whenever the mode lets calls through; lireReel and statutReel
    // dereference it too.
    appliquer(actif, *contexte.service);
}

void appliquer(bool actif, ServiceOuverture &service)
{
    if (actif) {
        // Already active: nothing is written and no approval is checked.
        if (service.status() == StatutOuverture::active)
            return;
        service.enregistrer();
        // A second status read after registering catches a service that accepted the entry but
        // waits for approval.
        if (service.status() == StatutOuverture::accordRequis)
            throw AccordAttendu();
        return;
    }
    // When turning off, the status is read twice; desenregistrer runs only for active or
    // accordRequis.
    if (service.status() == StatutOuverture::nonEnregistre)
        return;
    if (service.status() != StatutOuverture::introuvable)
        service.desenregistrer();
}

bool regler(bool actif, const Contexte &contexte)
{
    // Writes the outcome through dernierRefus when it is given: a reason on refusal, nullopt after
    // success.
    const auto noter = [&contexte](std::optional<RefusOuverture> refus) {
        if (contexte.dernierRefus)
            *contexte.dernierRefus = refus;
    };
    // Turning on from outside an Applications folder is refused before the service is asked and is
    // not counted; turning off still goes through.
    if (actif && contexte.horsApplications) {
        noter(RefusOuverture::horsApplications);
        if (contexte.mode.journaliseLOuverture())
            contexte.journal(u"Ouverture de session : pas activée, Ilvaren n'est pas dans le dossier Applications"_s);
        return false;
    }
    try {
        poserReel(actif, contexte);
    } catch (const ErreurOuverture &erreur) {
        // AccordAttendu is told apart by its dynamic type, and every other ErreurOuverture counts
        // as systeme; exceptions of other types leave regler uncaught.
        noter(dynamic_cast<const AccordAttendu *>(&erreur) ? RefusOuverture::accordAttendu : RefusOuverture::systeme);
        if (contexte.mode.journaliseLOuverture()) {
            contexte.journal(u"Ouverture de session : macOS a refusé de "_s + (actif ? u"l'activer"_s : u"la retirer"_s)
                             + u" ("_s + erreur.description() + u')');
        }
        return false;
    }
    // Also reached when the mode skipped the service, so a run that touches nothing succeeds and
    // clears the last refusal.
    noter(std::nullopt);
    return true;
}

} // namespace Demarrage

} // namespace Ilvaren
