/*
 * Tests the workspace functions of Plateforme. applicationsEnCours walks a fake /proc tree built
 * inside a temporary folder; it maps each numeric entry's exe link to the outermost .app bundle
 * holding it and reads that bundle's CFBundleIdentifier. argumentsOuverture passes an address
 * through as a single argument only when it has a scheme and no space, control or non-ASCII
 * character. adresseFichier turns a bundle path into an address that goes back to the same path.
 * Under test, ouvrir and activer do nothing, which the call counters show.
 */
#include "Plateforme/EspaceDeTravail.h"
#include "Plateforme/ListePropriete.h"

#include "FichiersDeTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Plateforme::AppEnCours;

namespace {

bool paquet(const QString &chemin, const QString &identifiant)
{
    // A minimal XML Info.plist holding only the bundle identifier, written at Contents/Info.plist.
    const QByteArray plist = Plateforme::ecrirePropriete(
        QVariantMap{{u"CFBundleIdentifier"_s, identifiant}}, Plateforme::FormatPropriete::xml);
    return Tests::ecrireFichier(chemin + u"/Contents/Info.plist"_s, plist);
}

// A process entry of the fake /proc tree, with its executable link.
bool processus(const QString &proc, qint64 pid, const QString &executable)
{
    const QString dossier = proc + u'/' + QString::number(pid);
    // exe is a symlink to the executable path, as in a real /proc/<pid>/exe.
    return QDir().mkpath(dossier) && QFile::link(executable, dossier + u"/exe"_s);
}

} // namespace

class TestEspaceDeTravail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applicationsEnCours()
    {
        QTemporaryDir racine;
        QVERIFY(racine.isValid());
        const QString apps = racine.filePath(u"Applications"_s);
        const QString proc = racine.filePath(u"proc"_s);
        const QString editeur = apps + u"/Éditeur.app"_s;
        QVERIFY(paquet(editeur, u"org.exemple.editeur"_s));
        QVERIFY(Tests::ecrireFichier(editeur + u"/Contents/MacOS/Éditeur"_s, "#!"));
        // Aide sits inside Éditeur's Frameworks folder; pid 7 is expected to report Éditeur's path
        // and identifier, so the outermost bundle wins over the nested one.
        const QString aide = editeur + u"/Contents/Frameworks/Aide.app"_s;
        QVERIFY(paquet(aide, u"org.exemple.editeur.aide"_s));
        QVERIFY(Tests::ecrireFichier(aide + u"/Contents/MacOS/Aide"_s, "#!"));
        const QString muet = apps + u"/Outils/Muet.app"_s;
        // Muet has no Info.plist and MalLu has a broken one; both are still listed, each with an
        // empty identifier.
        QVERIFY(Tests::ecrireFichier(muet + u"/Contents/MacOS/Muet"_s, "#!"));
        const QString malLu = apps + u"/MalLu.app"_s;
        QVERIFY(Tests::ecrireFichier(malLu + u"/Contents/Info.plist"_s, "<plist><dict><key>"));
        QVERIFY(Tests::ecrireFichier(malLu + u"/Contents/MacOS/MalLu"_s, "#!"));
        // Executables outside any bundle, a file named like a bundle (Seul.app), and a relative
        // link (pid 10) are all expected to be left out.
        QVERIFY(Tests::ecrireFichier(racine.filePath(u"bin/outil"_s), "#!"));
        QVERIFY(Tests::ecrireFichier(apps + u"/Seul.app"_s, "#!"));

        QVERIFY(processus(proc, 120, editeur + u"/Contents/MacOS/Éditeur"_s));
        QVERIFY(processus(proc, 7, aide + u"/Contents/MacOS/Aide"_s));
        QVERIFY(processus(proc, 3000, muet + u"/Contents/MacOS/Muet"_s));
        QVERIFY(processus(proc, 45, malLu + u"/Contents/MacOS/MalLu"_s));
        QVERIFY(processus(proc, 8, racine.filePath(u"bin/outil"_s)));
        QVERIFY(processus(proc, 9, apps + u"/Seul.app"_s));
        QVERIFY(processus(proc, 10, u"Relatif.app/Contents/MacOS/x"_s));
        // Entries that must be skipped: 11 has no exe, 12's exe is a regular file, "self" is a
        // link that would count pid 120 twice, and "1x2" is not a number.
        QVERIFY(QDir().mkpath(proc + u"/11"_s));
        QVERIFY(Tests::ecrireFichier(proc + u"/12/exe"_s, "pas un lien"));
        QVERIFY(QFile::link(proc + u"/120"_s, proc + u"/self"_s));
        QVERIFY(QDir().mkpath(proc + u"/1x2"_s));

        // Ordered by pid as a number, 7, 45, 120, 3000; sorted as text they would come out 120,
        // 3000, 45, 7.
        const QList<AppEnCours> attendu{
            {7, editeur, u"org.exemple.editeur"_s},
            {45, malLu, QString()},
            {120, editeur, u"org.exemple.editeur"_s},
            {3000, muet, QString()},
        };
        QCOMPARE(Plateforme::applicationsEnCours(proc), attendu);
        // A missing proc root gives an empty list, not an error.
        QVERIFY(Plateforme::applicationsEnCours(racine.filePath(u"absent"_s)).isEmpty());
    }

    // Addresses reach the opener exactly as written: custom schemes keep the case of what
    // stands where a host would.
    void argumentsOuverture_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("acceptee");
        QTest::newRow("page Mises à jour") << u"macappstore://showUpdatesPage"_s << true;
        // The host keeps its capitals; normalizing it would lower-case "Apps.Apple.com", and the
        // row would fail.
        QTest::newRow("page d'une app") << u"macappstore://Apps.Apple.com/app/id497799835"_s << true;
        QTest::newRow("réglages") << u"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension"
                                     "?Privacy_AppBundles"_s
                                  << true;
        QTest::newRow("web") << u"https://Exemple.com/Page?a=B%20c"_s << true;
        QTest::newRow("espace") << u"https://127.0.0.1/a?b=c d"_s << false;
        QTest::newRow("saut de ligne") << u"macappstore://a\nb"_s << false;
        QTest::newRow("hors ASCII") << u"macappstore://é"_s << false;
        // Text without a scheme is refused, so option-like text such as "--help" never reaches the
        // opener as an argument.
        QTest::newRow("sans schéma") << u"--help"_s << false;
        QTest::newRow("chemin") << u"/Applications/A.app"_s << false;
        QTest::newRow("vide") << QString() << false;
    }

    void argumentsOuverture()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, acceptee);
        // Accepted means a list of exactly one argument equal to the input; refused means nullopt.
        const std::optional<QStringList> attendus = acceptee ? std::optional(QStringList{adresse}) : std::nullopt;
        QCOMPARE(Plateforme::argumentsOuverture(adresse), attendus);
    }

    // A bundle's address gives its path back byte for byte.
    void adresseFichier_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::newRow("simple") << u"/Applications/Safari.app"_s;
        // Space, '#', '?', '%', '&', '=' and '+' must all be escaped in the address, and a literal
        // "%20" in the path must not come back as a space.
        QTest::newRow("espaces et signes") << u"/Applications/A b#c?d%20&e=f+g.app"_s;
        QTest::newRow("accents") << u"/Users/é/Applications/Übersicht.app"_s;
        QTest::newRow("capitales") << u"/Applications/MonApp.app"_s;
    }

    void adresseFichier()
    {
        QFETCH(QString, chemin);
        const QString adresse = Plateforme::adresseFichier(chemin);
        QCOMPARE(Plateforme::argumentsOuverture(adresse), std::optional(QStringList{adresse}));
        // Parsing in StrictMode fails on any character left unescaped that StrictMode refuses, and
        // toLocalFile must then give the exact path back.
        QCOMPARE(QUrl(adresse, QUrl::StrictMode).toLocalFile(), chemin);
    }

    void aucunEffetSousTest()
    {
        Plateforme::ouvrir(u"https://127.0.0.1/"_s);
        Plateforme::ouvrir(Plateforme::adresseFichier(u"/Applications/A.app"_s));
        Plateforme::activer(AppEnCours{1, u"/Applications/A.app"_s, u"org.exemple.a"_s});
        // Both counters stay at zero: under test, none of the three calls above reaches the
        // system.
        QCOMPARE(Plateforme::appelsOuvrir(), 0);
        QCOMPARE(Plateforme::appelsActiver(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEspaceDeTravail)
#include "tst_espacedetravail.moc"
