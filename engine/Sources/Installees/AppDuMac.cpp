#include "Installees/AppDuMac.h"

#include "Plateforme/NomsDeCas.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

constexpr std::array<QStringView, 7> nomsFamilles{
    u"appStore", u"homebrew", u"sparkle", u"microsoft", u"electron", u"gereeAilleurs", u"autre"};
constexpr std::array<QStringView, 3> nomsGestionnaires{u"creativeCloud", u"setapp", u"lApp"};
static_assert(nomsFamilles.size() == allCases<FamilleApp>.size());
static_assert(nomsGestionnaires.size() == allCases<Gestionnaire>.size());

template<class T>
size_t hacherOptionnel(const std::optional<T> &valeur, size_t graine) noexcept
{
    using Tessolin::qHash;
    using ::qHash;
    return valeur ? qHashMulti(graine, true, *valeur) : qHashMulti(graine, false);
}

} // namespace

QString nom(FamilleApp famille)
{
    return Plateforme::nomDuCas(nomsFamilles, famille);
}

std::optional<FamilleApp> familleDepuisNom(QStringView texte)
{
    return Plateforme::casDepuisNom<FamilleApp>(nomsFamilles, texte);
}

QString nom(Gestionnaire gestionnaire)
{
    return Plateforme::nomDuCas(nomsGestionnaires, gestionnaire);
}

std::optional<Gestionnaire> gestionnaireDepuisNom(QStringView texte)
{
    return Plateforme::casDepuisNom<Gestionnaire>(nomsGestionnaires, texte);
}

AppDuMac::AppDuMac(QString chemin, QString nom, QString identifiant, QString version, QString build,
                   FamilleApp famille, std::optional<QString> flux, std::optional<QString> cask,
                   bool autoPermiseParLApp, bool appIPhone, std::optional<qint64> itemId,
                   bool storeNonGere, bool setapp, std::optional<QString> microsoftID,
                   std::optional<SourceElectron> electron, std::optional<Gestionnaire> gestionnaire)
    : appIPhone(appIPhone)
    , itemId(itemId)
    , storeNonGere(storeNonGere)
    , setapp(setapp)
    , microsoftID(std::move(microsoftID))
    , electron(std::move(electron))
    , gestionnaire(gestionnaire)
    , m_chemin(std::move(chemin))
    , m_nom(std::move(nom))
    , m_identifiant(std::move(identifiant))
    , m_version(std::move(version))
    , m_build(std::move(build))
    , m_famille(famille)
    , m_flux(std::move(flux))
    , m_cask(std::move(cask))
    , m_autoPermiseParLApp(autoPermiseParLApp)
{
}

const QString &AppDuMac::cleNotification() const noexcept
{
    return m_identifiant.isEmpty() ? m_chemin : m_identifiant;
}

QString AppDuMac::nomFichier() const
{
    QStringView chemin(m_chemin);
    while (chemin.endsWith(u'/') && chemin.size() > 1)
        chemin.chop(1);
    const qsizetype barre = chemin.lastIndexOf(u'/');
    return chemin.sliced(barre + 1).toString();
}

size_t qHash(const AppDuMac &app, size_t graine) noexcept
{
    size_t h = qHashMulti(graine, app.chemin(), app.nom(), app.identifiant(), app.version(), app.build(),
                          app.famille());
    h = hacherOptionnel(app.flux(), h);
    h = hacherOptionnel(app.cask(), h);
    h = qHashMulti(h, app.autoPermiseParLApp(), app.appIPhone);
    h = hacherOptionnel(app.itemId, h);
    h = qHashMulti(h, app.storeNonGere, app.setapp);
    h = hacherOptionnel(app.microsoftID, h);
    h = hacherOptionnel(app.electron, h);
    h = hacherOptionnel(app.gestionnaire, h);
    return h;
}

} // namespace Tessolin
