/*
 * Builds the settings' network card lines and applies the notifications switch. lignesInternet
 * starts from the line on the apps' traffic and appends one on the application's own updates,
 * naming the host read from the feed address in the information dictionary. poserNotifications
 * stores the setting, then connects the store's announcements, either at once or as the
 * continuation of a permission request to the notification centre.
 */
#include "ReglagesActions.h"

#include "Reglages.h"

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Ilvaren::ReglagesActions {

namespace {

// The host of the application's own feed; nothing without a feed address.
std::optional<QString> hoteDuFlux(const std::optional<QVariantMap> &infos)
{
    // Without an information dictionary there is no host, so the own-updates line is left out.
    if (!infos)
        return std::nullopt;
    const QVariant flux = infos->value(u"SUFeedURL"_s);
    // Only a string value is parsed; a value of any other type under the key counts as no feed.
    if (flux.typeId() != QMetaType::QString)
        return std::nullopt;
    // A relative address, or one StrictMode rejects, yields an empty host and so no line.
    const QString hote = QUrl(flux.toString(), QUrl::StrictMode).host();
    if (hote.isEmpty())
        return std::nullopt;
    return hote;
}

} // namespace

QList<LString> lignesInternet(const std::optional<QVariantMap> &infos)
{
    // The apps' line is always present; its texts are written French, English, Spanish, German,
    // the order each LString in this file uses.
    QList<LString> lignes{{
        u"Pour vos apps : leurs identifiants et le pays réglé sur ce Mac (Apple), l'adresse de mise à jour de chaque "
        "app (le serveur de son éditeur ou GitHub), les fiches publiques de Microsoft et le catalogue public de "
        "Homebrew. Homebrew peut aussi envoyer ses propres statistiques anonymes, selon ses réglages (brew "
        "analytics)."_s,
        u"For your apps: their identifiers and the country set on this Mac (Apple), each app's update address (its "
        "publisher's server or GitHub), Microsoft's public update lists and Homebrew's public catalog. Homebrew may "
        "also send its own anonymous statistics, depending on its settings (brew analytics)."_s,
        u"Para sus apps: sus identificadores y el país configurado en este Mac (Apple), la dirección de "
        "actualización de cada app (el servidor de su editor o GitHub), las listas públicas de Microsoft y el "
        "catálogo público de Homebrew. Homebrew también puede enviar sus propias estadísticas anónimas, según su "
        "configuración (brew analytics)."_s,
        u"Für Ihre Apps: ihre Kennungen und das auf diesem Mac eingestellte Land (Apple), die Update-Adresse jeder "
        "App (der Server ihres Herausgebers oder GitHub), die öffentlichen Update-Listen von Microsoft und der "
        "öffentliche Homebrew-Katalog. Homebrew kann außerdem eigene anonyme Statistiken senden, je nach seinen "
        "Einstellungen (brew analytics)."_s,
    }};
    // Without a feed address the line would say "from ." about no host at all.
    if (const std::optional<QString> hote = hoteDuFlux(infos)) {
        // The period is joined to the host once, so each language's sentence ends on the host.
        const QString fin = *hote + u"."_s;
        lignes.append({
            u"Pour Ilvaren elle-même : ses propres mises à jour, depuis "_s + fin,
            u"For Ilvaren itself: its own updates, from "_s + fin,
            u"Para la propia Ilvaren: sus actualizaciones, desde "_s + fin,
            u"Für Ilvaren selbst: seine eigenen Updates von "_s + fin,
        });
    }
    return lignes;
}

void poserNotifications(bool actives, AppSettings &reglages, Tessolin::VaviVaVidStore &store,
                        CentreNotifications *centre, ModeLancement mode)
{
    // The setting is stored first and whatever permission later says, so brancher reads the new
    // value.
    reglages.setNotifications(actives);
    // brancher may run later, from the permission request, so it holds the settings and the store
    // through QPointer and does nothing if either has gone. It connects only once the first launch
    // is done, and hands Annonces a getter for the centre captured now, which may be null.
    const auto brancher = [reglages = QPointer<AppSettings>(&reglages), cible = QPointer(&store), centre] {
        if (reglages && cible && reglages->premierLancementFait())
            Annonces::brancher(*cible, *reglages, [centre] { return centre; });
    };
    // Permission is asked only when switching on with a centre in a launch mode that joins
    // notifications; switching off, no centre, or another mode runs brancher right away.
    if (actives && centre && mode.joindLesNotifications())
        centre->demanderAutorisation(brancher);
    else
        brancher();
}

} // namespace Ilvaren::ReglagesActions
