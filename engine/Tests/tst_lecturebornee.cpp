/*
 * Checks the bounded reads of Plateforme. lireFichierBorne and lireFichierEnBloc must return the
 * whole content of a regular file no larger than the bound, and nothing for a larger file. Both
 * must refuse pipes, directories and missing paths, and symbolic links when Liens::refuser is
 * passed. cheminResolu is compared with the C library's realpath on a small tree of files,
 * relative links, a dangling link, a loop and a pipe, built fresh for each data row.
 */
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "Plateforme/Fichiers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Plateforme::Liens;

class TestLectureBornee : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tailles_data()
    {
        // Each row gives the file size, the bound passed to both readers, and whether a read is
        // expected to succeed.
        QTest::addColumn<qsizetype>("taille");
        QTest::addColumn<qint64>("borne");
        QTest::addColumn<bool>("lu");
        QTest::newRow("vide") << qsizetype(0) << qint64(10) << true;
        // The bound is inclusive: 10 bytes against a bound of 10 read, and only the 11-byte file
        // fails.
        QTest::newRow("juste à la borne") << qsizetype(10) << qint64(10) << true;
        QTest::newRow("un octet de trop") << qsizetype(11) << qint64(10) << false;
        // 300,000 bytes under a bound of 1 << 20 = 1,048,576, and 3 << 20 = 3,145,728 bytes under
        // 8 << 20 = 8,388,608; both must come back whole.
        QTest::newRow("plusieurs lectures") << qsizetype(300000) << qint64(1 << 20) << true;
        QTest::newRow("en grandes pages") << qsizetype(3 << 20) << qint64(8 << 20) << true;
    }

    void tailles()
    {
        QFETCH(qsizetype, taille);
        QFETCH(qint64, borne);
        QFETCH(bool, lu);
        QTemporaryDir dossier;
        // Each byte is i * 7 cut to 8 bits, so the content varies and a read that shifted or
        // dropped bytes would not compare equal.
        QByteArray octets(taille, Qt::Uninitialized);
        for (qsizetype i = 0; i < taille; ++i)
            octets[i] = static_cast<char>(i * 7);
        const QString chemin = dossier.filePath(u"f"_s);
        QVERIFY(Tests::ecrireFichier(chemin, octets));
        // Both readers take the same bound and must agree on the outcome; the block reader's
        // content is compared through vue().
        const auto contenu = Plateforme::lireFichierBorne(chemin, borne);
        QCOMPARE(contenu.has_value(), lu);
        if (lu)
            QCOMPARE(*contenu, octets);
        const auto enBloc = Plateforme::lireFichierEnBloc(chemin, borne);
        QCOMPARE(enBloc.has_value(), lu);
        if (lu)
            QVERIFY(enBloc->vue() == octets);
    }

    // Files of the kernel announce no size: everything is read, up to the bound.
    void tailleNonAnnoncee()
    {
        const auto etat = Plateforme::lireFichierBorne(u"/proc/self/status"_s, 1 << 20);
        QVERIFY(etat);
        QVERIFY(etat->startsWith("Name:"));
        // A bound of 8 is shorter than the status text, so the read must give nothing even though
        // the kernel reports no size in advance.
        QCOMPARE(Plateforme::lireFichierBorne(u"/proc/self/status"_s, 8), std::nullopt);
        const auto enBloc = Plateforme::lireFichierEnBloc(u"/proc/self/status"_s, 1 << 20);
        QVERIFY(enBloc && enBloc->vue().startsWith("Name:"));
        QVERIFY(!Plateforme::lireFichierEnBloc(u"/proc/self/status"_s, 8));
    }

    void pasUnFichierOrdinaire()
    {
        QTemporaryDir dossier;
        const QString tube = dossier.filePath(u"tube"_s);
        // mkfifo takes the path in the local 8-bit encoding and must return 0 before the pipe can
        // be tested.
        QCOMPARE(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
        // The test can only finish if reading the pipe does not wait for a writer.
        QCOMPARE(Plateforme::lireFichierBorne(tube, 100), std::nullopt);
        QCOMPARE(Plateforme::lireFichierBorne(dossier.path(), 100), std::nullopt);
        QCOMPARE(Plateforme::lireFichierBorne(dossier.filePath(u"absent"_s), 100), std::nullopt);

        const QString vrai = dossier.filePath(u"vrai"_s);
        const QString lien = dossier.filePath(u"lien"_s);
        QVERIFY(Tests::ecrireFichier(vrai, "x"));
        QVERIFY(QFile::link(vrai, lien));
        // By default the link is followed and the target's content returned; Liens::refuser makes
        // the same path give nothing.
        QCOMPARE(Plateforme::lireFichierBorne(lien, 100), std::optional(QByteArray("x")));
        QCOMPARE(Plateforme::lireFichierBorne(lien, 100, Liens::refuser), std::nullopt);

        for (const QString &refuse : {tube, dossier.path(), dossier.filePath(u"absent"_s)})
            QVERIFY(!Plateforme::lireFichierEnBloc(refuse, 100));
        QVERIFY(Plateforme::lireFichierEnBloc(lien, 100)->vue() == "x");
        QVERIFY(!Plateforme::lireFichierEnBloc(lien, 100, Liens::refuser));
    }

    // Every link resolved, as realpath resolves them; nothing where the path leads nowhere.
    void cheminResolu_data()
    {
        QTest::addColumn<QString>("relatif");
        QTest::newRow("dossier") << u"vrai"_s;
        QTest::newRow("fichier") << u"vrai/f"_s;
        // realpath resolves lienDossier to vrai/sous before applying .., which leads back to vrai;
        // so the path is d/vrai/vrai/f, which does not exist, and the expected answer is nothing,
        // where collapsing .. as text would have found d/vrai/f.
        QTest::newRow("lien vers un dossier, puis .. ") << u"lienDossier/../vrai/f"_s;
        QTest::newRow("lien relatif en chaîne") << u"chaine"_s;
        QTest::newRow("lien pendant") << u"pendant"_s;
        QTest::newRow("boucle") << u"boucle"_s;
        QTest::newRow("absent") << u"absent/f"_s;
        // The pipe exists, so realpath resolves it like any file; the kind of file plays no part
        // in resolving a path.
        QTest::newRow("tube") << u"tube"_s;
    }

    void cheminResolu()
    {
        QFETCH(QString, relatif);
        QTemporaryDir dossier;
        const QString d = dossier.path();
        // ecrireFichier must also create the vrai directory, since nothing creates it before this
        // line.
        QVERIFY(Tests::ecrireFichier(d + u"/vrai/f"_s, "x"));
        QVERIFY(QDir().mkpath(d + u"/vrai/sous"_s));
        // Link targets are relative to the directory holding the link: lienDossier leads to
        // vrai/sous, chaine to lienDossier, pendant to a name that does not exist, and boucle to
        // itself.
        QCOMPARE(::symlink("vrai/sous", QFile::encodeName(d + u"/lienDossier"_s).constData()), 0);
        QCOMPARE(::symlink("lienDossier", QFile::encodeName(d + u"/chaine"_s).constData()), 0);
        QCOMPARE(::symlink("parti", QFile::encodeName(d + u"/pendant"_s).constData()), 0);
        QCOMPARE(::symlink("boucle", QFile::encodeName(d + u"/boucle"_s).constData()), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(d + u"/tube"_s).constData(), 0600), 0);

        const QString chemin = d + u'/' + relatif;
        // With a null buffer realpath allocates its result, which is freed with std::free once
        // decoded; a null return, as for a loop or a missing target, is expected as nullopt.
        char *resolu = ::realpath(QFile::encodeName(chemin).constData(), nullptr);
        const std::optional<QString> attendu = resolu ? std::optional(QFile::decodeName(resolu)) : std::nullopt;
        std::free(resolu);
        QCOMPARE(Plateforme::cheminResolu(chemin), attendu);
    }
};

QTEST_GUILESS_MAIN(TestLectureBornee)
#include "tst_lecturebornee.moc"
