/*
 * Drives the updater's result window. textes builds its localized strings from the last check
 * outcome, and preparer stores that outcome and builds the QML window once, with this object as
 * its controller. montrer goes through FenetreEcran, so a run that shows nothing skips it. Both
 * ways out, ouvrirPage and fermer, end in windowWillClose, which ends the controller's session;
 * the window itself is only hidden.
 */
#include "FenetreMiseAJour.h"

#include "FenetreEcran.h"
#include "MisesAJourIlvaren.h"
#include "Reglages.h"

#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace Ilvaren {

FenetreMiseAJour::FenetreMiseAJour(MisesAJourIlvaren &misesAJour, const AppSettings &reglages, FabriqueFenetres &fenetres,
                                   ModeLancement mode, QObject *parent)
    : QObject(parent)
    , mode(mode)
    , m_misesAJour(misesAJour)
    , m_reglages(reglages)
    , m_fenetres(fenetres)
{
    // QML reads textes through the property, so a language change must re-emit its notify signal
    // for the window to show the new strings.
    connect(&reglages, &AppSettings::languageChanged, this, &FenetreMiseAJour::textesChanged);
}

FenetreMiseAJour::~FenetreMiseAJour() = default;

QVariantMap FenetreMiseAJour::textes(const IssueVerification &issue, Language langue)
{
    QString message;
    QString bouton;
    // Only a found version fills bouton; in the other cases it stays empty, meaning no version to
    // see.
    switch (issue.cas) {
    case IssueVerification::Cas::trouvee:
        // Without a version object the placeholder gets an empty string rather than staying as %1.
        message = choisir(langue, u"Ilvaren %1 est disponible."_s, u"Ilvaren %1 is available."_s,
                          u"Ilvaren %1 ya está disponible."_s, u"Ilvaren %1 ist verfügbar."_s)
                      .arg(issue.miseAJour ? issue.miseAJour->affichage : QString());
        bouton = choisir(langue, u"Voir la nouvelle version"_s, u"See the new version"_s, u"Ver la nueva versión"_s,
                         u"Neue Version ansehen"_s);
        break;
    case IssueVerification::Cas::aJour:
        message = choisir(langue, u"Ilvaren est à jour."_s, u"Ilvaren is up to date."_s, u"Ilvaren está al día."_s,
                          u"Ilvaren ist aktuell."_s);
        break;
    case IssueVerification::Cas::echec:
        message = choisir(langue, u"Impossible de vérifier les mises à jour d'Ilvaren pour le moment."_s,
                          u"Ilvaren updates cannot be checked right now."_s,
                          u"No se pueden comprobar las actualizaciones de Ilvaren en este momento."_s,
                          u"Ilvaren-Updates können gerade nicht geprüft werden."_s);
        break;
    }
    return {
        {u"titre"_s, choisir(langue, u"Mises à jour d'Ilvaren"_s, u"Ilvaren updates"_s,
                             u"Actualizaciones de Ilvaren"_s, u"Ilvaren-Updates"_s)},
        {u"message"_s, message},
        {u"bouton"_s, bouton},
        {u"fermer"_s, choisir(langue, u"Fermer"_s, u"Close"_s, u"Cerrar"_s, u"Schließen"_s)},
    };
}

QVariantMap FenetreMiseAJour::textes() const
{
    return textes(m_issue, m_reglages.language());
}

void FenetreMiseAJour::montrer(const IssueVerification &issue)
{
    // The lambda keeps a reference to issue, which holds because FenetreEcran::montrer calls it
    // before returning.
    FenetreEcran::montrer(mode, [this, &issue]() -> QWindow * {
        preparer(issue);
        return m_fenetre.get();
    });
}

void FenetreMiseAJour::preparer(const IssueVerification &issue)
{
    // The outcome and the notify come first, so a window built below already reads the new texts.
    m_issue = issue;
    Q_EMIT textesChanged();
    // When construction fails, m_fenetre stays empty and the next call tries again.
    if (!m_fenetre) {
        m_fenetre = m_fenetres.construire(
            {
                .contenu = QUrl(u"qrc:/qt/qml/Ilvaren/Ecrans/Fenetres/VueMiseAJour.qml"_s),
                .proprietes = {{u"controleur"_s, QVariant::fromValue<QObject *>(this)}},
                .taille = QSize(360, 200),
                .titre = textes().value(u"titre"_s).toString(),
                .miniaturisable = false,
            },
            [fenetre = QPointer(this)] {
                // The QPointer keeps the close callback from reaching this object once it is
                // destroyed.
                if (fenetre)
                    fenetre->windowWillClose();
            });
    }
    // A reused window still needs its title updated, since the language may have changed since it
    // was built.
    if (m_fenetre)
        m_fenetre->setTitle(textes().value(u"titre"_s).toString());
}

void FenetreMiseAJour::ouvrirPage()
{
    if (ControleurMisesAJour *const controleur = m_misesAJour.controleur())
        controleur->ouvrirPage();
    fermer();
}

void FenetreMiseAJour::fermer()
{
    // A hidden window would not run its close callback, so the session is ended directly in that
    // case.
    if (m_fenetre && m_fenetre->isVisible())
        m_fenetre->close();
    else
        windowWillClose();
}

void FenetreMiseAJour::windowWillClose()
{
    if (ControleurMisesAJour *const controleur = m_misesAJour.controleur())
        controleur->fermerSession();
}

} // namespace Ilvaren
