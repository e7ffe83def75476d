/*
 * Checks Emplacement::dansApplications, which takes an executable path and a home folder. The rows
 * expect true only for a file directly in ~/.local/bin, /usr/bin or /usr/local/bin, reached by any
 * path that resolves there. initTestCase builds the folders and links these rows go through. The
 * rows write ~ for the home, and the test expands it before each call.
 */
#include "Emplacement.h"
#include "SupportTests.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

class TestEmplacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString maison = QDir::homePath();
        // Everything below is created under the home folder, so the home must lie inside the
        // temporary test root before anything is written.
        QVERIFY(maison.startsWith(Tessolin::Tests::racineTemporaire()));
        QVERIFY(QDir().mkpath(maison + u"/.local/bin/sous"_s));
        // Two links for the link rows: one back into ~/.local/bin, one out to /usr/bin; both are
        // expected to count once resolved.
        QVERIFY(QFile::link(maison + u"/.local/bin"_s, maison + u"/lien"_s));
        QVERIFY(QFile::link(u"/usr/bin"_s, maison + u"/vers-usr-bin"_s));
    }

    void dansApplications_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("maison");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("bin de l'utilisateur") << u"~/.local/bin/ilvaren"_s << u"~"_s << true;
        QTest::newRow("sous-dossier") << u"~/.local/bin/sous/ilvaren"_s << u"~"_s << false;
        QTest::newRow("remontée") << u"~/.local/bin/sous/../ilvaren"_s << u"~"_s << true;
        QTest::newRow("lien vers le bin de l'utilisateur") << u"~/lien/ilvaren"_s << u"~"_s << true;
        QTest::newRow("lien vers /usr/bin") << u"~/vers-usr-bin/ilvaren"_s << u"~"_s << true;
        QTest::newRow("/usr/bin") << u"/usr/bin/ilvaren"_s << u"~"_s << true;
        QTest::newRow("/usr/local/bin") << u"/usr/local/bin/ilvaren"_s << u"~"_s << true;
        QTest::newRow("/usr/lib") << u"/usr/lib/ilvaren"_s << u"~"_s << false;
        QTest::newRow("dossier de construction") << QStringLiteral(ILVAREN_EXECUTABLE) << u"~"_s << false;
        QTest::newRow("relatif") << u".local/bin/ilvaren"_s << u"~"_s << false;
        QTest::newRow("vide") << QString() << QString() << false;
        QTest::newRow("sans maison") << u"~/.local/bin/ilvaren"_s << QString() << false;
        QTest::newRow("maison introuvable") << u"~/.local/bin/ilvaren"_s << u"/introuvable"_s << false;
        QTest::newRow("deux chemins introuvables") << u"/introuvable/.local/bin/ilvaren"_s << u"/introuvable"_s
                                                   << false;
    }

    void dansApplications()
    {
        QFETCH(QString, executable);
        QFETCH(QString, maison);
        const auto deplier = [](QString chemin) {
            // Only a leading ~ is replaced, so "~" becomes the home itself and an empty string
            // stays empty for the rows about missing values.
            return chemin.startsWith(u'~') ? chemin.replace(0, 1, QDir::homePath()) : chemin;
        };
        QTEST(Emplacement::dansApplications(deplier(executable), deplier(maison)), "attendu");
    }

    void ceProcessus()
    {
        // The test runs from the build tree.
        QVERIFY(!Emplacement::dansApplications());
        // No ilvaren file is ever created, so this true answer, like the first data row's, rests
        // on the path alone.
        QVERIFY(Emplacement::dansApplications(QDir::homePath() + u"/.local/bin/ilvaren"_s, QDir::homePath()));
    }
};

QTEST_MAIN(TestEmplacement)
#include "tst_emplacement.moc"
