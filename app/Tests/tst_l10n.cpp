/*
 * Checks the language layer. It covers the four language names and their exact parsing, and the
 * language picked from a list of preferred locale tags. It also covers the effective language that
 * the settings give from a stored choice and the preferences, and the signals when that choice
 * changes. Last, it checks dates and times as written in each language, in the Paris time zone so
 * that conversion from UTC shows.
 */
#include "L10n.h"
#include "Reglages.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// Lets Language be a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(Ilvaren::Language)

class TestL10n : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Dates are shown in the process's time zone: one away from UTC shows the conversion.
        qputenv("TZ", "Europe/Paris");
        ::tzset();
    }

    void nomsDesLangues()
    {
        QStringList noms;
        for (const Language langue : toutesLesLangues) {
            noms.append(nom(langue));
            // Each name must parse back to its own language.
            QCOMPARE(languageDepuisNom(nom(langue)), langue);
        }
        QCOMPARE(noms, (QStringList{u"fr"_s, u"en"_s, u"es"_s, u"de"_s}));
        // Parsing is exact: capitals, surrounding spaces, a region suffix, "auto" and the empty
        // name all give nothing.
        for (const QString &autre : {u"FR"_s, u"auto"_s, u""_s, u"fr-FR"_s, u" de"_s})
            QCOMPARE(languageDepuisNom(autre), std::nullopt);
    }

    void depuis_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<Language>("attendue");
        // The first tag whose language is one of the four wins, and English is the fallback. A
        // one-letter tag is skipped, a POSIX form with underscore and encoding still counts, and
        // "C" falls back to English.
        QTest::newRow("premier qui convient") << QStringList{u"pt-BR"_s, u"de-CH"_s, u"fr-FR"_s} << Language::de;
        QTest::newRow("majuscules") << QStringList{u"EN-gb"_s} << Language::en;
        QTest::newRow("région numérique") << QStringList{u"es-419"_s} << Language::es;
        QTest::newRow("aucune des quatre") << QStringList{u"zh-Hans"_s, u"ja"_s} << Language::en;
        QTest::newRow("liste vide") << QStringList() << Language::en;
        QTest::newRow("une lettre") << QStringList{u"d"_s, u"fr"_s} << Language::fr;
        QTest::newRow("forme POSIX") << QStringList{u"de_DE.UTF-8"_s} << Language::de;
        QTest::newRow("locale C") << QStringList{u"C"_s} << Language::en;
    }

    void depuis()
    {
        QFETCH(QStringList, tags);
        QFETCH(Language, attendue);
        QCOMPARE(Ilvaren::depuis(tags), attendue);
    }

    void langueEffective_data()
    {
        QTest::addColumn<QString>("choix");
        QTest::addColumn<QStringList>("preferees");
        QTest::addColumn<Language>("attendue");
        const QStringList espagnol{u"es-ES"_s, u"fr-FR"_s};
        // An explicit known choice wins, even with no preferences. "auto", empty, unknown or
        // miscased choices fall back to the preferred list, and a list with none of the four gives
        // English.
        QTest::newRow("auto") << u"auto"_s << espagnol << Language::es;
        QTest::newRow("choisie") << u"de"_s << espagnol << Language::de;
        QTest::newRow("choisie, rien de préféré") << u"fr"_s << QStringList() << Language::fr;
        QTest::newRow("inconnue") << u"it"_s << espagnol << Language::es;
        QTest::newRow("vide") << QString() << espagnol << Language::es;
        QTest::newRow("majuscules") << u"FR"_s << espagnol << Language::es;
        QTest::newRow("auto sans préférée") << u"auto"_s << QStringList{u"ja"_s} << Language::en;
    }

    void langueEffective()
    {
        QFETCH(QString, choix);
        QFETCH(QStringList, preferees);
        QFETCH(Language, attendue);
        QTemporaryDir dossier;
        // The settings read "ilvaren.langue" from an INI file in a temporary folder, so no user
        // settings are touched.
        auto stockage = std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat);
        stockage->setValue(u"ilvaren.langue"_s, choix);
        AppSettings reglages(std::move(stockage));
        // The preferred languages come from this function instead of the system.
        reglages.poserLanguesPreferees([preferees] { return preferees; });
        QCOMPARE(reglages.language(), attendue);
    }

    void changerDeLangueNotifie()
    {
        QTemporaryDir dossier;
        AppSettings reglages(std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat));
        reglages.poserLanguesPreferees([] { return QStringList{u"de"_s}; });
        QSignalSpy choix(&reglages, &AppSettings::languageChoiceChanged);
        QSignalSpy langue(&reglages, &AppSettings::languageChanged);
        QCOMPARE(reglages.language(), Language::de);

        reglages.setLanguageChoice(u"es"_s);
        QCOMPARE(reglages.language(), Language::es);
        // Setting the same choice a second time must emit neither signal again, so each count
        // stays at one.
        reglages.setLanguageChoice(u"es"_s);
        QCOMPARE(choix.count(), 1);
        QCOMPARE(langue.count(), 1);
    }

    void dates_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("complet");
        QTest::addColumn<QString>("heure");
        // 08:05 UTC is 09:05 in Paris; 20:30 UTC is 21:30.
        const QDateTime matin(QDate(2025, 3, 4), QTime(8, 5), QTimeZone::utc());
        const QDateTime soir(QDate(2025, 12, 24), QTime(20, 30), QTimeZone::utc());
        QTest::newRow("fr matin") << Language::fr << matin << u"4 mars 2025 à 09:05"_s << u"09:05"_s;
        QTest::newRow("en matin") << Language::en << matin << u"Mar 4, 2025 at 9:05 AM"_s << u"9:05 AM"_s;
        QTest::newRow("es matin") << Language::es << matin << u"4 mar 2025, 9:05"_s << u"9:05"_s;
        QTest::newRow("de matin") << Language::de << matin << u"04.03.2025, 09:05"_s << u"09:05"_s;
        QTest::newRow("fr soir") << Language::fr << soir << u"24 déc. 2025 à 21:30"_s << u"21:30"_s;
        QTest::newRow("en soir") << Language::en << soir << u"Dec 24, 2025 at 9:30 PM"_s << u"9:30 PM"_s;
        QTest::newRow("es soir") << Language::es << soir << u"24 dic 2025, 21:30"_s << u"21:30"_s;
        QTest::newRow("de soir") << Language::de << soir << u"24.12.2025, 21:30"_s << u"21:30"_s;
    }

    void dates()
    {
        QFETCH(Language, langue);
        QFETCH(QDateTime, moment);
        QFETCH(QString, complet);
        QFETCH(QString, heure);
        QCOMPARE(admFormatted(moment, langue), complet);

        // Today, even an hour before midnight, shows the time alone; yesterday shows the date.
        const QDateTime local = moment.toLocalTime();
        const QDateTime finDuJour(local.date(), QTime(23, 59, 59));
        QCOMPARE(admHeureOuDate(moment, langue, finDuJour), heure);
        QCOMPARE(admHeureOuDate(moment, langue, QDateTime(local.date(), QTime(0, 0))), heure);
        QCOMPARE(admHeureOuDate(moment, langue, finDuJour.addSecs(1)), complet);
        QCOMPARE(admHeureOuDate(moment, langue, local.addDays(-1)), complet);
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(TestL10n)
#include "tst_l10n.moc"
