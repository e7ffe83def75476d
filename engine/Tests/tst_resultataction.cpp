/*
 * Qt unit tests for ResultatAction and ResultatDate. They check the action result through its JSON
 * form: an object with one key naming the case, whose value holds any text under "_0". Values are
 * encoded and read back, and hand-written documents are read that must be accepted, tolerated or
 * refused. Equality is checked in both directions, and ResultatDate pairs a result with a moment
 * written as whole-second UTC text.
 */
#include "Actions/ResultatAction.h"
#include "Impression.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Tessolin;

// Registered so QTest data columns can carry the type; an empty optional marks a row whose reading
// must fail.
Q_DECLARE_METATYPE(std::optional<ResultatAction>)

namespace {

// The expected message when the read object does not hold exactly one known case key; rows that
// fail for any other reason must get a different message.
const QString erreurNombreDeCles = u"Invalid number of keys found, expected one."_s;

// Any JSON value, the bare ones included, from its text.
QJsonValue json(const QByteArray &texte)
{
    // Putting the text under "v" lets bare values such as null or a string parse; text that is not
    // valid JSON gives an empty object and so an undefined value, which the tests check before
    // use.
    return QJsonDocument::fromJson("{\"v\":" + texte + '}').object().value(u"v"_s);
}

} // namespace

class TestResultatAction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a value with its expected JSON: a case with text writes it under "_0", even
    // when it is empty, while a case without text writes an empty object.
    void encodage_data()
    {
        QTest::addColumn<std::optional<ResultatAction>>("valeur");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("fait") << std::optional(ResultatAction::fait()) << QByteArray(R"({"fait":{}})");
        QTest::newRow("occupe") << std::optional(ResultatAction::occupe()) << QByteArray(R"({"occupe":{}})");
        QTest::newRow("echec sans texte")
            << std::optional(ResultatAction::echec({})) << QByteArray(R"({"echec":{"_0":""}})");
        QTest::newRow("motDePasse")
            << std::optional(ResultatAction::motDePasse(u"brew upgrade --cask --greedy firefox"_s))
            << QByteArray(R"({"motDePasse":{"_0":"brew upgrade --cask --greedy firefox"}})");
        QTest::newRow("rienInstalle")
            << std::optional(ResultatAction::rienInstalle(u"Warning: déjà à jour"_s))
            << QByteArray(R"({"rienInstalle":{"_0":"Warning: déjà à jour"}})");
    }

    // Compares the encoded objects rather than bytes, so key order and spacing do not matter, then
    // reads the object back to prove the round trip gives an equal value.
    void encodage()
    {
        QFETCH(std::optional<ResultatAction>, valeur);
        QFETCH(QByteArray, attendu);
        const QJsonObject objet = valeur->enJson();
        QCOMPARE(objet, json(attendu).toObject());
        auto relu = ResultatAction::depuisJson(objet);
        QVERIFY(std::holds_alternative<ResultatAction>(relu));
        QCOMPARE(std::get<ResultatAction>(relu), *valeur);
    }

    void chaqueCasRelu()
    {
        // Every case that allCases yields is built from its name alone; porteTexte decides whether
        // a "_0" text is supplied.
        for (const ResultatAction::Cas cas : allCases<ResultatAction::Cas>()) {
            const QString cle = nom(cas);
            QJsonObject contenu;
            if (ResultatAction::porteTexte(cas))
                contenu.insert(u"_0"_s, u"x"_s);
            auto lu = ResultatAction::depuisJson(QJsonObject{{cle, contenu}});
            QVERIFY(std::holds_alternative<ResultatAction>(lu));
            const auto &resultat = std::get<ResultatAction>(lu);
            QCOMPARE(resultat.cas(), cas);
            // Encoding the read value must give back exactly the input, so a case without text
            // writes no "_0" and a case with text keeps it.
            QCOMPARE(resultat.enJson(), (QJsonObject{{cle, contenu}}));
        }
    }

    void lecture_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<std::optional<ResultatAction>>("attendu");
        // Checked only when not empty.
        QTest::addColumn<QString>("erreur");
        // An empty optional means the reading is expected to fail.
        const std::optional<ResultatAction> echoue;
        // An unknown key beside exactly one known case is ignored rather than counted.
        QTest::newRow("clé inconnue à côté") << QByteArray(R"({"fait":{},"autre":{"_0":1}})")
                                             << std::optional(ResultatAction::fait()) << QString();
        QTest::newRow("deux cas") << QByteArray(R"({"fait":{},"occupe":{}})") << echoue << erreurNombreDeCles;
        QTest::newRow("objet vide") << QByteArray("{}") << echoue << erreurNombreDeCles;
        // Case names must match exactly: "Fait" is not "fait", so this object has no known key and
        // gets the count error.
        QTest::newRow("seulement des clés inconnues")
            << QByteArray(R"({"Fait":{},"termine":{}})") << echoue << erreurNombreDeCles;
        // A case without text ignores a "_0" it does not need.
        QTest::newRow("cas sans texte avec contenu")
            << QByteArray(R"({"ouvert":{"_0":"x"}})") << std::optional(ResultatAction::ouvert()) << QString();
        // Extra keys inside the case object are ignored once "_0" is a string.
        QTest::newRow("_0 et clé en plus") << QByteArray(R"({"echecReseau":{"_0":"timeout","y":2}})")
                                           << std::optional(ResultatAction::echecReseau(u"timeout"_s)) << QString();
        // These failures come from the case's content or from the value's shape, not from the key
        // count, so the rows only demand a message other than the count error.
        QTest::newRow("echec sans _0") << QByteArray(R"({"echec":{}})") << echoue << QString();
        QTest::newRow("_0 nombre") << QByteArray(R"({"echec":{"_0":3}})") << echoue << QString();
        QTest::newRow("_0 null") << QByteArray(R"({"motDePasse":{"_0":null}})") << echoue << QString();
        QTest::newRow("valeur du cas non objet") << QByteArray(R"({"fait":true})") << echoue << QString();
        QTest::newRow("valeur du cas tableau") << QByteArray(R"({"echec":["x"]})") << echoue << QString();
        QTest::newRow("tableau") << QByteArray(R"([{"fait":{}}])") << echoue << QString();
        QTest::newRow("texte") << QByteArray(R"("fait")") << echoue << QString();
        QTest::newRow("null") << QByteArray("null") << echoue << QString();
    }

    void lecture()
    {
        QFETCH(QByteArray, texte);
        QFETCH(std::optional<ResultatAction>, attendu);
        QFETCH(QString, erreur);
        const QJsonValue valeur = json(texte);
        // Undefined here would mean the row's text is not valid JSON, not that reading failed, so
        // the row itself would be wrong.
        QVERIFY(!valeur.isUndefined());
        auto lu = ResultatAction::depuisJson(valeur);
        if (attendu) {
            QVERIFY(std::holds_alternative<ResultatAction>(lu));
            QCOMPARE(std::get<ResultatAction>(lu), *attendu);
        } else {
            QVERIFY(std::holds_alternative<QString>(lu));
            // Rows with an empty expected message only assert that the failure is not the count
            // error.
            if (!erreur.isEmpty())
                QCOMPARE(std::get<QString>(lu), erreur);
            else
                QVERIFY(std::get<QString>(lu) != erreurNombreDeCles);
        }
    }

    void egalite_data()
    {
        QTest::addColumn<std::optional<ResultatAction>>("a");
        QTest::addColumn<std::optional<ResultatAction>>("b");
        QTest::addColumn<bool>("egaux");
        QTest::newRow("même cas sans texte") << std::optional(ResultatAction::fait())
                                             << std::optional(ResultatAction::fait()) << true;
        QTest::newRow("cas différents") << std::optional(ResultatAction::fait())
                                        << std::optional(ResultatAction::ouvert()) << false;
        // Equality looks at the case as well as the text: two empty texts under different cases
        // differ.
        QTest::newRow("même texte vide, cas différents") << std::optional(ResultatAction::echec({}))
                                                         << std::optional(ResultatAction::echecReseau({})) << false;
        QTest::newRow("textes différents") << std::optional(ResultatAction::rienInstalle(u"a"_s))
                                           << std::optional(ResultatAction::rienInstalle(u"b"_s)) << false;
        QTest::newRow("même texte") << std::optional(ResultatAction::echec(u"x"_s))
                                    << std::optional(ResultatAction::echec(u"x"_s)) << true;
    }

    void egalite()
    {
        QFETCH(std::optional<ResultatAction>, a);
        QFETCH(std::optional<ResultatAction>, b);
        QFETCH(bool, egaux);
        // Both orders are compared, so an asymmetric operator fails the test.
        QCOMPARE(*a == *b, egaux);
        QCOMPARE(*b == *a, egaux);
    }

    void resultatDateEgalite()
    {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'740'817'800'000, QTimeZone::utc());
        const ResultatDate a{ResultatAction::fait(), date};
        // The same instant in local time compares equal, so equality is on the moment and not on
        // the time zone; one millisecond apart is enough to differ.
        QCOMPARE(a, (ResultatDate{ResultatAction::fait(), date.toLocalTime()}));
        QVERIFY(a != (ResultatDate{ResultatAction::fait(), date.addMSecs(1)}));
        QVERIFY(a != (ResultatDate{ResultatAction::ouvert(), date}));
    }

    void resultatDateJson()
    {
        // 08:30 UTC with no fraction of a second, written back as "2025-03-01T08:30:00Z".
        const ResultatDate valeur{ResultatAction::echec(u"Error: x/y"_s),
                                  QDateTime(QDate(2025, 3, 1), QTime(8, 30), QTimeZone::utc())};
        const auto objet = valeur.enJson();
        QVERIFY(objet);
        QCOMPARE(*objet, json(R"({"resultat":{"echec":{"_0":"Error: x/y"}},"date":"2025-03-01T08:30:00Z"})").toObject());
        QCOMPARE(ResultatDate::depuisJson(*objet), std::optional(valeur));
        // An unknown top-level key beside "resultat" and "date" is ignored.
        QCOMPARE(ResultatDate::depuisJson(json(R"({"resultat":{"fait":{}},"date":"2025-03-01T08:30:00Z","x":1})")),
                 std::optional(ResultatDate{ResultatAction::fait(), valeur.date}));
        // An invalid date cannot be written, so enJson gives no object at all.
        QVERIFY(!(ResultatDate{ResultatAction::fait(), QDateTime()}).enJson());
    }

    void resultatDateIllisible_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::newRow("sans date") << QByteArray(R"({"resultat":{"fait":{}}})");
        QTest::newRow("sans résultat") << QByteArray(R"({"date":"2025-03-01T08:30:00Z"})");
        // An unknown case inside "resultat" makes the whole pair unreadable.
        QTest::newRow("cas inconnu") << QByteArray(R"({"resultat":{"termine":{}},"date":"2025-03-01T08:30:00Z"})");
        // Only whole seconds in UTC with a trailing Z are read: a fraction, an offset, a bare day
        // and a numeric date are all refused.
        QTest::newRow("fraction de seconde")
            << QByteArray(R"({"resultat":{"fait":{}},"date":"2025-03-01T08:30:00.250Z"})");
        QTest::newRow("décalage horaire") << QByteArray(R"({"resultat":{"fait":{}},"date":"2025-03-01T08:30:00+01:00"})");
        QTest::newRow("jour seul") << QByteArray(R"({"resultat":{"fait":{}},"date":"2025-03-01"})");
        QTest::newRow("date nombre") << QByteArray(R"({"resultat":{"fait":{}},"date":762510600})");
        QTest::newRow("pas un objet") << QByteArray(R"(["fait"])");
    }

    void resultatDateIllisible()
    {
        QFETCH(QByteArray, texte);
        const QJsonValue valeur = json(texte);
        QVERIFY(!valeur.isUndefined());
        QCOMPARE(ResultatDate::depuisJson(valeur), std::optional<ResultatDate>());
    }
};

// Runs without a GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestResultatAction)
#include "tst_resultataction.moc"
