#include "Plateforme/EcritureAtomique.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// Prepares the folder of the file about to be saved.
using Preparation = std::function<bool(const QString &dossier, const QString &cible)>;

bool ecrire(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    return QDir().mkpath(QFileInfo(chemin).absolutePath()) && f.open(QIODevice::WriteOnly)
        && f.write(octets) == octets.size();
}

QByteArray lire(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entrees(const QString &dossier)
{
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Preparation)

class TestEcritureAtomique : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void remplace_data()
    {
        QTest::addColumn<Preparation>("preparation");
        QTest::addColumn<QStringList>("restent");
        QTest::newRow("fichier neuf, dossier à créer")
            << Preparation([](const QString &, const QString &) { return true; }) << QStringList{u"etat.json"_s};
        QTest::newRow("fichier existant") << Preparation([](const QString &, const QString &cible) {
            return ecrire(cible, "ancien");
        }) << QStringList{u"etat.json"_s};
        QTest::newRow("reste d'une sauvegarde tuée") << Preparation([](const QString &, const QString &cible) {
            return ecrire(cible, "ancien") && ecrire(Plateforme::cheminTemporaire(cible), "copie complète");
        }) << QStringList{u"etat.json"_s};
        QTest::newRow("reste qui est un lien") << Preparation([](const QString &dossier, const QString &cible) {
            return ecrire(dossier + u"/ailleurs"_s, "intact")
                && QFile::link(dossier + u"/ailleurs"_s, Plateforme::cheminTemporaire(cible));
        }) << QStringList{u"ailleurs"_s, u"etat.json"_s};
        QTest::newRow("reste qui est un dossier vide") << Preparation([](const QString &, const QString &cible) {
            return ecrire(cible, "ancien") && QDir().mkpath(Plateforme::cheminTemporaire(cible));
        }) << QStringList{u"etat.json"_s};
        // What cannot be removed stays, and the save goes by another name.
        QTest::newRow("dossier plein au nom temporaire") << Preparation([](const QString &, const QString &cible) {
            return ecrire(cible, "ancien") && ecrire(Plateforme::cheminTemporaire(cible) + u"/dedans"_s, "intact");
        }) << QStringList{u".etat.json.tmp"_s, u"etat.json"_s};
        QTest::newRow("lien vers le fichier") << Preparation([](const QString &dossier, const QString &cible) {
            return ecrire(dossier + u"/vrai.json"_s, "ancien") && QFile::link(dossier + u"/vrai.json"_s, cible);
        }) << QStringList{u"etat.json"_s, u"vrai.json"_s};
    }

    // Whatever an interrupted save left, a save leaves the file and nothing else.
    void remplace()
    {
        QFETCH(Preparation, preparation);
        QFETCH(QStringList, restent);
        QTemporaryDir racine;
        const QString dossier = racine.filePath(u"Ilvaren"_s);
        const QString cible = dossier + u"/etat.json"_s;
        QVERIFY(preparation(dossier, cible));
        const bool lien = QFileInfo(cible).isSymLink();

        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "nouveau"));
        QCOMPARE(lire(cible), "nouveau");
        QCOMPARE(QFileInfo(cible).isSymLink(), lien);
        QCOMPARE(entrees(dossier), restent);
        if (restent.contains(u"ailleurs"_s))
            QCOMPARE(lire(dossier + u"/ailleurs"_s), "intact");
        if (restent.contains(u".etat.json.tmp"_s))
            QCOMPARE(lire(Plateforme::cheminTemporaire(cible) + u"/dedans"_s), "intact");

        // And again, with the same obstacles in place.
        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "encore"));
        QCOMPARE(lire(cible), "encore");
        QCOMPARE(entrees(dossier), restent);
    }

    void gardeLesDroits()
    {
        QTemporaryDir racine;
        const QString cible = racine.filePath(u"reglages.plist"_s);
        QVERIFY(ecrire(cible, "ancien"));
        const QByteArray nom = QFile::encodeName(cible);
        QCOMPARE(::chmod(nom.constData(), 0640), 0);
        QVERIFY(Plateforme::ecrireFichierAtomique(cible, "nouveau"));
        struct stat infos {};
        QCOMPARE(::stat(nom.constData(), &infos), 0);
        QCOMPARE(infos.st_mode & 07777, mode_t(0640));
    }

    void dossierALaPlace()
    {
        QTemporaryDir racine;
        const QString cible = racine.filePath(u"cask.json"_s);
        QVERIFY(QDir().mkpath(cible));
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
        QCOMPARE(dossierALaPlace, (Plateforme::EchecEcriture{Etape::fichier, EISDIR}));
        QCOMPARE(dossierALaPlace->texte(), u"un dossier porte ce nom (fichier)"_s);

        const QString obstacle = racine.filePath(u"obstacle"_s);
        QVERIFY(ecrire(obstacle, "x"));
        const auto fichierSurLeChemin = Plateforme::remplacerFichier(obstacle + u"/etat.json"_s, "x");
        QCOMPARE(fichierSurLeChemin, (Plateforme::EchecEcriture{Etape::dossier, ENOTDIR}));
        QCOMPARE(fichierSurLeChemin->texte(), u"un fichier barre le chemin (dossier)"_s);
        QCOMPARE(lire(obstacle), "x");

        QCOMPARE(Plateforme::remplacerFichier(racine.filePath(u"etat.json"_s), "x"), std::nullopt);
        QCOMPARE((Plateforme::EchecEcriture{Etape::copie, ENOSPC}).texte(), u"disque plein (copie)"_s);
    }
};

QTEST_GUILESS_MAIN(TestEcritureAtomique)
#include "tst_ecritureatomique.moc"
