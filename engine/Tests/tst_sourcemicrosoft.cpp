/*
 * Checks SourceMicrosoft's three static entry points. url builds a feed address from an
 * application code and an optional Hotes. numeroDuTitre pulls a dotted number out of an update
 * title. meilleure parses a property-list feed and chooses the entry to offer. The helpers entree
 * and flux build feed entries as QVariantMaps and write them with Plateforme::ecrirePropriete, so
 * meilleure reads real serialised bytes in both XML and binary form.
 */
#include "Installees/SourceMicrosoft.h"
#include "Plateforme/ListePropriete.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

// Name meilleure is asked for in every row; the match is exact, so the lowercase row finds
// nothing.
const QString word = u"Microsoft Word.app"_s;

// The minimum system and the title are added only when valid, so a row can leave the key out
// entirely instead of giving it an empty value.
QVariantMap entree(const QString &version, const QString &application = word, const QVariant &minimum = {},
                   const QVariant &titre = {})
{
    QVariantMap e{{u"Update Version"_s, version}, {u"Application Name"_s, application}};
    if (minimum.isValid())
        e.insert(u"Minimum OS"_s, minimum);
    if (titre.isValid())
        e.insert(u"Title"_s, titre);
    return e;
}

// Writes the entries as a property-list array, XML unless the binary format is asked for.
QByteArray flux(const QVariantList &entrees, Plateforme::FormatPropriete format = Plateforme::FormatPropriete::xml)
{
    return Plateforme::ecrirePropriete(entrees, format);
}

} // namespace

class TestSourceMicrosoft : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void url()
    {
        QCOMPARE(SourceMicrosoft::url(u"MSWD2019"_s).toString(),
                 u"https://officecdnmac.microsoft.com/pr/C1297A47-86C4-4C1F-97FA-950631F94777/MacAutoupdate/0409MSWD2019.xml"_s);
        // An overriding fluxMicrosoft keeps the whole path and replaces only scheme, host and
        // port.
        Hotes local;
        local.fluxMicrosoft = QUrl(u"http://127.0.0.1:8123"_s);
        QCOMPARE(SourceMicrosoft::url(u"XCEL2019"_s, local).toString(),
                 u"http://127.0.0.1:8123/pr/C1297A47-86C4-4C1F-97FA-950631F94777/MacAutoupdate/0409XCEL2019.xml"_s);
    }

    // Rows pin the rule: a capitalised "Update", one space, then ASCII digit groups joined by
    // single dots. "16.89." drops the final dot, and "16..89" stops at the double dot, giving
    // "16". The first "Update" followed by a number wins, so "Update Word" is passed and "3.2" is
    // taken.
    void numeroDuTitre_data()
    {
        QTest::addColumn<QString>("titre");
        QTest::addColumn<std::optional<QString>>("attendu");
        const std::optional<QString> rien;
        QTest::newRow("dans une phrase") << u"Microsoft Word Update 16.89 pour Mac"_s << std::optional(u"16.89"_s);
        QTest::newRow("plusieurs groupes") << u"Update 16.89.1 (24081116)"_s << std::optional(u"16.89.1"_s);
        QTest::newRow("point final laissé") << u"Update 16.89."_s << std::optional(u"16.89"_s);
        QTest::newRow("point double") << u"Update 16..89"_s << std::optional(u"16"_s);
        QTest::newRow("premier qui correspond") << u"Update Word, Update 3.2, Update 4"_s << std::optional(u"3.2"_s);
        QTest::newRow("casse") << u"update 16.89"_s << rien;
        QTest::newRow("sans espace") << u"Update16.89"_s << rien;
        QTest::newRow("chiffres non ASCII") << u"Update \u0661\u0666"_s << rien;
        QTest::newRow("vide") << QString() << rien;
    }

    void numeroDuTitre()
    {
        QFETCH(QString, titre);
        QFETCH(std::optional<QString>, attendu);
        QCOMPARE(SourceMicrosoft::numeroDuTitre(titre), attendu);
    }

    void meilleure_data()
    {
        QTest::addColumn<QByteArray>("donnees");
        QTest::addColumn<QString>("version");   // null: no answer
        QTest::addColumn<QString>("affichage");

        // The highest version wins wherever it sits in the array, not the last one read.
        QTest::newRow("la plus récente, pas la dernière")
            << flux({entree(u"16.88"_s), entree(u"16.90"_s), entree(u"16.89"_s)}) << u"16.90"_s << u"16.90"_s;
        QTest::newRow("binaire") << flux({entree(u"16.88"_s), entree(u"16.90"_s)}, Plateforme::FormatPropriete::binaire)
                                 << u"16.90"_s << u"16.90"_s;
        // "16.90" and "16.90.0" compare equal, so the first is kept and its title gives the
        // display "1".
        QTest::newRow("égales : la première")
            << flux({entree(u"16.90"_s, word, {}, u"Update 1"_s), entree(u"16.90.0"_s, word, {}, u"Update 2"_s)})
            << u"16.90"_s << u"1"_s;
        QTest::newRow("autre application ignorée")
            << flux({entree(u"16.89"_s), entree(u"17.0"_s, u"Microsoft Excel.app"_s)}) << u"16.89"_s << u"16.89"_s;
        QTest::newRow("nom de fichier sensible à la casse")
            << flux({entree(u"16.89"_s, u"microsoft word.app"_s)}) << QString() << QString();
        // Against the system 15.0.0 given in meilleure, 16.91 needs 15.1 and is dropped, while
        // 16.90 needs exactly 15.0 and stays, beating 16.89.
        QTest::newRow("système trop ancien")
            << flux({entree(u"16.89"_s, word, u"14.0"_s), entree(u"16.91"_s, word, u"15.1"_s),
                     entree(u"16.90"_s, word, u"15.0"_s)})
            << u"16.90"_s << u"16.90"_s;
        QTest::newRow("minimum illisible ou non texte n'exclut pas")
            << flux({entree(u"16.89"_s, word, u"quinze"_s), entree(u"16.90"_s, word, qint64(99))})
            << u"16.90"_s << u"16.90"_s;
        // The version keeps all its groups while the display comes from the title's number.
        QTest::newRow("titre avec numéro")
            << flux({entree(u"16.90.24081116"_s, word, {}, u"Microsoft Word Update 16.90"_s)})
            << u"16.90.24081116"_s << u"16.90"_s;
        QTest::newRow("titre sans numéro")
            << flux({entree(u"16.90.1"_s, word, {}, u"Correctifs"_s)}) << u"16.90.1"_s << u"16.90.1"_s;
        QTest::newRow("titre non texte") << flux({entree(u"16.90"_s, word, {}, qint64(3))}) << u"16.90"_s << u"16.90"_s;
        // An entry whose version is unreadable or not text is skipped rather than ending the
        // search, so 16.80 is still found.
        QTest::newRow("version illisible ou non texte passée")
            << flux({entree(u"16.9x"_s), QVariantMap{{u"Update Version"_s, qint64(17)}, {u"Application Name"_s, word}},
                     entree(u"16.80"_s)})
            << u"16.80"_s << u"16.80"_s;
        // 2024.1 is not taken over 16.90: an entry that cannot be compared with the best so far is
        // passed.
        QTest::newRow("incomparable à la meilleure : passée")
            << flux({entree(u"16.90"_s), entree(u"2024.1"_s)}) << u"16.90"_s << u"16.90"_s;
        QTest::newRow("aucune entrée convenable") << flux({entree(u"16.90"_s, u"Autre.app"_s)}) << QString() << QString();
        QTest::newRow("tableau vide") << flux({}) << QString() << QString();
        // Any structure other than an array of dictionaries, including an empty or non-plist
        // input, gives no answer at all.
        QTest::newRow("dictionnaire à la racine")
            << Plateforme::ecrirePropriete(entree(u"16.90"_s), Plateforme::FormatPropriete::xml) << QString() << QString();
        QTest::newRow("un élément qui n'est pas un dictionnaire")
            << flux({entree(u"16.90"_s), u"16.91"_s}) << QString() << QString();
        QTest::newRow("pas une liste de propriétés") << QByteArray("<html>16.90</html>") << QString() << QString();
        QTest::newRow("vide") << QByteArray() << QString() << QString();
        // Closing tags that the reader does not see, then nesting that it would build and free by recursion.
        QTest::newRow("imbrication cachée derrière un commentaire")
            << "<plist><array><!-- " + "</array>"_ba.repeated(200000) + " -->" + "<array>"_ba.repeated(200000)
                   + "</array>"_ba.repeated(200001) + "</plist>"
            << QString() << QString();
    }

    void meilleure()
    {
        QFETCH(QByteArray, donnees);
        QFETCH(QString, version);
        QFETCH(QString, affichage);
        // Every row is judged for the word application on system 15.0.0.
        const auto proposee = SourceMicrosoft::meilleure(donnees, word, u"15.0.0"_s);
        // A null expected version means no proposal; otherwise the whole VersionProposee must
        // match, its third member empty.
        QCOMPARE(proposee.has_value(), !version.isNull());
        if (proposee)
            QCOMPARE(*proposee, (VersionProposee{version, affichage, std::nullopt}));
    }
};

QTEST_GUILESS_MAIN(TestSourceMicrosoft)
#include "tst_sourcemicrosoft.moc"
