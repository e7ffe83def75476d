#include "Actions/JournalVaviVaVid.h"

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

QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrireFichier(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write a file");
    f.write(contenu);
}

const QDateTime quatreMars(QDate(2025, 3, 4), QTime(9, 5, 3));

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dossier;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dossier.isValid());
        // A zone away from UTC and a region with its own digits: neither may show in a line.
        qputenv("TZ", "Europe/Paris");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    }

    void cleanup()
    {
        QDir(m_dossier.path()).removeRecursively();
        QDir().mkpath(m_dossier.path());
    }

    void premiereEcritureCreeLesDossiers()
    {
        const QString fichier = m_dossier.filePath(u"Library/Logs/Ilvaren.log"_s);
        JournalVaviVaVid{fichier}.ecrire(u"Store : page Mises à jour ouverte"_s);
        static const QRegularExpression entree(
            uR"(^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Store : page Mises à jour ouverte\n$)"_s,
            QRegularExpression::DontCaptureOption);
        const QString contenu = QString::fromUtf8(lire(fichier));
        QVERIFY2(entree.match(contenu).hasMatch(), qPrintable(contenu));
    }

    void formeDeLEntree_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("heure locale") << quatreMars << u"a"_s << "2025-03-04 09:05:03 a\n"_ba;
        QTest::newRow("instant UTC") << QDateTime(QDate(2025, 3, 4), QTime(8, 5, 3), QTimeZone::utc()) << u"a"_s
                                     << "2025-03-04 09:05:03 a\n"_ba;
        QTest::newRow("vingt-quatre heures") << QDateTime(QDate(2025, 12, 31), QTime(21, 0, 59)) << u"b"_s
                                             << "2025-12-31 21:00:59 b\n"_ba;
        QTest::newRow("lignes multiples") << quatreMars << u"un\ndeux\n\ttrois \n"_s
                                          << "2025-03-04 09:05:03 un\ndeux\n\ttrois \n\n"_ba;
        QTest::newRow("texte vide") << quatreMars << QString() << "2025-03-04 09:05:03 \n"_ba;
    }

    void formeDeLEntree()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, texte);
        QFETCH(QByteArray, attendu);
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        JournalVaviVaVid{fichier}.ecrire(texte, moment);
        QCOMPARE(lire(fichier), attendu);
    }

    void rotation_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<qsizetype>("taille");
        QTest::addColumn<QString>("sauvegarde");
        QTest::addColumn<bool>("tourne");
        QTest::newRow("un million juste") << u"journal.log"_s << qsizetype(1'000'000) << u"journal.1.log"_s << false;
        QTest::newRow("un de plus") << u"journal.log"_s << qsizetype(1'000'001) << u"journal.1.log"_s << true;
        QTest::newRow("sans extension") << u"journal"_s << qsizetype(1'000'001) << u"journal.1.log"_s << true;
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
        ecrireFichier(fichier, plein);
        ecrireFichier(ancienne, "ancienne sauvegarde\n");

        JournalVaviVaVid{fichier}.ecrire(u"a"_s, quatreMars);

        const QByteArray entree = "2025-03-04 09:05:03 a\n";
        if (tourne) {
            QCOMPARE(lire(fichier), entree);
            QCOMPARE(lire(ancienne), plein);
        } else {
            QCOMPARE(lire(fichier), plein + entree);
            QCOMPARE(lire(ancienne), "ancienne sauvegarde\n"_ba);
        }
    }

    void erreursAvalees()
    {
        // A folder of the path is a file: nothing can be written, and nothing happens.
        ecrireFichier(m_dossier.filePath(u"fichier"_s), "contenu");
        JournalVaviVaVid{m_dossier.filePath(u"fichier/journal.log"_s)}.ecrire(u"a"_s);
        JournalVaviVaVid{QString()}.ecrire(u"a"_s);
        QCOMPARE(lire(m_dossier.filePath(u"fichier"_s)), "contenu"_ba);
    }

    void ecrituresSimultanees()
    {
        // Long entries, as when a command's output is journalled, written from several
        // threads at once: each must land whole on its own lines.
        const QString fichier = m_dossier.filePath(u"journal.log"_s);
        constexpr int fils = 8;
        constexpr int parFil = 25;
        std::vector<std::thread> ecrivains;
        for (int f = 0; f < fils; ++f) {
            ecrivains.emplace_back([fichier, f] {
                const JournalVaviVaVid journal{fichier};
                for (int n = 0; n < parFil; ++n)
                    journal.ecrire(u"%1-%2 %3"_s.arg(f).arg(n).arg(QString(4000, QChar(u'a' + f))), quatreMars);
            });
        }
        for (std::thread &t : ecrivains)
            t.join();

        const QList<QByteArray> lignes = lire(fichier).split('\n');
        QCOMPARE(lignes.size(), fils * parFil + 1);
        QVERIFY(lignes.last().isEmpty());
        QList<int> vues(fils, 0);
        static const QRegularExpression forme(uR"(^2025-03-04 09:05:03 ([0-9])-([0-9]+) ([a-h])\3{3999}$)"_s);
        for (qsizetype i = 0; i + 1 < lignes.size(); ++i) {
            const auto trouve = forme.match(QString::fromUtf8(lignes[i]));
            QVERIFY2(trouve.hasMatch(), qPrintable(u"ligne %1"_s.arg(i)));
            const int f = trouve.captured(1).toInt();
            QCOMPARE(trouve.captured(3), QString(QChar(u'a' + f)));
            ++vues[f];
        }
        QCOMPARE(vues, QList<int>(fils, parFil));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
