/*
 * Tests the inventory of installed macOS applications by building throw-away folder trees of
 * bundles, cask links, iPhone wrappers and unreadable files, then running Inventaire on them. Each
 * slot makes its own Scene, writes bundles through the FabriqueBundles helpers, calls lister or
 * one of its companions (paquets, casksInstalles, versionInstallee, versionApresBrew,
 * lireAppIPhone, trouverApp), and compares the AppDuMac records field by field. The data-driven
 * slots carry a Bundle/Attendu pair, a Preparation or an Installation callback in each row, and
 * the slot runs it before scanning. Store metadata comes through a MetadonneesSpotlight: either
 * SpotlightReel or SpotlightFactice, which answers from a table and records every path it was
 * asked about. The only state shared across slots is the default QLocale, which ordreDesNoms sets
 * and then restores.
 */
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "Installees/Inventaire.h"
#include "Plateforme/Booleen.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/NomsDeFichiers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
namespace Fab = Tessolin::Tests::FabriqueBundles;
using Tests::ecrireFichier;
using Plateforme::FormatPropriete;

namespace {

// Answers metadonnees from the reponses table and logs each request, so a test can choose the
// store answers and check which bundles were looked up.
class SpotlightFactice final : public MetadonneesSpotlight
{
public:
    // Keyed by the bundle path exactly as the inventory passes it; a path with no entry gets
    // nullopt.
    QHash<QString, MetaStoreSpotlight> reponses;
    // Mutable because metadonnees is const yet must record the call.
    mutable QStringList demandes;

    std::optional<MetaStoreSpotlight> metadonnees(const QString &chemin) const override
    {
        // Recorded before the lookup, so paths with no answer still show up in demandes.
        demandes.append(chemin);
        const auto it = reponses.constFind(chemin);
        return it == reponses.cend() ? std::nullopt : std::optional(*it);
    }
};

// A throw-away tree with two application folders and a Caskroom.
struct Scene {
    // Members initialise in declaration order, so tmp exists before racine reads its path; the
    // whole tree is deleted with the Scene.
    QTemporaryDir tmp;
    // The canonical form resolves any link in the temporary location, so every path built below is
    // free of links and can be compared with the paths the inventory reports.
    QString racine = QFileInfo(tmp.path()).canonicalFilePath();
    QString applications = racine + u"/Applications"_s;
    QString maison = racine + u"/home/Applications"_s;
    QString caskroom = racine + u"/Caskroom"_s;

    // Scans applications first and maison second, with caskroom as the only cask root; the folder
    // order decides which path wins for a bundle seen twice and which of two equal names comes
    // first.
    QList<AppDuMac> lister(const MetadonneesSpotlight &spotlight = SpotlightReel(),
                           const Inventaire::TrouveurApp &trouver = {}) const
    {
        return Inventaire::lister({applications, maison}, {caskroom}, spotlight, trouver);
    }
};

// Creates the parent folders, then a named pipe with mode 0600; opening it for reading would wait
// for a writer, which is how illisibles checks that the scan never blocks. Returns false if the
// pipe already exists.
bool fifo(const QString &chemin)
{
    return QDir().mkpath(QFileInfo(chemin).absolutePath()) && ::mkfifo(QFile::encodeName(chemin).constData(), 0600) == 0;
}

// Makes chemin a symbolic link to cible; the target need not exist, which is how dangling links
// are built. Both paths go through encodeName to reach the system call as bytes.
bool lien(const QString &cible, const QString &chemin)
{
    return QDir().mkpath(QFileInfo(chemin).absolutePath())
        && ::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(chemin).constData()) == 0;
}

// Keeps the result order, so comparing two lists checks both content and order.
QStringList chemins(const QList<AppDuMac> &apps)
{
    QStringList resultat;
    for (const AppDuMac &app : apps)
        resultat.append(app.chemin());
    return resultat;
}

// Returns the first record with exactly that nom, or nullptr when none is listed; the pointer
// points into apps and stays valid only while that list lives unchanged.
const AppDuMac *parNom(const QList<AppDuMac> &apps, const QString &nom)
{
    const auto it = std::find_if(apps.cbegin(), apps.cend(), [&](const AppDuMac &a) { return a.nom() == nom; });
    return it == apps.cend() ? nullptr : &*it;
}

struct Bundle {
    QString relatif = u"A.app"_s;
    QVariantMap infos;
    FormatPropriete format = FormatPropriete::xml;
    bool recu = false;
    bool cask = false;
    QByteArray electron;
    bool creativeCloud = false;
};

// An empty famille: the bundle is not listed. Empty texts: the field is absent.
struct Attendu {
    QString famille;
    QString cask;
    QString microsoftID;
    QString gestionnaire;
    QString flux;
    QString electron;
};

using Preparation = std::function<bool(const QString &app)>;
using Installation = std::function<bool(const Scene &scene)>;

// Takes the map by value so the caller's map is untouched; insert replaces an existing key, which
// lets rows swap a text value for a number or an empty string.
QVariantMap avec(QVariantMap infos, const QString &cle, const QVariant &valeur)
{
    infos.insert(cle, valeur);
    return infos;
}

} // namespace

// QTest::addColumn and QFETCH can only carry types registered this way.
Q_DECLARE_METATYPE(Bundle)
Q_DECLARE_METATYPE(Attendu)
Q_DECLARE_METATYPE(Preparation)
Q_DECLARE_METATYPE(Installation)
Q_DECLARE_METATYPE(std::optional<QVariant>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestInventaire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down the order of precedence among families, for example: a -SetApp suffix
    // beats a receipt, a cask and a feed; a receipt beats a cask; a SUFeedURL feed beats a vendor
    // prefix; a vendor prefix beats app-update.yml, except for com.adobe, where app-update.yml
    // wins.
    void famille_data()
    {
        QTest::addColumn<Bundle>("bundle");
        QTest::addColumn<Attendu>("attendu");
        // Every identifier gets version 1.0 and build 100, so only the identifier and the extra
        // files change from row to row.
        const auto id = [](const QString &identifiant) { return Fab::infos(identifiant, u"1.0"_s, u"100"_s); };
        const auto feed = [&](const QString &identifiant) {
            return avec(id(identifiant), u"SUFeedURL"_s, u"https://exemple.test/appcast.xml"_s);
        };
        const QByteArray generique = "provider: generic\nurl: https://maj.exemple.test/mac/\n";

        QTest::newRow("Word") << Bundle{.infos = id(u"com.microsoft.Word"_s)}
                              << Attendu{.famille = u"microsoft"_s, .microsoftID = u"MSWD2019"_s};
        // Identifier matching is case-sensitive: only the lower-case w differs from the row above,
        // and the family drops to autre.
        QTest::newRow("Word, w minuscule") << Bundle{.infos = id(u"com.microsoft.word"_s)} << Attendu{.famille = u"autre"_s};
        QTest::newRow("Powerpoint, binaire")
            << Bundle{.infos = id(u"com.microsoft.Powerpoint"_s), .format = FormatPropriete::binaire}
            << Attendu{.famille = u"microsoft"_s, .microsoftID = u"PPT32019"_s};
        // An empty Attendu means the bundle must not be listed at all: a com.apple bundle with no
        // receipt is skipped.
        QTest::newRow("Apple sans reçu") << Bundle{.infos = id(u"com.apple.Safari"_s)} << Attendu{};
        QTest::newRow("Apple avec reçu") << Bundle{.infos = id(u"com.apple.Pages"_s), .recu = true}
                                         << Attendu{.famille = u"appStore"_s};
        QTest::newRow("préfixe Apple sensible à la casse") << Bundle{.infos = id(u"Com.Apple.x"_s)}
                                                           << Attendu{.famille = u"autre"_s};
        // Even when the family is gereeAilleurs, the feed is still recorded in flux.
        QTest::newRow("suffixe -SetApp malgré reçu, cask et flux")
            << Bundle{.infos = feed(u"com.exemple.Outil-SetApp"_s), .recu = true, .cask = true}
            << Attendu{.famille = u"gereeAilleurs"_s, .gestionnaire = u"setapp"_s,
                       .flux = u"https://exemple.test/appcast.xml"_s};
        QTest::newRow("dans un dossier Setapp")
            << Bundle{.relatif = u"Setapp/Outil.app"_s, .infos = id(u"com.exemple.outil"_s), .recu = true}
            << Attendu{.famille = u"gereeAilleurs"_s, .gestionnaire = u"setapp"_s};
        // The folder name is matched case-sensitively, so a lower-case setapp folder gives no
        // manager.
        QTest::newRow("dossier setapp en minuscules")
            << Bundle{.relatif = u"setapp/Outil.app"_s, .infos = id(u"com.exemple.outil"_s)}
            << Attendu{.famille = u"autre"_s};
        // The receipt decides the family, yet the cask token is still filled in.
        QTest::newRow("reçu et cask") << Bundle{.infos = id(u"com.exemple.a"_s), .recu = true, .cask = true}
                                      << Attendu{.famille = u"appStore"_s, .cask = u"tok"_s};
        QTest::newRow("cask et flux") << Bundle{.infos = feed(u"com.exemple.a"_s), .cask = true}
                                      << Attendu{.famille = u"homebrew"_s, .cask = u"tok"_s,
                                                 .flux = u"https://exemple.test/appcast.xml"_s};
        QTest::newRow("flux, binaire") << Bundle{.infos = feed(u"com.exemple.a"_s), .format = FormatPropriete::binaire}
                                       << Attendu{.famille = u"sparkle"_s, .flux = u"https://exemple.test/appcast.xml"_s};
        // An empty feed string and, in the next row, a number under SUFeedURL are both treated as
        // no feed.
        QTest::newRow("flux vide") << Bundle{.infos = avec(id(u"com.exemple.a"_s), u"SUFeedURL"_s, QString())}
                                   << Attendu{.famille = u"autre"_s};
        QTest::newRow("flux non texte") << Bundle{.infos = avec(id(u"com.exemple.a"_s), u"SUFeedURL"_s, qint64(1))}
                                        << Attendu{.famille = u"autre"_s};
        QTest::newRow("flux avant Microsoft") << Bundle{.infos = feed(u"com.microsoft.Excel"_s)}
                                              << Attendu{.famille = u"sparkle"_s, .flux = u"https://exemple.test/appcast.xml"_s};
        QTest::newRow("Microsoft avant Electron")
            << Bundle{.infos = id(u"com.microsoft.Outlook"_s), .electron = generique}
            << Attendu{.famille = u"microsoft"_s, .microsoftID = u"OPIM2019"_s};
        QTest::newRow("Electron") << Bundle{.infos = id(u"com.exemple.chat"_s), .electron = generique}
                                  << Attendu{.famille = u"electron"_s,
                                             .electron = u"https://maj.exemple.test/mac/latest-mac.yml"_s};
        QTest::newRow("Electron en http") << Bundle{.infos = id(u"com.exemple.chat"_s),
                                                    .electron = "provider: generic\nurl: http://maj.exemple.test/\n"}
                                          << Attendu{.famille = u"autre"_s};
        QTest::newRow("Adobe avec Electron") << Bundle{.infos = id(u"com.adobe.xd"_s), .electron = generique}
                                             << Attendu{.famille = u"electron"_s,
                                                        .electron = u"https://maj.exemple.test/mac/latest-mac.yml"_s};
        // Without app-update.yml, a com.adobe bundle gets gestionnaire creativeCloud only when the
        // look-up callback finds the manager, and lApp otherwise (next row).
        QTest::newRow("Adobe avec Creative Cloud")
            << Bundle{.infos = id(u"com.adobe.Photoshop"_s), .creativeCloud = true}
            << Attendu{.famille = u"gereeAilleurs"_s, .gestionnaire = u"creativeCloud"_s};
        QTest::newRow("Adobe seul") << Bundle{.infos = id(u"com.adobe.Reader"_s)}
                                    << Attendu{.famille = u"gereeAilleurs"_s, .gestionnaire = u"lApp"_s};
        // With no identifier, or one that is not text, the bundle is still listed as autre, and
        // its identifiant is empty (see texteIdentifiant).
        QTest::newRow("sans identifiant") << Bundle{.infos = Fab::infos({}, u"1.0"_s)} << Attendu{.famille = u"autre"_s};
        QTest::newRow("identifiant non texte")
            << Bundle{.infos = avec(Fab::infos({}, u"1.0"_s), u"CFBundleIdentifier"_s, qint64(7))}
            << Attendu{.famille = u"autre"_s};
    }

    void famille()
    {
        QFETCH(Bundle, bundle);
        QFETCH(Attendu, attendu);
        Scene scene;
        const QString chemin = scene.applications + u'/' + bundle.relatif;
        // Written in the row's plist format, so the xml and binary readers are both exercised.
        QVERIFY(Fab::app(chemin, bundle.infos, bundle.format));
        // Short-circuits, so a receipt is written only for rows that ask for one; the same pattern
        // guards the cask and Electron steps.
        QVERIFY(!bundle.recu || Fab::recu(chemin));
        QVERIFY(!bundle.cask || Fab::lienCask(scene.caskroom, u"tok"_s, u"1.0"_s, chemin));
        QVERIFY(bundle.electron.isEmpty() || Fab::configElectron(chemin, bundle.electron));
        // Answers only for the Creative Cloud identifier, and only in rows that set creativeCloud;
        // any other identifier, or any other row, gets nullopt.
        const Inventaire::TrouveurApp trouver = [&](const QString &identifiant) -> std::optional<QString> {
            if (bundle.creativeCloud && identifiant == Gestionnaires::creativeCloud)
                return scene.racine + u"/Creative Cloud.app"_s;
            return std::nullopt;
        };

        const QList<AppDuMac> apps = scene.lister(SpotlightReel(), trouver);
        // For a row whose Attendu is empty, the scan must skip the bundle and return an empty
        // list.
        if (attendu.famille.isEmpty()) {
            QVERIFY(apps.isEmpty());
            return;
        }
        QCOMPARE(apps.size(), 1);
        const AppDuMac &app = apps.front();
        QCOMPARE(app.chemin(), chemin);
        // The reported identifier is the Info.plist string, or empty when that value is missing or
        // not text.
        QCOMPARE(app.identifiant(), texteIdentifiant(bundle.infos));
        QCOMPARE(nom(app.famille()), attendu.famille);
        QCOMPARE(app.cask().value_or(QString()), attendu.cask);
        QCOMPARE(app.microsoftID().value_or(QString()), attendu.microsoftID);
        QCOMPARE(app.gestionnaire ? nom(*app.gestionnaire) : QString(), attendu.gestionnaire);
        // The setapp flag must be true exactly when the manager is setapp, never for the other
        // managers.
        QCOMPARE(app.setapp, attendu.gestionnaire == u"setapp");
        QCOMPARE(app.flux().value_or(QString()), attendu.flux);
        QCOMPARE(app.electron() ? app.electron()->adresse.toString() : QString(), attendu.electron);
        // A plain bundle never gets the iPhone flag, an itemId or storeNonGere; those come only
        // from wrappers and Spotlight answers.
        QVERIFY(!app.appIPhone && !app.itemId() && !app.storeNonGere);
    }

    // The version falls back to the build when CFBundleShortVersionString is missing or not text
    // ("version non texte": 2.1 as a number gives 210/210). A non-text build stays empty; it never
    // borrows the version.
    void versions_data()
    {
        QTest::addColumn<QVariantMap>("infos");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::newRow("les deux") << Fab::infos(u"x"_s, u"2.1"_s, u"210"_s) << u"2.1"_s << u"210"_s;
        QTest::newRow("build seul") << Fab::infos(u"x"_s, {}, u"210"_s) << u"210"_s << u"210"_s;
        QTest::newRow("aucun") << Fab::infos(u"x"_s) << QString() << QString();
        QTest::newRow("version non texte")
            << avec(Fab::infos(u"x"_s, {}, u"210"_s), u"CFBundleShortVersionString"_s, 2.1) << u"210"_s << u"210"_s;
        QTest::newRow("build non texte")
            << avec(Fab::infos(u"x"_s, u"2.1"_s), u"CFBundleVersion"_s, qint64(210)) << u"2.1"_s << QString();
    }

    void versions()
    {
        QFETCH(QVariantMap, infos);
        QFETCH(QString, version);
        QFETCH(QString, build);
        Scene scene;
        const QString chemin = scene.applications + u"/A.app"_s;
        // Binary format, while famille mostly uses xml.
        QVERIFY(Fab::app(chemin, infos, FormatPropriete::binaire));
        const QList<AppDuMac> apps = scene.lister();
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps.front().version(), version);
        QCOMPARE(apps.front().build(), build);
        // versionInstallee must give the same pair as the listing; for a missing bundle it gives
        // nullopt rather than empty strings.
        QCOMPARE(Inventaire::versionInstallee(chemin), std::optional(std::pair(version, build)));
        QCOMPARE(Inventaire::versionInstallee(scene.applications + u"/Absente.app"_s), std::nullopt);
    }

    // The reading of "SUAllowsAutomaticUpdates": no answer leaves the application its updates.
    void autoPermise_data()
    {
        QTest::addColumn<std::optional<QVariant>>("valeur");
        QTest::addColumn<std::optional<bool>>("booleen");
        // booleenSouple trims spaces and tabs and accepts YES and true as true; "no", "2", the
        // number 0 and false are false; a date, like a missing value, gives nullopt.
        QTest::newRow("YES entouré d'espaces") << std::optional(QVariant(u" YES "_s)) << std::optional(true);
        QTest::newRow("tabulations") << std::optional(QVariant(u"\ttrue\t"_s)) << std::optional(true);
        QTest::newRow("no") << std::optional(QVariant(u"no"_s)) << std::optional(false);
        QTest::newRow("2") << std::optional(QVariant(u"2"_s)) << std::optional(false);
        QTest::newRow("le nombre 0") << std::optional(QVariant(qint64(0))) << std::optional(false);
        QTest::newRow("booléen faux") << std::optional(QVariant(false)) << std::optional(false);
        QTest::newRow("une date") << std::optional(QVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)))
                                  << std::optional<bool>();
        QTest::newRow("rien") << std::optional<QVariant>() << std::optional<bool>();
    }

    void autoPermise()
    {
        QFETCH(std::optional<QVariant>, valeur);
        QFETCH(std::optional<bool>, booleen);
        QCOMPARE(Plateforme::booleenSouple(valeur), booleen);

        Scene scene;
        QVariantMap infos = Fab::infos(u"com.exemple.a"_s, u"1.0"_s);
        // The key is only inserted when the row has a value, so "rien" checks a bundle without the
        // key.
        if (valeur)
            infos.insert(u"SUAllowsAutomaticUpdates"_s, *valeur);
        QVERIFY(Fab::app(scene.applications + u"/A.app"_s, infos));
        const QList<AppDuMac> apps = scene.lister();
        QCOMPARE(apps.size(), 1);
        // A nullopt reading, whether a date or a missing key, leaves automatic updates allowed.
        QCOMPARE(apps.front().autoPermiseParLApp(), booleen.value_or(true));
    }

    void ordreDesNoms()
    {
        Scene scene;
        // Mixes case, digit runs and an accent, to show that the order ignores case and accents
        // and compares numbers by value: "App 2" comes before "app 10", and "Écho" falls between
        // "Double.app" and "same".
        const QStringList noms{u"Zed"_s, u"app 10"_s, u"Écho"_s, u"App 2"_s, u"bravo"_s};
        for (const QString &n : noms)
            QVERIFY(Fab::app(scene.applications + u'/' + n + u".app"_s, Fab::infos(u"com.exemple."_s + n)));
        // Names that compare equal keep the order of the scan: first folder first.
        QVERIFY(Fab::app(scene.applications + u"/same.app"_s, Fab::infos(u"com.exemple.un"_s)));
        // Compares equal to "same" once case is ignored, and lives in the second scanned folder,
        // so it must come after it.
        QVERIFY(Fab::app(scene.maison + u"/Same.app"_s, Fab::infos(u"com.exemple.deux"_s)));
        // Two levels down, to show that only the final .app is stripped from the name, which gives
        // "Double.app".
        QVERIFY(Fab::app(scene.maison + u"/x/Double.app.app"_s, Fab::infos(u"com.exemple.double"_s)));

        // The order depends on the default locale, so the default is pinned to French for the scan
        // and restored right after, keeping other slots unaffected.
        const QLocale avant;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QList<AppDuMac> apps = scene.lister();
        QLocale::setDefault(avant);

        QStringList obtenus;
        for (const AppDuMac &app : apps)
            obtenus.append(app.nom());
        QCOMPARE(obtenus, (QStringList{u"App 2"_s, u"app 10"_s, u"bravo"_s, u"Double.app"_s, u"Écho"_s, u"same"_s,
                                       u"Same"_s, u"Zed"_s}));
        // Confirms that the lower-case "same" is the one from applications, the folder scanned
        // first.
        QCOMPARE(parNom(apps, u"same"_s)->chemin(), scene.applications + u"/same.app"_s);
    }

    void paquets()
    {
        Scene scene;
        const QString a = scene.applications;
        const QString ailleurs = scene.racine + u"/ailleurs"_s;
        const auto infos = Fab::infos(u"com.exemple.x"_s);
        // Includes a bundle nested inside A.app, hidden names, an upper-case .APP folder and a
        // bundle at depth four, none of which should be returned at depth 3.
        for (const QString &relatif : {u"A.app"_s, u"x/B.app"_s, u"x/y/C.app"_s, u"x/y/z/Quatrieme.app"_s,
                                       u"A.app/Contents/Interne.app"_s, u".Cache.app"_s, u".cache/E.app"_s,
                                       u"Maj.APP/Dedans.app"_s})
            QVERIFY(Fab::app(a + u'/' + relatif, infos));
        QVERIFY(Fab::app(ailleurs + u"/F.app"_s, infos));
        // A link to a folder whose only bundle, F.app, must not be reached through it.
        QVERIFY(lien(ailleurs, a + u"/lienDossier"_s));
        // A link back to the scanned folder; since links to folders are not descended, the walk
        // ends instead of looping.
        QVERIFY(lien(a, a + u"/x/boucle"_s));
        // A link to a bundle is returned under the link's own path.
        QVERIFY(lien(ailleurs + u"/F.app"_s, a + u"/G.app"_s));
        // A plain file whose name ends in .app: paquets returns it and lister rejects it.
        QVERIFY(ecrireFichier(a + u"/Fichier.app"_s, "pas un bundle"));

        // With depth 3, x/y/C.app is found and x/y/z/Quatrieme.app is not. Maj.APP is not taken as
        // a bundle, so the walk goes into it and finds Dedans.app.
        QStringList trouves = Inventaire::paquets(a, 3);
        trouves.sort();
        QCOMPARE(trouves, (QStringList{a + u"/A.app"_s, a + u"/Fichier.app"_s, a + u"/G.app"_s,
                                       a + u"/Maj.APP/Dedans.app"_s, a + u"/x/B.app"_s, a + u"/x/y/C.app"_s}));
        trouves = Inventaire::paquets(a, 1);
        trouves.sort();
        QCOMPARE(trouves, (QStringList{a + u"/A.app"_s, a + u"/Fichier.app"_s, a + u"/G.app"_s}));
        // Depth 0 returns nothing, and a missing folder gives an empty list without failing.
        QVERIFY(Inventaire::paquets(a, 0).isEmpty());
        QVERIFY(Inventaire::paquets(scene.racine + u"/absent"_s, 3).isEmpty());

        // The linked bundle is read through its link; the plain file is no bundle at all.
        const QList<AppDuMac> apps = Inventaire::lister({a}, {}, SpotlightReel());
        QVERIFY(parNom(apps, u"G"_s));
        QVERIFY(!parNom(apps, u"Fichier"_s));
        // Five records: A, G, Dedans, B and C; Fichier is not a bundle.
        QCOMPARE(apps.size(), 5);
    }

    void memeBundleUneFois()
    {
        Scene scene;
        const QString vrai = scene.applications + u"/A.app"_s;
        const QString relie = scene.maison + u"/A.app"_s;
        QVERIFY(Fab::app(vrai, Fab::infos(u"com.exemple.a"_s)));
        // The same bundle becomes reachable from both folders, and from a relative cask link.
        QVERIFY(lien(vrai, relie));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok"_s, u"1.0"_s, vrai, Fab::Lien::relatif));

        // With applications scanned first, the bundle is listed once under its real path.
        QCOMPARE(chemins(scene.lister()), QStringList{vrai});
        // With maison scanned first, the link path is the one kept, and the cask is still matched
        // through the resolved target, giving family homebrew.
        const QList<AppDuMac> apps =
            Inventaire::lister({scene.maison, scene.applications}, {scene.caskroom}, SpotlightReel());
        QCOMPARE(chemins(apps), QStringList{relie});
        QCOMPARE(apps.front().famille(), FamilleApp::homebrew);
        QCOMPARE(apps.front().cask(), std::optional(u"tok"_s));
        // A Caskroom alone adds no bundle: casks only label bundles found in the application
        // folders.
        QVERIFY(Inventaire::lister({}, {scene.caskroom}, SpotlightReel()).isEmpty());
        QVERIFY(Inventaire::lister({scene.racine + u"/absent"_s}, {}, SpotlightReel()).isEmpty());
    }

    // File names are bytes: two bundles whose names differ only in bytes that are not UTF-8 are two
    // records, each leading to its own bundle, and both are shown with U+FFFD for such bytes.
    void nomsQuiNeSontPasDuTexte()
    {
        Scene scene;
        const QByteArray dossier = QFile::encodeName(scene.applications);
        // Two names that turn into the same text when the invalid bytes are replaced; the
        // identifier is the key that ties each record back to its bytes.
        const QHash<QString, QByteArray> noms{{u"com.exemple.ff"_s, "A\xff.app"_ba}, {u"com.exemple.fe"_s, "A\xfe.app"_ba}};
        for (auto it = noms.cbegin(); it != noms.cend(); ++it) {
            // The bundle is built under a valid name, then renamed with ::rename on raw bytes,
            // since a QString path cannot hold those bytes.
            const QString provisoire = scene.applications + u"/provisoire.app"_s;
            // The version is the last two characters of the identifier, "ff" or "fe", so each
            // record's version shows which bundle it was read from.
            QVERIFY(Fab::app(provisoire, Fab::infos(it.key(), it.key().right(2))));
            QCOMPARE(::rename(QFile::encodeName(provisoire).constData(), (dossier + '/' + it.value()).constData()), 0);
        }

        const QList<AppDuMac> apps = scene.lister();
        QCOMPARE(apps.size(), 2);
        QVERIFY(apps.at(0).chemin() != apps.at(1).chemin());
        for (const AppDuMac &app : apps) {
            // The reported chemin must give back the exact original bytes, not the replaced form.
            QCOMPARE(Plateforme::octetsDepuisNom(app.chemin()), dossier + '/' + noms.value(app.identifiant()));
            QCOMPARE(app.nom(), u"A\uFFFD"_s);
            QVERIFY(Plateforme::existe(app.chemin()));
            QCOMPARE(Inventaire::versionInstallee(app.chemin()),
                     std::optional(Inventaire::Version{app.identifiant().right(2), QString()}));
            // Reading the bundle again through its own chemin must give the identical record, so
            // the path works as a handle.
            QCOMPARE(Inventaire::lire(app.chemin(), {}, false), app);
        }
        // Names the temporary folder can remove.
        for (const QString &identifiant : noms.keys())
            QCOMPARE(::rename((dossier + '/' + noms.value(identifiant)).constData(),
                              QFile::encodeName(scene.applications + u'/' + identifiant).constData()),
                     0);
    }

    void casksInstalles()
    {
        Scene scene;
        const QString a = scene.applications;
        const QString autreCaskroom = scene.racine + u"/Caskroom2"_s;
        for (const QString &n : {u"A"_s, u"B"_s, u"C"_s, u"E"_s})
            QVERIFY(Fab::app(a + u'/' + n + u".app"_s, Fab::infos(u"com.exemple."_s + n)));
        // tok-abs links A.app with an absolute path, while tok-rel links B.app with a relative
        // one; both forms must resolve.
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok-abs"_s, u"1.0"_s, a + u"/A.app"_s));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok-rel"_s, u"2.0"_s, a + u"/B.app"_s, Fab::Lien::relatif));
        // A second link inside tok-rel, to the same bundle but under a name without .app; B.app
        // still maps to tok-rel.
        QVERIFY(lien(a + u"/B.app"_s, scene.caskroom + u"/tok-rel/2.0/notes.txt"_s));
        // A hidden token folder and, in the next line, a hidden version folder are both skipped,
        // so C.app gets no cask.
        QVERIFY(Fab::lienCask(scene.caskroom, u".cache"_s, u"1.0"_s, a + u"/C.app"_s));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok-cache"_s, u".1.0"_s, a + u"/C.app"_s));
        // A real bundle inside the Caskroom, not a link, is not an installed cask.
        QVERIFY(Fab::app(scene.caskroom + u"/tok-vrai/1.0/D.app"_s, Fab::infos(u"com.exemple.d"_s)));
        QVERIFY(lien(a, scene.racine + u"/par-lien"_s));
        // The link passes through par-lien and must be reported as a/E.app once resolved.
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok-lien"_s, u"1.0"_s, scene.racine + u"/par-lien/E.app"_s));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok-pendant"_s, u"1.0"_s, a + u"/Parti.app"_s));
        // The second Caskroom also links A.app; since the later root is read last, A.app ends up
        // under "autre" and not "tok-abs".
        QVERIFY(Fab::lienCask(autreCaskroom, u"autre"_s, u"3.0"_s, a + u"/A.app"_s, Fab::Lien::relatif));

        // The missing root comes first and is passed over without stopping the other two.
        const Inventaire::Casks casks =
            Inventaire::casksInstalles({scene.racine + u"/absent"_s, scene.caskroom, autreCaskroom});
        QCOMPARE(casks.value(a + u"/A.app"_s), u"autre"_s);
        QCOMPARE(casks.value(a + u"/B.app"_s), u"tok-rel"_s);
        QCOMPARE(casks.value(a + u"/E.app"_s), u"tok-lien"_s);
        QVERIFY(!casks.contains(a + u"/C.app"_s));
        QVERIFY(!casks.contains(scene.caskroom + u"/tok-vrai/1.0/D.app"_s));
        // Counts A, B, E and the dangling Parti.app.
        QCOMPARE(casks.size(), 4); // the dangling link maps its own path: nothing exists there
        QCOMPARE(casks.value(a + u"/Parti.app"_s), u"tok-pendant"_s);
    }

    void versionApresBrew()
    {
        Scene scene;
        const QString a = scene.applications;
        QVERIFY(Fab::app(a + u"/Zed.app"_s, Fab::infos(u"com.exemple.z"_s, u"1.0"_s, u"100"_s)));
        QVERIFY(Fab::app(a + u"/Alpha.app"_s, Fab::infos(u"com.exemple.a"_s, u"2.0"_s, u"200"_s)));
        QVERIFY(Fab::app(a + u"/Aaa.app"_s, Fab::infos(u"com.exemple.aaa"_s, u"9.0"_s, u"900"_s)));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok"_s, u"1.0"_s, a + u"/Zed.app"_s));
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok"_s, u"2.0"_s, a + u"/Alpha.app"_s, Fab::Lien::relatif));
        // Token tok now has versions 1.0, 2.0 and a 0.1 whose link leads nowhere; Aaa sits under
        // another token with a higher version.
        QVERIFY(Fab::lienCask(scene.caskroom, u"tok"_s, u"0.1"_s, a + u"/0-Parti.app"_s));
        QVERIFY(Fab::lienCask(scene.caskroom, u"autre"_s, u"1.0"_s, a + u"/Aaa.app"_s));

        using V = std::optional<Inventaire::Version>;
        const QStringList caskrooms{scene.caskroom};
        // When the bundle exists at its path, its own Info.plist is read: 1.0/100.
        QCOMPARE(Inventaire::versionApresBrew(a + u"/Zed.app"_s, u"tok"_s, caskrooms), V({u"1.0"_s, u"100"_s}));
        QCOMPARE(Inventaire::versionApresBrew(a + u"/Ancien.app"_s, std::nullopt, caskrooms), V());
        // With the path missing and token tok, the result is the 2.0/200 of Alpha.app; Aaa's 9.0
        // under "autre" is not considered.
        QCOMPARE(Inventaire::versionApresBrew(a + u"/Ancien.app"_s, u"tok"_s, caskrooms), V({u"2.0"_s, u"200"_s}));
        // No token, or an unknown one, gives nullopt.
        QCOMPARE(Inventaire::versionApresBrew(a + u"/Ancien.app"_s, u"inconnu"_s, caskrooms), V());
    }

    void appIPhone()
    {
        Scene scene;
        const QString chemin = scene.applications + u"/Jeu de Mots.app"_s;
        // The wrapper holds two inner bundles; only A.app gets iTunesMetadata with an itemId.
        QVERIFY(Fab::appIPhone(chemin, u"B.app"_s, Fab::infos(u"com.exemple.b"_s, u"9.0"_s)));
        QVERIFY(Fab::appIPhone(chemin, u"A.app"_s, Fab::infos(u"com.exemple.a"_s, u"2.0"_s, u"20"_s),
                               {{u"itemId"_s, qint64(123456)}}));
        SpotlightFactice spotlight;
        const QList<AppDuMac> apps = scene.lister(spotlight);
        QCOMPARE(apps.size(), 1);
        const AppDuMac &app = apps.front();
        // The record takes its name from the wrapper folder and its identifier, version and build
        // from the inner A.app, not from B.app at 9.0. Its family is appStore and its itemId comes
        // from the metadata.
        QCOMPARE(app, AppDuMac({.chemin = chemin,
                                .nom = u"Jeu de Mots"_s,
                                .identifiant = u"com.exemple.a"_s,
                                .version = u"2.0"_s,
                                .build = u"20"_s,
                                .famille = FamilleApp::appStore,
                                .autoPermiseParLApp = true,
                                .appIPhone = true,
                                .itemId = 123456}));
        // Wrappers are never looked up in Spotlight.
        QVERIFY(spotlight.demandes.isEmpty());
    }

    void versionsAppIPhone_data()
    {
        QTest::addColumn<QVariantMap>("infos");
        QTest::addColumn<QVariantMap>("meta");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<std::optional<qint64>>("itemId");
        const QString id = u"com.exemple.a"_s;
        const QVariantMap meta{{u"bundleShortVersionString"_s, u"3.0"_s}, {u"bundleVersion"_s, u"30"_s}};
        // The inner bundle is read first, and the metadata keys bundleShortVersionString and
        // bundleVersion only fill what it lacks: the "mélange" row takes 3.0 from the metadata and
        // 20 from the inner bundle.
        QTest::newRow("bundle interne d'abord") << Fab::infos(id, u"2.0"_s, u"20"_s) << meta << u"2.0"_s << u"20"_s
                                                << std::optional<qint64>();
        QTest::newRow("métadonnées ensuite") << Fab::infos(id) << meta << u"3.0"_s << u"30"_s << std::optional<qint64>();
        QTest::newRow("mélange") << Fab::infos(id, {}, u"20"_s) << meta << u"3.0"_s << u"20"_s << std::optional<qint64>();
        // Without any version string, the version falls back to the build, as for plain bundles.
        QTest::newRow("build seul") << Fab::infos(id, {}, u"20"_s) << QVariantMap() << u"20"_s << u"20"_s
                                    << std::optional<qint64>();
        QTest::newRow("rien") << Fab::infos(id) << QVariantMap() << QString() << QString() << std::optional<qint64>();
        // A real number 42.0 gives itemId 42, while the text "42" gives none.
        QTest::newRow("itemId réel") << Fab::infos(id) << QVariantMap{{u"itemId"_s, 42.0}} << QString() << QString()
                                     << std::optional<qint64>(42);
        QTest::newRow("itemId texte") << Fab::infos(id) << QVariantMap{{u"itemId"_s, u"42"_s}} << QString() << QString()
                                      << std::optional<qint64>();
    }

    void versionsAppIPhone()
    {
        QFETCH(QVariantMap, infos);
        QFETCH(QVariantMap, meta);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(std::optional<qint64>, itemId);
        Scene scene;
        QVERIFY(Fab::appIPhone(scene.applications + u"/A.app"_s, u"A.app"_s, infos, meta));
        // Reads the wrapper directly, without a scan; nullopt would mean it was refused.
        const auto app = Inventaire::lireAppIPhone(scene.applications + u"/A.app"_s);
        QVERIFY(app);
        QCOMPARE(app->version(), version);
        QCOMPARE(app->build(), build);
        QCOMPARE(app->itemId(), itemId);
    }

    // Files written by strangers: none of them may block the scan or stop it.
    void illisibles_data()
    {
        QTest::addColumn<Preparation>("preparation");
        QTest::addColumn<QString>("famille"); // empty: not listed
        const QString infos = u"/Contents/Info.plist"_s;
        const auto ecrireInfos = [](const QString &app) { return Fab::app(app, Fab::infos(u"com.exemple.x"_s)); };
        const auto iPhone = [](const QString &app) {
            return Fab::appIPhone(app, u"I.app"_s, Fab::infos(u"com.exemple.i"_s));
        };

        // A pipe in place of Info.plist: the scan must neither wait on it nor list X.app.
        QTest::newRow("Info.plist en FIFO") << Preparation([=](const QString &app) { return fifo(app + infos); })
                                            << QString();
        QTest::newRow("Info.plist dossier")
            << Preparation([=](const QString &app) { return QDir().mkpath(app + infos); }) << QString();
        QTest::newRow("Info.plist tableau") << Preparation([=](const QString &app) {
            return ecrireFichier(app + infos, Plateforme::ecrirePropriete(QVariantList{u"x"_s}, FormatPropriete::xml));
        }) << QString();
        QTest::newRow("Info.plist illisible")
            << Preparation([=](const QString &app) { return ecrireFichier(app + infos, "<plist><dict><key>"); })
            << QString();
        // The valid plist is written first and then padded to one byte over tailleMaxPropriete, so
        // only the size makes it unreadable.
        QTest::newRow("Info.plist de plus de 8 Mio") << Preparation([=](const QString &app) {
            QFile f(app + infos);
            return ecrireFichier(app + infos, Plateforme::ecrirePropriete(Fab::infos(u"com.exemple.x"_s),
                                                                            FormatPropriete::xml))
                && f.resize(Plateforme::tailleMaxPropriete + 1);
        }) << QString();
        // A dangling link in place of Info.plist.
        QTest::newRow("Info.plist lien pendant")
            << Preparation([=](const QString &app) { return lien(app + u"/parti"_s, app + infos); }) << QString();
        QTest::newRow("bundle en FIFO") << Preparation([](const QString &app) { return fifo(app); }) << QString();
        // A bundle's files that are links, to another bundle's or anywhere else, read as unreadable.
        const auto relier = [](const QString &app, const QString &fichier, const QByteArray &octets) {
            // With app = applications/X.app, this gives racine/Ailleurs/Info.plist, and the same
            // folder for the other file names.
            const QString vrai = QDir::cleanPath(app + u"/../../Ailleurs/"_s + QFileInfo(fichier).fileName());
            return ecrireFichier(vrai, octets) && lien(vrai, app + fichier);
        };
        // A plist with another identifier, so following the link would have listed a record under
        // the usurpee identifier.
        const QByteArray autresInfos =
            Plateforme::ecrirePropriete(Fab::infos(u"com.exemple.usurpee"_s), FormatPropriete::xml);
        QTest::newRow("Info.plist en lien") << Preparation([=](const QString &app) {
            return relier(app, infos, autresInfos);
        }) << QString();
        QTest::newRow("Info.plist interne en lien") << Preparation([=](const QString &app) {
            return relier(app, u"/Wrapper/I.app/Info.plist"_s, autresInfos);
        }) << QString();
        // The wrapper is still listed as appStore, but the linked metadata is ignored, so no
        // itemId is set (checked in illisibles).
        QTest::newRow("iTunesMetadata.plist en lien") << Preparation([=](const QString &app) {
            return iPhone(app)
                && relier(app, u"/Wrapper/iTunesMetadata.plist"_s,
                          Plateforme::ecrirePropriete(QVariantMap{{u"itemId"_s, qint64(42)}}, FormatPropriete::xml));
        }) << u"appStore"_s;
        // The linked app-update.yml is ignored, so the bundle is autre rather than electron.
        QTest::newRow("app-update.yml en lien") << Preparation([=](const QString &app) {
            return ecrireInfos(app)
                && relier(app, u"/Contents/Resources/app-update.yml"_s,
                          "provider: generic\nurl: https://maj.exemple.test/mac/\n");
        }) << u"autre"_s;
        // A Wrapper folder without an inner bundle, or whose inner Info.plist is a pipe or has a
        // non-text identifier (next rows), is not listed.
        QTest::newRow("Wrapper sans bundle")
            << Preparation([](const QString &app) { return ecrireFichier(app + u"/Wrapper/I.txt"_s, "x"); }) << QString();
        QTest::newRow("Info.plist interne en FIFO")
            << Preparation([](const QString &app) { return fifo(app + u"/Wrapper/I.app/Info.plist"_s); }) << QString();
        QTest::newRow("identifiant interne non texte") << Preparation([](const QString &app) {
            return Fab::appIPhone(app, u"I.app"_s, {{u"CFBundleIdentifier"_s, qint64(3)}});
        }) << QString();
        QTest::newRow("iTunesMetadata.plist en FIFO") << Preparation([=](const QString &app) {
            return iPhone(app) && fifo(app + u"/Wrapper/iTunesMetadata.plist"_s);
        }) << u"appStore"_s;
        QTest::newRow("app-update.yml en FIFO") << Preparation([=](const QString &app) {
            return ecrireInfos(app) && fifo(app + u"/Contents/Resources/app-update.yml"_s);
        }) << u"autre"_s;
        // The receipt counts by its presence: as a pipe it still gives appStore, and the scan does
        // not wait on it.
        QTest::newRow("reçu en FIFO") << Preparation([=](const QString &app) {
            return Fab::app(app, Fab::infos(u"com.apple.Keynote"_s)) && fifo(app + u"/Contents/_MASReceipt/receipt"_s);
        }) << u"appStore"_s;
    }

    void illisibles()
    {
        QFETCH(Preparation, preparation);
        QFETCH(QString, famille);
        Scene scene;
        QVERIFY(preparation(scene.applications + u"/X.app"_s));
        // Control bundle: if it is listed, the scan went past X.app and reached the end.
        QVERIFY(Fab::app(scene.applications + u"/Témoin.app"_s, Fab::infos(u"com.exemple.temoin"_s)));

        const QList<AppDuMac> apps = scene.lister();
        QVERIFY(parNom(apps, u"Témoin"_s));
        const AppDuMac *x = parNom(apps, u"X"_s);
        // An empty famille in the row means X.app must be absent.
        QCOMPARE(x ? nom(x->famille()) : QString(), famille);
        // None of these preparations may produce an itemId.
        QVERIFY(!x || !x->itemId());
    }

    // The readers of an installed bundle's version and of its identifier refuse a link the same way.
    void versionEtIdentifiantSansLien()
    {
        Scene scene;
        const QString app = scene.applications + u"/X.app"_s;
        const QString ailleurs = scene.racine + u"/Ailleurs/Info.plist"_s;
        QVERIFY(ecrireFichier(ailleurs, Plateforme::ecrirePropriete(Fab::infos(u"com.exemple.usurpee"_s, u"9.0"_s),
                                                                     FormatPropriete::xml)));
        // Info.plist is a link to a readable plist of another identifier.
        QVERIFY(lien(ailleurs, app + u"/Contents/Info.plist"_s));
        QCOMPARE(Inventaire::versionInstallee(app), std::nullopt);
        // The look-up by identifier applies the same refusal, so the linked identifier is not
        // found.
        QCOMPARE(Inventaire::trouverApp(u"com.exemple.usurpee"_s, {scene.applications}), std::nullopt);
    }

    void avecSpotlight()
    {
        Scene scene;
        const QString a = scene.applications;
        for (const QString &n : {u"S1"_s, u"S2"_s, u"S3"_s}) {
            QVERIFY(Fab::app(a + u'/' + n + u".app"_s, Fab::infos(u"com.exemple."_s + n)));
            QVERIFY(Fab::recu(a + u'/' + n + u".app"_s));
        }
        QVERIFY(Fab::app(a + u"/Sparkle.app"_s,
                         avec(Fab::infos(u"com.exemple.s"_s), u"SUFeedURL"_s, u"https://exemple.test/a.xml"_s)));
        QVERIFY(Fab::appIPhone(a + u"/Tel.app"_s, u"T.app"_s, Fab::infos(u"com.exemple.t"_s), {{u"itemId"_s, qint64(5)}}));

        SpotlightFactice muet;
        const QList<AppDuMac> sansIndex = scene.lister(muet);
        // Only bundles with a receipt are asked about, in scan order; the feed bundle and the
        // iPhone wrapper are not.
        QCOMPARE(muet.demandes, (QStringList{a + u"/S1.app"_s, a + u"/S2.app"_s, a + u"/S3.app"_s}));
        for (const AppDuMac &app : sansIndex)
            QVERIFY(!app.storeNonGere && app.itemId() == (app.appIPhone ? std::optional<qint64>(5) : std::nullopt));

        SpotlightFactice index;
        index.reponses.insert(a + u"/S1.app"_s, MetaStoreSpotlight{true, 77});
        // Marked true with no itemId, an answer that leaves S2 identical to the unanswered listing
        // (checked below).
        index.reponses.insert(a + u"/S2.app"_s, MetaStoreSpotlight{true, std::nullopt});
        const QList<AppDuMac> apps = scene.lister(index);
        QCOMPARE(chemins(apps), chemins(sansIndex));
        QCOMPARE(parNom(apps, u"S1"_s)->itemId(), std::optional<qint64>(77));
        QVERIFY(!parNom(apps, u"S1"_s)->storeNonGere);
        QCOMPARE(*parNom(apps, u"S2"_s), *parNom(sansIndex, u"S2"_s));
        // Once the index answers for some bundles, a receipt bundle it has no answer for is marked
        // storeNonGere.
        QVERIFY(parNom(apps, u"S3"_s)->storeNonGere);
        QCOMPARE(*parNom(apps, u"Sparkle"_s), *parNom(sansIndex, u"Sparkle"_s));
        QCOMPARE(*parNom(apps, u"Tel"_s), *parNom(sansIndex, u"Tel"_s));
        // The real index knows nothing of a bundle in a temporary folder.
        QCOMPARE(SpotlightReel().metadonnees(a + u"/S1.app"_s), std::nullopt);
    }

    void trouverApp()
    {
        Scene scene;
        const QString cc = scene.applications + u"/Adobe/Creative Cloud.app"_s;
        // Placed ahead of the target, to show that a pipe for Info.plist does not block the
        // look-up.
        QVERIFY(fifo(scene.applications + u"/Bloque.app/Contents/Info.plist"_s));
        // Two levels down and in binary format, both within reach of the look-up.
        QVERIFY(Fab::app(cc, Fab::infos(Gestionnaires::creativeCloud.toString()), FormatPropriete::binaire));
        QVERIFY(Fab::app(scene.maison + u"/Photoshop.app"_s, Fab::infos(u"com.adobe.Photoshop"_s)));
        const QStringList dossiers{scene.applications, scene.maison};

        QCOMPARE(Inventaire::trouverApp(Gestionnaires::creativeCloud.toString(), dossiers), std::optional(cc));
        // The identifier must match with its case, and an empty identifier finds nothing.
        QCOMPARE(Inventaire::trouverApp(Gestionnaires::creativeCloud.toString().toLower(), dossiers), std::nullopt);
        QCOMPARE(Inventaire::trouverApp(QString(), dossiers), std::nullopt);

        int appels = 0;
        const QList<AppDuMac> apps =
            Inventaire::lister(dossiers, {}, SpotlightReel(), [&](const QString &identifiant) {
                ++appels;
                return Inventaire::trouverApp(identifiant, dossiers);
            });
        // The callback runs exactly once for the whole scan.
        QCOMPARE(appels, 1);
        QCOMPARE(parNom(apps, u"Photoshop"_s)->gestionnaire, std::optional(Gestionnaire::creativeCloud));
    }

    // Creative Cloud found among the bundles of the scan itself, as the store lists them, or by the
    // look-up by identifier in the same folders: the same records either way.
    void creativeCloud_data()
    {
        QTest::addColumn<Installation>("installation");
        QTest::addColumn<bool>("installe");
        const QString id = Gestionnaires::creativeCloud.toString();
        const auto cc = [id](const QString &chemin, FormatPropriete format = FormatPropriete::xml) {
            return Fab::app(chemin, Fab::infos(id), format);
        };
        // Builds an Installation that puts the manager at relatif under applications, in the
        // chosen format.
        const auto ici = [cc](const QString &relatif, FormatPropriete format = FormatPropriete::xml) {
            return Installation([=](const Scene &s) { return cc(s.applications + u'/' + relatif, format); });
        };
        // With no manager anywhere, Photoshop gets gestionnaire lApp.
        QTest::newRow("absent") << Installation([](const Scene &) { return true; }) << false;
        QTest::newRow("avant l'application") << ici(u"Adobe Creative Cloud/Creative Cloud.app"_s) << true;
        QTest::newRow("en binaire") << ici(u"Creative Cloud.app"_s, FormatPropriete::binaire) << true;
        // Depth three is the deepest reached; depth four, a bundle nested in another bundle, a
        // linked folder, a linked Info.plist, a differently cased identifier and an iPhone wrapper
        // are all not found.
        QTest::newRow("au troisième niveau") << ici(u"a/b/Creative Cloud.app"_s) << true;
        QTest::newRow("au quatrième niveau") << ici(u"a/b/c/Creative Cloud.app"_s) << false;
        QTest::newRow("dans un autre bundle") << ici(u"Outil.app/Contents/Creative Cloud.app"_s) << false;
        QTest::newRow("dans Setapp") << ici(u"Setapp/Creative Cloud.app"_s) << true;
        QTest::newRow("chez l'utilisateur, après l'application")
            << Installation([=](const Scene &s) { return cc(s.maison + u"/Creative Cloud.app"_s); }) << true;
        // A link to a bundle at the top of maison counts, just as the scan lists linked bundles.
        QTest::newRow("bundle lié") << Installation([=](const Scene &s) {
            return cc(s.racine + u"/Ailleurs/Creative Cloud.app"_s)
                && lien(s.racine + u"/Ailleurs/Creative Cloud.app"_s, s.maison + u"/CC.app"_s);
        }) << true;
        // Reached twice, once directly and once through a link in maison, which must still give
        // the same records.
        QTest::newRow("deux fois, par un lien") << Installation([=](const Scene &s) {
            return cc(s.applications + u"/Creative Cloud.app"_s)
                && lien(s.applications + u"/Creative Cloud.app"_s, s.maison + u"/Creative Cloud.app"_s);
        }) << true;
        QTest::newRow("dossier lié") << Installation([=](const Scene &s) {
            return cc(s.racine + u"/Ailleurs/Creative Cloud.app"_s)
                && lien(s.racine + u"/Ailleurs"_s, s.applications + u"/Adobe"_s);
        }) << false;
        QTest::newRow("Info.plist en lien") << Installation([=](const Scene &s) {
            return cc(s.racine + u"/Ailleurs/Creative Cloud.app"_s)
                && lien(s.racine + u"/Ailleurs/Creative Cloud.app/Contents/Info.plist"_s,
                        s.applications + u"/Creative Cloud.app/Contents/Info.plist"_s);
        }) << false;
        QTest::newRow("identifiant à la casse près") << Installation([=](const Scene &s) {
            return Fab::app(s.applications + u"/Creative Cloud.app"_s, Fab::infos(id.toLower()));
        }) << false;
        QTest::newRow("enveloppe iPhone") << Installation([=](const Scene &s) {
            return Fab::appIPhone(s.applications + u"/Creative Cloud.app"_s, u"CC.app"_s, Fab::infos(id));
        }) << false;
    }

    void creativeCloud()
    {
        QFETCH(Installation, installation);
        QFETCH(bool, installe);
        Scene scene;
        QVERIFY(Fab::app(scene.applications + u"/Photoshop.app"_s, Fab::infos(u"com.adobe.Photoshop"_s)));
        QVERIFY(installation(scene));
        const QStringList dossiers{scene.applications, scene.maison};

        // Without a callback, the manager must be spotted among the scanned bundles themselves;
        // with the callback, by looking it up in the same folders. Both must give identical lists.
        const QList<AppDuMac> parLeScan = Inventaire::lister(dossiers, {scene.caskroom}, SpotlightReel());
        const QList<AppDuMac> parRecherche =
            scene.lister(SpotlightReel(), [&](const QString &identifiant) { return Inventaire::trouverApp(identifiant, dossiers); });
        QCOMPARE(parLeScan, parRecherche);
        QCOMPARE(parNom(parLeScan, u"Photoshop"_s)->gestionnaire,
                 std::optional(installe ? Gestionnaire::creativeCloud : Gestionnaire::lApp));
    }

    void dossiersParDefaut()
    {
        QCOMPARE(Inventaire::dossiersParDefaut(),
                 (QStringList{u"/Applications"_s, QDir::homePath() + u"/Applications"_s}));
        // Makes sure the two default entries are different folders.
        QVERIFY(QDir::homePath() != QDir::rootPath());
        QCOMPARE(Inventaire::caskroomsParDefaut(), (QStringList{u"/opt/homebrew/Caskroom"_s, u"/usr/local/Caskroom"_s}));
    }

private:
    // Mirrors the identifier the inventory is expected to report: the value only when it is stored
    // as a QString, otherwise empty, as in the rows with a number.
    static QString texteIdentifiant(const QVariantMap &infos)
    {
        const QVariant v = infos.value(u"CFBundleIdentifier"_s);
        return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
    }
};

// Runs without a GUI application object; the moc include is needed because the Q_OBJECT class is
// defined in this file.
QTEST_GUILESS_MAIN(TestInventaire)
#include "tst_inventaire.moc"
