// The Release executable as a screen reader meets it: started from a desktop session of its own
// (see Fumee/Bureau.h) with its accessibility bus, read and worked only through that bus by
// lecteur.py. One copy per language and group of screens: the welcome window in one, the main
// window, the panel, the settings, the about window and the quit alert in another; every row of
// a table is read from the tree that its screen gave once. A third copy is worked: its chips,
// its pickers and its alerts, each action checked by what it changed.

#include "Bureau.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "ObservateurBarre.h"
#include "SupportApp.h"
#include "SupportTests.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <csignal>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Ilvaren::Tests::Bureau;
using namespace Tessolin::Tests;

namespace {

const QString lecteur = QStringLiteral(ILVAREN_LECTEUR);

struct Langue {
    QString code;
    QString locale;
};

const QList<Langue> langues{
    {u"fr"_s, u"fr_FR.UTF-8"_s},
    {u"en"_s, u"en_GB.UTF-8"_s},
    {u"es"_s, u"es_ES.UTF-8"_s},
    {u"de"_s, u"de_DE.UTF-8"_s},
};

// The languages of this run: ILVAREN_LANGUES ("fr,de"), all four without it.
QList<int> languesDuPassage()
{
    const QStringList voulues = qEnvironmentVariable("ILVAREN_LANGUES").split(u',', Qt::SkipEmptyParts);
    QList<int> indices;
    for (int i = 0; i < langues.size(); ++i) {
        if (voulues.isEmpty() || voulues.contains(langues.at(i).code))
            indices.append(i);
    }
    return indices;
}

// One node of the tree as lecteur.py writes it.
struct Noeud {
    QString role;
    QString nom;
    QString description;
    QStringList etats;
    QStringList actions;
    std::optional<double> valeur;
    std::optional<QString> texte;
    // On the screen, where the node has a place.
    QRect cadre;
    QList<Noeud> enfants;

    static Noeud depuis(const QJsonObject &objet)
    {
        Noeud n;
        n.role = objet.value(u"role"_s).toString();
        n.nom = objet.value(u"nom"_s).toString();
        n.description = objet.value(u"description"_s).toString();
        for (const QJsonValue &e : objet.value(u"etats"_s).toArray())
            n.etats.append(e.toString());
        for (const QJsonValue &a : objet.value(u"actions"_s).toArray())
            n.actions.append(a.toString());
        if (objet.value(u"valeur"_s).isDouble())
            n.valeur = objet.value(u"valeur"_s).toDouble();
        if (objet.value(u"texte"_s).isString())
            n.texte = objet.value(u"texte"_s).toString();
        if (const QJsonArray c = objet.value(u"cadre"_s).toArray(); c.size() == 4)
            n.cadre = QRect(c.at(0).toInt(), c.at(1).toInt(), c.at(2).toInt(), c.at(3).toInt());
        for (const QJsonValue &e : objet.value(u"enfants"_s).toArray())
            n.enfants.append(depuis(e.toObject()));
        return n;
    }

    void parcourir(const std::function<void(const Noeud &)> &visiter) const
    {
        visiter(*this);
        for (const Noeud &e : enfants)
            e.parcourir(visiter);
    }

    QList<const Noeud *> chercher(const QString &r, const QString &n) const
    {
        QList<const Noeud *> trouves;
        parcourir([&](const Noeud &x) {
            if ((r.isEmpty() || x.role == r) && x.nom == n)
                trouves.append(&x);
        });
        return trouves;
    }

    // What a reader says of it, one line per node, for a failure's message.
    QString raconter(int profondeur = 0) const
    {
        QString texteNoeud = QString(profondeur * 2, u' ') + u"[%1] « %2 »"_s.arg(role, nom);
        if (!etats.isEmpty())
            texteNoeud += u" {"_s + etats.join(u',') + u'}';
        if (!actions.isEmpty())
            texteNoeud += u" ("_s + actions.join(u',') + u')';
        if (texte && !texte->isEmpty())
            texteNoeud += u" texte=« "_s + *texte + u" »"_s;
        QStringList lignes{texteNoeud};
        for (const Noeud &e : enfants)
            lignes.append(e.raconter(profondeur + 1));
        return lignes.join(u'\n');
    }
};

// One run of lecteur.py; its standard output, or nothing when it fails.
std::optional<QByteArray> lire(const QStringList &arguments, int *code = nullptr)
{
    QProcess processus;
    processus.start(u"/usr/bin/python3"_s, QStringList{lecteur} + arguments);
    if (!processus.waitForFinished(60000)) {
        processus.kill();
        processus.waitForFinished();
        return std::nullopt;
    }
    if (code)
        *code = processus.exitCode();
    if (processus.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    if (processus.exitCode() != 0 && !code)
        qWarning("lecteur.py %s : %s", qPrintable(arguments.join(u' ')), processus.readAllStandardError().constData());
    return processus.readAllStandardOutput();
}

std::optional<Noeud> arbre(qint64 pid)
{
    const std::optional<QByteArray> sortie = lire({u"arbre"_s, QString::number(pid)});
    if (!sortie)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*sortie);
    if (!document.isObject() || document.object().contains(u"erreur"_s))
        return std::nullopt;
    return Noeud::depuis(document.object());
}

// The tree once it holds a node of that role and name (the screen has drawn), looked at until
// `delai`; the last tree read otherwise.
std::optional<Noeud> arbreAvec(qint64 pid, const QString &role, const QString &nom, std::chrono::milliseconds delai)
{
    QDeadlineTimer limite(delai);
    std::optional<Noeud> dernier;
    do {
        dernier = arbre(pid);
        if (dernier && !dernier->chercher(role, nom).isEmpty())
            return dernier;
        QTest::qWait(500);
    } while (!limite.hasExpired());
    return dernier;
}

// Performs an action of a node through the bus, of the last window of role and name `dans` when
// one is given: 0 done, 2 no such node or action, 3 refused.
int agir(qint64 pid, const QString &role, const QString &nom, const QString &action,
         const std::optional<std::pair<QString, QString>> &dans = std::nullopt)
{
    QStringList arguments{u"agir"_s, QString::number(pid), role, nom, action};
    if (dans)
        arguments << dans->first << dans->second;
    int code = -1;
    if (!lire(arguments, &code))
        return -1;
    return code;
}

// Whether the application's tree meets `critere`, read again until `delai`.
bool arbreTient(qint64 pid, const std::function<bool(const Noeud &)> &critere, std::chrono::milliseconds delai)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<Noeud> a = arbre(pid);
            return a && critere(*a);
        },
        static_cast<int>(delai.count()));
}

// What a row checks on its screen's tree.
enum class Regle {
    present,       // a node of that role and name
    absent,        // no node of that role (of any role when none is given) and name
    actif,         // present, enabled and sensitive
    inactif,       // present, neither enabled nor sensitive
    coche,         // present and checked
    valeur,        // present, and its value (its text, or its chosen entry) is `detail`
    action,        // present, and offers the action `detail`
    aide,          // present, and its help (its description) is `detail`
};

// A row of the tables: on which screen, which node, what must hold, by language (fr, en, es, de),
// and whether the screens do not give it yet (but in the languages of `dejaEn`).
struct Attente {
    QString ecran;
    QString role;
    Regle regle;
    QStringList noms;
    QStringList details = {};
    bool pasEncore = false;
    QStringList dejaEn = {};
    // What the copy gives varies between runs: expected to fail only when it does.
    bool variable = false;
};

// Names that are the same in the four languages.
QStringList partout(const QString &texte)
{
    return {texte, texte, texte, texte};
}

const QString bouton = u"push button"_s;
const QString caseACocher = u"check box"_s;
const QString etiquette = u"label"_s;
const QString fenetre = u"frame"_s;
const QString champ = u"text"_s;
const QString alerte = u"alert"_s;
const QString radio = u"radio button"_s;
const QString enteteColonne = u"table column header"_s;
const QString tableRole = u"table"_s;
const QString rangeeRole = u"table row"_s;

const QStringList caseSession{u"Ouvrir à l'ouverture de session"_s, u"Open at login"_s, u"Abrir al iniciar sesión"_s,
                               u"Bei der Anmeldung öffnen"_s};
const QStringList commencer{u"Commencer"_s, u"Get started"_s, u"Empezar"_s, u"Loslegen"_s};
const QStringList titreReglages{u"Réglages"_s, u"Settings"_s, u"Ajustes"_s, u"Einstellungen"_s};
const QStringList titreAPropos{u"À propos d'Ilvaren"_s, u"About Ilvaren"_s, u"Acerca de Ilvaren"_s, u"Über Ilvaren"_s};

// The welcome window.
const QList<Attente> attentesAccueil{
    {u"accueil"_s, fenetre, Regle::present, partout(u"Ilvaren"_s)},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Bienvenue dans Ilvaren"_s, u"Welcome to Ilvaren"_s, u"Bienvenido a Ilvaren"_s, u"Willkommen bei Ilvaren"_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Toutes les apps de votre Mac à jour, depuis la barre des menus."_s,
      u"Every app on your Mac up to date, from the menu bar."_s,
      u"Todas las apps de su Mac al día, desde la barra de menús."_s,
      u"Alle Apps auf Ihrem Mac aktuell, aus der Menüleiste."_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Ce qu'Ilvaren fait"_s, u"What Ilvaren does"_s, u"Lo que hace Ilvaren"_s, u"Was Ilvaren tut"_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Ce qu'Ilvaren ne fait jamais"_s, u"What Ilvaren never does"_s, u"Lo que Ilvaren nunca hace"_s,
      u"Was Ilvaren nie tut"_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Elle lit la liste de vos apps et cherche la dernière version de chacune."_s,
      u"It reads the list of your apps and looks up the latest version of each."_s,
      u"Lee la lista de sus apps y busca la última versión de cada una."_s,
      u"Es liest die Liste Ihrer Apps und sucht für jede die neueste Version."_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Pas de compte à créer, pas de statistiques d'usage."_s, u"No account to create, no usage statistics."_s,
      u"Sin cuenta que crear, sin estadísticas de uso."_s, u"Kein Konto nötig, keine Nutzungsstatistiken."_s}},
    {u"accueil"_s, etiquette, Regle::present,
     {u"Si macOS signale qu'Ilvaren a été empêchée de modifier une app, autorisez Ilvaren dans Réglages Système › "
      u"Confidentialité et sécurité › Gestion des apps."_s,
      u"If macOS says Ilvaren was prevented from modifying an app, allow Ilvaren in System Settings › Privacy & "
      u"Security › App Management."_s,
      u"Si macOS avisa de que se impidió a Ilvaren modificar una app, autorice a Ilvaren en Ajustes del Sistema › "
      u"Privacidad y seguridad › Gestión de apps."_s,
      u"Wenn macOS meldet, dass Ilvaren daran gehindert wurde, eine App zu ändern, erlauben Sie Ilvaren unter "
      u"Systemeinstellungen › Datenschutz & Sicherheit › App-Verwaltung."_s}},
    {u"accueil"_s, caseACocher, Regle::coche, caseSession},
    {u"accueil"_s, caseACocher, Regle::action, caseSession, partout(u"Toggle"_s)},
    {u"accueil"_s, caseACocher, Regle::coche,
     {u"Prévenir quand une nouvelle version est disponible"_s, u"Notify me when a new version is available"_s,
      u"Avisar cuando haya una nueva versión"_s, u"Benachrichtigen, wenn eine neue Version verfügbar ist"_s}},
    {u"accueil"_s, bouton, Regle::actif, commencer},
    {u"accueil"_s, bouton, Regle::action, commencer, partout(u"Press"_s)},
    // The logo and the cards' tiles are decoration.
    {u"accueil"_s, {}, Regle::absent, partout(u"checkmark"_s)},
    {u"accueil"_s, {}, Regle::absent, partout(u"hand.raised.fill"_s)},
};

const QStringList verifierMaintenant{u"Vérifier maintenant"_s, u"Check now"_s, u"Comprobar ahora"_s, u"Jetzt prüfen"_s};
const QStringList toutMettreAJour{u"Tout mettre à jour"_s, u"Update all"_s, u"Actualizar todo"_s, u"Alle aktualisieren"_s};
const QStringList boutonReglages{u"Réglages…"_s, u"Settings…"_s, u"Ajustes…"_s, u"Einstellungen…"_s};
const QStringList invite{u"Rechercher une app"_s, u"Search apps"_s, u"Buscar una app"_s, u"App suchen"_s};
const QStringList auto_ = partout(u"Auto"_s);

// What the actions work: the chips of the main window, the check-period picker, the alert of
// "Update all".
const QStringList puceToutes{u"Toutes · 2"_s, u"All · 2"_s, u"Todas · 2"_s, u"Alle · 2"_s};
const QStringList puceAMettreAJour{u"À mettre à jour · 1"_s, u"To update · 1"_s, u"Por actualizar · 1"_s,
                                   u"Zu aktualisieren · 1"_s};
// The picker is a combo box whose Press opens its menu.
const QString selecteurRole = u"combo box"_s;
const QString entreeMenu = u"menu item"_s;
const QStringList titreFrequence{u"Vérifier les mises à jour"_s, u"Check for updates"_s, u"Buscar actualizaciones"_s,
                                 u"Nach Updates suchen"_s};
const QStringList toutesLes12Heures{u"Toutes les 12 heures"_s, u"Every 12 hours"_s, u"Cada 12 horas"_s,
                                    u"Alle 12 Stunden"_s};
const QStringList questionToutMettreAJour{u"Tout mettre à jour ?"_s, u"Update all?"_s, u"¿Actualizar todo?"_s,
                                          u"Alle aktualisieren?"_s};
const QStringList planPalette{u"Homebrew installe : Palette"_s, u"Homebrew installs: Palette"_s,
                              u"Homebrew instala: Palette"_s, u"Homebrew installiert: Palette"_s};
const QStringList confirmerToutMettreAJour{u"Mettre à jour"_s, u"Update"_s, u"Actualizar"_s, u"Aktualisieren"_s};
const QStringList annuler{u"Annuler"_s, u"Cancel"_s, u"Cancelar"_s, u"Abbrechen"_s};
// Palette's row in the actions' copy: its controls by their names with the application's, and
// their help as description (none for an Update button that can run).
const QStringList mettreAJourPalette{u"Mettre à jour Palette"_s, u"Update Palette"_s, u"Actualizar Palette"_s,
                                     u"Palette aktualisieren"_s};
const QStringList plusPalette{u"Plus d'actions pour Palette"_s, u"More actions for Palette"_s,
                              u"Más acciones para Palette"_s, u"Weitere Aktionen für Palette"_s};
const QStringList ignorerVersion{u"Ignorer cette version"_s, u"Skip this version"_s, u"Omitir esta versión"_s,
                                 u"Diese Version überspringen"_s};
const QStringList autoPalette{u"Auto pour Palette"_s, u"Auto for Palette"_s, u"Auto para Palette"_s,
                              u"Auto für Palette"_s};
const QStringList aideAuto{u"L'app se met à jour seule"_s, u"The app updates itself"_s, u"La app se actualiza sola"_s,
                           u"Die App aktualisiert sich selbst"_s};
// The table sorts by name at first.
const QStringList triCroissant{u"Tri croissant"_s, u"Sorted ascending"_s, u"Orden ascendente"_s,
                               u"Aufsteigend sortiert"_s};
const QStringList installee{u"Installée"_s, u"Installed"_s, u"Instalada"_s, u"Installiert"_s};

// The main window, the panel, the settings, the about window and the quit alert, in the order
// the copy shows them; Palette has an update that Homebrew is installing, so the store is busy.
const QList<Attente> attentesFenetres{
    {u"principale"_s, fenetre, Regle::present, partout(u"Ilvaren"_s)},
    {u"principale"_s, etiquette, Regle::present, partout(u"Ilvaren"_s)},
    // The headline group is one element, read as the count and its unit.
    {u"principale"_s, etiquette, Regle::present,
     {u"1 mise à jour"_s, u"1 update"_s, u"1 actualización"_s, u"1 Update"_s}},
    {u"principale"_s, etiquette, Regle::absent, partout(u"1"_s)},
    {u"principale"_s, etiquette, Regle::present,
     {u"Ilvaren vérifie au lancement, puis à l'intervalle choisi dans les Réglages. Une app ouverte n'est jamais mise "
      u"à jour."_s,
      u"Ilvaren checks at launch, then at the interval chosen in Settings. An open app is never updated."_s,
      u"Ilvaren comprueba al abrirse y luego con el intervalo elegido en Ajustes. Una app abierta nunca se actualiza."_s,
      u"Ilvaren prüft beim Start, dann im Abstand, der in den Einstellungen gewählt ist. Eine geöffnete App wird nie "
      u"aktualisiert."_s}},
    {u"principale"_s, bouton, Regle::action, verifierMaintenant, partout(u"Press"_s)},
    {u"principale"_s, bouton, Regle::aide, verifierMaintenant, verifierMaintenant},
    {u"principale"_s, bouton, Regle::present, boutonReglages},
    {u"principale"_s, champ, Regle::present, invite},
    // Busy: Homebrew runs, so "Update all" is drawn disabled and must say so.
    {u"principale"_s, bouton, Regle::inactif, toutMettreAJour},
    // The table: the column titles, the row of Palette with its name and versions.
    {u"principale"_s, {}, Regle::present, partout(u"App"_s)},
    {u"principale"_s, {}, Regle::present, {u"Installée"_s, u"Installed"_s, u"Instalada"_s, u"Installiert"_s}},
    {u"principale"_s, {}, Regle::present, {u"Mise à jour par"_s, u"Updated by"_s, u"Se actualiza con"_s, u"Aktualisiert über"_s}},
    {u"principale"_s, etiquette, Regle::present, partout(u"Palette"_s)},
    {u"principale"_s, etiquette, Regle::present, partout(u"4.2"_s)},
    {u"principale"_s, etiquette, Regle::present, partout(u"5.0"_s)},
    {u"principale"_s, etiquette, Regle::present,
     {u"Mise à jour…"_s, u"Updating…"_s, u"Actualizando…"_s, u"Wird aktualisiert …"_s}},

    // The panel, opened from the status item.
    // The check-now button's help, a tooltip under the pointer, is given to a reader as the
    // button's description.
    {u"panneau"_s, bouton, Regle::aide, verifierMaintenant, verifierMaintenant},
    {u"panneau"_s, bouton, Regle::action, verifierMaintenant, partout(u"Press"_s)},
    {u"panneau"_s, champ, Regle::present, invite},
    {u"panneau"_s, bouton, Regle::present, boutonReglages},
    {u"panneau"_s, bouton, Regle::present, titreAPropos},
    {u"panneau"_s, bouton, Regle::present,
     {u"Quitter Ilvaren"_s, u"Quit Ilvaren"_s, u"Salir de Ilvaren"_s, u"Ilvaren beenden"_s}},
    {u"panneau"_s, bouton, Regle::present,
     {u"Ouvrir Ilvaren"_s, u"Open Ilvaren"_s, u"Abrir Ilvaren"_s, u"Ilvaren öffnen"_s}},
    {u"panneau"_s, etiquette, Regle::present,
     {u"Mises à jour (1)"_s, u"Updates (1)"_s, u"Actualizaciones (1)"_s, u"Updates (1)"_s}},
    {u"panneau"_s, etiquette, Regle::present,
     {u"Toutes les apps (2)"_s, u"All apps (2)"_s, u"Todas las apps (2)"_s, u"Alle Apps (2)"_s}},

    // The settings window.
    {u"reglages"_s, fenetre, Regle::present, titreReglages},
    {u"reglages"_s, etiquette, Regle::present, {u"Général"_s, u"General"_s, u"General"_s, u"Allgemein"_s}},
    {u"reglages"_s, etiquette, Regle::present,
     {u"Ce qui part sur Internet"_s, u"What goes online"_s, u"Lo que sale a Internet"_s, u"Was ins Internet geht"_s}},
    {u"reglages"_s, caseACocher, Regle::action, caseSession, partout(u"Toggle"_s)},
    {u"reglages"_s, caseACocher, Regle::coche,
     {u"Afficher dans le Dock"_s, u"Show in Dock"_s, u"Mostrar en el Dock"_s, u"Im Dock anzeigen"_s}},
    // The row's title is carried by its control, not read a second time.
    {u"reglages"_s, etiquette, Regle::absent,
     {u"Afficher dans le Dock"_s, u"Show in Dock"_s, u"Mostrar en el Dock"_s, u"Im Dock anzeigen"_s}},
    // The pickers: their title as name, their choice as value.
    {u"reglages"_s, {}, Regle::valeur,
     {u"Vérifier les mises à jour"_s, u"Check for updates"_s, u"Buscar actualizaciones"_s, u"Nach Updates suchen"_s},
     {u"Toutes les 6 heures"_s, u"Every 6 hours"_s, u"Cada 6 horas"_s, u"Alle 6 Stunden"_s}},
    {u"reglages"_s, {}, Regle::valeur, {u"Langue"_s, u"Language"_s, u"Idioma"_s, u"Sprache"_s},
     {u"Celle du Mac"_s, u"Same as the Mac"_s, u"La del Mac"_s, u"Wie der Mac"_s}},
    {u"reglages"_s, {}, Regle::absent, partout(u"gearshape.fill"_s)},

    // The about window.
    {u"apropos"_s, fenetre, Regle::present, titreAPropos},
    {u"apropos"_s, etiquette, Regle::present, partout(u"Ilvaren"_s)},
    {u"apropos"_s, etiquette, Regle::present,
     {u"Les mises à jour de vos apps, depuis la barre des menus."_s, u"Your apps' updates, from the menu bar."_s,
      u"Las actualizaciones de sus apps, desde la barra de menús."_s,
      u"Die Updates Ihrer Apps, direkt aus der Menüleiste."_s}},
    {u"apropos"_s, {}, Regle::present, partout(u"Oranthe"_s)},
    {u"apropos"_s, etiquette, Regle::present,
     {u"Créé avec ❤️ par"_s, u"Made with ❤️ by"_s, u"Creado con ❤️ por"_s, u"Erstellt mit ❤️ von"_s}},

    // Quitting while Homebrew runs asks first.
    {u"alerte"_s, alerte, Regle::present, partout(u"Ilvaren"_s)},
    {u"alerte"_s, etiquette, Regle::present,
     {u"Une mise à jour est en cours. Quitter quand même ?"_s, u"An update is in progress. Quit anyway?"_s,
      u"Hay una actualización en curso. ¿Salir de todos modos?"_s, u"Ein Update läuft gerade. Trotzdem beenden?"_s}},
    {u"alerte"_s, etiquette, Regle::present,
     {u"Ilvaren quittera une fois la mise à jour en cours terminée, et notera son résultat."_s,
      u"Ilvaren will quit once the running update has ended, and will record its result."_s,
      u"Ilvaren se cerrará cuando termine la actualización en curso y anotará su resultado."_s,
      u"Ilvaren wird beendet, sobald das laufende Update abgeschlossen ist, und hält sein Ergebnis fest."_s}},
    {u"alerte"_s, bouton, Regle::action, {u"Quitter"_s, u"Quit"_s, u"Salir"_s, u"Beenden"_s}, partout(u"Press"_s)},
    {u"alerte"_s, bouton, Regle::actif, annuler},
};

// A copy of the application as a screen reader's user runs it, with everything it needs on the
// test's desktop: the accessibility bus, a tray, its home.
class Session
{
public:
    QString groupe;
    int langue = -1;
    std::unique_ptr<Ilvaren::Tests::ObservateurEnFil> observateur;
    std::unique_ptr<Copie> copie;
    QString executable;
    QString palette;
    QString ecran;
    std::optional<Noeud> arbreEcran;
    std::optional<Fenetre> principale;
    // The application's windows that the screens read so far showed.
    QSet<QString> fenetresVues;

    qint64 pid() const { return copie ? copie->processus().processId() : 0; }

    ~Session() { arreter(); }

    void arreter()
    {
        if (!copie)
            return;
        QFile::remove(QDir::homePath() + u"/brew-suite"_s);
        if (!ecrireFichier(QDir::homePath() + u"/brew-suite"_s, {}))
            qWarning("brew-suite");
        copie->processus().kill();
        copie->processus().waitForFinished(30000);
        copie.reset();
    }
};

// Empties the home's folders between two copies, so that each starts as on a new account.
bool viderMaison()
{
    const QString maison = QDir::homePath();
    if (!maison.startsWith(Tessolin::Tests::racineTemporaire()))
        return false;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        QDir dossier(qEnvironmentVariable(variable));
        if (dossier.exists() && !dossier.removeRecursively())
            return false;
        QDir().mkpath(dossier.path());
    }
    QDir(maison + u"/Applications"_s).removeRecursively();
    QFile::remove(maison + u"/brew-lance"_s);
    QFile::remove(maison + u"/brew-suite"_s);
    QDir(maison + u"/.local/bin"_s).removeRecursively();
    return true;
}

// Sets one flag of the accessibility bus's status, as the desktop's switches do.
bool poserStatut(const QString &propriete, bool valeur)
{
    QDBusMessage appel = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
                                                        u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    appel << u"org.a11y.Status"_s << propriete << QVariant::fromValue(QDBusVariant(valeur));
    return QDBusConnection::sessionBus().call(appel, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

QProcessEnvironment environnementLecteur(int langue)
{
    QProcessEnvironment environnement = environnementDeBureau(langues.at(langue).code, langues.at(langue).locale);
    environnement.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    return environnement;
}

} // namespace

class TestAccessibilite : public QObject
{
    Q_OBJECT

    GestionnaireFenetres m_gestionnaire;
    QProcess m_busAccessibilite;
    std::unique_ptr<Session> m_session = std::make_unique<Session>();

    // The copy of this group and language, started at its first row.
    bool demarrer(const QString &groupe, int langue)
    {
        if (m_session->groupe == groupe && m_session->langue == langue && m_session->copie)
            return true;
        m_session = std::make_unique<Session>();
        if (!viderMaison())
            return false;
        m_session->groupe = groupe;
        m_session->langue = langue;
        m_session->palette = preparerMaison();
        if (m_session->palette.isEmpty())
            return false;
        if (groupe != u"accueil") {
            // A tray, for the panel; Homebrew, which runs until the session ends. In the
            // windows' group Palette is set to "Auto" and upgraded at once: the store stays
            // busy. In the actions' group it waits for the reader.
            m_session->observateur = std::make_unique<Ilvaren::Tests::ObservateurEnFil>();
            if (!m_session->observateur->enregistre())
                return false;
            // The cask of a previous copy goes: its link would stand in the way.
            QFile::remove(u"/opt/homebrew/Caskroom/palette/4.2/Palette.app"_s);
            const bool pret = FabriqueBundles::lienCask(u"/opt/homebrew/Caskroom"_s, u"palette"_s, u"4.2"_s, m_session->palette)
                && ecrireFichier(u"/opt/homebrew/bin/brew"_s,
                                  "#!/bin/sh\n"
                                  "echo \"$*\" > \"$HOME/brew-lance\"\n"
                                  "while [ ! -e \"$HOME/brew-suite\" ]; do sleep 0.1; done\n"_ba)
                && QFile::setPermissions(u"/opt/homebrew/bin/brew"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                && (groupe != u"fenetres" || ecrireFichier(fichierEtat(), R"({"casksAuto": ["palette"]})"_ba));
            if (!pret)
                return false;
            reglagesUtilisateur().setValue(u"ilvaren.premierLancementFait"_s, true);
        }
        m_session->executable = installer();
        if (m_session->executable.isEmpty())
            return false;
        m_session->copie = std::make_unique<Copie>(m_session->executable, environnementLecteur(langue));
        return m_session->copie->processus().waitForStarted(10000);
    }

    // The tree of `ecran`, shown by the copy of its group: once per screen, in the order the
    // tables give the screens.
    const Noeud *lireEcran(const QString &ecran, int langue)
    {
        const QString groupe = ecran == u"accueil" ? u"accueil"_s : u"fenetres"_s;
        if (!demarrer(groupe, langue))
            return nullptr;
        if (m_session->ecran == ecran)
            return m_session->arbreEcran ? &*m_session->arbreEcran : nullptr;
        m_session->ecran = ecran;
        m_session->arbreEcran.reset();
        Copie &copie = *m_session->copie;
        const qint64 pid = m_session->pid();
        const auto titre = [&](const QStringList &noms) { return noms.at(langue); };

        if (ecran == u"accueil") {
            m_session->arbreEcran = arbreAvec(pid, caseACocher, caseSession.at(langue), 90s);
        } else if (ecran == u"principale") {
            if (!QTest::qWaitFor([&] { return QFile::exists(QDir::homePath() + u"/brew-lance"_s) || !copie.enVie(); }, 60000))
                return nullptr;
            // Started again, the copy shows its main window.
            Copie seconde(m_session->executable, environnementLecteur(langue));
            if (!seconde.processus().waitForFinished(30000))
                return nullptr;
            m_session->principale = attendreFenetre(
                [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale; }, 30s);
            if (!m_session->principale)
                return nullptr;
            m_session->arbreEcran = arbreAvec(pid, bouton, titre(verifierMaintenant), 30s);
        } else if (ecran == u"panneau") {
            if (!QTest::qWaitFor([&] { return !(*m_session->observateur)->dernier().isEmpty(); }, 30000))
                return nullptr;
            const QList<Fenetre> avant = fenetresVisibles();
            QDBusMessage activer = QDBusMessage::createMethodCall((*m_session->observateur)->dernier(),
                                                                  u"/StatusNotifierItem"_s,
                                                                  u"org.kde.StatusNotifierItem"_s, u"Activate"_s);
            activer << 640 << 0;
            QDBusPendingCallWatcher attente((*m_session->observateur)->connexion().asyncCall(activer));
            if (!QTest::qWaitFor([&] { return attente.isFinished(); }, 10000) || attente.isError())
                return nullptr;
            const auto nouvelle = [&avant](const Fenetre &f) {
                return std::ranges::none_of(avant, [&f](const Fenetre &a) { return a.id == f.id; });
            };
            if (!attendreFenetre(nouvelle, 15s))
                return nullptr;
            m_session->arbreEcran = arbreAvec(pid, bouton, titreAPropos.at(langue), 5s);
        } else if (ecran == u"reglages") {
            if (!m_session->principale || !taper(m_session->principale->id, u"ctrl+comma"_s))
                return nullptr;
            const QString nom = titreReglages.at(langue);
            if (!attendreFenetre([&nom](const Fenetre &f) { return f.nom == nom; }, 15s))
                return nullptr;
            m_session->arbreEcran = arbreAvec(pid, fenetre, nom, 15s);
        } else if (ecran == u"apropos") {
            // The about item is the first of the application's menu, which the bus shows but
            // does not open: a click on its title, then the keyboard.
            const std::optional<Noeud> avant = arbre(pid);
            const QList<const Noeud *> menus = avant ? avant->chercher(u"menu item"_s, u"Ilvaren"_s) : QList<const Noeud *>{};
            const auto place = std::ranges::find_if(menus, [](const Noeud *n) { return !n->cadre.isEmpty(); });
            if (place == menus.end())
                return nullptr;
            const QPoint milieu = (*place)->cadre.center();
            QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(milieu.x()),
                                             QString::number(milieu.y()), u"click"_s, u"1"_s});
            // The menu is drawn inside the window; its about item is in the tree once it is open.
            if (!arbreAvec(pid, {}, titreAPropos.at(langue), 10s))
                return nullptr;
            QProcess::execute(u"xdotool"_s, {u"key"_s, u"--clearmodifiers"_s, u"Down"_s, u"Return"_s});
            const QString nom = titreAPropos.at(langue);
            if (!attendreFenetre([&nom](const Fenetre &f) { return f.nom == nom; }, 15s))
                return nullptr;
            m_session->arbreEcran = arbreAvec(pid, fenetre, nom, 15s);
        } else if (ecran == u"alerte") {
            const QList<Fenetre> avant = fenetresVisibles();
            copie.signaler(SIGTERM);
            const auto nouvelle = [&avant](const Fenetre &f) {
                return std::ranges::none_of(avant, [&f](const Fenetre &a) { return a.id == f.id; });
            };
            if (!attendreFenetre(nouvelle, 30s))
                return nullptr;
            m_session->arbreEcran = arbreAvec(pid, alerte, u"Ilvaren"_s, 10s);
        }
        if (!m_session->arbreEcran)
            return nullptr;
        // The screen is what it added to the application's windows: the panel must not be
        // read from the main window's nodes.
        Noeud &application = *m_session->arbreEcran;
        QList<Noeud> nouvelles;
        for (const Noeud &w : application.enfants) {
            const QString signature = u"%1|%2|%3,%4"_s.arg(w.role, w.nom).arg(w.cadre.x()).arg(w.cadre.y());
            if (!m_session->fenetresVues.contains(signature))
                nouvelles.append(w);
            m_session->fenetresVues.insert(signature);
        }
        application.enfants = nouvelles;
        return &application;
    }

    // The main window of the actions' copy, once its check has found Palette's update; its pid.
    qint64 principaleActions(int langue)
    {
        if (!demarrer(u"actions"_s, langue))
            return 0;
        const qint64 pid = m_session->pid();
        if (!m_session->principale) {
            // The copy is up once its status item is; started again, it shows its main window.
            if (!QTest::qWaitFor([&] { return !(*m_session->observateur)->dernier().isEmpty(); }, 60000))
                return 0;
            Copie seconde(m_session->executable, environnementLecteur(langue));
            if (!seconde.processus().waitForFinished(30000))
                return 0;
            m_session->principale = attendreFenetre(
                [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurPrincipale; }, 30s);
            if (!m_session->principale)
                return 0;
        }
        const QString tout = toutMettreAJour.at(langue);
        const bool pret = arbreTient(
            pid,
            [&](const Noeud &a) {
                const QList<const Noeud *> boutons = a.chercher(bouton, tout);
                return !boutons.isEmpty() && boutons.constFirst()->etats.contains(u"enabled"_s);
            },
            60s);
        return pret ? pid : 0;
    }

    static void parLangue()
    {
        QTest::addColumn<int>("langue");
        for (int langue : languesDuPassage())
            QTest::addRow("%s", qPrintable(langues.at(langue).code)) << langue;
    }

    void lignes(const QList<Attente> &attentes)
    {
        QTest::addColumn<int>("langue");
        QTest::addColumn<int>("ligne");
        for (int langue : languesDuPassage()) {
            for (int i = 0; i < attentes.size(); ++i) {
                const Attente &a = attentes.at(i);
                QTest::addRow("%s/%s/%d %s", qPrintable(langues.at(langue).code), qPrintable(a.ecran), i,
                              qPrintable(a.noms.at(langue).left(40)))
                    << langue << i;
            }
        }
    }

    void verifier(const Attente &a, int langue)
    {
        const Noeud *const racine = lireEcran(a.ecran, langue);
        QVERIFY2(racine, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const QString nom = a.noms.at(langue);
        const QString detail = a.details.value(langue);
        const QList<const Noeud *> trouves = racine->chercher(a.role, nom);
        const QByteArray contexte = (u"%1 « %2 » dans :\n"_s.arg(a.role, nom) + racine->raconter()).toUtf8();
        if (a.pasEncore && !a.dejaEn.contains(langues.at(langue).code) && !a.variable)
            QEXPECT_FAIL("", "pas encore exposé", Abort);
        if (a.regle == Regle::absent) {
            QVERIFY2(trouves.isEmpty(), contexte.constData());
            return;
        }
        QVERIFY2(!trouves.isEmpty(), contexte.constData());
        const Noeud &n = *trouves.constFirst();
        switch (a.regle) {
        case Regle::present:
        case Regle::absent:
            break;
        case Regle::actif:
            QVERIFY2(n.etats.contains(u"enabled"_s) && n.etats.contains(u"sensitive"_s), contexte.constData());
            break;
        case Regle::inactif: {
            // The store turns busy while the window opens: the state is read again until then.
            const auto inactif = [](const Noeud &x) {
                return !x.etats.contains(u"enabled"_s) && !x.etats.contains(u"sensitive"_s);
            };
            const auto relu = [&] {
                const std::optional<Noeud> tout = arbre(m_session->pid());
                const QList<const Noeud *> memes = tout ? tout->chercher(a.role, nom) : QList<const Noeud *>{};
                return !memes.isEmpty() && inactif(*memes.constFirst());
            };
            const bool tenu = inactif(n) || QTest::qWaitFor(relu, 15000);
            if (a.variable && !tenu)
                QEXPECT_FAIL("", "pas encore exposé", Abort);
            QVERIFY2(tenu, contexte.constData());
            break;
        }
        case Regle::coche:
            QVERIFY2(n.etats.contains(u"checked"_s), contexte.constData());
            break;
        case Regle::valeur: {
            const bool enfant = std::ranges::any_of(n.enfants, [&](const Noeud &e) { return e.nom == detail; });
            QVERIFY2(n.texte == detail || n.description == detail || enfant, contexte.constData());
            break;
        }
        case Regle::action:
            QVERIFY2(n.actions.contains(detail), contexte.constData());
            break;
        case Regle::aide:
            QVERIFY2(n.description == detail, contexte.constData());
            break;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(absenceExecutable().isEmpty(), qPrintable(absenceExecutable()));
        QVERIFY(m_gestionnaire.demarrer());
        // The accessibility bus of this desktop, named on its session bus: the bus of the test
        // starts nothing on demand.
        m_busAccessibilite.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Its status flags are kept by the launcher in the desktop's settings: in memory here,
        // where no settings service answers.
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(u"GSETTINGS_BACKEND"_s, u"memory"_s);
        m_busAccessibilite.setProcessEnvironment(environnement);
        m_busAccessibilite.start(u"/usr/libexec/at-spi-bus-launcher"_s, {u"--launch-immediately"_s});
        QVERIFY(m_busAccessibilite.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.a11y.Bus"_s).value(), 15000);
    }

    void cleanupTestCase()
    {
        m_session->arreter();
        m_busAccessibilite.terminate();
        m_busAccessibilite.waitForFinished(5000);
    }

    void accueil_data() { lignes(attentesAccueil); }

    void accueil()
    {
        QFETCH(int, langue);
        QFETCH(int, ligne);
        verifier(attentesAccueil.at(ligne), langue);
    }

    // What a reader's action does is what a click does: unticking the login box through the bus
    // keeps the login item away once the user has started; "Get started" pressed through the bus
    // finishes the first launch. Each language works the window one way, on the copy whose tree
    // the rows above read.
    void accueilActions_data()
    {
        QTest::addColumn<int>("langue");
        QTest::addColumn<bool>("decocher");
        for (int langue : languesDuPassage())
            QTest::addRow("%s", qPrintable(langues.at(langue).code)) << langue << (langue % 2 == 0);
    }

    void accueilActions()
    {
        QFETCH(int, langue);
        QFETCH(bool, decocher);
        QVERIFY(lireEcran(u"accueil"_s, langue));
        const qint64 pid = m_session->pid();
        const QString session = caseSession.at(langue);
        const QString depart = commencer.at(langue);
        const auto estAccueil = [](const Fenetre &f) { return f.nom == u"Ilvaren" && f.taille.width() == largeurAccueil; };
        const std::optional<Fenetre> accueil = attendreFenetre(estAccueil, 10s);
        QVERIFY(accueil);
        if (decocher) {
            QCOMPARE(agir(pid, caseACocher, session, u"Toggle"_s), 0);
            const auto coche = [&] {
                const std::optional<Noeud> a = arbre(pid);
                const QList<const Noeud *> cases = a ? a->chercher(caseACocher, session) : QList<const Noeud *>{};
                return !cases.isEmpty() && cases.constFirst()->etats.contains(u"checked"_s);
            };
            QTRY_VERIFY_WITH_TIMEOUT(!coche(), 10000);
            QVERIFY(taper(accueil->id, u"Return"_s));
            QVERIFY2(attendreSansFenetre(estAccueil, 15s), m_session->copie->raconter().constData());
            QVERIFY(reglagesUtilisateur().value(u"ilvaren.premierLancementFait"_s).toBool());
            QVERIFY2(!QFile::exists(entreeOuverture()), "la case décochée par le lecteur, l'entrée est écrite");
            return;
        }
        QCOMPARE(agir(pid, bouton, depart, u"Press"_s), 0);
        QVERIFY2(attendreSansFenetre(estAccueil, 15s), m_session->copie->raconter().constData());
        QVERIFY(reglagesUtilisateur().value(u"ilvaren.premierLancementFait"_s).toBool());
        QVERIFY(QFile::exists(entreeOuverture()));
    }

    void fenetres_data() { lignes(attentesFenetres); }

    void fenetres()
    {
        QFETCH(int, langue);
        QFETCH(int, ligne);
        verifier(attentesFenetres.at(ligne), langue);
    }

    // A chip pressed through the bus filters the table as its click does, and the tree says
    // which chip is selected.
    void puces_data() { parLangue(); }

    void puces()
    {
        QFETCH(int, langue);
        const qint64 pid = principaleActions(langue);
        QVERIFY2(pid, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const QString toutes = puceToutes.at(langue);
        const QString aMettreAJour = puceAMettreAJour.at(langue);
        // The chips are one choice among several: radio buttons, the chosen one checked.
        const auto choisie = [](const Noeud &a, const QString &puce) {
            const QList<const Noeud *> trouves = a.chercher(radio, puce);
            return !trouves.isEmpty() && trouves.constFirst()->etats.contains(u"checked"_s);
        };
        const auto lueur = [](const Noeud &a) { return !a.chercher(etiquette, u"Lueur"_s).isEmpty(); };
        const std::optional<Noeud> avant = arbre(pid);
        QVERIFY(avant);
        const QByteArray contexte = avant->raconter().toUtf8();
        QVERIFY2(choisie(*avant, toutes) && !choisie(*avant, aMettreAJour) && lueur(*avant), contexte.constData());

        QCOMPARE(agir(pid, radio, aMettreAJour, u"Press"_s), 0);
        QVERIFY2(arbreTient(
                     pid,
                     [&](const Noeud &a) {
                         return choisie(a, aMettreAJour) && !choisie(a, toutes) && !lueur(a)
                             && !a.chercher(etiquette, u"Palette"_s).isEmpty();
                     },
                     15s),
                 arbre(pid).value_or(Noeud{}).raconter().toUtf8().constData());

        QCOMPARE(agir(pid, radio, toutes, u"Press"_s), 0);
        QVERIFY(arbreTient(pid, [&](const Noeud &a) { return choisie(a, toutes) && lueur(a); }, 15s));
    }

    // Palette's row as a reader hears it: each control named with the application, its help as
    // its description; the table read as a table of rows, its first column's header saying how
    // it sorts.
    void ligneEtTableau_data() { parLangue(); }

    void ligneEtTableau()
    {
        QFETCH(int, langue);
        const qint64 pid = principaleActions(langue);
        QVERIFY2(pid, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const std::optional<Noeud> lu = arbreAvec(pid, bouton, mettreAJourPalette.at(langue), 15s);
        QVERIFY(lu);
        // The table's part of the tree, which a failure's message can hold.
        QStringList lignesTable;
        for (const QString &l : lu->raconter().split(u'\n')) {
            if (l.contains(u"[table"_s) || l.contains(u"Palette"_s))
                lignesTable.append(l.trimmed().left(90));
        }
        const QByteArray contexte = lignesTable.join(u'\n').toUtf8();
        const auto un = [&](const QString &role, const QString &nom) -> const Noeud * {
            const QList<const Noeud *> trouves = lu->chercher(role, nom);
            return trouves.isEmpty() ? nullptr : trouves.constFirst();
        };
        const Noeud *const maj = un(bouton, mettreAJourPalette.at(langue));
        QVERIFY2(maj && maj->actions.contains(u"Press"_s) && maj->description.isEmpty(), contexte.constData());
        const Noeud *const plus = un(bouton, plusPalette.at(langue));
        QVERIFY2(plus && plus->description == ignorerVersion.at(langue), contexte.constData());
        const Noeud *const automatique = un(caseACocher, autoPalette.at(langue));
        QVERIFY2(automatique && automatique->description == aideAuto.at(langue), contexte.constData());
        const Noeud *const table = un(tableRole, QString());
        QVERIFY2(table && !table->chercher(enteteColonne, u"App"_s).isEmpty(), contexte.constData());
        const QList<const Noeud *> rangees = table->chercher(rangeeRole, u"Palette"_s);
        QVERIFY2(!rangees.isEmpty() && !rangees.constFirst()->chercher(bouton, mettreAJourPalette.at(langue)).isEmpty(),
                 contexte.constData());
        const Noeud *const app = un(enteteColonne, u"App"_s);
        QVERIFY2(app && app->description == triCroissant.at(langue), contexte.constData());
        const Noeud *const colonne = un(enteteColonne, installee.at(langue));
        QVERIFY2(colonne && colonne->description.isEmpty(), contexte.constData());
    }

    // The menu bar reached from the keyboard: F10 opens the application menu, whose first item
    // a reader then meets; Escape closes it.
    void barreAuClavier_data() { parLangue(); }

    void barreAuClavier()
    {
        QFETCH(int, langue);
        const qint64 pid = principaleActions(langue);
        QVERIFY2(pid && m_session->principale, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const QString aPropos = titreAPropos.at(langue);
        const auto ouvert = [&](const Noeud &a) { return !a.chercher(entreeMenu, aPropos).isEmpty(); };
        QVERIFY(arbreTient(pid, [&](const Noeud &a) { return !ouvert(a); }, 5s));
        QVERIFY(taper(m_session->principale->id, u"F10"_s));
        QVERIFY2(arbreTient(pid, ouvert, 10s), arbre(pid).value_or(Noeud{}).raconter().toUtf8().constData());
        QVERIFY(taper(m_session->principale->id, u"Escape"_s));
        QVERIFY(arbreTient(pid, [&](const Noeud &a) { return !ouvert(a); }, 10s));
    }

    // A choice of the check-period picker made through the bus, its pop-up opened and one entry
    // pressed, is stored as a click stores it, and the picker then reads it.
    void selecteur_data() { parLangue(); }

    void selecteur()
    {
        QFETCH(int, langue);
        const qint64 pid = principaleActions(langue);
        QVERIFY2(pid, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const QString titre = titreReglages.at(langue);
        if (!attendreFenetre([&titre](const Fenetre &f) { return f.nom == titre; }, 1s)) {
            QVERIFY(taper(m_session->principale->id, u"ctrl+comma"_s));
            QVERIFY(attendreFenetre([&titre](const Fenetre &f) { return f.nom == titre; }, 15s));
        }
        const QString frequence = titreFrequence.at(langue);
        const QString douze = toutesLes12Heures.at(langue);
        const std::optional<Noeud> reglages = arbreAvec(pid, selecteurRole, frequence, 15s);
        QVERIFY2(reglages && !reglages->chercher(selecteurRole, frequence).isEmpty(),
                 reglages.value_or(Noeud{}).raconter().toUtf8().constData());
        QVERIFY(reglagesUtilisateur().value(u"ilvaren.frequenceHeures"_s, 6).toInt() != 12);

        QCOMPARE(agir(pid, selecteurRole, frequence, u"Press"_s), 0);
        const std::optional<Noeud> ouvert = arbreAvec(pid, entreeMenu, douze, 10s);
        QVERIFY2(ouvert && !ouvert->chercher(entreeMenu, douze).isEmpty(),
                 ouvert.value_or(Noeud{}).raconter().toUtf8().constData());
        QCOMPARE(agir(pid, entreeMenu, douze, u"Press"_s), 0);
        QTRY_COMPARE_WITH_TIMEOUT(reglagesUtilisateur().value(u"ilvaren.frequenceHeures"_s).toInt(), 12, 10000);
        QVERIFY2(arbreTient(
                     pid,
                     [&](const Noeud &a) {
                         const QList<const Noeud *> s = a.chercher(selecteurRole, frequence);
                         return !s.isEmpty() && s.constFirst()->description == douze
                             && a.chercher(entreeMenu, douze).isEmpty();
                     },
                     10s),
                 arbre(pid).value_or(Noeud{}).raconter().toUtf8().constData());
    }

    // "Update all" pressed through the bus asks first, as its click does; the alert is read, then
    // cancelled, which starts nothing, then confirmed, which hands Palette to Homebrew.
    void confirmationToutMettreAJour_data() { parLangue(); }

    void confirmationToutMettreAJour()
    {
        QFETCH(int, langue);
        const qint64 pid = principaleActions(langue);
        QVERIFY2(pid, m_session->copie ? m_session->copie->raconter().constData() : "pas de copie");
        const QString tout = toutMettreAJour.at(langue);
        const std::pair<QString, QString> dansAlerte{alerte, u"Ilvaren"_s};
        const QString lance = QDir::homePath() + u"/brew-lance"_s;
        const auto demander = [&]() -> std::optional<Noeud> {
            if (agir(pid, bouton, tout, u"Press"_s) != 0)
                return std::nullopt;
            return arbreAvec(pid, etiquette, questionToutMettreAJour.at(langue), 15s);
        };

        for (const bool confirmer : {false, true}) {
            const std::optional<Noeud> lu = demander();
            QVERIFY(lu);
            const QByteArray contexte = lu->raconter().toUtf8();
            const QList<const Noeud *> alertes = lu->chercher(alerte, u"Ilvaren"_s);
            QVERIFY2(!alertes.isEmpty(), contexte.constData());
            const Noeud &a = *alertes.constLast();
            QVERIFY2(!a.chercher(etiquette, questionToutMettreAJour.at(langue)).isEmpty(), contexte.constData());
            QVERIFY2(!a.chercher(etiquette, planPalette.at(langue)).isEmpty(), contexte.constData());
            QVERIFY2(!a.chercher(bouton, confirmerToutMettreAJour.at(langue)).isEmpty(), contexte.constData());
            QVERIFY2(!a.chercher(bouton, annuler.at(langue)).isEmpty(), contexte.constData());

            const QString choix = (confirmer ? confirmerToutMettreAJour : annuler).at(langue);
            QCOMPARE(agir(pid, bouton, choix, u"Press"_s, dansAlerte), 0);
            QVERIFY(arbreTient(pid, [](const Noeud &x) { return x.chercher(alerte, u"Ilvaren"_s).isEmpty(); }, 10s));
            if (!confirmer)
                QVERIFY2(!QFile::exists(lance), "annulée par le lecteur, la mise à jour est lancée");
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lance), 15000);
        QFile lu(lance);
        QVERIFY(lu.open(QIODevice::ReadOnly));
        QVERIFY2(lu.readAll().contains("palette"), "Homebrew lancé pour autre chose que Palette");
    }

    // A desktop that turns accessibility on only through the status's IsEnabled (as its
    // accessibility switch does), with no screen reader flag and no variable of Qt's: a copy
    // started then still serves its tree. (Qt 6.4 reads both flags at start only: a copy started
    // before the switch is reached once started again.)
    void arbreAvecIsEnabled_data() { parLangue(); }

    void arbreAvecIsEnabled()
    {
        QFETCH(int, langue);
        m_session = std::make_unique<Session>();
        QVERIFY(viderMaison());
        QVERIFY(poserStatut(u"ScreenReaderEnabled"_s, false));
        QVERIFY(poserStatut(u"IsEnabled"_s, true));
        const auto retablir = qScopeGuard([] { poserStatut(u"IsEnabled"_s, false); });
        m_session->groupe = u"isEnabled"_s;
        m_session->langue = langue;
        m_session->palette = preparerMaison();
        m_session->executable = installer();
        QVERIFY(!m_session->palette.isEmpty() && !m_session->executable.isEmpty());
        const QProcessEnvironment environnement =
            environnementDeBureau(langues.at(langue).code, langues.at(langue).locale);
        QVERIFY(!environnement.contains(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s));
        m_session->copie = std::make_unique<Copie>(m_session->executable, environnement);
        QVERIFY(m_session->copie->processus().waitForStarted(10000));
        const std::optional<Noeud> lu = arbreAvec(m_session->pid(), caseACocher, caseSession.at(langue), 90s);
        QVERIFY2(lu && !lu->chercher(caseACocher, caseSession.at(langue)).isEmpty(),
                 lu ? lu->raconter().toUtf8().constData() : m_session->copie->raconter().constData());
    }
};

QTEST_MAIN(TestAccessibilite)
#include "tst_accessibilite.moc"
