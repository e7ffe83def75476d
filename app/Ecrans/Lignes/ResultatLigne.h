#pragma once

#include "L10n.h"
#include "LigneApp.h"

#include "Actions/ResultatAction.h"
#include "Installees/AppDuMac.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace Ilvaren {

// The link that follows a result: none, "Copy" (the command to run in a terminal) or "Open
// settings" (the page where macOS lets an application modify others).
namespace BoutonResultat {
Q_NAMESPACE
QML_ELEMENT

enum Valeur { Aucun, Copier, OuvrirReglages };
Q_ENUM_NS(Valeur)

} // namespace BoutonResultat

// The line of an application row that tells the last recorded result.
namespace ResultatLigne {

// What the result says to the user, by case and family.
QString texte(const Tessolin::ResultatAction &resultat, const Tessolin::AppDuMac &app, Language langue);
// The message, " · " and the moment it was recorded (its time alone on the local date of today).
QString texteDate(const QString &message, const QDateTime &date, Language langue, QDate aujourdHui);

QString symbole(Tessolin::ResultatAction::Cas cas);
Ton::Valeur ton(Tessolin::ResultatAction::Cas cas);
BoutonResultat::Valeur bouton(Tessolin::ResultatAction::Cas cas);
QString texteBouton(BoutonResultat::Valeur bouton, Language langue);

// The line under the result of a Homebrew application whose automatic update is paused.
QString textePause(Language langue);

// The command that "Copy" may put on the clipboard. The stored result comes from the state
// file, which anyone can write: only the exact upgrade command of an acceptable cask token
// qualifies, never any other text.
std::optional<QString> commandeCopiable(const Tessolin::ResultatAction &resultat);
// Replaces the clipboard's content with the command; false, and nothing touched, when the
// result holds none that qualifies.
bool copier(const Tessolin::ResultatAction &resultat);

// The text with every word held in one piece (U+2060 WORD JOINER wherever a line could break
// inside it: after the hyphens of "--cask", a "/" of a path...), so that a line breaks only at
// a space, unless a word is wider than the whole line.
QString sansCoupureDansLesMots(const QString &texte);

} // namespace ResultatLigne

// ResultatLigne's words held in one piece for QML: Resultats.sansCoupureDansLesMots(text).
class ResultatsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Resultats)
    QML_SINGLETON

public:
    explicit ResultatsQml(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    Q_INVOKABLE QString sansCoupureDansLesMots(const QString &texte) const
    {
        return ResultatLigne::sansCoupureDansLesMots(texte);
    }
};

} // namespace Ilvaren
