/*
 * Checks how FluxElectron reads a version from a YAML update feed and how FluxElectron::chercher
 * turns a network answer into a ReponseSource. version() gives a value only for one top-level
 * version key holding a non-empty release version, in a feed that is valid UTF-8; every other case
 * gives an empty optional. chercher runs to completion through finir against a ReseauFactice that
 * gives one canned answer for any address and records each address asked for.
 */
#include "Finir.h"
#include "ReseauFactice.h"

#include "Installees/SourceElectron.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;

// QTest columns and QFETCH can only carry this type once it is declared as a metatype.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestRechercheElectron : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void version_data()
    {
        QTest::addColumn<QByteArray>("flux");
        QTest::addColumn<std::optional<QString>>("attendue");
        const std::optional<QString> aucune;
        QTest::newRow("simple") << "version: 1.4.2\npath: App-1.4.2.zip\n"_ba << std::optional(u"1.4.2"_s);
        QTest::newRow("pré-version") << "version: 1.4.2-beta.1\n"_ba << aucune;
        QTest::newRow("entre guillemets et commentaire") << "version: '2.0.1' # stable\n"_ba << std::optional(u"2.0.1"_s);
        QTest::newRow("gardée telle quelle") << "version: v3.0 (512)\n"_ba << std::optional(u"v3.0 (512)"_s);
        QTest::newRow("vide") << "version: ''\n"_ba << aucune;
        QTest::newRow("absente") << "files:\n  - url: a.zip\n"_ba << aucune;
        QTest::newRow("seulement sous une autre clé") << "files:\n  version: 1.0\n"_ba << aucune;
        // A key given twice is ambiguous, so neither of its values is taken.
        QTest::newRow("clé répétée") << "version: 1.0\nversion: 2.0\n"_ba << aucune;
        QTest::newRow("UTF-8 invalide") << "version: 1.0\nnotes: \xc3\x28\n"_ba << aucune;
        QTest::newRow("rien") << QByteArray() << aucune;
        // The size is passed explicitly because the literal starts with NUL bytes; built from the
        // bare pointer, the array would stop at the first one.
        QTest::newRow("binaire") << QByteArray("\x00\x01version: 1.0", 14) << aucune;
    }

    void version()
    {
        QFETCH(QByteArray, flux);
        QFETCH(std::optional<QString>, attendue);
        QCOMPARE(FluxElectron::version(flux), attendue);
    }

    void chercher_data()
    {
        QTest::addColumn<ReseauFactice::Reponse>("reponse");
        QTest::addColumn<ReponseSource>("attendue");
        // The same text fills both version fields of the proposal, and the third field stays
        // empty.
        QTest::newRow("trouvée") << ReseauFactice::Reponse("version: 1.4.2\n"_ba)
                                 << ReponseSource::trouvee(VersionProposee{u"1.4.2"_s, u"1.4.2"_s, std::nullopt});
        QTest::newRow("pré-version") << ReseauFactice::Reponse("version: 1.4.2-beta.1\n"_ba) << ReponseSource::absente();
        QTest::newRow("illisible") << ReseauFactice::Reponse("\xff\xfe"_ba) << ReponseSource::absente();
        // A transport failure or a body over the size bound gives erreur, not absente.
        QTest::newRow("panne du réseau") << ReseauFactice::Reponse(ErreurReseau::Cas::transport) << ReponseSource::erreur();
        QTest::newRow("trop long") << ReseauFactice::Reponse(ErreurReseau::Cas::dataLengthExceedsMaximum)
                                   << ReponseSource::erreur();
    }

    void chercher()
    {
        QFETCH(ReseauFactice::Reponse, reponse);
        QFETCH(ReponseSource, attendue);
        const SourceElectron source{QUrl(u"https://maj.example/latest-mac.yml"_s)};
        auto reseau = std::make_shared<ReseauFactice>();
        reseau->repondreParDefaut([reponse](const QUrl &) { return reponse; });

        const auto issue = finir(FluxElectron::chercher(source, reseau));
        QCOMPARE(issue.valeur, std::optional(attendue));
        // Exactly one request, to the source's own address.
        QCOMPARE(reseau->demandes(), QList<QUrl>{source.adresse});
    }
};

QTEST_GUILESS_MAIN(TestRechercheElectron)
#include "tst_rechercheelectron.moc"
