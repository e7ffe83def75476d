/*
 * Holds the main table's rules, which keep no state apart from the column table and the collator,
 * both made on first use. They give the localized chip, header and screen texts, and the six
 * columns with their keys and widths. They work out how the columns share the available width, how
 * a dragged edge moves width between columns, and how a header click reorders the sort criteria.
 * Every Largeurs array is in the order of colonnes().
 */
#include "TableauApps.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using Tessolin::FamilleApp;
using Tessolin::FiltreApps;

namespace Ilvaren {

// A value outside the switch gives an empty title.
QString titre(FiltreApps filtre, Language langue)
{
    switch (filtre) {
    case FiltreApps::toutes:
        return choisir(langue, u"Toutes"_s, u"All"_s, u"Todas"_s, u"Alle"_s);
    case FiltreApps::aMettreAJour:
        return choisir(langue, u"À mettre à jour"_s, u"To update"_s, u"Por actualizar"_s, u"Zu aktualisieren"_s);
    case FiltreApps::enAuto:
        return choisir(langue, u"En auto"_s, u"Auto"_s, u"En auto"_s, u"Automatisch"_s);
    case FiltreApps::ignorees:
        return choisir(langue, u"Ignorées"_s, u"Skipped"_s, u"Omitidas"_s, u"Übersprungen"_s);
    case FiltreApps::gereesAilleurs:
        return choisir(langue, u"Gérées ailleurs"_s, u"Managed elsewhere"_s, u"Gestión externa"_s,
                       u"Anderswo verwaltet"_s);
    case FiltreApps::inconnue:
        return choisir(langue, u"Version inconnue"_s, u"Unknown version"_s, u"Versión desconocida"_s,
                       u"Version unbekannt"_s);
    }
    return {};
}

namespace TableauApps {

const std::array<ColonneTableau, 6> &colonnes()
{
    // Each entry holds the column, the key used by the screen and by trier(), the four titles in
    // choisir()'s order, then the minimum and the ideal width.
    static const std::array<ColonneTableau, 6> colonnes{{
        {Colonne::nom, u"nom"_s, {u"App"_s, u"App"_s, u"App"_s, u"App"_s}, 148, 148},
        {Colonne::installee, u"installee"_s, {u"Installée"_s, u"Installed"_s, u"Instalada"_s, u"Installiert"_s}, 60,
         64},
        {Colonne::nouvelle, u"nouvelle"_s, {u"Nouvelle"_s, u"New"_s, u"Nueva"_s, u"Neu"_s}, 146, 146},
        {Colonne::action, u"action"_s, {u"Action"_s, u"Action"_s, u"Acción"_s, u"Aktion"_s}, 130, 132},
        {Colonne::etatAuto, u"auto"_s, {u"Auto"_s, u"Auto"_s, u"Auto"_s, u"Auto"_s}, 114, 114},
        {Colonne::famille, u"famille"_s,
         {u"Mise à jour par"_s, u"Updated by"_s, u"Se actualiza con"_s, u"Aktualisiert über"_s}, 142, 142},
    }};
    return colonnes;
}

std::optional<Colonne> colonneDepuisCle(QStringView cle)
{
    // A linear search over six keys, compared exactly, so an unknown key gives nullopt.
    for (const ColonneTableau &colonne : colonnes()) {
        if (colonne.cle == cle)
            return colonne.colonne;
    }
    return std::nullopt;
}

Largeurs largeursIdeales()
{
    Largeurs ideales{};
    // Gives 148, 64, 146, 132, 114 and 142, which add up to 746.
    for (size_t i = 0; i < ideales.size(); ++i)
        ideales[i] = colonnes()[i].ideale;
    return ideales;
}

Largeurs largeursDeDepart(const Largeurs &entetes)
{
    Largeurs depart = largeursIdeales();
    for (size_t i = 0; i < depart.size(); ++i)
        depart[i] = std::max(depart[i], entetes[i]);
    return depart;
}

Largeurs minimumsDesColonnes(const Largeurs &contenus)
{
    Largeurs minimums{};
    // The minimum is the larger of the column's own minimum and its measured cells; for example,
    // Installée with cells of 72 gets 72 instead of 60.
    for (size_t i = 0; i < minimums.size(); ++i)
        minimums[i] = std::max<double>(colonnes()[i].minimum, contenus[i]);
    return minimums;
}

Largeurs largeurs(double disponible, const Largeurs &choisies, const Largeurs &minimums)
{
    Largeurs resultat{};
    double total = 0;
    for (size_t i = 0; i < resultat.size(); ++i) {
        resultat[i] = std::max(minimums[i], choisies[i]);
        total += resultat[i];
    }
    // Spare width goes entirely to the App column: with the ideal widths and 900 available, App
    // gets 148 + 154 = 302.
    if (total <= disponible) {
        resultat[0] += disponible - total;
        return resultat;
    }
    double manque = total - disponible;
    // A shortage is taken first from the App column down to its minimum, then spread over the
    // other columns in proportion to their margin above their minimum, with no column going below
    // it. With the ideal widths and 700 available, 46 is missing, App has no margin, and the other
    // margins add up to 6 (4 for Installée, 2 for Action). Each column gives its whole margin, so
    // the total is 740, which is still wider than 700.
    const double cedeParLApp = std::min(manque, resultat[0] - minimums[0]);
    resultat[0] -= cedeParLApp;
    manque -= cedeParLApp;
    double marges = 0;
    for (size_t i = 1; i < resultat.size(); ++i)
        marges += resultat[i] - minimums[i];
    // The check on marges > 0 avoids a division by zero when every column is already at its
    // minimum.
    for (size_t i = 1; i < resultat.size() && marges > 0; ++i) {
        const double marge = resultat[i] - minimums[i];
        resultat[i] -= std::min(marge, manque * marge / marges);
    }
    return resultat;
}

Largeurs deplacerBord(const Largeurs &depart, double disponible, int bord, double decalage, const Largeurs &minimums)
{
    Largeurs resultat = largeurs(disponible, depart, minimums);
    const int dernier = static_cast<int>(resultat.size()) - 1;
    // Edge bord sits after column bord; the last column has no edge after it, and a zero offset
    // changes nothing.
    if (bord < 0 || bord >= dernier || decalage == 0)
        return resultat;
    // Rightwards the column left of the edge grows and those after it give way; leftwards the
    // column right of it grows and those before it give way.
    const bool versLaDroite = decalage > 0;
    const int grandit = versLaDroite ? bord : bord + 1;
    const int pas = versLaDroite ? 1 : -1;
    double reste = std::abs(decalage);
    double cede = 0;
    // Walks away from the edge and takes from each column down to its minimum until the offset is
    // used up; the growing column gains only what was given. From the ideal widths at 746
    // available, a drag of edge 0 by +20 takes 4 from Installée and 2 from Action, so App grows by
    // 6.
    for (int i = versLaDroite ? bord + 1 : bord; i >= 0 && i <= dernier && reste > 0; i += pas) {
        const auto rang = static_cast<size_t>(i);
        const double part = std::min(reste, std::max(0.0, resultat[rang] - minimums[rang]));
        resultat[rang] -= part;
        reste -= part;
        cede += part;
    }
    resultat[static_cast<size_t>(grandit)] += cede;
    return resultat;
}

Tri triInitial()
{
    return {{Colonne::nom, Qt::AscendingOrder}};
}

Tri cliquer(Tri tri, Colonne colonne)
{
    Qt::SortOrder ordre = Qt::AscendingOrder;
    // Clicking the leading column flips its order; any other column goes to the front in ascending
    // order, and the earlier criteria stay behind it. [nom↑] becomes [action↑, nom↑], and a second
    // click makes it [action↓, nom↑].
    if (!tri.isEmpty() && tri.first().colonne == colonne)
        ordre = tri.first().ordre == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    tri.removeIf([colonne](const CritereTri &critere) { return critere.colonne == colonne; });
    tri.prepend({colonne, ordre});
    return tri;
}

const QCollator &collateur()
{
    // Built once, from the default locale at the first call; numeric mode sorts "9" before "10",
    // and case is ignored.
    static const QCollator collateur = [] {
        // The C locale only compares code points; the root collation compares numbers too.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator nouveau(locale);
        nouveau.setNumericMode(true);
        nouveau.setCaseSensitivity(Qt::CaseInsensitive);
        return nouveau;
    }();
    return collateur;
}

QList<Puce> rangeeDesFiltres(const std::function<int(FiltreApps)> &nombres, Language langue)
{
    QList<Puce> puces;
    // Each chip joins the title and the count, for example "Toutes · 12", one chip for each filter
    // in allCases() order.
    for (const FiltreApps filtre : Tessolin::allCases<FiltreApps>())
        puces.append({filtre, titre(filtre, langue) + u" · "_s + QString::number(nombres(filtre))});
    return puces;
}

bool avecBandeauStore(const QList<Tessolin::AppDuMac> &apps)
{
    // The banner shows as soon as one app has the App Store family.
    return std::any_of(apps.cbegin(), apps.cend(),
                       [](const Tessolin::AppDuMac &app) { return app.famille() == FamilleApp::appStore; });
}

bool avecTexteAucune(int lignes, bool verificationEnCours)
{
    // The no-match text waits for a running check to end, so an empty table is not reported while
    // the check is still running.
    return lignes == 0 && !verificationEnCours;
}

QString invite(Language langue)
{
    // Each screen text below returns the translation that choisir() picks for the language.
    return choisir(langue, u"Rechercher une app"_s, u"Search apps"_s, u"Buscar una app"_s, u"App suchen"_s);
}

QString verifierMaintenant(Language langue)
{
    return choisir(langue, u"Vérifier maintenant"_s, u"Check now"_s, u"Comprobar ahora"_s, u"Jetzt prüfen"_s);
}

QString reglages(Language langue)
{
    return choisir(langue, u"Réglages…"_s, u"Settings…"_s, u"Ajustes…"_s, u"Einstellungen…"_s);
}

QString aucune(Language langue)
{
    return choisir(langue, u"Aucune app ne correspond"_s, u"No matching app"_s, u"Ninguna app coincide"_s,
                   u"Keine passende App"_s);
}

QString ouvrirReglages(Language langue)
{
    return choisir(langue, u"Ouvrir les réglages"_s, u"Open settings"_s, u"Abrir ajustes"_s,
                   u"Einstellungen öffnen"_s);
}

QString phrase(Language langue)
{
    return choisir(langue,
                   u"Ilvaren vérifie au lancement, puis à l'intervalle choisi dans les Réglages. Une app ouverte "
                   "n'est jamais mise à jour."_s,
                   u"Ilvaren checks at launch, then at the interval chosen in Settings. An open app is never "
                   "updated."_s,
                   u"Ilvaren comprueba al abrirse y luego con el intervalo elegido en Ajustes. Una app abierta nunca "
                   "se actualiza."_s,
                   u"Ilvaren prüft beim Start, dann im Abstand, der in den Einstellungen gewählt ist. Eine geöffnete "
                   "App wird nie aktualisiert."_s);
}

QString texteBandeau(Language langue)
{
    return choisir(langue,
                   u"Les apps du Mac App Store se mettent à jour toutes ensemble, dans les réglages de macOS (Mise "
                   "à jour de logiciels › Mises à jour automatiques)."_s,
                   u"Mac App Store apps update all together, in macOS settings (Software Update › Automatic "
                   "updates)."_s,
                   u"Las apps de la Mac App Store se actualizan todas juntas, en los ajustes de macOS (Actualización "
                   "de software › Actualizaciones automáticas)."_s,
                   u"Apps aus dem Mac App Store werden gemeinsam aktualisiert, in den macOS-Einstellungen "
                   "(Softwareupdate › Automatische Updates)."_s);
}

QString texteTri(bool croissant, Language langue)
{
    return croissant ? choisir(langue, u"Tri croissant"_s, u"Sorted ascending"_s, u"Orden ascendente"_s,
                               u"Aufsteigend sortiert"_s)
                     : choisir(langue, u"Tri décroissant"_s, u"Sorted descending"_s, u"Orden descendente"_s,
                               u"Absteigend sortiert"_s);
}

} // namespace TableauApps

} // namespace Ilvaren
