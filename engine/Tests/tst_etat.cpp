/*
 * Tests how Etat is saved and read. encoderEtat writes indented JSON with sorted keys, escaped
 * slashes and dates cut to the second in UTC. decoderEtat refuses anything whose root is not an
 * object, but drops a malformed entry on its own and keeps the rest. lireEtat and ecrireEtat apply
 * these to files: any unreadable file reads as an empty Etat, and a failed write leaves the
 * previous file whole and nothing beside it.
 */
#include "Store/Etat.h"
#include "FichiersDeTest.h"
#include "Impression.h"
#include "LimiteDeTaille.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;

// Registers the optional type so lectureSouple_data can use it as a column; nullopt stands for
// text that must be refused.
Q_DECLARE_METATYPE(std::optional<Etat>)

namespace {

// A UTC time in one fixed month of the shown code, with the day, the time and optional
// milliseconds chosen by the caller.
QDateTime date(int jour, int heure, int minute, int seconde = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, jour), QTime(heure, minute, seconde, ms), QTimeZone::utc());
}

// Fills every field with at least one entry. The failure text holds a quote, a backslash, a tab, a
// slash and a newline; the paths include an accent and a space; one proposed version has a trackId
// and one has none.
Etat etatComplet()
{
    Etat e;
    e.derniereVerification = date(1, 8, 30);
    e.proposees.insert(u"/Applications/Éditeur.app"_s, {{u"2.0"_s, u"2.0 (5)"_s, std::nullopt}, date(1, 8, 30)});
    e.proposees.insert(u"/Applications/Boutique.app"_s, {{u"4.1"_s, u"4.1"_s, 497799835}, date(2, 9, 0)});
    e.casksAuto = {u"firefox"_s, u"visual-studio-code"_s};
    e.notifiees = {u"com.exemple.editeur|2.0"_s, u"/Applications/Sans identifiant.app|1.0"_s};
    e.resultats.insert(u"/Applications/Éditeur.app"_s, {ResultatAction::echec(u"Error: \"a\\b\"\tc/d\n"_s), date(1, 9, 0)});
    e.resultats.insert(u"/Applications/Boutique.app"_s, {ResultatAction::ouvert(), date(2, 10, 0)});
    e.echecsAuto.insert(u"/Applications/Firefox.app"_s, u"128.0"_s);
    e.ignorees.insert(u"/Applications/Éditeur.app"_s, u"2.0"_s);
    return e;
}

} // namespace

// The shared dossier lives as long as this object, so every test function uses its own file names
// inside it.
class TestEtat : public QObject
{
    Q_OBJECT

    QTemporaryDir dossier;

private Q_SLOTS:
    void allerRetour()
    {
        const Etat e = etatComplet();
        // The round trip must hold both for a full state and for a default, empty one.
        QCOMPARE(decoderEtat(encoderEtat(e)), std::optional(e));
        QCOMPARE(decoderEtat(encoderEtat(Etat{})), std::optional(Etat{}));
        // Sets may come out in any order; here they do not even differ.
        QCOMPARE(encoderEtat(e), encoderEtat(*decoderEtat(encoderEtat(e))));
    }

    void formeDesOctets()
    {
        Etat e;
        // The 750 ms are cut off: the expected text shows "08:30:00Z".
        e.derniereVerification = date(1, 8, 30, 0, 750);
        e.proposees.insert(u"/Applications/A.app"_s, {{u"2.0"_s, u"2.0 (5)"_s, std::nullopt}, date(1, 8, 30)});
        e.casksAuto = {u"firefox"_s};
        e.resultats.insert(u"/Applications/A.app"_s, {ResultatAction::echec(u"x/y"_s), date(1, 9, 5, 59, 999)});
        e.ignorees.insert(u"/Applications/B.app"_s, u"3.1"_s);
        // At every level, keys are in sorted order and "/" is written as "\/". An absent trackId
        // leaves no key behind, while empty containers appear as {} and []. A result is an object
        // keyed by its case, with its text under "_0". 59.999 s becomes 59: seconds are cut, not
        // rounded.
        const QByteArray attendu = R"json({
  "casksAuto" : [
    "firefox"
  ],
  "derniereVerification" : "2025-03-01T08:30:00Z",
  "echecsAuto" : {},
  "ignorees" : {
    "\/Applications\/B.app" : "3.1"
  },
  "notifiees" : [],
  "proposees" : {
    "\/Applications\/A.app" : {
      "date" : "2025-03-01T08:30:00Z",
      "proposee" : {
        "affichage" : "2.0 (5)",
        "version" : "2.0"
      }
    }
  },
  "resultats" : {
    "\/Applications\/A.app" : {
      "date" : "2025-03-01T09:05:59Z",
      "resultat" : {
        "echec" : {
          "_0" : "x\/y"
        }
      }
    }
  }
})json";
        QCOMPARE(encoderEtat(e), attendu);
    }

    void sansDerniereVerification()
    {
        Etat e = etatComplet();
        e.derniereVerification.reset();
        const QByteArray octets = encoderEtat(e);
        // An absent date leaves out the key altogether rather than writing null.
        QVERIFY(!octets.contains("derniereVerification"));
        QCOMPARE(decoderEtat(octets), std::optional(e));
    }

    void textesEchappes()
    {
        Etat e;
        e.echecsAuto.insert(u"/a/\"b\"\\c\u0001"_s, u"\u00e9\U0001F600"_s);
        const QByteArray octets = encoderEtat(e);
        // The control character U+0001 is written as an escape, while the non-ASCII text on the
        // next line goes out as raw UTF-8 bytes.
        QVERIFY(octets.contains(R"("\/a\/\"b\"\\c\u0001" : ")"));
        QVERIFY(octets.contains(u"\u00e9\U0001F600"_s.toUtf8()));
        QCOMPARE(decoderEtat(octets), std::optional(e));
    }

    // Paths read from the file system keep the bytes that are not UTF-8 as lone surrogates: they are
    // saved as escapes, and read back as they were.
    void cheminsQuiNeSontPasDuTexte()
    {
        Etat e;
        e.ignorees.insert(u"/Applications/A"_s + QChar(0xDCFF) + u".app"_s, u"1"_s);
        e.ignorees.insert(u"/Applications/A"_s + QChar(0xDCFE) + u".app"_s, u"2"_s);
        e.ignorees.insert(u"/Applications/A\U0001F600"_s + QChar(0xDCFE) + u".app"_s, u"3"_s);
        const QByteArray octets = encoderEtat(e);
        QVERIFY(octets.contains(R"("\/Applications\/A\udcfe.app" : "2")"));
        // Keys are sorted, so the 0xDCFE key comes before the 0xDCFF one.
        QVERIFY(octets.indexOf("A\\udcfe.app") < octets.indexOf("A\\udcff.app"));
        QVERIFY(QString::fromUtf8(octets).isValidUtf16());
        QCOMPARE(decoderEtat(octets), std::optional(e));
    }

    void clesParPointDeCode()
    {
        // In UTF-16 the surrogate pair of U+1F600 sorts before U+FF21; by code point it comes after.
        Etat e;
        e.ignorees.insert(u"\U0001F600"_s, u"1"_s);
        e.ignorees.insert(u"\uFF21"_s, u"2"_s);
        e.ignorees.insert(u"Z"_s, u"3"_s);
        const QByteArray octets = encoderEtat(e);
        const auto position = [&](const QString &cle) { return octets.indexOf((u'"' + cle + u'"').toUtf8()); };
        // The first check ensures the key was written, since a missing key would give -1 and pass
        // the next comparison. By code point, U+005A comes before U+FF21, which comes before
        // U+1F600.
        QVERIFY(position(u"Z"_s) >= 0);
        QVERIFY(position(u"Z"_s) < position(u"\uFF21"_s));
        QVERIFY(position(u"\uFF21"_s) < position(u"\U0001F600"_s));
    }

    void datesRameneesALaSeconde()
    {
        Etat e;
        e.derniereVerification = date(1, 8, 30, 12, 500);
        e.proposees.insert(u"/A.app"_s, {{u"1"_s, u"1"_s, std::nullopt}, date(1, 8, 30, 12, 999)});
        e.resultats.insert(u"/A.app"_s, {ResultatAction::fait(), date(1, 8, 30, 12, 1)});
        // Milliseconds are lost on the way, so the state read back differs from e; 999 ms still
        // gives 12 s and not 13.
        const auto relu = decoderEtat(encoderEtat(e));
        QVERIFY(relu);
        QVERIFY(*relu != e);
        QCOMPARE(relu->derniereVerification, std::optional(date(1, 8, 30, 12)));
        QCOMPARE(relu->proposees.constFind(u"/A.app"_s)->date, date(1, 8, 30, 12));
        QCOMPARE(relu->resultats.constFind(u"/A.app"_s)->date, date(1, 8, 30, 12));
    }

    void dateInvalideNonEcrite()
    {
        Etat e;
        // One invalid date makes the whole encoding empty, and ecrireEtat then writes no file.
        e.resultats.insert(u"/A.app"_s, {ResultatAction::fait(), QDateTime()});
        QCOMPARE(encoderEtat(e), QByteArray());
        const QString fichier = dossier.filePath(u"invalide/etat.json"_s);
        ecrireEtat(e, fichier);
        QVERIFY(!QFile::exists(fichier));
    }

    void lectureSouple_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<std::optional<Etat>>("attendu");

        const QByteArray proposee = R"({"proposee":{"version":"2","affichage":"2"},"date":"2025-03-01T08:30:00Z"})";
        const VersionDatee versionDatee{{u"2"_s, u"2"_s, std::nullopt}, date(1, 8, 30)};
        Etat avecIgnoree;
        avecIgnoree.ignorees.insert(u"/A.app"_s, u"1"_s);
        const QByteArray ignoree = R"("ignorees":{"/A.app":"1"})";

        // Any root other than an object, and any text that is not JSON, is refused, whereas "{}"
        // gives a default Etat and an unknown key is ignored.
        QTest::newRow("tableau") << QByteArray("[]") << std::optional<Etat>();
        QTest::newRow("texte nu") << QByteArray(R"("etat")") << std::optional<Etat>();
        QTest::newRow("pas du JSON") << QByteArray("{\"ignorees\":") << std::optional<Etat>();
        QTest::newRow("vide") << QByteArray() << std::optional<Etat>();
        QTest::newRow("objet vide") << QByteArray("{}") << std::optional(Etat{});
        QTest::newRow("clé inconnue") << "{\"version\":3," + ignoree + '}' << std::optional(avecIgnoree);

        // Each of these forms is not exactly "YYYY-MM-DDTHH:MM:SSZ" or is an impossible day, so
        // the date alone is dropped while ignorees is still read.
        for (const char *texteDate : {"\"2025-03-01T08:30:00.5Z\"", "\"2025-03-01\"", "\"2025-03-01T08:30:00+00:00\"",
                                      "\"2025-03-01t08:30:00z\"", "\"2025-02-30T08:30:00Z\"", "null", "1740817800"})
            QTest::addRow("derniereVerification %s", texteDate)
                << "{\"derniereVerification\":" + QByteArray(texteDate) + ',' + ignoree + '}'
                << std::optional(avecIgnoree);
        Etat verifie = avecIgnoree;
        verifie.derniereVerification = date(1, 8, 30);
        QTest::newRow("derniereVerification valide")
            << "{\"derniereVerification\":\"2025-03-01T08:30:00Z\"," + ignoree + '}' << std::optional(verifie);

        Etat deuxProposees = avecIgnoree;
        deuxProposees.proposees = {{u"/A.app"_s, versionDatee}, {u"/C.app"_s, versionDatee}};
        // /B.app has no date and is dropped on its own; /A.app and /C.app are kept.
        QTest::newRow("une proposée sans date")
            << "{\"proposees\":{\"/A.app\":" + proposee + R"(,"/B.app":{"proposee":{"version":"2","affichage":"2"}},"/C.app":)"
                   + proposee + "}," + ignoree + '}'
            << std::optional(deuxProposees);
        // Each bad entry goes alone: null, a trackId given as text, a missing version, an array.
        // Only the well-formed /A.app and /C.app stay.
        QTest::newRow("proposées abîmées une à une")
            << "{\"proposees\":{\"/A.app\":" + proposee
                   + R"(,"/B.app":null,"/D.app":{"proposee":{"version":"2","affichage":"2","trackId":"12"},"date":"2025-03-01T08:30:00Z"},)"
                     R"("/E.app":{"proposee":{"affichage":"2"},"date":"2025-03-01T08:30:00Z"},"/F.app":[],"/C.app":)"
                   + proposee + "}," + ignoree + '}'
            << std::optional(deuxProposees);
        // proposees given as an array is ignored as a whole, while ignorees is still read.
        QTest::newRow("proposées en tableau") << "{\"proposees\":[" + proposee + "]," + ignoree + '}'
                                              << std::optional(avecIgnoree);

        Etat casks = avecIgnoree;
        casks.casksAuto = {u"firefox"_s, u"zoom"_s};
        // A duplicate cask collapses, since casksAuto holds a set.
        QTest::newRow("casks en double") << R"({"casksAuto":["firefox","zoom","firefox"],)" + ignoree + '}'
                                         << std::optional(casks);
        // Unlike maps, one bad element drops the whole list, so no cask is kept; the same holds
        // for notifiees with a null.
        QTest::newRow("un cask nombre") << R"({"casksAuto":["firefox",3,"zoom"],)" + ignoree + '}'
                                        << std::optional(avecIgnoree);
        QTest::newRow("casks en objet") << R"({"casksAuto":{"firefox":true},)" + ignoree + '}'
                                        << std::optional(avecIgnoree);
        QTest::newRow("une notifiée null") << R"({"notifiees":["a|1",null],)" + ignoree + '}'
                                           << std::optional(avecIgnoree);

        Etat resultats = avecIgnoree;
        resultats.resultats.insert(u"/A.app"_s, {ResultatAction::motDePasse(u"brew upgrade --cask --greedy a"_s), date(1, 8, 30)});
        // Kept: /A.app only. Dropped: /B.app (unknown case "termine"), /C.app (two cases in one
        // result), /D.app (fractional seconds) and /E.app (echec without "_0").
        QTest::newRow("résultats abîmés un à un")
            << R"({"resultats":{"/A.app":{"resultat":{"motDePasse":{"_0":"brew upgrade --cask --greedy a"}},"date":"2025-03-01T08:30:00Z"},)"
               R"("/B.app":{"resultat":{"termine":{}},"date":"2025-03-01T08:30:00Z"},)"
               R"("/C.app":{"resultat":{"fait":{},"occupe":{}},"date":"2025-03-01T08:30:00Z"},)"
               R"("/D.app":{"resultat":{"fait":{}},"date":"2025-03-01T08:30:00.001Z"},)"
               R"("/E.app":{"resultat":{"echec":{}},"date":"2025-03-01T08:30:00Z"}},)"
                   + ignoree + '}'
            << std::optional(resultats);

        Etat echecs = avecIgnoree;
        echecs.echecsAuto.insert(u"/A.app"_s, u"128.0"_s);
        // In a map a bad value drops only its own key: /B.app with a number goes, while /A.app
        // stays.
        QTest::newRow("un échec nombre") << R"({"echecsAuto":{"/A.app":"128.0","/B.app":128},)" + ignoree + '}'
                                         << std::optional(echecs);
        // ignorees given as an array leaves ignorees empty.
        QTest::newRow("ignorées en tableau") << QByteArray(R"({"ignorees":["/A.app"]})") << std::optional(Etat{});

        // Slashes read the same whether escaped or not.
        QTest::newRow("barres obliques non échappées")
            << QByteArray(R"({"ignorees":{"/A.app":"1"}})") << std::optional(avecIgnoree);
        QTest::newRow("barres obliques échappées")
            << QByteArray(R"({"ignorees":{"\/A.app":"1"}})") << std::optional(avecIgnoree);
    }

    void lectureSouple()
    {
        QFETCH(QByteArray, texte);
        QFETCH(std::optional<Etat>, attendu);
        const auto lu = decoderEtat(texte);
        // Presence is compared first, so attendu is only dereferenced when both sides hold a
        // state.
        QCOMPARE(lu.has_value(), attendu.has_value());
        if (lu)
            QVERIFY(*lu == *attendu);
    }

    void fichierIllisible_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::newRow("vide") << QByteArray();
        // Four bytes, counting the NUL, which the explicit length keeps.
        QTest::newRow("n'importe quoi") << QByteArray("\x00\xff{{", 4);
        QTest::newRow("tableau") << QByteArray("[{\"ignorees\":{}}]");
    }

    void fichierIllisible()
    {
        QFETCH(QByteArray, contenu);
        const QString fichier = dossier.filePath(u"illisible.json"_s);
        QVERIFY(Tests::ecrireFichier(fichier, contenu));
        // None of these contents fails the read: each gives an empty Etat.
        QCOMPARE(lireEtat(fichier), Etat{});
    }

    void fichierAbsentOuPasUnFichier()
    {
        QCOMPARE(lireEtat(dossier.filePath(u"absent/etat.json"_s)), Etat{});
        // A folder at the path reads as an empty Etat.
        QCOMPARE(lireEtat(dossier.path()), Etat{});
        // A named pipe nobody writes to must not block the read.
        const QString tube = dossier.filePath(u"tube.json"_s);
        // A FIFO with no writer: opening it in the usual blocking way would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
        QCOMPARE(lireEtat(tube), Etat{});
    }

    void ecritureEtRelecture()
    {
        // Both folders on the path are missing, so ecrireEtat has to create them.
        const QString fichier = dossier.filePath(u"Ilvaren/sous/etat.json"_s);
        const Etat e = etatComplet();
        ecrireEtat(e, fichier);
        QCOMPARE(lireEtat(fichier), e);
        const QByteArray premier = Tests::lireFichier(fichier);
        ecrireEtat(e, fichier);
        // Writing the same state again gives the same bytes, and the folder holds only etat.json,
        // with no temporary copy left behind.
        QCOMPARE(Tests::lireFichier(fichier), premier);
        QCOMPARE(QDir(QFileInfo(fichier).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"etat.json"_s});
    }

    void dossierImpossible()
    {
        const QString obstacle = dossier.filePath(u"obstacle"_s);
        QVERIFY(Tests::ecrireFichier(obstacle, "x"));
        // ecrireEtat returns nothing; the only visible effect of failing is that the file in the
        // way keeps its bytes.
        ecrireEtat(etatComplet(), obstacle + u"/etat.json"_s);
        QCOMPARE(Tests::lireFichier(obstacle), QByteArray("x"));
    }

    // A save that runs out of room half way leaves the previous file whole, and nothing beside it,
    // whether the state goes to the file in one write or waits in a buffer until the end.
    void ecritureInterrompue_data()
    {
        QTest::addColumn<int>("ignorees");
        QTest::newRow("petit état") << 0;
        QTest::newRow("gros état") << 2000;
    }

    void ecritureInterrompue()
    {
        QFETCH(int, ignorees);
        const QString sousDossier = dossier.filePath(u"interrompue"_s);
        const QString fichier = sousDossier + u"/etat.json"_s;
        // An empty state still encodes to an object with keys, so the file that must survive is
        // not empty.
        ecrireEtat(Etat(), fichier);
        const QByteArray avant = Tests::lireFichier(fichier);
        QVERIFY(!avant.isEmpty());

        Etat nouveau = etatComplet();
        for (int i = 0; i < ignorees; ++i)
            nouveau.ignorees.insert(u"/Applications/App %1.app"_s.arg(i), u"1.0"_s);
        const qsizetype taille = encoderEtat(nouveau).size();
        // The new encoding must be larger than the old file, so that a limit of half its size cuts
        // the write before it completes.
        QVERIFY(taille > avant.size());

        {
            // Caps written file size at half the new encoding for this block only; posee checks
            // that the cap took hold.
            const Tests::LimiteDeTaille limite(static_cast<rlim_t>(taille / 2));
            QVERIFY(limite.posee());
            ecrireEtat(nouveau, fichier);
        }

        // The old bytes remain, and no partial copy sits beside them.
        QCOMPARE(Tests::lireFichier(fichier), avant);
        QCOMPARE(QDir(sousDossier).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"etat.json"_s});
        // Once the limit is gone, the very same save succeeds.
        ecrireEtat(nouveau, fichier);
        QCOMPARE(lireEtat(fichier), nouveau);
    }
};

QTEST_GUILESS_MAIN(TestEtat)
#include "tst_etat.moc"
