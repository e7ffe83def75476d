#pragma once

#include "L10n.h"

#include "Enumerations.h"
#include "Installees/AppDuMac.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QCollator;

namespace Ilvaren {

// The chip title of a filter.
QString titre(Tessolin::FiltreApps filtre, Language langue);

// The columns of the main window's table, in their order.
enum class Colonne { nom, installee, nouvelle, action, etatAuto, famille };

namespace TableauApps {

struct ColonneTableau {
    Colonne colonne;
    // What QML and the sort order call the column: its key's name.
    QString cle;
    LString titre;
    int minimum;
    int ideale;
};

const std::array<ColonneTableau, 6> &colonnes();
std::optional<Colonne> colonneDepuisCle(QStringView cle);

using Largeurs = std::array<double, 6>;

// Each column at its ideal width.
Largeurs largeursIdeales();
// The widths the columns start from: each its ideal width, or what its header's title needs
// when that is more.
Largeurs largeursDeDepart(const Largeurs &entetes);

// The narrowest each column may be: its own minimum, or what its cells show at the widest when
// that is more (the Action column's button and "…" in a long language).
Largeurs minimumsDesColonnes(const Largeurs &contenus = {});

// The widths of the columns in `disponible` points, from the widths last chosen for them (those
// to start from until the user drags an edge): the room left goes to the App column, where names
// and results need it. Short of room, the App column gives up its own down to its minimum
// first, then the others each their share of what lies above their minimum; none goes under its
// minimum.
Largeurs largeurs(double disponible, const Largeurs &choisies = largeursIdeales(),
                  const Largeurs &minimums = minimumsDesColonnes());

// The edge between column `bord` and the next, dragged by `decalage` points from the widths
// `depart` laid out in `disponible` points: the column on the side the edge moves away from
// grows, and the columns on the other side give it the room, the nearest first, each down to its
// minimum; the edge stops where they have none left.
Largeurs deplacerBord(const Largeurs &depart, double disponible, int bord, double decalage,
                      const Largeurs &minimums = minimumsDesColonnes());

struct CritereTri {
    Colonne colonne;
    Qt::SortOrder ordre;

    bool operator==(const CritereTri &) const = default;
};
// The comparators in order: the first decides, the next break its ties.
using Tri = QList<CritereTri>;

// By name, ascending.
Tri triInitial();
// A click on a column's header: the column becomes the first comparator, ascending, or in the
// other order when it was first already; its older place in the list goes.
Tri cliquer(Tri tri, Colonne colonne);

// The localized comparison of the rows' key texts, numbers within them compared by value, case
// ignored.
const QCollator &collateur();

struct Puce {
    Tessolin::FiltreApps filtre;
    QString titre;

    bool operator==(const Puce &) const = default;
};

// Every filter in its order, titled "<title> · <count>".
QList<Puce> rangeeDesFiltres(const std::function<int(Tessolin::FiltreApps)> &nombres, Language langue);

// The Mac App Store banner shows while an App Store application is installed.
bool avecBandeauStore(const QList<Tessolin::AppDuMac> &apps);
// The no-match text shows over an empty table, never while a check runs.
bool avecTexteAucune(int lignes, bool verificationEnCours);

QString invite(Language langue);
QString verifierMaintenant(Language langue);
QString reglages(Language langue);
QString aucune(Language langue);
QString ouvrirReglages(Language langue);
QString phrase(Language langue);
QString texteBandeau(Language langue);
// The sort order of the column that sorts the table, as a reader hears it with its header.
QString texteTri(bool croissant, Language langue);

} // namespace TableauApps

} // namespace Ilvaren
