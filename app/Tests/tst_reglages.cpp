/*
 * Checks how the settings store reads, writes and announces its values, and how the data and
 * settings locations are chosen. Each settings test writes an INI file into a temporary folder
 * through Banc, opens an AppSettings on it, and compares what the getters or the Qt properties
 * give back. The declaration table drives the property test and also serves as the expected list
 * of every writable AppSettings property, so a new setting without a row fails
 * chaqueReglageDeclare. The location tests call DossierDonnees with a fixed home path and a
 * scripted environment. The last test launches the built executable with a bad folder option and
 * checks that it stops before writing anything under the test root.
 */
#include "Composition.h"
#include "Reglages.h"
#include "SupportTests.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


using namespace Qt::StringLiterals;
using namespace Ilvaren;
using DossierDonnees::Chemins;
using DossierDonnees::Choix;

// QTest data columns and QFETCH need these types registered with the meta-type system, including
// the std::optional wrapper used as a column type.
Q_DECLARE_METATYPE(Ilvaren::DossierDonnees::Choix)
Q_DECLARE_METATYPE(Ilvaren::DossierDonnees::Chemins)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The settings as a user would have left them in the INI file, one line per key.
struct Banc {
    // The folder is deleted when the Banc goes out of scope, so each test and each data row starts
    // with no settings file.
    QTemporaryDir dossier;

    // The path of the settings file inside the temporary folder; the file exists only after
    // ecrire, or after a QSettings has written to it.
    QString fichier() const { return dossier.filePath(u"ilvaren.ini"_s); }

    // Overwrites the file with a "[General]" header followed by the given lines. QSettings reads
    // keys under that section as top-level keys, so "ilvaren.dock" is found without a group
    // prefix. Empty input leaves a file that holds only the header, which is the "nothing written"
    // case.
    void ecrire(const QByteArray &lignes) const
    {
        QFile f(fichier());
        // qFatal stops the whole run, because every later check would otherwise read a file that
        // was never written.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings");
        f.write("[General]\n" + lignes);
    }

    // Each call builds a new QSettings on the same file. A second ouvrir therefore reads what is
    // on disk, which is how the property test checks what a later run of the program would see.
    std::unique_ptr<AppSettings> ouvrir() const
    {
        return std::make_unique<AppSettings>(std::make_unique<QSettings>(fichier(), QSettings::IniFormat));
    }

    // Opens a separate QSettings, so the value comes from the file and not from the AppSettings
    // instance's cache. An invalid QVariant means the key is absent.
    QVariant relire(const QString &cle) const { return QSettings(fichier(), QSettings::IniFormat).value(cle); }
};

// Each setting as users' files hold it: its key, its default, and for another value the text
// the store keeps and what a later run reads back.
struct Declaration {
    // The row name given to QTest.
    const char *ligne;
    // The Qt property name, looked up in AppSettings's meta-object by the property test.
    QByteArray propriete;
    QString cle;
    // The value read while the key is absent from the file.
    QVariant defaut;
    // autre always differs from defaut, so writing it must emit the notify signal once.
    QVariant autre;
    // The exact text expected in the INI file after the write.
    QString ecrit;
    // What a fresh instance reads. It equals autre except in the out-of-range frequency row: 7 is
    // kept in memory and written as "7", but a new instance reads 6.
    QVariant relu;
};

// Two rows use frequenceHeures. chaqueReglageDeclare compares sets, so that property counts only
// once there.
QList<Declaration> declarations()
{
    return {
        {"langue", "languageChoice"_ba, u"ilvaren.langue"_s, u"auto"_s, u"es"_s, u"es"_s, u"es"_s},
        {"dock", "montrerDansLeDock"_ba, u"ilvaren.dock"_s, true, false, u"false"_s, false},
        {"fréquence", "frequenceHeures"_ba, u"ilvaren.frequenceHeures"_s, 6, 12, u"12"_s, 12},
        // Not checked when set: only the reading maps invalid values to 6.
        {"fréquence hors choix", "frequenceHeures"_ba, u"ilvaren.frequenceHeures"_s, 6, 7, u"7"_s, 6},
        {"notifications", "notifications"_ba, u"ilvaren.notifications"_s, true, false, u"false"_s, false},
        {"premier lancement", "premierLancementFait"_ba, u"ilvaren.premierLancementFait"_s, false, true,
         u"true"_s, true},
    };
}

// Every file under a folder, for "nothing was touched".
QStringList contenu(const QString &dossier)
{
    // Gathers every entry path under the folder, hidden entries and subfolders included. The lists
    // from two walks are compared as ordered lists, so a file added anywhere makes them differ.
    QStringList fichiers;
    // NoDotAndDotDot keeps "." and ".." out, so empty folders do not add entries that would be the
    // same before and after anyway.
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        fichiers.append(it.next());
    return fichiers;
}

} // namespace

class TestReglages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lecture_data()
    {
        QTest::addColumn<QByteArray>("lignes");
        QTest::addColumn<QString>("langue");
        QTest::addColumn<bool>("dock");
        QTest::addColumn<int>("heures");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<bool>("premierLancement");
        // An empty file gives every default: automatic language, Dock icon shown, 6 hours,
        // notifications on, and first launch not done.
        QTest::newRow("rien d'écrit") << QByteArray() << u"auto"_s << true << 6 << true << false;
        QTest::newRow("tout écrit") << "ilvaren.langue=de\nilvaren.dock=false\nilvaren.frequenceHeures=12\n"
                                       "ilvaren.notifications=false\nilvaren.premierLancementFait=true\n"_ba
                                    << u"de"_s << false << 12 << false << true;
        // Each accepted frequency other than the default is read back as written.
        for (const int heures : {1, 3, 12, 24})
            QTest::addRow("%d h", heures) << "ilvaren.frequenceHeures=" + QByteArray::number(heures) << u"auto"_s
                                          << true << heures << true << false;
        // Every other text falls back to 6: hours outside the list (2, 0, 25, -3), text that is
        // not an integer, an empty quoted string, and numbers too large for int. 4294967297 is
        // 2^32 + 1; truncated to 32 bits it would give 1, an accepted value, and the row still
        // expects 6. A written "6" simply reads as 6.
        for (const QByteArray &heures : {"2"_ba, "0"_ba, "25"_ba, "-3"_ba, "6"_ba, "douze"_ba, "12.0"_ba, "\"\""_ba,
                                        "99999999999999999999"_ba, "4294967297"_ba})
            QTest::addRow("%s h", heures.constData()) << "ilvaren.frequenceHeures=" + heures << u"auto"_s << true
                                                       << 6 << true << false;
        // Yes/no words are not booleans here. Each key keeps its default whatever the word means:
        // dock=oui stays true, notifications=no stays true, and premierLancementFait=yes stays
        // false.
        QTest::newRow("oui/non en texte") << "ilvaren.dock=oui\nilvaren.notifications=no\n"
                                             "ilvaren.premierLancementFait=yes\n"_ba
                                          << u"auto"_s << true << 6 << true << false;
        // "0" is not read as false either, so both switches keep their default of true.
        QTest::newRow("oui/non en nombre") << "ilvaren.dock=0\nilvaren.notifications=0\n"_ba << u"auto"_s << true
                                           << 6 << true << false;
        // A single code is returned as stored even when it is not one of the offered languages.
        QTest::newRow("langue quelconque") << "ilvaren.langue=it\n"_ba << u"it"_s << true << 6 << true << false;
        // QSettings parses an unquoted comma in an INI value as a string list, and a list is not
        // accepted as a language choice, so the result is "auto".
        QTest::newRow("langue en liste") << "ilvaren.langue=fr, de\n"_ba << u"auto"_s << true << 6 << true << false;
    }

    void lecture()
    {
        QFETCH(QByteArray, lignes);
        Banc banc;
        banc.ecrire(lignes);
        const auto reglages = banc.ouvrir();
        QTEST(reglages->languageChoice(), "langue");
        QTEST(reglages->montrerDansLeDock(), "dock");
        QTEST(reglages->frequenceHeures(), "heures");
        QTEST(reglages->notifications(), "notifications");
        QTEST(reglages->premierLancementFait(), "premierLancement");
    }

    void valeursNatives()
    {
        // What QSettings writes itself reads back as written.
        Banc banc;
        {
            // This QSettings is destroyed at the end of the block, which writes the file before
            // ouvrir reads it.
            QSettings stockage(banc.fichier(), QSettings::IniFormat);
            // QSettings stores the bool as "false" and the int as "24"; AppSettings has to accept
            // its own library's format.
            stockage.setValue(u"ilvaren.dock"_s, false);
            stockage.setValue(u"ilvaren.frequenceHeures"_s, 24);
        }
        const auto reglages = banc.ouvrir();
        QCOMPARE(reglages->montrerDansLeDock(), false);
        QCOMPARE(reglages->frequenceHeures(), 24);
    }

    void declaration_data()
    {
        QTest::addColumn<QByteArray>("propriete");
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QVariant>("defaut");
        QTest::addColumn<QVariant>("autre");
        QTest::addColumn<QString>("ecrit");
        QTest::addColumn<QVariant>("relu");
        for (const Declaration &d : declarations())
            QTest::newRow(d.ligne) << d.propriete << d.cle << d.defaut << d.autre << d.ecrit << d.relu;
    }

    // Read, written and notified through its property, as the screens do.
    void declaration()
    {
        QFETCH(QByteArray, propriete);
        QFETCH(QString, cle);
        QFETCH(QVariant, defaut);
        QFETCH(QVariant, autre);
        QFETCH(QString, ecrit);
        QFETCH(QVariant, relu);
        Banc banc;
        const auto reglages = banc.ouvrir();
        const QMetaObject &classe = AppSettings::staticMetaObject;
        // indexOfProperty returns -1 for an unknown name, and property(-1) is an invalid
        // QMetaProperty, so a misspelled row fails at isWritable.
        const QMetaProperty reglage = classe.property(classe.indexOfProperty(propriete.constData()));
        QVERIFY(reglage.isWritable());
        QVERIFY(reglage.hasNotifySignal());
        // The default is read before anything is written.
        QCOMPARE(reglage.read(reglages.get()), defaut);
        // Reading the default must not put the key into the file.
        QVERIFY(!banc.relire(cle).isValid());
        QSignalSpy notifie(reglages.get(), reglage.notifySignal());

        QVERIFY(reglage.write(reglages.get(), autre));
        // Exactly one notification for a real change.
        QCOMPARE(notifie.count(), 1);
        QCOMPARE(reglage.read(reglages.get()), autre);
        // relire opens its own QSettings, so the value must already be on disk right after the
        // write, with no sync from the test.
        QCOMPARE(banc.relire(cle), QVariant(ecrit));

        // The same value again: written again, not notified.
        QSettings(banc.fichier(), QSettings::IniFormat).remove(cle);
        // sync reloads the instance's QSettings from disk, so it too sees the key as gone. Without
        // this, the rewrite could be skipped as already stored.
        reglages->defaults().sync();
        QVERIFY(!banc.relire(cle).isValid());
        // The value in memory is unchanged, yet the write must store it again; the notify count
        // must stay at one.
        QVERIFY(reglage.write(reglages.get(), autre));
        QCOMPARE(notifie.count(), 1);
        QCOMPARE(banc.relire(cle), QVariant(ecrit));

        // A brand-new instance gives the value a later run reads, which is 6 for the out-of-range
        // row.
        QCOMPARE(reglage.read(banc.ouvrir().get()), relu);
    }

    // Every setting the application declares has its row above, its key and default pinned.
    void chaqueReglageDeclare()
    {
        QSet<QByteArray> attendus;
        for (const Declaration &d : declarations())
            attendus.insert(d.propriete);
        QSet<QByteArray> declares;
        const QMetaObject &classe = AppSettings::staticMetaObject;
        // propertyOffset skips the properties inherited from QObject, such as objectName. Only
        // writable properties count, so read-only AppSettings properties need no row.
        for (int i = classe.propertyOffset(); i < classe.propertyCount(); ++i) {
            if (classe.property(i).isWritable())
                declares.insert(classe.property(i).name());
        }
        // Set equality fails both for a setting without a row and for a row whose property is
        // gone.
        QCOMPARE(declares, attendus);
    }

    void optionDossier_data()
    {
        // A fixed home path makes the expansion of "~" predictable in the expected paths.
        const QString maison = u"/home/marie"_s;
        const QString option = u"-IlvarenDossier"_s;
        // The expected refusal message, which quotes the received argument as it was given.
        const auto refus = [](const QString &recu) {
            return Choix::refus(u"Ilvaren : -IlvarenDossier attend un chemin absolu (« /… » ou « ~/… »), reçu « "_s
                                + recu + u" ». Arrêt, pour ne jamais retomber sur les vraies données."_s);
        };
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Choix>("attendu");
        // With no option, the real locations are used.
        QTest::newRow("sans option") << QStringList{u"ilvaren"_s} << Choix::vraisDossiers();
        // "~" alone expands to the home path.
        QTest::newRow("maison") << QStringList{u"ilvaren"_s, option, u"~"_s} << Choix::aPart(maison);
        QTest::newRow("dans la maison") << QStringList{u"ilvaren"_s, option, u"~/Essais"_s}
                                        << Choix::aPart(u"/home/marie/Essais"_s);
        // The trailing slash after "~" is kept as typed.
        QTest::newRow("maison et barre") << QStringList{u"ilvaren"_s, option, u"~/"_s} << Choix::aPart(u"/home/marie/"_s);
        // Spaces in a path are kept as they are.
        QTest::newRow("absolu") << QStringList{u"ilvaren"_s, option, u"/tmp/x y"_s} << Choix::aPart(u"/tmp/x y"_s);
        // A relative path is refused rather than resolved against the working directory.
        QTest::newRow("relatif") << QStringList{u"ilvaren"_s, option, u"Essais"_s} << refus(u"Essais"_s);
        // Only the current user's "~" is expanded; "~name" forms are refused.
        QTest::newRow("maison d'un autre") << QStringList{u"ilvaren"_s, option, u"~autre/x"_s} << refus(u"~autre/x"_s);
        // The option as the last argument has no value, and the refusal quotes an empty text.
        QTest::newRow("dernier argument") << QStringList{u"ilvaren"_s, option} << refus(QString());
        // Only the first occurrence counts, so the second one's relative value is ignored.
        QTest::newRow("première occurrence") << QStringList{u"ilvaren"_s, option, u"/a"_s, option, u"b"_s}
                                             << Choix::aPart(u"/a"_s);
        // The argument right after the option is always taken as its value, even when it is the
        // option itself, and it is refused as not absolute.
        QTest::newRow("option pour valeur") << QStringList{u"ilvaren"_s, option, option, u"/a"_s} << refus(option);
        // The option is matched case-sensitively, so the lowercase form is ignored and the real
        // locations are used.
        QTest::newRow("casse") << QStringList{u"ilvaren"_s, u"-ilvarendossier"_s, u"x"_s} << Choix::vraisDossiers();
    }

    void optionDossier()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Choix, attendu);
        // The choice is compared by its case and its text, not as a whole Choix.
        const Choix choix = DossierDonnees::lire(arguments, u"/home/marie"_s);
        QCOMPARE(choix.cas(), attendu.cas());
        QCOMPARE(choix.texte(), attendu.texte());
    }

    void emplacements_data()
    {
        QTest::addColumn<std::optional<QString>>("force");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<Chemins>("attendus");
        // A forced folder receives all three files directly, and the XDG variable is ignored.
        QTest::newRow("dossier à part") << std::optional(u"/tmp/essai"_s) << QStringList{u"XDG_DATA_HOME=/d"_s}
                                        << Chemins{u"/tmp/essai/etat.json"_s, u"/tmp/essai/cask.json"_s,
                                                   u"/tmp/essai/Ilvaren.log"_s};
        // Each file follows its own XDG variable: state data under XDG_DATA_HOME, cask data under
        // XDG_CACHE_HOME, and the log under XDG_STATE_HOME. The cache subfolder has a different
        // name from the other two.
        QTest::newRow("XDG") << std::optional<QString>()
                             << QStringList{u"XDG_DATA_HOME=/d"_s, u"XDG_CACHE_HOME=/c"_s, u"XDG_STATE_HOME=/s"_s}
                             << Chemins{u"/d/Ilvaren/etat.json"_s, u"/c/com.oranthe.ilvaren/cask.json"_s,
                                        u"/s/Ilvaren/Ilvaren.log"_s};
        // The XDG Base Directory rules ignore a relative path, so all three fall back to the
        // defaults under the home: .local/share, .cache and .local/state.
        QTest::newRow("défauts XDG") << std::optional<QString>() << QStringList{u"XDG_CACHE_HOME=relatif"_s}
                                     << Chemins{u"/home/marie/.local/share/Ilvaren/etat.json"_s,
                                                u"/home/marie/.cache/com.oranthe.ilvaren/cask.json"_s,
                                                u"/home/marie/.local/state/Ilvaren/Ilvaren.log"_s};
    }

    void emplacements()
    {
        QFETCH(std::optional<QString>, force);
        QFETCH(QStringList, variables);
        QFETCH(Chemins, attendus);
        // The environment starts empty, so only the listed variables are seen, not the test
        // process's own.
        QProcessEnvironment environnement;
        for (const QString &variable : variables)
            environnement.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        QCOMPARE(DossierDonnees::chemins(force, u"/home/marie"_s, environnement), attendus);
    }

    void processusDeTest()
    {
        // No option in a test's command line: the real locations, here under the private home.
        QVERIFY(!DossierDonnees::aPart());
        // The home of the test process lies under the temporary root of the test support, so even
        // the real locations stay inside it.
        const Chemins chemins = DossierDonnees::chemins(DossierDonnees::force(), QDir::homePath());
        QVERIFY(chemins.etat.startsWith(Tessolin::Tests::racineTemporaire()));
        // The settings that the application's owner makes for a run of this process.
        QVERIFY(Composition::Options::reelles(ModeLancement::deTest()).reglages()->fileName().startsWith(Tessolin::Tests::racineTemporaire()));
    }

    void suiteAPart()
    {
        // The two stores must differ only in file name and share one folder.
        const auto suite = DossierDonnees::reglages(true);
        const auto normaux = DossierDonnees::reglages(false);
        QCOMPARE(QFileInfo(suite->fileName()).fileName(), u"com.oranthe.ilvaren.essai.ini"_s);
        QCOMPARE(QFileInfo(normaux->fileName()).fileName(), u"ilvaren.ini"_s);
        QCOMPARE(QFileInfo(suite->fileName()).dir(), QFileInfo(normaux->fileName()).dir());

        // A write through the suite goes to the suite's file only.
        AppSettings reglages(DossierDonnees::reglages(true));
        reglages.setFrequenceHeures(24);
        // The value is read back as the text "24", as QSettings stores an int in an INI file.
        QCOMPARE(QSettings(suite->fileName(), QSettings::IniFormat).value(u"ilvaren.frequenceHeures"_s), u"24"_s);
        QVERIFY(!QSettings(normaux->fileName(), QSettings::IniFormat).contains(u"ilvaren.frequenceHeures"_s));
        // The suite file sits in the same folder as the normal settings, so it is cleared so that
        // later runs start without this value.
        QSettings(suite->fileName(), QSettings::IniFormat).clear();
    }

    void suiteRefusee()
    {
        QTemporaryDir dossier;
        // An empty file is created where the suite's folder should be. QSettings then cannot
        // create the settings file beneath it.
        QFile bouchon(dossier.filePath(u"oranthe"_s));
        QVERIFY(bouchon.open(QIODevice::WriteOnly));
        bouchon.close();
        // Its folder is a file: the suite cannot be written.
        const QSettings suite(dossier.filePath(u"oranthe/com.oranthe.ilvaren.essai.ini"_s), QSettings::IniFormat);
        // refusSuite returns the stop message for a store that cannot be written, and nullopt for
        // one that can. The usable file does not need to exist yet.
        QCOMPARE(DossierDonnees::refusSuite(suite),
                 u"Ilvaren : macOS refuse la suite de réglages « com.oranthe.ilvaren.essai ». "
                 "Arrêt, pour ne jamais retomber sur les vrais réglages."_s);
        const QSettings utilisable(dossier.filePath(u"suite.ini"_s), QSettings::IniFormat);
        QCOMPARE(DossierDonnees::refusSuite(utilisable), std::nullopt);
    }

    void optionRefuseeArreteLeProcessus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("recu");
        QTest::newRow("relatif") << QStringList{u"-IlvarenDossier"_s, u"Essais"_s} << u"Essais"_s;
        QTest::newRow("sans valeur") << QStringList{u"-IlvarenDossier"_s} << QString();
    }

    void optionRefuseeArreteLeProcessus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recu);
        // The contents of the test root are captured before the run, so the final comparison
        // catches any file or folder the process creates.
        const QString racine = Tessolin::Tests::racineTemporaire();
        const QStringList avant = contenu(racine);

        QProcess ilvaren;
        // The executable path is given at build time.
        ilvaren.start(QStringLiteral(ILVAREN_EXECUTABLE), arguments);
        // 20 s is the limit on waiting for the process to exit; a process still running after it
        // fails the test.
        QVERIFY(ilvaren.waitForFinished(20000));
        QCOMPARE(ilvaren.exitStatus(), QProcess::NormalExit);
        // The process must exit on its own, with this code, rather than crash or be killed.
        QCOMPARE(ilvaren.exitCode(), 64);
        // The standard error output must be exactly the refusal message and one newline.
        QCOMPARE(QString::fromUtf8(ilvaren.readAllStandardError()),
                 u"Ilvaren : -IlvarenDossier attend un chemin absolu (« /… » ou « ~/… »), reçu « "_s + recu
                     + u" ». Arrêt, pour ne jamais retomber sur les vraies données.\n"_s);
        // Nothing may be printed on standard output.
        QCOMPARE(ilvaren.readAllStandardOutput(), QByteArray());
        // Not a setting, not a data file, not even the runtime folder.
        QCOMPARE(contenu(racine), avant);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order, each
// _data slot feeding its test. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestReglages)
#include "tst_reglages.moc"
