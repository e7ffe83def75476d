#include "StoreDeTest.h"

#include "SupportTests.h"

#include <QFile>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace Tessolin::Tests {

AppDuMac appDeTest(const DescriptionApp &d)
{
    QString identifiant = d.identifiant.value_or(u"com.exemple."_s + d.nom.toLower().remove(u' '));
    QString chemin = d.chemin.value_or(racineTemporaire() + u"/Applications/"_s + d.nom + u".app"_s);
    return AppDuMac({.chemin = std::move(chemin),
                     .nom = d.nom,
                     .identifiant = std::move(identifiant),
                     .version = d.version,
                     .build = d.build,
                     .famille = d.famille,
                     .flux = d.flux,
                     .cask = d.cask,
                     .autoPermiseParLApp = d.autoPermiseParLApp,
                     .appIPhone = d.appIPhone,
                     .itemId = d.itemId,
                     .storeNonGere = d.storeNonGere,
                     .setapp = d.setapp,
                     .microsoftID = d.microsoftID,
                     .electron = d.electron,
                     .gestionnaire = d.gestionnaire});
}

void InstalleesDeTest::poser(QList<AppDuMac> apps)
{
    const std::lock_guard verrou(m_verrou);
    m_apps = std::move(apps);
}

QList<AppDuMac> InstalleesDeTest::lire() const
{
    const std::lock_guard verrou(m_verrou);
    ++m_lectures;
    return m_apps;
}

int InstalleesDeTest::lectures() const
{
    const std::lock_guard verrou(m_verrou);
    return m_lectures;
}

BancStore::BancStore()
    : horloge(std::make_shared<QDateTime>(QDate(2025, 3, 1), QTime(8, 30), QTimeZone::utc()))
{
    store = std::make_unique<VaviVaVidStore>(fichierEtat(), std::nullopt, std::nullopt, u"Tessolin"_s);
    store->lister = [installees = installees] { return installees->lire(); };
    store->maintenant = [horloge = horloge] { return *horloge; };
    store->actions.brew = brew;
    store->actions.microsoft = microsoft;
    store->actions.sparkle = ReglageSparkle(stockage, dossier.filePath(u"Containers"_s));
    store->actions.sparkle.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };
    store->actions.ouvrir = [](const QUrl &) {};
    store->actions.mettreDevant = [](const AppDuMac &) {};
    store->actions.trouverApp = [](const QString &) { return std::optional<QString>(); };
    store->actions.versionInstallee = [](const AppDuMac &app) {
        return std::optional<ActionsMiseAJour::Version>({app.version(), app.build()});
    };
    store->actions.appEnCours = [ouvertes = ouvertes](const AppDuMac &app) { return ouvertes->contains(app.chemin()); };
}

QString BancStore::fichierEtat() const
{
    return dossier.filePath(u"etat.json"_s);
}

QStringList BancStore::journal() const
{
    QFile fichier(store->actions.journal.fichier);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    QStringList lignes;
    for (const QString &ligne : QString::fromUtf8(fichier.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lignes.append(ligne.mid(20)); // "yyyy-MM-dd HH:mm:ss "
    return lignes;
}

void BancStore::ecouterAnnonces()
{
    store->annoncer = [annonces = annonces](const AnnonceMiseAJour &annonce) { annonces->append(annonce); };
}

void BancStore::avancer(qint64 secondes)
{
    *horloge = horloge->addSecs(secondes);
}

} // namespace Tessolin::Tests
