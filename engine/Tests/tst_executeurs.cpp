/*
 * Tests the real Homebrew and Microsoft AutoUpdate runners: their default locations, which
 * Homebrew path is chosen, that under a test run neither tool is offered or run, and the
 * environment each would give its tool. Fake tools are small shell scripts in a temporary folder
 * that touch a trace file when run, so an absent trace proves nothing ran. init sets the trace
 * path, and cleanup empties the folder so each data row starts from nothing.
 */
#include "Actions/Executeurs.h"
#include "Finir.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tessolin::Tests::finir;

namespace {

// How a fake tool is laid down: not at all, as an executable script, as a script without the
// execute bit, or as a folder at the tool's path.
enum class Outil { absent, executable, nonExecutable, dossier };

// A tool that leaves a trace when it is run.
void installer(const QString &chemin, Outil outil, const QString &trace)
{
    if (outil == Outil::absent)
        return;
    QDir().mkpath(QFileInfo(chemin).path());
    if (outil == Outil::dossier) {
        QDir().mkpath(chemin);
        return;
    }
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write a tool");
    // The trace path sits in single quotes, so spaces in the temporary path still reach touch as
    // one argument.
    f.write("#!/bin/sh\ntouch '" + QFile::encodeName(trace) + "'\n");
    f.close();
    // Only the owner's bits are set: the nonExecutable case differs from executable by ExeOwner
    // alone.
    QFile::Permissions droits = QFile::ReadOwner | QFile::WriteOwner;
    if (outil == Outil::executable)
        droits |= QFile::ExeOwner;
    f.setPermissions(droits);
}

} // namespace

// Lets Outil serve as a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(Outil)

class TestExecuteurs : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dossier;
    QString m_trace;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dossier.isValid());
        m_trace = m_dossier.filePath(u"trace"_s);
    }

    void cleanup()
    {
        // The folder is recreated at once, so the next init finds the same path again.
        QDir(m_dossier.path()).removeRecursively();
        QDir().mkpath(m_dossier.path());
    }

    void emplacementsParDefaut()
    {
        QCOMPARE(BrewReel().chemins, (QStringList{u"/opt/homebrew/bin/brew"_s, u"/usr/local/bin/brew"_s}));
        QCOMPARE(MicrosoftReel().autoUpdate(), u"/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app"_s);
        QCOMPARE(MicrosoftReel().msupdate(),
                 u"/Library/Application Support/Microsoft/MAU2.0/Microsoft AutoUpdate.app/Contents/MacOS/msupdate"_s);
    }

    void cheminDeBrew_data()
    {
        QTest::addColumn<Outil>("premier");
        QTest::addColumn<Outil>("second");
        // An index into brew.chemins, or -1 when no path should be chosen.
        QTest::addColumn<int>("choisi");
        QTest::newRow("les deux") << Outil::executable << Outil::executable << 0;
        QTest::newRow("le second seul") << Outil::absent << Outil::executable << 1;
        QTest::newRow("premier non exécutable") << Outil::nonExecutable << Outil::executable << 1;
        QTest::newRow("premier est un dossier") << Outil::dossier << Outil::executable << 1;
        // A file without the execute bit and a folder are both passed over, so neither path is
        // chosen.
        QTest::newRow("aucun exécutable") << Outil::nonExecutable << Outil::dossier << -1;
        QTest::newRow("aucun") << Outil::absent << Outil::absent << -1;
    }

    // Under a test run the tool is never offered nor run, wherever it is installed.
    void cheminDeBrew()
    {
        QFETCH(Outil, premier);
        QFETCH(Outil, second);
        QFETCH(int, choisi);
        BrewReel brew;
        brew.chemins = {m_dossier.filePath(u"opt/homebrew/bin/brew"_s), m_dossier.filePath(u"usr/local/bin/brew"_s)};
        installer(brew.chemins[0], premier, m_trace);
        installer(brew.chemins[1], second, m_trace);

        // The path is still chosen as usual; a test run only stops it being offered or run.
        QCOMPARE(brew.chemin(), choisi < 0 ? std::nullopt : std::optional(brew.chemins[choisi]));
        QVERIFY(!brew.disponible());
        const auto sortie = finir(brew.lancer({u"upgrade"_s, u"--cask"_s})).valeur;
        // A tool that is not run answers with exit code -1, no output and the introuvable outcome.
        QCOMPARE(sortie, (SortieCommande{-1, QString(), SortieCommande::Issue::introuvable}));
        QVERIFY(!QFile::exists(m_trace));
    }

    void microsoftSousTest()
    {
        MicrosoftReel microsoft(m_dossier.filePath(u"Microsoft AutoUpdate.app"_s));
        installer(microsoft.msupdate(), Outil::executable, m_trace);
        QVERIFY(!microsoft.disponible());
        const auto sortie = finir(microsoft.installer(u"MSWD2019"_s)).valeur;
        QCOMPARE(sortie, (SortieCommande{-1, QString(), SortieCommande::Issue::introuvable}));
        QVERIFY(!QFile::exists(m_trace));
    }

    void environnements()
    {
        const QHash<QString, QString> parent{{u"PATH"_s, u"/ailleurs/bin"_s},
                                             {u"SUDO_ASKPASS"_s, u"/outil/mot-de-passe"_s},
                                             {u"HOMEBREW_NO_AUTO_UPDATE"_s, u"0"_s},
                                             {u"HOME"_s, u"/Users/quelqu'un"_s},
                                             {u"LANG"_s, u"fr_FR.UTF-8"_s}};
        // For Homebrew, PATH is replaced, SUDO_ASKPASS is dropped and HOMEBREW_NO_AUTO_UPDATE goes
        // from 0 to 1, while HOME and LANG pass through unchanged.
        const QHash<QString, QString> brew{
            {u"PATH"_s, u"/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"_s},
            {u"HOMEBREW_NO_AUTO_UPDATE"_s, u"1"_s},
            {u"HOMEBREW_FORCE_API_AUTO_UPDATE"_s, u"1"_s},
            {u"HOMEBREW_NO_ENV_HINTS"_s, u"1"_s},
            {u"NONINTERACTIVE"_s, u"1"_s},
            {u"HOME"_s, u"/Users/quelqu'un"_s},
            {u"LANG"_s, u"fr_FR.UTF-8"_s}};
        QCOMPARE(BrewReel::environnement(parent), brew);

        // For msupdate only SUDO_ASKPASS is removed: PATH and every other variable stay as the
        // parent had them.
        QHash<QString, QString> microsoft = parent;
        microsoft.remove(u"SUDO_ASKPASS"_s);
        QCOMPARE(MicrosoftReel::environnement(parent), microsoft);
    }
};

QTEST_GUILESS_MAIN(TestExecuteurs)
#include "tst_executeurs.moc"
