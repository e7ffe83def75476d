/*
 * Tests LanceurCommande, which runs an executable with given arguments and a replacement
 * environment and returns its exit code, its merged standard output and error as text, and how it
 * ended. Each test writes a shell script whose first line records its process group in a file;
 * cleanup then waits until that group is empty, so a command that leaves a process running fails
 * its test. The helpers must run in order: script() sets the group file path that environnement()
 * passes in and groupe() later reads. The three numbers are the time limit, the grace time between
 * SIGTERM and SIGKILL, and how long to wait for the output to close.
 */
#include "Actions/LanceurCommande.h"
#include "Finir.h"
#include "Plateforme/Processus.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::finir;
using Issue = SortieCommande::Issue;

namespace {

// Every script first writes its process id, which is also its process group, so that each
// test can check that nothing of the command is left running.
constexpr auto enTete = "#!/bin/sh\necho $$ > \"$FICHIER_GROUPE\"\n";

} // namespace

namespace Tessolin {
// Declared in Tessolin so that QCOMPARE finds it by argument lookup and prints a mismatched
// SortieCommande as its code, text and issue number.
char *toString(const SortieCommande &sortie)
{
    return QTest::toString(u"{%1, \"%2\", %3}"_s.arg(sortie.code).arg(sortie.texte).arg(int(sortie.issue)));
}
} // namespace Tessolin

class TestLanceurCommande : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dossier;
    // Counts scripts so that each one, and its group file, gets a name of its own.
    int m_numero = 0;
    QString m_fichierGroupe;

    // Writes the header and body, makes the file executable by its owner only, and points
    // m_fichierGroupe at the matching group file.
    QString script(const QByteArray &corps)
    {
        const QString chemin = m_dossier.filePath(u"script-%1.sh"_s.arg(++m_numero));
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write a script");
        f.write(QByteArray(enTete) + corps);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_fichierGroupe = m_dossier.filePath(u"groupe-%1"_s.arg(m_numero));
        return chemin;
    }

    QHash<QString, QString> environnement() const
    {
        // The whole environment is replaced: only these three variables reach the command, so HOME
        // is unset.
        return {{u"PATH"_s, u"/usr/bin:/bin"_s}, {u"A"_s, u"1"_s}, {u"FICHIER_GROUPE"_s, m_fichierGroupe}};
    }

    // Returns 0 when no script was written or the file cannot be read, for instance when the
    // launch failed before the script ran.
    pid_t groupe() const
    {
        QFile f(m_fichierGroupe);
        if (m_fichierGroupe.isEmpty() || !f.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<pid_t>(f.readAll().trimmed().toInt());
    }

    SortieCommande executer(const QByteArray &corps, double delai, double grace, double attente,
                            const QStringList &arguments = {})
    {
        return LanceurCommande::executer(script(corps), arguments, environnement(), delai, grace, attente);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dossier.isValid()); }

    // Clearing the path lets cleanup skip tests that never wrote a script.
    void init() { m_fichierGroupe.clear(); }

    void cleanup()
    {
        // Waits up to 5 s for every member of the recorded group to be gone; 0 and 1 are skipped
        // since neither is a command's group.
        const pid_t g = groupe();
        if (g > 1)
            QTRY_VERIFY_WITH_TIMEOUT(Plateforme::membresDuGroupe(g).isEmpty(), 5000);
    }

    void finNormale_data()
    {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("texte");
        QTest::newRow("erreur standard seule") << "echo erreur >&2\n"_ba << QStringList() << 0 << u"erreur\n"_s;
        // Output and error share one text, in the order they were written.
        QTest::newRow("ordre d'arrivée") << "echo a; echo b >&2; echo c\n"_ba << QStringList() << 0 << u"a\nb\nc\n"_s;
        // A normal end sends no signal, so the TERM trap never prints.
        QTest::newRow("statut 3, aucun signal")
            << "trap 'echo signal' TERM\necho sortie\nexit 3\n"_ba << QStringList() << 3 << u"sortie\n"_s;
        // Standard input is empty, so read fails at once instead of waiting.
        QTest::newRow("entrée vide") << "if read ligne; then echo \"lu $ligne\"; else echo fin; fi\n"_ba
                                     << QStringList() << 0 << u"fin\n"_s;
        // Each invalid byte, \377 and \300, becomes one U+FFFD.
        QTest::newRow("UTF-8 invalide") << "printf 'a\\377b\\300\\n'\n"_ba << QStringList() << 0
                                        << u"a\uFFFDb\uFFFD\n"_s;
        // Arguments reach the script unexpanded, with no shell in between, and an empty argument
        // is kept.
        QTest::newRow("arguments sans shell")
            << "printf '[%s]\\n' \"$@\"\n"_ba << QStringList{u"a b"_s, u"$(id)"_s, u"é;*"_s, QString()} << 0
            << u"[a b]\n[$(id)]\n[é;*]\n[]\n"_s;
        QTest::newRow("environnement remplacé") << "echo \"$A-${HOME:-aucun}\"\n"_ba << QStringList() << 0
                                                << u"1-aucun\n"_s;
        // A death by signal 9 gives code 9 and still counts as a normal end.
        QTest::newRow("fin par un signal") << "echo avant\nkill -9 $$\n"_ba << QStringList() << 9
                                           << u"avant\n"_s;
    }

    void finNormale()
    {
        QFETCH(QByteArray, corps);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, texte);
        const SortieCommande sortie = executer(corps, 30, 1, 5, arguments);
        QCOMPARE(sortie.texte, texte);
        QCOMPARE(sortie.code, code);
        QCOMPARE(sortie.issue, Issue::normale);
    }

    void echecDuLancement_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("texte");
        // Created without the execute permission, so launching it fails.
        QFile nonExecutable(m_dossier.filePath(u"non-executable"_s));
        QVERIFY(nonExecutable.open(QIODevice::WriteOnly));
        nonExecutable.write("#!/bin/sh\necho oui\n");
        nonExecutable.close();
        QTest::newRow("absent") << m_dossier.filePath(u"absent"_s) << u"No such file or directory"_s;
        QTest::newRow("non exécutable") << nonExecutable.fileName() << u"Permission denied"_s;
        QTest::newRow("dossier") << m_dossier.path() << u"Permission denied"_s;
    }

    void echecDuLancement()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, texte);
        // A failed launch gives code -1, the system's error text and a normal end.
        const SortieCommande attendue{-1, texte, Issue::normale};
        QCOMPARE(LanceurCommande::executer(chemin, {}, environnement(), 5, 1, 1), attendue);
    }

    void arretPoliAuDelai()
    {
        QElapsedTimer chrono;
        chrono.start();
        // A 0.3 s limit with 20 s of grace: only SIGTERM can end this quickly.
        const SortieCommande sortie = executer("echo début\nsleep 30\n"_ba, 0.3, 20, 5);
        // Stopped by SIGTERM well before the grace time would have let SIGKILL do it.
        QVERIFY(chrono.elapsed() < 15000);
        QCOMPARE(sortie, (SortieCommande{-1, u"début\n"_s, Issue::delaiDepasse}));
    }

    void signalIgnoreTueApresLaGrace()
    {
        QElapsedTimer chrono;
        chrono.start();
        const SortieCommande sortie =
            executer("trap 'echo reçu' TERM\necho prêt\nwhile :; do sleep 0.05; done\n"_ba, 0.3, 0.5, 5);
        // About 0.3 s limit plus 0.5 s grace before SIGKILL ends the trapping shell.
        QVERIFY(chrono.elapsed() >= 800);
        QCOMPARE(sortie.code, -1);
        QCOMPARE(sortie.issue, Issue::delaiDepasse);
        // The shell may also report its stopped child; what matters is that the trap ran,
        // and that no notice follows since SIGKILL emptied the group.
        QVERIFY(sortie.texte.startsWith(u"prêt\n"_s));
        QVERIFY(sortie.texte.endsWith(u"reçu\n"_s));
    }

    void interrompueAvantSonDelai_data()
    {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<bool>("avant");
        QTest::addColumn<double>("grace");
        QTest::newRow("pendant la commande") << "echo début\nsleep 30\n"_ba << false << 20.0;
        QTest::newRow("demandée avant le lancement") << "echo début\nsleep 30\n"_ba << true << 20.0;
        QTest::newRow("signal ignoré, tuée après la grâce")
            << "trap 'echo reçu' TERM\necho début\nwhile :; do sleep 0.05; done\n"_ba << false << 0.5;
    }

    void interrompueAvantSonDelai()
    {
        QFETCH(QByteArray, corps);
        QFETCH(bool, avant);
        QFETCH(double, grace);
        // Shared so that the main thread can ask for the stop while lancer still holds it.
        const auto interruption = std::make_shared<Interruption>();
        if (avant)
            interruption->demander();
        // Asked from the main thread once the command has started.
        const QString signe = m_dossier.filePath(u"lance-%1"_s.arg(m_numero + 1));
        QTimer minuterie;
        // Polls every 20 ms on the main thread and asks for the stop once the script has touched
        // the marker, proving the command was running.
        QObject::connect(&minuterie, &QTimer::timeout, &minuterie, [&] {
            if (QFile::exists(signe)) {
                interruption->demander();
                minuterie.stop();
            }
        });
        minuterie.start(20);
        QElapsedTimer chrono;
        chrono.start();
        const QString chemin = script("touch \"$1\"\n"_ba + corps);
        const SortieCommande sortie =
            finir(LanceurCommande::lancer(chemin, {signe}, environnement(), 600, grace, 5, interruption)).valeur.value();
        QVERIFY(chrono.elapsed() < 15000);
        QCOMPARE(sortie.code, -1);
        QCOMPARE(sortie.issue, Issue::interrompue);
        // The reason is appended after the command's own output.
        QVERIFY2(sortie.texte.endsWith(u"\n[Tessolin] interrompue avant la fin : arrêtée à la demande"_s),
                 qPrintable(sortie.texte));
    }

    void membreDuGroupeTueParSigkill()
    {
        // The background loop ignores SIGTERM and outlives the script; it also holds the
        // output open until it is killed.
        QElapsedTimer chrono;
        chrono.start();
        // The background subshell ignores SIGTERM and survives the script, so only SIGKILL to the
        // whole group after the 0.5 s grace ends it and closes the output.
        const SortieCommande sortie = executer(
            "(trap '' TERM; while :; do sleep 0.05; done) &\necho prêt\nsleep 30\n"_ba, 0.3, 0.5, 5);
        QVERIFY(chrono.elapsed() >= 800);
        QCOMPARE(sortie, (SortieCommande{-1, u"prêt\n"_s, Issue::delaiDepasse}));
    }

    void enfantQuiGardeLaSortieOuverte()
    {
        QElapsedTimer chrono;
        chrono.start();
        // The background sleep keeps the output open after the script exits; an output wait of 0.3
        // s stops the wait long before 30 s.
        const SortieCommande sortie = executer("sleep 30 &\necho fini\n"_ba, 30, 1, 0.3);
        QVERIFY(chrono.elapsed() < 15000);
        QCOMPARE(sortie, (SortieCommande{0, u"fini\n"_s, Issue::normale}));
        // The command ended normally, so its background child was left alone.
        const pid_t g = groupe();
        QVERIFY(!Plateforme::membresDuGroupe(g).isEmpty());
        ::kill(-g, SIGKILL);
    }

    void sortieBornee_data()
    {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<qsizetype>("longueur");
        // About 3,000,008 bytes are written; only the last 1,048,576 are kept, so "début" is lost
        // and the text starts with x.
        QTest::newRow("ASCII") << "printf début\nhead -c 3000000 /dev/zero | tr '\\000' x\nprintf fin\n"_ba
                               << u"xxx"_s << u"xxxfin"_s << qsizetype(1024 * 1024);
        // The cut falls in the middle of a two-byte character, whose half is dropped:
        // 524,287 whole characters and the final z.
        QTest::newRow("coupe dans un caractère")
            << "yes é | tr -d '\\n' | head -c 1500000\nprintf z\n"_ba << u"ééé"_s << u"ééz"_s
            << qsizetype(1024 * 1024 / 2);
    }

    void sortieBornee()
    {
        QFETCH(QByteArray, corps);
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(qsizetype, longueur);
        const SortieCommande sortie = executer(corps, 30, 1, 5);
        QCOMPARE(sortie.issue, Issue::normale);
        // The length is counted in UTF-16 code units.
        QCOMPARE(sortie.texte.size(), longueur);
        QVERIFY(sortie.texte.startsWith(debut));
        QVERIFY(sortie.texte.endsWith(fin));
        // No U+FFFD shows that the half character at the cut was dropped, not decoded as invalid.
        QVERIFY(!sortie.texte.contains(u'\uFFFD'));
    }

    void filPrincipalLibrePendantLaCommande()
    {
        // The command waits for a file that only the main thread's event loop creates.
        const QString signe = m_dossier.filePath(u"signe"_s);
        // The file appears only if the main event loop keeps running while the command runs, so an
        // answer of "vu" shows that lancer does not block it.
        QTimer minuterie;
        QObject::connect(&minuterie, &QTimer::timeout, &minuterie, [&] {
            QFile f(signe);
            if (f.open(QIODevice::WriteOnly))
                minuterie.stop();
        });
        minuterie.start(20);
        const QString chemin = script("while [ ! -e \"$1\" ]; do sleep 0.01; done\necho vu\n"_ba);
        // finir runs the task to its end; the 10 s limit bounds the test if the marker never
        // appears.
        const auto sortie = finir(LanceurCommande::lancer(chemin, {signe}, environnement(), 10, 1, 5)).valeur;
        QCOMPARE(sortie, (SortieCommande{0, u"vu\n"_s, Issue::normale}));
    }
};

QTEST_GUILESS_MAIN(TestLanceurCommande)
#include "tst_lanceurcommande.moc"
