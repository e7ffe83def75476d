/*
 * Tests that Plateforme::ecrireFichierAtomique and Plateforme::remplacerFichier leave the target
 * holding the new bytes and its folder holding nothing else the save created. Each row of remplace
 * prepares the folder in a way an interrupted save could have left it, then saves twice in a row.
 * The other tests cover leftovers that killed saves left under names of their own, names close to
 * the NAME_MAX byte limit, permissions kept across a replace, a folder at the target path, and the
 * EchecEcriture report of a failed save, with its step and errno.
 */
#include "Plateforme/EcritureAtomique.h"

#include "FichiersDeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <climits>
#include <sys/file.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tests::ecrireFichier;
using Tests::lireFichier;

namespace {

// Prepares the folder of the file about to be saved.
using Preparation = std::function<bool(const QString &dossier, const QString &cible)>;

// Lists hidden and system entries too, so dot-prefixed leftovers such as ".etat.json.tmp" show up
// in comparisons; sorted by name, so the expected lists must be written in that order ('.' sorts
// before 'e').
QStringList entrees(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

} // namespace

// Registers the std::function alias so QTest can carry it in a data column.
Q_DECLARE_METATYPE(Preparation)

class TestEcritureAtomique : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remplace_data()
    {
        QTest::addColumn<Preparation>("preparation");
        QTest::addColumn<QStringList>("restent");
        // Nothing is prepared, so the folder "Ilvaren" does not exist yet and the save has to
        // create it.
        QTest::newRow("fichier neuf, dossier à créer")
            << Preparation([](const QString &, const QString &) { return true; }) << QStringList{u"etat.json"_s};
        QTest::newRow("fichier existant") << Preparation([](const QString &, const QString &cible) {
            return ecrireFichier(cible, "ancien");
        }) << QStringList{u"etat.json"_s};
        // A complete copy sits at the fixed temporary name; since only etat.json may remain, the
        // save has to replace or remove it.
        QTest::newRow("reste d'une sauvegarde tuée") << Preparation([](const QString &, const QString &cible) {
            return ecrireFichier(cible, "ancien")
                && ecrireFichier(Plateforme::cheminTemporaire(cible), "copie complète");
        }) << QStringList{u"etat.json"_s};
        QTest::newRow("reste qui est un lien") << Preparation([](const QString &dossier, const QString &cible) {
            return ecrireFichier(dossier + u"/ailleurs"_s, "intact")
                && QFile::link(dossier + u"/ailleurs"_s, Plateforme::cheminTemporaire(cible));
        }) << QStringList{u"ailleurs"_s, u"etat.json"_s};
        QTest::newRow("reste qui est un dossier vide") << Preparation([](const QString &, const QString &cible) {
            return ecrireFichier(cible, "ancien") && QDir().mkpath(Plateforme::cheminTemporaire(cible));
        }) << QStringList{u"etat.json"_s};
        // What cannot be removed stays, and the save goes by another name.
        QTest::newRow("dossier plein au nom temporaire") << Preparation([](const QString &, const QString &cible) {
            return ecrireFichier(cible, "ancien")
                && ecrireFichier(Plateforme::cheminTemporaire(cible) + u"/dedans"_s, "intact");
        }) << QStringList{u".etat.json.tmp"_s, u"etat.json"_s};
        QTest::newRow("lien vers le fichier") << Preparation([](const QString &dossier, const QString &cible) {
            return ecrireFichier(dossier + u"/vrai.json"_s, "ancien") && QFile::link(dossier + u"/vrai.json"_s, cible);
        }) << QStringList{u"etat.json"_s, u"vrai.json"_s};
    }

    // Whatever an interrupted save left, a save leaves the file and nothing else.
    void remplace()
    {
        QFETCH(Preparation, preparation);
        QFETCH(QStringList, restent);
        QTemporaryDir racine;
        // A subfolder of the temporary root that no row creates unless its preparation writes into
        // it.
        const QString dossier = racine.filePath(u"Ilvaren"_s);
        const QString cible = dossier + u"/etat.json"_s;
        QVERIFY(preparation(dossier, cible));
        // Recorded before the save, because the save must keep whether the target is a link.
        const bool lien = QFileInfo(cible).isSymLink();

        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "nouveau"));
        QCOMPARE(lireFichier(cible), "nouveau");
        QCOMPARE(QFileInfo(cible).isSymLink(), lien);
        QCOMPARE(entrees(dossier), restent);
        if (restent.contains(u"ailleurs"_s))
            QCOMPARE(lireFichier(dossier + u"/ailleurs"_s), "intact");
        // Only the "dossier plein" row leaves this name: its folder is not empty, and the file
        // inside must survive both saves.
        if (restent.contains(u".etat.json.tmp"_s))
            QCOMPARE(lireFichier(Plateforme::cheminTemporaire(cible) + u"/dedans"_s), "intact");

        // And again, with the same obstacles in place.
        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "encore"));
        QCOMPARE(lireFichier(cible), "encore");
        QCOMPARE(entrees(dossier), restent);
    }

    // What saves under a name of their own left when they were killed goes with the next save of
    // the same file; what is not such a leftover stays, and so does the copy of a save under way.
    void restesDeSauvegardesTuees()
    {
        QTemporaryDir racine;
        const QString dossier = racine.path();
        const QString cible = dossier + u"/etat.json"_s;
        // restes match the leftover pattern: ".etat.json.", then hex digits, then ".tmp". autres
        // differ by one rule each: a ".bak" after ".tmp", non-hex "xyz", 17 digits where a
        // 16-digit name does match, another file's name, or no leading dot. All of them must
        // survive.
        const QStringList restes{u".etat.json.1a2b3c4d5e6f7081.tmp"_s, u".etat.json.ff.tmp"_s};
        const QStringList autres{u".etat.json.tmp.bak"_s, u".etat.json.xyz.tmp"_s, u".etat.json.12345678901234567.tmp"_s,
                                 u".autre.json.1234.tmp"_s, u"etat.json.1234.tmp"_s};
        for (const QString &nom : restes + autres)
            QVERIFY(ecrireFichier(dossier + u'/' + nom, "reste"));
        QVERIFY(QDir().mkpath(dossier + u"/.etat.json.abc.tmp/dedans"_s));
        QVERIFY(QFile::link(dossier + u"/.autre.json.1234.tmp"_s, dossier + u"/.etat.json.abcd.tmp"_s));
        // A save under way: its copy is locked.
        const QString enCours = dossier + u"/.etat.json.5678.tmp"_s;
        QVERIFY(ecrireFichier(enCours, "en cours"));
        QFile verrouille(enCours);
        QVERIFY(verrouille.open(QIODevice::ReadOnly));
        // An exclusive non-blocking flock marks this copy as belonging to a save still running.
        // The file must stay open until the save is done, because closing the descriptor releases
        // the lock.
        QCOMPARE(::flock(verrouille.handle(), LOCK_EX | LOCK_NB), 0);

        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "nouveau"));
        QCOMPARE(lireFichier(cible), "nouveau");
        // What survives: every non-matching name, the locked copy, the folder, the link and the
        // target. Only the two restes are gone.
        QStringList attendus = autres + QStringList{u".etat.json.5678.tmp"_s, u".etat.json.abc.tmp"_s,
                                                   u".etat.json.abcd.tmp"_s, u"etat.json"_s};
        // Both lists are sorted, since the comparison must not depend on the order in which
        // entries are listed.
        attendus.sort();
        QStringList trouves = entrees(dossier);
        trouves.sort();
        QCOMPARE(trouves, attendus);
        QCOMPARE(lireFichier(dossier + u"/.autre.json.1234.tmp"_s), "reste");
    }

    // A name as long as the file system takes still saves, by shorter temporary names; two long
    // names that start alike keep temporary names of their own.
    void nomsLongs_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("nomTemporairePris");
        for (const int taille : {250, 251, 255}) {
            // The name has exactly taille bytes: taille - 5 letters 'n' plus the 5 bytes of
            // ".json". For 250 that is 245 + 5.
            const QString nom = QString(taille - 5, u'n') + u".json"_s;
            QTest::addRow("%d octets", taille) << nom << false;
            QTest::addRow("%d octets, nom temporaire pris", taille) << nom << true;
        }
        // 127 two-byte characters: the temporary name is not cut inside one.
        QTest::newRow("254 octets en caractères de deux") << QString(127, u'é') << false;
        // 127 characters of two UTF-8 bytes each come to 254 bytes.
        QTest::newRow("254 octets en caractères de deux, nom temporaire pris") << QString(127, u'é') << true;
    }

    void nomsLongs()
    {
        QFETCH(QString, nom);
        QFETCH(bool, nomTemporairePris);
        QTemporaryDir racine;
        const QString cible = racine.filePath(nom);
        const QString temporaire = Plateforme::cheminTemporaire(cible);
        // The temporary name, once encoded, must fit in NAME_MAX bytes, so for these names it is
        // shorter than the target's name plus any prefix and suffix.
        QVERIFY(QFileInfo(temporaire).fileName().toUtf8().size() <= NAME_MAX);
        // Cutting through a two-byte character would decode as U+FFFD.
        QVERIFY(!temporaire.contains(QChar::ReplacementCharacter));
        // Two targets that differ only in their last character must still get different temporary
        // names, even when shortening drops that character.
        QVERIFY(temporaire != Plateforme::cheminTemporaire(racine.filePath(nom.chopped(1) + u'x')));
        QStringList restent{nom};
        if (nomTemporairePris) {
            // A non-empty folder at the temporary name cannot be removed, so the save has to use
            // another name, and the folder stays listed.
            QVERIFY(ecrireFichier(temporaire + u"/dedans"_s, "intact"));
            restent.append(QFileInfo(temporaire).fileName());
            restent.sort();
        }

        // remplacerFichier returns nullopt on success and an EchecEcriture otherwise. The two
        // calls check that the fallback name works more than once.
        QCOMPARE(Plateforme::remplacerFichier(cible, "premier"), std::nullopt);
        QCOMPARE(Plateforme::remplacerFichier(cible, "second"), std::nullopt);
        QCOMPARE(lireFichier(cible), "second");
        QStringList trouves = entrees(racine.path());
        trouves.sort();
        QCOMPARE(trouves, restent);
    }

    void gardeLesDroits()
    {
        QTemporaryDir racine;
        const QString cible = racine.filePath(u"reglages.plist"_s);
        QVERIFY(ecrireFichier(cible, "ancien"));
        const QByteArray nom = QFile::encodeName(cible);
        // Mode 0640 is set on the old file before the save and must be carried over to the
        // replacing file.
        QCOMPARE(::chmod(nom.constData(), 0640), 0);
        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "nouveau"));
        struct stat infos {};
        QCOMPARE(::stat(nom.constData(), &infos), 0);
        // Masking with 07777 compares the permission bits together with setuid, setgid and sticky,
        // leaving out the file type.
        QCOMPARE(infos.st_mode & 07777, mode_t(0640));
    }

    void dossierALaPlace()
    {
        QTemporaryDir racine;
        const QString cible = racine.filePath(u"cask.json"_s);
        QVERIFY(QDir().mkpath(cible));
        // A folder at the target path makes the save fail. The folder must remain, and no
        // temporary file may be left beside it.
        QVERIFY(!Plateforme::ecrireFichierAtomique(cible, "x"));
        QVERIFY(QFileInfo(cible).isDir());
        QCOMPARE(entrees(racine.path()), QStringList{u"cask.json"_s});
    }

    // A failed save says which step failed and why, in words the journal can carry.
    void echecs()
    {
        using Etape = Plateforme::EchecEcriture::Etape;
        QTemporaryDir racine;
        const QString dossier = racine.filePath(u"cask.json"_s);
        QVERIFY(QDir().mkpath(dossier));
        const auto dossierALaPlace = Plateforme::remplacerFichier(dossier, "x");
        // Opening the target fails with EISDIR, reported at step fichier.
        QCOMPARE(dossierALaPlace, (Plateforme::EchecEcriture{Etape::fichier, EISDIR}));
        QCOMPARE(dossierALaPlace->texte(), u"un dossier porte ce nom (fichier)"_s);

        const QString obstacle = racine.filePath(u"obstacle"_s);
        QVERIFY(ecrireFichier(obstacle, "x"));
        const auto fichierSurLeChemin = Plateforme::remplacerFichier(obstacle + u"/etat.json"_s, "x");
        // A regular file where a parent folder should be gives ENOTDIR at step dossier, and that
        // file keeps its bytes.
        QCOMPARE(fichierSurLeChemin, (Plateforme::EchecEcriture{Etape::dossier, ENOTDIR}));
        QCOMPARE(fichierSurLeChemin->texte(), u"un fichier barre le chemin (dossier)"_s);
        QCOMPARE(lireFichier(obstacle), "x");

        // After those failures, an ordinary save in the same root still succeeds.
        QCOMPARE(Plateforme::remplacerFichier(racine.filePath(u"etat.json"_s), "x"), std::nullopt);
        // Built directly, so the text for a full disk is checked without making any write: the
        // reason comes first, then the step in parentheses.
        QCOMPARE((Plateforme::EchecEcriture{Etape::copie, ENOSPC}).texte(), u"disque plein (copie)"_s);
    }
};

QTEST_GUILESS_MAIN(TestEcritureAtomique)
#include "tst_ecritureatomique.moc"
