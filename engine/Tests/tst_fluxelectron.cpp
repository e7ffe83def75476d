#include "Installees/SourceElectron.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

const QString github = u"github.com"_s;

} // namespace

class TestFluxElectron : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adresse_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("attendue"); // empty: no address

        QTest::newRow("générique") << u"provider: generic\nurl: https://maj.exemple.com/app/\n"_s
                                   << u"https://maj.exemple.com/app/latest-mac.yml"_s;
        QTest::newRow("générique sans barre finale") << u"provider: generic\nurl: https://maj.exemple.com/app\n"_s
                                                     << u"https://maj.exemple.com/app/latest-mac.yml"_s;
        QTest::newRow("générique sans chemin") << u"provider: generic\nurl: https://maj.exemple.com\n"_s
                                               << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("canal bêta") << u"provider: generic\nurl: https://maj.exemple.com/\nchannel: beta\n"_s
                                    << u"https://maj.exemple.com/beta-mac.yml"_s;
        QTest::newRow("canal null") << u"provider: generic\nurl: https://maj.exemple.com/\nchannel: null\n"_s
                                    << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("canal tilde") << u"provider: generic\nurl: https://maj.exemple.com/\nchannel: ~\n"_s
                                     << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("canal avec point") << u"provider: generic\nurl: https://maj.exemple.com/\nchannel: a.b\n"_s
                                          << QString();
        QTest::newRow("canal avec barre") << u"provider: generic\nurl: https://maj.exemple.com/\nchannel: ../x\n"_s
                                          << QString();
        QTest::newRow("http") << u"provider: generic\nurl: http://maj.exemple.com/\n"_s << QString();
        QTest::newRow("HTTPS majuscule") << u"provider: generic\nurl: HTTPS://maj.exemple.com/\n"_s << QString();
        QTest::newRow("requête") << u"provider: generic\nurl: https://maj.exemple.com/?a=1\n"_s << QString();
        QTest::newRow("fragment") << u"provider: generic\nurl: https://maj.exemple.com/#x\n"_s << QString();
        QTest::newRow("utilisateur") << u"provider: generic\nurl: https://moi@maj.exemple.com/\n"_s << QString();
        QTest::newRow("mot de passe") << u"provider: generic\nurl: https://moi:secret@maj.exemple.com/\n"_s << QString();
        QTest::newRow("dollar") << u"provider: generic\nurl: https://maj.exemple.com/${arch}/\n"_s << QString();
        QTest::newRow("antislash") << u"provider: generic\nurl: https://maj.exemple.com\\x/\n"_s << QString();
        QTest::newRow("sans hôte") << u"provider: generic\nurl: https:///chemin/\n"_s << QString();
        QTest::newRow("sans url") << u"provider: generic\n"_s << QString();
        QTest::newRow("sans fournisseur") << u"url: https://maj.exemple.com/\n"_s << QString();
        QTest::newRow("fournisseur inconnu") << u"provider: s3\nurl: https://maj.exemple.com/\n"_s << QString();
        QTest::newRow("fournisseur en majuscules") << u"provider: Generic\nurl: https://maj.exemple.com/\n"_s
                                                   << QString();

        QTest::newRow("github") << u"provider: github\nowner: exemple\nrepo: outil\n"_s
                                << u"https://github.com/exemple/outil/releases/latest/download/latest-mac.yml"_s;
        QTest::newRow("github avec points") << u"provider: github\nowner: ex.emple\nrepo: out.il\nhost: github.com\n"_s
                                            << u"https://github.com/ex.emple/out.il/releases/latest/download/latest-mac.yml"_s;
        QTest::newRow("github privé") << u"provider: github\nowner: exemple\nrepo: outil\nprivate: True\n"_s << QString();
        QTest::newRow("github privé faux") << u"provider: github\nowner: exemple\nrepo: outil\nprivate: false\n"_s
                                           << u"https://github.com/exemple/outil/releases/latest/download/latest-mac.yml"_s;
        QTest::newRow("github autre hôte") << u"provider: github\nowner: exemple\nrepo: outil\nhost: git.exemple.com\n"_s
                                           << QString();
        QTest::newRow("github propriétaire avec barre") << u"provider: github\nowner: ex/emple\nrepo: outil\n"_s
                                                        << QString();
        QTest::newRow("github dépôt ..") << u"provider: github\nowner: exemple\nrepo: ..\n"_s << QString();
        QTest::newRow("github sans dépôt") << u"provider: github\nowner: exemple\n"_s << QString();
        QTest::newRow("github non ASCII") << u"provider: github\nowner: exémple\nrepo: outil\n"_s << QString();

        QTest::newRow("clé répétée") << u"provider: generic\nprovider: generic\nurl: https://maj.exemple.com/\n"_s
                                     << QString();
        QTest::newRow("clé imbriquée ignorée")
            << u"provider: generic\nurl: https://maj.exemple.com/\nautre:\n  provider: s3\n"_s
            << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("guillemets simples et commentaire")
            << u"provider: generic\nurl: 'https://maj.exemple.com/a #b/' # commentaire\n"_s
            << QString();
        QTest::newRow("guillemets doubles et commentaire")
            << u"provider: generic\nurl: \"https://maj.exemple.com/ab/\" # commentaire\n"_s
            << u"https://maj.exemple.com/ab/latest-mac.yml"_s;
        QTest::newRow("commentaire après valeur") << u"provider: generic # fournisseur\nurl: https://maj.exemple.com/\n"_s
                                                  << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("guillemet non fermé") << u"provider: generic\nurl: \"https://maj.exemple.com/\n"_s << QString();
        QTest::newRow("fins de ligne CRLF") << u"provider: generic\r\nurl: https://maj.exemple.com/\r\n"_s
                                            << u"https://maj.exemple.com/latest-mac.yml"_s;
        QTest::newRow("élément de liste et commentaire ignorés")
            << u"# provider: s3\n- provider: s3\nprovider: generic\nurl: https://maj.exemple.com/\n"_s
            << u"https://maj.exemple.com/latest-mac.yml"_s;
    }

    void adresse()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, attendue);
        const auto url = FluxElectron::adresse(configuration, github);
        if (attendue.isEmpty()) {
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        } else {
            QVERIFY(url);
            QCOMPARE(url->toString(QUrl::FullyEncoded), attendue);
        }
    }

    void cles()
    {
        const auto c = FluxElectron::cles(u"a: \"x # y\" reste\nb: 'z'\nc:\nd: v # w\n  e: 1\n"_s);
        QVERIFY(c);
        QCOMPARE(c->value(u"a"_s), u"x # y"_s);
        QCOMPARE(c->value(u"b"_s), u"z"_s);
        QVERIFY(c->contains(u"c"_s));
        QCOMPARE(c->value(u"c"_s), QString());
        QCOMPARE(c->value(u"d"_s), u"v"_s);
        QVERIFY(!c->contains(u"e"_s));
        QVERIFY(!FluxElectron::cles(u"a: '\nb: 1\n"_s)->contains(u"a"_s));
        QVERIFY(!FluxElectron::cles(u"a: 1\na: 2\n"_s));
    }

    void lireLeFichier_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<bool>("lu");
        const QByteArray base = "provider: generic\nurl: https://maj.exemple.com/\n";
        QTest::newRow("ordinaire") << base << true;
        QTest::newRow("65 536 octets") << base + QByteArray(65536 - base.size() - 1, '#') + '\n' << true;
        QTest::newRow("65 537 octets") << base + QByteArray(65537 - base.size() - 1, '#') + '\n' << false;
        QTest::newRow("UTF-8 invalide") << base + "nom: \xff\xfe\n" << false;
    }

    void lireLeFichier()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(bool, lu);
        QTemporaryDir dossier;
        const QString app = dossier.filePath(u"Outil.app"_s);
        QVERIFY(QDir().mkpath(app + u"/Contents/Resources"_s));
        QFile fichier(app + u'/' + FluxElectron::fichier.toString());
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(contenu);
        fichier.close();
        const auto source = FluxElectron::lire(app, github);
        QCOMPARE(source.has_value(), lu);
        if (lu)
            QCOMPARE(source->adresse, QUrl(u"https://maj.exemple.com/latest-mac.yml"_s));
    }

    void unTubeNeBloquePas()
    {
        QTemporaryDir dossier;
        const QString app = dossier.filePath(u"Outil.app"_s);
        QVERIFY(QDir().mkpath(app + u"/Contents/Resources"_s));
        const QByteArray tube = QFile::encodeName(app + u'/' + FluxElectron::fichier.toString());
        QCOMPARE(::mkfifo(tube.constData(), 0600), 0);
        QCOMPARE(FluxElectron::lire(app, github), std::nullopt);
        QCOMPARE(FluxElectron::lire(dossier.filePath(u"Absente.app"_s), github), std::nullopt);
    }

    void formeJson()
    {
        const SourceElectron source{QUrl(u"https://maj.exemple.com/latest-mac.yml"_s)};
        QCOMPARE(source.enJson().keys(), QStringList{u"adresse"_s});
        QCOMPARE(SourceElectron::depuisJson(source.enJson()), std::optional(source));
    }
};

QTEST_GUILESS_MAIN(TestFluxElectron)
#include "tst_fluxelectron.moc"
