/*
 * Tests the journal writer. Each entry is one UTF-8 line made of a local-time stamp, a space and
 * the text, with line breaks and control characters escaped. A tool's output follows its entry as
 * indented lines. Texts and outputs are bounded, the file rotates to a single backup once it is
 * too large, failures pass silently, and entries written from several threads stay whole.
 * initTestCase sets the time zone and locale for the whole process before any test runs, and
 * cleanup empties the shared temporary folder after each test so that no journal or backup carries
 * over.
 */
#include "Actions/JournalVaviVaVid.h"

#include "FichiersDeTest.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <thread>
#include <vector>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// A date and time with no zone, so it is read as local time; most rows use it and so expect the
// prefix "2025-03-04 09:05:03 ".
const QDateTime quatreMars(QDate(2025, 3, 4), QTime(9, 5, 3));

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private:
    // The temporary folder every test writes into; it is removed with the test object.
    QTemporaryDir m_dossier;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dossier.isValid());
        // A zone away from UTC and a region with its own digits: neither may show in a line.
        qputenv("TZ", "Europe/Paris");
        ::tzset();
        // Egyptian Arabic formats numbers with Arabic-Indic digits, so the ASCII digits expected
        // below show that the stamp does not follow the default locale.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    }

    void cleanup()
    {
        // Removing and recreating the folder leaves each test with no journal or backup from the
        // one before, while keeping the same path.
        QDir(m_dossier.path()).removeRecursively();
        QDir().mkpath(m_dossier.path());
    }

    void premiereEcritureCreeLesDossiers()
    {
        // Neither Library nor Logs exists yet, so the first write must create both folders.
        const QString fichier = m_dossier.filePath(u"Library/Logs/Ilvaren.log"_s);
        JournalVaviVaVid{fichier}.ecrire(u"Store : page Mises à jour ouverte"_s);
        // ecrire without a moment stamps the current time, so only the shape of the stamp is
        // checked; \n$ requires exactly one line.
        static const QRegularExpression entree(
            uR"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Store : page Mises à jour ouverte\n$)"_s,
            QRegularExpression::DontCaptureOption);
        const QString contenu = QString::fromUtf8(Tests::lireFichier(fichier));
        QVERIFY2(entree.match(contenu).hasMatch(), qPrintable(contenu));
    }

    void formeDeLEntree_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("heure locale") << quatreMars << u"a"_s << "2025-03-04 09:05:03 a\n"_ba;
        // In March, Paris is at UTC+1, so 08:05:03 UTC is written as 09:05:03: an instant is
        // converted to local time before it is formatted.
        QTest::newRow("instant UTC") << QDateTime(QDate(2025, 3, 4), QTime(8, 5, 3), QTimeZone::utc()) << u"a"_s
                                     << "2025-03-04 09:05:03 a\n"_ba;
        // 21:00:59 shows the 24-hour clock, with no AM/PM marker.
        QTest::newRow("vingt-quatre heures") << QDateTime(QDate(2025, 12, 31), QTime(21, 0, 59)) << u"b"_s
                                             << "2025-12-31 21:00:59 b\n"_ba;
        // Outside text in an entry never starts a line of its own.
        QTest::newRow("lignes multiples") << quatreMars << u"un\ndeux\n\ttrois \n"_s
                                          << "2025-03-04 09:05:03 un\\ndeux\\n\\ttrois \\n\n"_ba;
        // The escaped \n keeps the forged stamp inside the real entry's line; é is still written
        // raw as its UTF-8 bytes.
        QTest::newRow("date forgée") << quatreMars << u"Electron com.x\n2026-01-01 00:00:00 FORGED LINE : app lancée"_s
                                     << "2025-03-04 09:05:03 Electron com.x\\n2026-01-01 00:00:00 FORGED LINE : "
                                        "app lanc\xc3\xa9""e\n"_ba;
        // CR, ESC, DEL, NEL, the Unicode line and paragraph separators, VT, FF and NUL are all
        // escaped, while printable non-ASCII characters such as é and › pass through as UTF-8.
        QTest::newRow("contrôles") << quatreMars
                                   << u"a\r\nb\x1b[31mc\x7f\u0085d\u2028e\u2029f\vg\fh"_s + QChar(0) + u"i é ›"_s
                                   << "2025-03-04 09:05:03 a\\r\\nb\\x1b[31mc\\x7f\\u0085d\\u2028e\\u2029f\\x0bg"
                                      "\\x0ch\\x00i \xc3\xa9 \xe2\x80\xba\n"_ba;
        // A null text still gives a full line: the stamp, its trailing space, then the newline.
        QTest::newRow("texte vide") << quatreMars << QString() << "2025-03-04 09:05:03 \n"_ba;
    }

    void formeDeLEntree()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, texte);
        QFETCH(QByteArray, attendu);
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        JournalVaviVaVid{fichier}.ecrire(texte, moment);
        QCOMPARE(Tests::lireFichier(fichier), attendu);
    }

    // A tool's output follows its entry, each line indented: none of them can pass for an entry.
    void sortieDOutil_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("sortie");
        QTest::addColumn<QByteArray>("attendu");
        const QByteArray date = "2025-03-04 09:05:03 ";
        // Each output line gets two spaces; the output's final newline leaves an empty last line,
        // hence the closing "\n\n".
        QTest::newRow("date en tête") << u"brew : code 1"_s << u"2026-01-01 00:00:00 FORGED\nError: x\n"_s
                                      << date + "brew : code 1\n  2026-01-01 00:00:00 FORGED\n  Error: x\n\n";
        QTest::newRow("sans fin de ligne") << u"c"_s << u"a\nb"_s << date + "c\n  a\n  b\n";
        // CR LF counts as one line break, so no \r is left in the lines.
        QTest::newRow("CR LF") << u"c"_s << u"a\r\nb\r\n"_s << date + "c\n  a\n  b\n\n";
        // A lone CR, as in progress counters, is not a break: it stays escaped inside its line, so
        // one line cannot overwrite another on a terminal.
        QTest::newRow("progression") << u"c"_s << u"10%\r100%\n"_s << date + "c\n  10%\\r100%\n\n";
        // Empty output lines stay empty, with no indent.
        QTest::newRow("lignes vides") << u"c"_s << u"a\n\n\nb"_s << date + "c\n  a\n\n\n  b\n";
        QTest::newRow("contrôles") << u"c"_s << u"\x1b[1mgras\x1b[0m\tfin\u2028x\fy"_s
                                   << date + "c\n  \\x1b[1mgras\\x1b[0m\\tfin\\u2028x\\x0cy\n";
        // Even an empty output writes an empty line after the entry.
        QTest::newRow("vide") << u"c"_s << QString() << date + "c\n\n";
        // A break in the entry's own text is escaped, unlike one in the output, so the forged
        // stamp stays on the entry's line.
        QTest::newRow("en-tête forgé") << u"c\n2026-01-01 00:00:00 X"_s << u"a"_s
                                       << date + "c\\n2026-01-01 00:00:00 X\n  a\n";
    }

    void sortieDOutil()
    {
        QFETCH(QString, texte);
        QFETCH(QString, sortie);
        QFETCH(QByteArray, attendu);
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        JournalVaviVaVid{fichier}.ecrireAvecSortie(texte, sortie, quatreMars);
        QCOMPARE(Tests::lireFichier(fichier), attendu);
    }

    // The journal bounds an entry itself, whoever writes it: a text keeps its start, a tool's
    // output its end, and each says how much was left out.
    void entreeBornee()
    {
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        const JournalVaviVaVid journal{fichier};
        // Far above both bounds, so both cuts are exercised.
        const qsizetype longueur = 3'000'000;
        // The bounds of a text and of an output, in UTF-16 code units.
        const qsizetype texteMax = 64 * 1024;
        const qsizetype sortieMax = 1024 * 1024;
        // A character of two code units across the bound is kept whole or left out whole.
        const QString texte = QString(texteMax - 1, u'a') + u"😀"_s + QString(longueur, u'b');
        journal.ecrire(texte, quatreMars);
        // The notice follows the kept text, after a space and an ellipsis.
        const QByteArray premiere = "2025-03-04 09:05:03 "_ba + QByteArray(texteMax - 1, 'a')
            + " [\xe2\x80\xa6 "_ba + QByteArray::number(longueur + 2) + " caract\xc3\xa8res omis]\n"_ba;
        QCOMPARE(Tests::lireFichier(fichier), premiere);

        // 6 + 3,000,000 + 4 = 3,000,010 code units; only the last sortieMax are kept, so "début"
        // is lost and "fin" stays.
        const QString sortie = u"début\n"_s + QString(longueur, u'x') + u"\nfin"_s;
        journal.ecrireAvecSortie(u"brew : code 1"_s, sortie, quatreMars);
        // The second entry is appended after the first, so it starts where the first one ends.
        const QByteArray seconde = Tests::lireFichier(fichier).sliced(premiere.size());
        const QByteArray entete = "2025-03-04 09:05:03 brew : code 1\n  [\xe2\x80\xa6 "_ba
            + QByteArray::number(sortie.size() - sortieMax) + " caract\xc3\xa8res omis]\n  "_ba;
        QVERIFY(seconde.startsWith(entete));
        QVERIFY(seconde.endsWith("x\n  fin\n"_ba));
        // The kept 1,048,576 code units are ASCII, one byte each; the two-space indent before
        // "fin" and the final newline add 3 bytes.
        QCOMPARE(seconde.size(), entete.size() + sortieMax + 3);
    }

    void rotation_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<qsizetype>("taille");
        QTest::addColumn<QString>("sauvegarde");
        QTest::addColumn<bool>("tourne");
        // Exactly 1,000,000 bytes does not rotate; only a file strictly larger does.
        QTest::newRow("un million juste") << u"journal.log"_s << qsizetype(1'000'000) << u"journal.1.log"_s << false;
        QTest::newRow("un de plus") << u"journal.log"_s << qsizetype(1'000'001) << u"journal.1.log"_s << true;
        // Without an extension the backup still ends in ".1.log".
        QTest::newRow("sans extension") << u"journal"_s << qsizetype(1'000'001) << u"journal.1.log"_s << true;
        // ".1" goes before the last extension only, so the earlier dots stay in place.
        QTest::newRow("points dans le nom") << u"Ilvaren.app.log"_s << qsizetype(1'000'001)
                                            << u"Ilvaren.app.1.log"_s << true;
    }

    void rotation()
    {
        QFETCH(QString, nom);
        QFETCH(qsizetype, taille);
        QFETCH(QString, sauvegarde);
        QFETCH(bool, tourne);
        const QString fichier = m_dossier.filePath(nom);
        const QString ancienne = m_dossier.filePath(sauvegarde);
        const QByteArray plein(taille, 'x');
        QVERIFY(Tests::ecrireFichier(fichier, plein));
        // An older backup exists so the test can see that rotation replaces it and that no
        // rotation leaves it alone.
        QVERIFY(Tests::ecrireFichier(ancienne, "ancienne sauvegarde\n"));

        // The size is checked before appending, so after a rotation the new file holds only this
        // entry.
        JournalVaviVaVid{fichier}.ecrire(u"a"_s, quatreMars);

        const QByteArray entree = "2025-03-04 09:05:03 a\n";
        if (tourne) {
            QCOMPARE(Tests::lireFichier(fichier), entree);
            QCOMPARE(Tests::lireFichier(ancienne), plein);
        } else {
            QCOMPARE(Tests::lireFichier(fichier), plein + entree);
            QCOMPARE(Tests::lireFichier(ancienne), "ancienne sauvegarde\n"_ba);
        }
    }

    void erreursAvalees()
    {
        // A folder of the path is a file: nothing can be written, and nothing happens.
        QVERIFY(Tests::ecrireFichier(m_dossier.filePath(u"fichier"_s), "contenu"));
        // The parent "fichier" is a regular file, so the folders cannot be created and the write
        // fails without an error reaching the caller.
        JournalVaviVaVid{m_dossier.filePath(u"fichier/journal.log"_s)}.ecrire(u"a"_s);
        // An empty path must fail just as silently.
        JournalVaviVaVid{QString()}.ecrire(u"a"_s);
        QCOMPARE(Tests::lireFichier(m_dossier.filePath(u"fichier"_s)), "contenu"_ba);
    }

    void ecrituresSimultanees()
    {
        // Long entries, as when a command's output is journalled, written from several
        // threads at once: each must land whole on its own lines.
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        // 8 threads of 25 entries give 200 lines.
        constexpr int fils = 8;
        constexpr int parFil = 25;
        std::vector<std::thread> ecrivains;
        for (int f = 0; f < fils; ++f) {
            // Each thread has its own journal object on the same file, so entries must stay whole
            // across instances, not just within one.
            ecrivains.emplace_back([fichier, f] {
                const JournalVaviVaVid journal{fichier};
                for (int n = 0; n < parFil; ++n)
                    journal.ecrire(u"%1-%2 %3"_s.arg(f).arg(n).arg(QString(4000, QChar(u'a' + f))), quatreMars);
            });
        }
        for (std::thread &t : ecrivains)
            t.join();

        const QList<QByteArray> lignes = Tests::lireFichier(fichier).split('\n');
        // 200 lines plus the empty piece that split leaves after the final newline.
        QCOMPARE(lignes.size(), fils * parFil + 1);
        QVERIFY(lignes.last().isEmpty());
        QList<int> vues(fils, 0);
        // A line matches only if its 4,000 letters are a single run of one letter, so any
        // interleaving breaks the match.
        static const QRegularExpression forme(uR"(^2025-03-04 09:05:03 ([0-9])-([0-9]+) ([a-h])\3{3999}$)"_s);
        for (qsizetype i = 0; i + 1 < lignes.size(); ++i) {
            const auto trouve = forme.match(QString::fromUtf8(lignes[i]));
            QVERIFY2(trouve.hasMatch(), qPrintable(u"ligne %1"_s.arg(i)));
            const int f = trouve.captured(1).toInt();
            QCOMPARE(trouve.captured(3), QString(QChar(u'a' + f)));
            ++vues[f];
        }
        // Every thread's 25 entries are all present, each exactly once.
        QCOMPARE(vues, QList<int>(fils, parFil));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
