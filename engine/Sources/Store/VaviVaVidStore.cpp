#include "Store/VaviVaVidStore.h"

#include "Installees/Inventaire.h"
#include "Installees/ReseauReel.h"
#include "Installees/SurveillanceInstallations.h"
#include "Plateforme/Environnement.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// The real listing. A named type, so that changing the hosts can reach it inside `lister`.
struct ListageReel {
    Hotes hotes;

    QList<AppDuMac> operator()() const
    {
        const QStringList dossiers = Inventaire::dossiersParDefaut();
        const SpotlightReel spotlight;
        return Inventaire::lister(
            dossiers, Inventaire::caskroomsParDefaut(), spotlight,
            [dossiers](const QString &identifiant) { return Inventaire::trouverApp(identifiant, dossiers); }, hotes);
    }
};

bool lettreAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

AnnonceMiseAJour::AnnonceMiseAJour(Cas cas, QList<Nouveaute> nouveautes, std::optional<AppDuMac> app,
                                   QString affichage)
    : m_cas(cas)
    , m_nouveautes(std::move(nouveautes))
    , m_app(std::move(app))
    , m_affichage(std::move(affichage))
{
}

AnnonceMiseAJour AnnonceMiseAJour::disponibles(QList<Nouveaute> nouveautes)
{
    return AnnonceMiseAJour(Cas::disponibles, std::move(nouveautes), std::nullopt, QString());
}

AnnonceMiseAJour AnnonceMiseAJour::autoFaite(AppDuMac app, QString affichage)
{
    return AnnonceMiseAJour(Cas::autoFaite, {}, std::move(app), std::move(affichage));
}

VaviVaVidStore::VaviVaVidStore(QString fichierEtat, std::optional<QString> fichierCatalogue,
                               std::optional<QString> fichierJournal, QString agent, QObject *parent)
    : QObject(parent)
    , lister(ListageReel{})
    , pays(paysDeLaLocale(QLocale::system()))
    , maintenant([] { return QDateTime::currentDateTimeUtc(); })
    , m_fichierEtat(std::move(fichierEtat))
{
    const QDir dossier = QFileInfo(m_fichierEtat).absoluteDir();
    m_fichierCatalogue = fichierCatalogue.value_or(dossier.filePath(u"cask.json"_s));
    reseau = std::make_shared<ReseauReel>(std::move(agent), m_hotes.urlCatalogue());
    actions.journal = JournalVaviVaVid{fichierJournal.value_or(dossier.filePath(u"journal.log"_s))};
    actions.hotes = m_hotes;
    m_etat = lireEtat(m_fichierEtat);
}

VaviVaVidStore::~VaviVaVidStore()
{
    arreter();
}

bool VaviVaVidStore::sousTest()
{
    return Plateforme::sousTest();
}

std::optional<QString> VaviVaVidStore::paysDeLaLocale(const QLocale &locale)
{
    if (locale.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(locale.territory());
    if (code.size() != 2 || !lettreAscii(code.at(0)) || !lettreAscii(code.at(1)))
        return std::nullopt;
    return code.toLower();
}

void VaviVaVidStore::setApps(QList<AppDuMac> apps)
{
    // Whoever assigns directly has the last word over listings still running.
    m_dernierListageAssigne = m_listagesLances;
    remplacerApps(std::move(apps));
}

void VaviVaVidStore::remplacerApps(QList<AppDuMac> apps)
{
    if (apps == m_apps)
        return;
    m_apps = std::move(apps);
    Q_EMIT appsChanged();
}

void VaviVaVidStore::setEtat(Etat etat)
{
    if (etat == m_etat)
        return;
    m_etat = std::move(etat);
    Q_EMIT etatChanged();
}

void VaviVaVidStore::modifierEtat(const std::function<void(Etat &)> &modification)
{
    modification(m_etat);
    Q_EMIT etatChanged();
}

void VaviVaVidStore::setVerificationEnCours(bool valeur)
{
    if (valeur == m_verificationEnCours)
        return;
    m_verificationEnCours = valeur;
    Q_EMIT verificationEnCoursChanged();
}

void VaviVaVidStore::setToutEnCours(bool valeur)
{
    if (valeur == m_toutEnCours)
        return;
    m_toutEnCours = valeur;
    Q_EMIT toutEnCoursChanged();
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::setManuelEnCours(int valeur)
{
    if (valeur == m_manuelEnCours)
        return;
    m_manuelEnCours = valeur;
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::setAutoEnCours(bool valeur)
{
    if (valeur == m_autoEnCours)
        return;
    m_autoEnCours = valeur;
    Q_EMIT occupeChanged();
}

void VaviVaVidStore::ajouterEnCours(const QString &chemin)
{
    m_enCours.insert(chemin);
    Q_EMIT enCoursChanged();
}

void VaviVaVidStore::retirerEnCours(const QString &chemin)
{
    m_enCours.remove(chemin);
    Q_EMIT enCoursChanged();
}

void VaviVaVidStore::incrementerRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

void VaviVaVidStore::setHotes(Hotes hotes)
{
    m_hotes = std::move(hotes);
    actions.hotes = m_hotes;
    if (auto *reel = lister.target<ListageReel>())
        reel->hotes = m_hotes;
    if (auto *client = dynamic_cast<ReseauReel *>(reseau.get()))
        client->urlCatalogue = m_hotes.urlCatalogue();
}

void VaviVaVidStore::enregistrer()
{
    ecrireEtat(m_etat, m_fichierEtat);
}

QCoro::Task<VaviVaVidStore::Listage> VaviVaVidStore::listerEtAssigner()
{
    QPointer<VaviVaVidStore> garde(this);
    const quint64 numero = ++m_listagesLances;
    Listage listage;
    listage.debut = maintenant();
    auto fonction = lister;
    listage.apps = co_await QtConcurrent::run([fonction] { return fonction ? fonction() : QList<AppDuMac>(); });
    if (!garde || numero <= m_dernierListageAssigne)
        co_return listage;
    listage.assigne = true;
    m_dernierListageAssigne = numero;
    remplacerApps(listage.apps);
    co_return listage;
}

QCoro::Task<> VaviVaVidStore::relister()
{
    co_await listerEtAssigner();
}

} // namespace Tessolin

#include "moc_VaviVaVidStore.cpp"
