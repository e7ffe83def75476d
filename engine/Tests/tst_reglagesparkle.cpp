/*
 * Checks ReglageSparkle, which reads and writes an application's automatic-update preferences, and
 * the two stores it can use. Each test gets a fresh StockageFactice in init(), so its reads and
 * writes can be inspected, and a container folder under a temporary directory that lives as long
 * as the test object. etat combines two keys from the app's domain and falls back to the app's
 * Info.plist only for the second one. FichierPreferences edits a single key of a property-list
 * file and writes the file back as a binary list. The other entries must come back with their
 * exact kinds and bytes. StockageCFPreferences reads the file of a domain under the user's
 * Preferences folder and refuses domains that would lead outside it.
 */
#include "Actions/ReglageSparkle.h"

#include "FichiersDeTest.h"
#include "ListeBinaireDeTest.h"
#include "StockageFactice.h"
#include "Plateforme/ListePropriete.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::ListeBinaireDeTest;
using Tessolin::Tests::StockageFactice;

Q_DECLARE_METATYPE(std::optional<QVariant>)

namespace {

// The tests expect etat to read the first two keys, in this order, and demanderVerification to
// write the third.
const QString cleVerifications = u"SUEnableAutomaticChecks"_s;
const QString cleMiseAJour = u"SUAutomaticallyUpdate"_s;
const QString cleDerniere = u"SULastCheckTime"_s;

// Builds a Sparkle app that permits automatic updates by default, so each test changes only the
// field it is about.
AppDuMac app(const QString &identifiant, FamilleApp famille = FamilleApp::sparkle, bool autoPermise = true,
             const QString &chemin = u"/Applications/Exemple.app"_s)
{
    return AppDuMac({.chemin = chemin,
                     .nom = u"Exemple"_s,
                     .identifiant = identifiant,
                     .version = u"1.0"_s,
                     .build = u"1"_s,
                     .famille = famille,
                     .flux = u"https://exemple.com/appcast.xml"_s,
                     .autoPermiseParLApp = autoPermise});
}

// The folder where StockageCFPreferences::fichier is expected to place a domain's file, as checked
// in stockageLitSansEcrireSousTest.
QString preferences()
{
    return QDir::homePath() + u"/Library/Preferences"_s;
}

// Writes the low `taille` bytes of v, most significant first, and drops any higher bytes: for
// example v = 0x1234 with taille 2 gives 0x12 0x34, and with taille 1 gives only 0x34.
QByteArray grosBoutiste(quint64 v, int taille)
{
    QByteArray o;
    for (int i = taille - 1; i >= 0; --i)
        o.append(char((v >> (8 * i)) & 0xff));
    return o;
}

// Copies the bits of a float into an unsigned integer of the same size and writes them big-endian:
// 8 bytes for a double, 4 for a float. memcpy reinterprets the bytes without aliasing the real
// through an integer pointer.
template<typename Reel>
QByteArray bitsDe(Reel v)
{
    using Entier = std::conditional_t<sizeof(Reel) == 8, quint64, quint32>;
    Entier bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return grosBoutiste(bits, sizeof bits);
}

// Another application's preferences with a value of every kind, among them what the QVariant form
// cannot hold: a text with NUL, UIDs, a date to the microsecond, unsigned integers from 2^63, a
// single-precision real, a set, objects shared between entries.
QByteArray preferencesDeToutesSortes()
{
    // entrees pairs the index of each key object with the index of its value object; objet adds
    // raw object bytes and returns their index.
    ListeBinaireDeTest b(1);
    QList<std::pair<quint64, quint64>> entrees;
    const auto entree = [&](QByteArrayView cle, quint64 valeur) {
        entrees.append({b.ajouter(ListeBinaireDeTest::texte(cle)), valeur});
    };
    const auto objet = [&](const QByteArray &octets) { return b.ajouter(octets); };
    // In each object, the high four bits of the first byte give its kind and the low four its
    // length or size, as in the binary property list format. Here that is an ASCII text of three
    // characters with a NUL in the middle.
    entree("texteAvecNul", objet(QByteArray("\x53" "a\0b", 4)));
    entree("texteUtf16", objet(QByteArray("\x62\x00\xe9\x4e\x2d", 5)));
    entree("texteVide", objet("\x50"));
    entree("uid", objet("\x80\x2a"));
    entree("uidLarge", objet(QByteArray("\x83\x00\x01\x00\x00", 5)));
    entree("date", objet("\x33" + bitsDe(736672089.123456)));
    // An integer object of 16 bytes: the upper eight are zero and the lower eight hold 2^63, a
    // value no signed 64-bit integer holds.
    entree("entier2p63", objet("\x14" + grosBoutiste(0, 8) + grosBoutiste(quint64(1) << 63, 8)));
    entree("entierMax", objet("\x14" + grosBoutiste(0, 8) + grosBoutiste(~quint64(0), 8)));
    entree("negatif", objet("\x13" + grosBoutiste(quint64(-7), 8)));
    entree("court", objet("\x10\x07"));
    entree("reel", objet("\x23" + bitsDe(0.1)));
    entree("reelSimple", objet("\x22" + bitsDe(1.5f)));
    entree("vrai", objet("\x09"));
    entree("faux", objet("\x08"));
    entree("donnees", objet(QByteArray("\x43\x00\x01\xff", 4)));
    // One object referred to from several places (two entries, the list and the set), so a rewrite
    // must keep references shared rather than merely equal values.
    const quint64 commun = objet(ListeBinaireDeTest::texte("commun"));
    entree("partage1", commun);
    entree("partage2", commun);
    const quint64 interne = objet(b.dictionnaire({{objet(ListeBinaireDeTest::texte("y")), objet("\x09")}}));
    entree("liste", objet(b.tableau({objet("\x10\x01"), commun, interne, objet(b.tableau({}))})));
    // grosBoutiste(…, 1) keeps only the low byte of each index, so both indices must stay below
    // 256.
    entree("ensemble", objet("\xC2" + grosBoutiste(commun, 1) + grosBoutiste(interne, 1)));
    // The key starts out present and false, so the "clé remplacée" and "clé retirée" rows touch an
    // existing entry. There are 20 entries in all, the count checked in
    // fichierPreferencesGardeLesAutresValeurs.
    entree("SUEnableAutomaticChecks", objet("\x08"));
    // The root dictionary is added last, and its index is handed to assembler as the top object.
    return b.assembler(b.ajouter(b.dictionnaire(entrees)));
}

} // namespace

// dossier is created once for the whole object, while init runs before each test, so files written
// by one test or row can still be there for the next.
class TestReglageSparkle : public QObject
{
    Q_OBJECT

    QTemporaryDir dossier;
    std::shared_ptr<StockageFactice> stockage;

    // Replaces the parDefaut hook with one that finds nothing, so etat sees only what the fake
    // storage holds.
    ReglageSparkle reglage()
    {
        ReglageSparkle r(stockage, dossier.filePath(u"Containers"_s));
        r.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };
        return r;
    }

private Q_SLOTS:
    // Puts a directory and a plain file in Containers, named after two identifiers. possible()
    // must refuse an app whose identifier has any entry there, whatever its kind.
    void init()
    {
        QVERIFY(dossier.isValid());
        stockage = std::make_shared<StockageFactice>();
        QVERIFY(QDir().mkpath(dossier.filePath(u"Containers/com.exemple.bac"_s)));
        QVERIFY(Tests::ecrireFichier(dossier.filePath(u"Containers/com.exemple.fichier"_s), "x"));
    }

    void valeursParDefaut()
    {
        // With no arguments, the real preferences store and the user's Containers folder are used,
        // and a parDefaut hook is set.
        const ReglageSparkle r;
        QVERIFY(std::dynamic_pointer_cast<StockageCFPreferences>(r.stockage));
        QCOMPARE(r.conteneurs, QDir::homePath() + u"/Library/Containers"_s);
        QVERIFY(r.parDefaut);
    }

    // Refused identifiers include empty ones, those that name a container entry, and those with a
    // slash, a leading dot segment, a non-ASCII letter, a space or a NUL. Hyphens, underscores and
    // digits are accepted.
    void possible_data()
    {
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<FamilleApp>("famille");
        QTest::addColumn<bool>("autoPermise");
        QTest::addColumn<bool>("possible");
        QTest::addColumn<bool>("verification");
        QTest::newRow("possible") << u"com.exemple.app"_s << FamilleApp::sparkle << true << true << true;
        QTest::newRow("tirets et soulignés") << u"com.ex-emple.mon_app2"_s << FamilleApp::sparkle << true << true << true;
        QTest::newRow("identifiant vide") << QString() << FamilleApp::sparkle << true << false << false;
        QTest::newRow("conteneur dossier") << u"com.exemple.bac"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("conteneur fichier") << u"com.exemple.fichier"_s << FamilleApp::sparkle << true << false << false;
        // The check of the update itself depends on neither.
        QTest::newRow("autre famille") << u"com.exemple.app"_s << FamilleApp::homebrew << true << false << true;
        QTest::newRow("interdit par l'app") << u"com.exemple.app"_s << FamilleApp::sparkle << false << false << true;
        QTest::newRow("remontée") << u"../x"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("barre oblique") << u"a/b"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("point") << u"."_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("deux points") << u".."_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("absolu") << u"/etc"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("lettre non ASCII") << u"com.exemple.caf\u00e9"_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("espace") << u"com.exemple.app "_s << FamilleApp::sparkle << true << false << false;
        QTest::newRow("nul") << u"com.exemple\u0000x"_s << FamilleApp::sparkle << true << false << false;
    }

    void possible()
    {
        QFETCH(QString, identifiant);
        QFETCH(FamilleApp, famille);
        QFETCH(bool, autoPermise);
        QFETCH(bool, possible);
        QFETCH(bool, verification);
        const ReglageSparkle r = reglage();
        const AppDuMac a = app(identifiant, famille, autoPermise);
        QCOMPARE(r.possible(a), possible);
        // An app that cannot be set from outside reports that its setting belongs to the app
        // itself.
        if (!possible)
            QCOMPARE(r.etat(a), EtatAuto::regleDansLApp);
        r.poser(true, a);
        // Turning automatic updates on takes two writes, and none when the setting is refused.
        QCOMPARE(stockage->ecritures.size(), possible ? 2 : 0);
        // Cleared so the next count covers only demanderVerification.
        stockage->ecritures.clear();
        r.demanderVerification(a);
        QCOMPARE(stockage->ecritures.size(), verification ? 1 : 0);
    }

    // etat is actif only when both keys read as true. " YES\t" and the integer 1 count as true. A
    // domain value of an unusable kind, such as a list, counts as false and does not fall back to
    // Info.plist.
    void etat_data()
    {
        QTest::addColumn<QVariantMap>("domaine");
        QTest::addColumn<QVariantMap>("infoPlist");
        QTest::addColumn<EtatAuto>("attendu");
        const QVariant oui(true);
        QTest::newRow("rien nulle part") << QVariantMap{} << QVariantMap{} << EtatAuto::inactif;
        QTest::newRow("les deux dans le domaine")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, oui}} << QVariantMap{} << EtatAuto::actif;
        QTest::newRow("repli sur Info.plist")
            << QVariantMap{{cleVerifications, oui}} << QVariantMap{{cleMiseAJour, oui}} << EtatAuto::actif;
        QTest::newRow("le domaine l'emporte")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, false}} << QVariantMap{{cleMiseAJour, oui}}
            << EtatAuto::inactif;
        QTest::newRow("vérifications coupées") << QVariantMap{{cleMiseAJour, oui}} << QVariantMap{} << EtatAuto::inactif;
        QTest::newRow("textes et nombres")
            << QVariantMap{{cleVerifications, u" YES\t"_s}, {cleMiseAJour, qint64(1)}} << QVariantMap{} << EtatAuto::actif;
        QTest::newRow("valeur illisible du domaine, pas de repli")
            << QVariantMap{{cleVerifications, oui}, {cleMiseAJour, QVariantList{}}} << QVariantMap{{cleMiseAJour, oui}}
            << EtatAuto::inactif;
    }

    void etat()
    {
        QFETCH(QVariantMap, domaine);
        QFETCH(QVariantMap, infoPlist);
        QFETCH(EtatAuto, attendu);
        const QString bundle = dossier.filePath(u"Exemple.app"_s);
        // Rows share the bundle path, so an Info.plist left by an earlier row is removed first.
        QFile::remove(bundle + u"/Contents/Info.plist"_s);
        if (!infoPlist.isEmpty())
            QVERIFY(Tests::ecrireFichier(bundle + u"/Contents/Info.plist"_s,
                                         Plateforme::ecrirePropriete(infoPlist, Plateforme::FormatPropriete::xml)));
        // The fake storage is keyed by (domain, key).
        for (auto it = domaine.cbegin(); it != domaine.cend(); ++it)
            stockage->valeurs.insert({u"com.exemple.app"_s, it.key()}, it.value());

        // Built directly, not through reglage(), so the default parDefaut is kept and the
        // Info.plist fallback is active.
        ReglageSparkle r(stockage, dossier.filePath(u"Containers"_s));
        QCOMPARE(r.etat(app(u"com.exemple.app"_s, FamilleApp::sparkle, true, bundle)), attendu);
        // Both keys are always read, the first one first.
        QCOMPARE(stockage->lectures, (QStringList{cleVerifications, cleMiseAJour}));
    }

    // A truncated XML list, a missing bundle and a symbolic link in place of the file all give an
    // empty optional rather than a partial value.
    void infoPlistIllisible()
    {
        const QString bundle = dossier.filePath(u"Casse.app"_s);
        QVERIFY(Tests::ecrireFichier(bundle + u"/Contents/Info.plist"_s, "<plist><dict><key>SUAutomaticallyUpdate"));
        QCOMPARE(ReglageSparkle::valeurInfoPlist(app(u"a.b"_s, FamilleApp::sparkle, true, bundle), cleMiseAJour),
                 std::optional<QVariant>());
        QCOMPARE(ReglageSparkle::valeurInfoPlist(app(u"a.b"_s, FamilleApp::sparkle, true, dossier.filePath(u"Absente.app"_s)),
                                                 cleMiseAJour),
                 std::optional<QVariant>());

        // A link in place of the Info.plist is no Info.plist.
        const QString relie = dossier.filePath(u"Relie.app"_s);
        const QString ailleurs = dossier.filePath(u"ailleurs.plist"_s);
        QVERIFY(Tests::ecrireFichier(ailleurs, Plateforme::ecrirePropriete(QVariantMap{{cleMiseAJour, true}},
                                                                           Plateforme::FormatPropriete::xml)));
        QVERIFY(QDir().mkpath(relie + u"/Contents"_s));
        QVERIFY(QFile::link(ailleurs, relie + u"/Contents/Info.plist"_s));
        QCOMPARE(ReglageSparkle::valeurInfoPlist(app(u"a.b"_s, FamilleApp::sparkle, true, relie), cleMiseAJour),
                 std::optional<QVariant>());
    }

    void poser()
    {
        const ReglageSparkle r = reglage();
        const AppDuMac a = app(u"com.exemple.app"_s);
        using E = StockageFactice::Ecriture;
        // Turning off writes only the update key and leaves the checks key untouched.
        r.poser(false, a);
        QCOMPARE(stockage->ecritures, (QList<E>{{cleMiseAJour, QVariant(false), u"com.exemple.app"_s}}));
        stockage->ecritures.clear();
        r.poser(true, a);
        QCOMPARE(stockage->ecritures, (QList<E>{{cleVerifications, QVariant(true), u"com.exemple.app"_s},
                                                {cleMiseAJour, QVariant(true), u"com.exemple.app"_s}}));
        // etat then reads actif, so what poser wrote is served back by the fake storage.
        QCOMPARE(r.etat(a), EtatAuto::actif);
    }

    void demanderVerification()
    {
        const ReglageSparkle r = reglage();
        r.demanderVerification(app(u"com.exemple.app"_s));
        QCOMPARE(stockage->ecritures.size(), 1);
        const auto &ecriture = stockage->ecritures.constFirst();
        QCOMPARE(ecriture.cle, cleDerniere);
        QCOMPARE(ecriture.domaine, u"com.exemple.app"_s);
        QVERIFY(ecriture.valeur);
        QCOMPARE(ecriture.valeur->metaType(), QMetaType::fromType<QDateTime>());
        // The last-check time is set to the epoch: a QDateTime of 0 ms.
        QCOMPARE(ecriture.valeur->toDateTime().toMSecsSinceEpoch(), 0);
    }

    void stockageLitSansEcrireSousTest()
    {
        const QString fichier = preferences() + u"/com.exemple.lu.plist"_s;
        const QByteArray octets =
            Plateforme::ecrirePropriete(QVariantMap{{cleMiseAJour, true}}, Plateforme::FormatPropriete::binaire);
        QVERIFY(Tests::ecrireFichier(fichier, octets));
        StockageCFPreferences cf;
        // The domain's file is <home>/Library/Preferences/<domain>.plist.
        QCOMPARE(StockageCFPreferences::fichier(u"com.exemple.lu"_s), fichier);
        QCOMPARE(cf.lire(cleMiseAJour, u"com.exemple.lu"_s), std::optional(QVariant(true)));
        // A key that is missing from an existing file and a domain with no file both give an empty
        // optional.
        QCOMPARE(cf.lire(cleVerifications, u"com.exemple.lu"_s), std::optional<QVariant>());
        QCOMPARE(cf.lire(cleMiseAJour, u"com.exemple.absent"_s), std::optional<QVariant>());

        // In this setup, writes must leave the existing file byte for byte and create no file for
        // a new domain.
        cf.ecrire(cleMiseAJour, QVariant(false), u"com.exemple.lu"_s);
        cf.ecrire(cleMiseAJour, QVariant(false), u"com.exemple.neuf"_s);
        QCOMPARE(Tests::lireFichier(fichier), octets);
        QVERIFY(!QFile::exists(preferences() + u"/com.exemple.neuf.plist"_s));
    }

    // Each row writes a readable list where a plain join of the domain would land. For example,
    // "../x" gives Library/Preferences/../x.plist, that is Library/x.plist. The test then checks
    // that this file is never read.
    void stockageRefuseLesDomainesHostiles_data()
    {
        QTest::addColumn<QString>("domaine");
        QTest::addColumn<QString>("fichier");
        QTest::newRow("remontée") << u"../x"_s << u"Library/x.plist"_s;
        QTest::newRow("sous-dossier") << u"a/b"_s << u"Library/Preferences/a/b.plist"_s;
        QTest::newRow("point") << u"."_s << u"Library/Preferences/..plist"_s;
        QTest::newRow("vide") << QString() << u"Library/Preferences/.plist"_s;
    }

    void stockageRefuseLesDomainesHostiles()
    {
        QFETCH(QString, domaine);
        QFETCH(QString, fichier);
        QVERIFY(Tests::ecrireFichier(
            QDir::homePath() + u'/' + fichier,
            Plateforme::ecrirePropriete(QVariantMap{{cleMiseAJour, true}}, Plateforme::FormatPropriete::xml)));
        QVERIFY(!domaineAcceptable(domaine));
        // A refused domain maps to no file at all, and reading from it gives nothing.
        QCOMPARE(StockageCFPreferences::fichier(domaine), QString());
        QCOMPARE(StockageCFPreferences().lire(cleMiseAJour, domaine), std::optional<QVariant>());
    }

    void fichierPreferences()
    {
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.ecrit.plist"_s);
        // The first write starts with no file. Each later write keeps the entries already there.
        QVERIFY(FichierPreferences::ecrire(fichier, u"autre"_s, QVariant(u"garde"_s)));
        const QDateTime epoque = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
        QVERIFY(FichierPreferences::ecrire(fichier, cleDerniere, QVariant(epoque)));
        QVERIFY(FichierPreferences::ecrire(fichier, cleMiseAJour, QVariant(true)));
        // The result is a binary list, whatever the file held before.
        QVERIFY(Tests::lireFichier(fichier).startsWith("bplist00"));
        QCOMPARE(Plateforme::lireFichierDictionnaire(fichier),
                 std::optional(QVariantMap{{u"autre"_s, u"garde"_s}, {cleDerniere, epoque}, {cleMiseAJour, true}}));

        // Writing nullopt removes the key and keeps the other entries.
        QVERIFY(FichierPreferences::ecrire(fichier, cleMiseAJour, std::nullopt));
        QCOMPARE(FichierPreferences::lire(fichier, cleMiseAJour), std::optional<QVariant>());
        QCOMPARE(FichierPreferences::lire(fichier, u"autre"_s), std::optional(QVariant(u"garde"_s)));
    }

    void fichierPreferencesGardeLesAutresValeurs_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<std::optional<QVariant>>("valeur");
        QTest::newRow("clé ajoutée") << cleMiseAJour << std::optional(QVariant(true));
        QTest::newRow("clé remplacée") << cleVerifications << std::optional(QVariant(true));
        QTest::newRow("clé retirée") << cleVerifications << std::optional<QVariant>();
        QTest::newRow("date posée") << cleDerniere
                                    << std::optional(QVariant(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())));
    }

    // Every value the engine does not set goes back with its kind and its bytes.
    void fichierPreferencesGardeLesAutresValeurs()
    {
        QFETCH(QString, cle);
        QFETCH(std::optional<QVariant>, valeur);
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.toutes.plist"_s);
        const QByteArray avant = preferencesDeToutesSortes();
        QVERIFY(Tests::ecrireFichier(fichier, avant));

        // The edited key reads back as written: present, replaced or removed.
        QVERIFY(FichierPreferences::ecrire(fichier, cle, valeur));
        QCOMPARE(FichierPreferences::lire(fichier, cle), valeur);
        auto attendues = Tests::entreesBrutes(avant);
        auto lues = Tests::entreesBrutes(Tests::lireFichier(fichier));
        QVERIFY(attendues && lues);
        QCOMPARE(attendues->size(), 20);
        // Only the edited key is dropped from both sides; every other raw entry must match.
        attendues->remove(cle);
        lues->remove(cle);
        QCOMPARE(*lues, *attendues);
    }

    void fichierPreferencesXml()
    {
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.xml.plist"_s);
        const QVariantMap valeurs{
            {u"texte"_s, u"été"_s},
            {u"entier"_s, qint64(-3)},
            {u"reel"_s, 0.1},
            {u"date"_s, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc())},
            {u"donnees"_s, QByteArray("\0\1", 2)},
            {u"liste"_s, QVariantList{true, u"x"_s, QVariantMap{{u"y"_s, false}}}},
        };
        QVERIFY(Tests::ecrireFichier(fichier, Plateforme::ecrirePropriete(valeurs, Plateforme::FormatPropriete::xml)));
        // An XML list that is edited comes back as a binary list with all its values.
        QVERIFY(FichierPreferences::ecrire(fichier, cleMiseAJour, QVariant(true)));
        QVariantMap attendu = valeurs;
        attendu.insert(cleMiseAJour, true);
        QCOMPARE(Plateforme::lireFichierDictionnaire(fichier), std::optional(attendu));
        QVERIFY(Tests::lireFichier(fichier).startsWith("bplist00"));
    }

    void fichierPreferencesIllisibleGarde()
    {
        // Replacing a file that cannot be read would lose every other setting of the application.
        const QString fichier = dossier.filePath(u"Preferences/com.exemple.casse.plist"_s);
        QVERIFY(Tests::ecrireFichier(fichier, "pas une liste de propriétés"));
        // ecrire reports failure and leaves the unreadable bytes as they were.
        QVERIFY(!FichierPreferences::ecrire(fichier, cleMiseAJour, QVariant(true)));
        QCOMPARE(Tests::lireFichier(fichier), QByteArray("pas une liste de propriétés"));
    }
};

QTEST_GUILESS_MAIN(TestReglageSparkle)
#include "tst_reglagesparkle.moc"
