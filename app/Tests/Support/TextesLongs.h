#pragma once

#include "StoreDeTest.h"

#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QQuickItem;

// Applications whose names, versions and last results are as long as real ones get, for the
// captures of the rows and the table.
namespace Ilvaren::Tests {

struct AppLongue {
    Tessolin::AppDuMac app;
    // The version proposed; none when the application is managed elsewhere.
    QString nouvelle;
    Tessolin::ResultatAction resultat;
};

QList<AppLongue> appsLongues();

// Installs them in the store, with their proposed versions and their results, beside `autres`.
void installerAppsLongues(Tessolin::Tests::BancStore &banc, const QList<Tessolin::AppDuMac> &autres = {});

// The words of a text that a line break cuts in two when it is laid out as a Text item wraps
// plain text on lines `largeur` wide; a word wider than the whole line does not count.
QStringList motsCoupesEnFinDeLigne(const QString &texte, const QFont &police, qreal largeur);
// The same for a wrapping Text item, on its own width.
QStringList motsCoupesEnFinDeLigne(const QQuickItem *texte);

// Every visible result line under `racine` shows whole: not cut short, its text its help (the
// message) followed by " · " and the date, its lines broken at spaces only, its symbol beside its
// first line. The failure names `quoi`.
void verifierResultatsEntiers(QQuickItem *racine, const QString &quoi);

// The help tooltip that an item holds, if any.
QObject *bulleDe(const QQuickItem *item);

} // namespace Ilvaren::Tests
