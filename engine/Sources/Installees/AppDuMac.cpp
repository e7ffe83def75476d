/*
 * Builds, compares and hashes the value that describes one installed application, keeping it
 * small. The name is stored only when it differs from the one the path gives. The seldom-set
 * fields (flux, cask, microsoftID, itemId, electron) live in a separate Rares block, allocated
 * only when one of them is set. Each setter writes through raresModifiables, which creates the
 * block on demand, and then calls allegerRares, which drops it once every field is empty again.
 */
#include "Installees/AppDuMac.h"

#include "Plateforme/NomsDeFichiers.h"

#include <QHashFunctions>

namespace Tessolin {

namespace {

// The last component of `chemin`, trailing slashes aside.
QStringView vueNomFichier(QStringView chemin [[clang::lifetimebound]])
{
    // Stopping at one character keeps "/" as it is. For example, "/Applications/Foo.app/" becomes
    // "/Applications/Foo.app", which gives "Foo.app".
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    // With no slash, lastIndexOf gives -1 and the slice starts at 0, the whole text; "/" gives an
    // empty view.
    return chemin.sliced(chemin.lastIndexOf(u'/') + 1);
}

QStringView vueNomDuChemin(QStringView chemin [[clang::lifetimebound]])
{
    QStringView nom = vueNomFichier(chemin);
    // "Foo.app" gives "Foo". The test is case-sensitive, so "Foo.APP" keeps its suffix.
    if (nom.endsWith(u".app"))
        nom.chop(4);
    return nom;
}

template<class T>
size_t hacherOptionnel(const std::optional<T> &valeur, size_t graine) noexcept
{
    using Tessolin::qHash;
    using ::qHash;
    // The presence flag goes into the hash, so an empty optional and one holding a value are
    // hashed from different inputs.
    return valeur ? qHashMulti(graine, true, *valeur) : qHashMulti(graine, false);
}

} // namespace

const AppDuMac::Rares AppDuMac::aucune;

bool AppDuMac::Rares::operator==(const Rares &autre) const noexcept
{
    return flux == autre.flux && cask == autre.cask && microsoftID == autre.microsoftID && itemId == autre.itemId
        && electron == autre.electron;
}

AppDuMac::AppDuMac(Champs champs)
    : gestionnaire(champs.gestionnaire)
    , appIPhone(champs.appIPhone)
    , storeNonGere(champs.storeNonGere)
    , setapp(champs.setapp)
    , m_chemin(std::move(champs.chemin))
    , m_identifiant(std::move(champs.identifiant))
    , m_version(std::move(champs.version))
    , m_build(std::move(champs.build))
    , m_famille(champs.famille)
    , m_autoPermiseParLApp(champs.autoPermiseParLApp)
{
    // Identical texts share one buffer.
    if (!m_build.isEmpty() && m_build == m_version)
        m_build = m_version;
    // This compares against the raw path name, not the displayed one. Path "/Applications/Foo.app"
    // with name "Foo" sets m_nomDuChemin and leaves m_nom empty; with no name given, m_nomDuChemin
    // is also set.
    m_nomDuChemin = !champs.nom || *champs.nom == vueNomDuChemin(m_chemin);
    if (!m_nomDuChemin)
        m_nom = std::move(*champs.nom);
    // The block is allocated only if at least one rare field is given, so most applications carry
    // none.
    if (champs.flux || champs.cask || champs.microsoftID || champs.itemId || champs.electron) {
        Rares &rares = raresModifiables();
        rares.flux = std::move(champs.flux);
        rares.cask = std::move(champs.cask);
        rares.microsoftID = std::move(champs.microsoftID);
        rares.itemId = champs.itemId;
        rares.electron = std::move(champs.electron);
    }
}

bool AppDuMac::operator==(const AppDuMac &autre) const
{
    return m_chemin == autre.m_chemin && m_nom == autre.m_nom && m_nomDuChemin == autre.m_nomDuChemin
        && m_identifiant == autre.m_identifiant && m_version == autre.m_version && m_build == autre.m_build
        && m_famille == autre.m_famille && m_autoPermiseParLApp == autre.m_autoPermiseParLApp
        && appIPhone == autre.appIPhone && storeNonGere == autre.storeNonGere && setapp == autre.setapp
        && gestionnaire == autre.gestionnaire && rares() == autre.rares();
}

AppDuMac::Rares &AppDuMac::raresModifiables()
{
    // The block is created at the first write of any rare field.
    if (!m_rares)
        m_rares = new Rares;
    return *m_rares;
}

void AppDuMac::allegerRares()
{
    // When the last rare field is cleared, the block is released, so the application carries none
    // again.
    if (m_rares && m_rares.constData()->vide())
        m_rares.reset();
}

void AppDuMac::setItemId(std::optional<qint64> valeur)
{
    // Clearing a field that is already clear returns early, so no block is allocated just to be
    // released.
    if (!valeur && !rares().itemId)
        return;
    raresModifiables().itemId = valeur;
    allegerRares();
}

void AppDuMac::setMicrosoftID(std::optional<QString> valeur)
{
    if (!valeur && !rares().microsoftID)
        return;
    raresModifiables().microsoftID = std::move(valeur);
    allegerRares();
}

void AppDuMac::setElectron(std::optional<SourceElectron> valeur)
{
    if (!valeur && !rares().electron)
        return;
    raresModifiables().electron = std::move(valeur);
    allegerRares();
}

const QString &AppDuMac::cleNotification() const noexcept [[clang::lifetimebound]]
{
    // An application without an identifier is keyed by its path.
    return m_identifiant.isEmpty() ? m_chemin : m_identifiant;
}

QString AppDuMac::nomFichier() const
{
    return vueNomFichier(m_chemin).toString();
}

QString AppDuMac::nomDuChemin(QStringView chemin)
{
    // The path keeps every byte of the bundle's name; what is shown reads them as text.
    return Plateforme::nomAffiche(vueNomDuChemin(chemin));
}

size_t qHash(const AppDuMac &app, size_t graine) noexcept
{
    // Hashing starts from the always-present fields. Each optional one goes through
    // hacherOptionnel, so an absent value and a present one are hashed differently.
    size_t h = qHashMulti(graine, app.chemin(), app.nom(), app.identifiant(), app.version(), app.build(),
                          app.famille());
    h = hacherOptionnel(app.flux(), h);
    h = hacherOptionnel(app.cask(), h);
    h = qHashMulti(h, app.autoPermiseParLApp(), app.appIPhone);
    h = hacherOptionnel(app.itemId(), h);
    h = qHashMulti(h, app.storeNonGere, app.setapp);
    h = hacherOptionnel(app.microsoftID(), h);
    h = hacherOptionnel(app.electron(), h);
    // gestionnaire is itself optional, so it is hashed with its presence flag.
    h = hacherOptionnel(app.gestionnaire, h);
    return h;
}

} // namespace Tessolin

#include "moc_AppDuMac.cpp"
