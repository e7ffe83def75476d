/*
 * Checks ReseauReel, the HTTP client, against a local ServeurHttpTest on the same thread, and
 * LectureBornee, the size-bounded buffer it reads bodies into. Each download is a coroutine task
 * run to its end by finir, which can take a time limit. The issue it returns holds either the body
 * or an ErreurReseau case. Sizes are bounded by limiteOrdinaire, with a larger bound for the
 * catalogue address passed to the constructor. Deadlines are kept apart for that address and for
 * other ones. Other tests cover status codes, schemes other than http and https, redirects, TLS,
 * the headers sent, stalled hosts, and that waiting never blocks the thread.
 */
#include "Finir.h"
#include "ReseauDeTest.h"
#include "ServeurHttpTest.h"
#include "SupportTests.h"

#include "Installees/ReseauReel.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <zlib.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;
using Cas = ErreurReseau::Cas;

Q_DECLARE_METATYPE(std::optional<ErreurReseau::Cas>)

namespace {

// The test rows call this bound 8 MiB.
constexpr qint64 huitMio = ReseauReel::limiteOrdinaire;

// Every byte value, in an order that a shifted or repeated buffer would not reproduce.
QByteArray motif(qsizetype taille)
{
    // Byte i is (31·i + i/251) mod 256. For example i = 0 gives 0, i = 1 gives 31, and i = 251
    // gives (7781 + 1) mod 256 = 102.
    QByteArray octets(taille, Qt::Uninitialized);
    for (qsizetype i = 0; i < taille; ++i)
        octets[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return octets;
}

// `taille` zero bytes compressed with gzip: a small body that inflates far past any bound.
QByteArray gzipDeZeros(qint64 taille)
{
    // windowBits 15 + 16 makes zlib write a gzip header and trailer. If initialisation fails the
    // result is empty, which bombeDeCompression checks.
    z_stream flux{};
    if (deflateInit2(&flux, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray zeros(1 << 20, '\0');
    QByteArray sortie;
    char tampon[1 << 16];
    // Feeds 1 MiB blocks of zeros and sends Z_FINISH with the last one. For 256 MiB, reste falls
    // from 256 MiB in steps of 1 MiB, and the block where reste is exactly 1 MiB is the 256th and
    // last.
    for (qint64 reste = taille; reste >= 0; reste -= zeros.size()) {
        const bool fin = reste <= zeros.size();
        flux.next_in = reinterpret_cast<Bytef *>(zeros.data());
        flux.avail_in = static_cast<uInt>(fin ? reste : zeros.size());
        // Drains output until deflate leaves room in the buffer, which means it has consumed its
        // input.
        do {
            flux.next_out = reinterpret_cast<Bytef *>(tampon);
            flux.avail_out = sizeof tampon;
            deflate(&flux, fin ? Z_FINISH : Z_NO_FLUSH);
            sortie.append(tampon, qsizetype(sizeof tampon - flux.avail_out));
        } while (flux.avail_out == 0);
        if (fin)
            break;
    }
    deflateEnd(&flux);
    return sortie;
}

ReseauReel client(const ServeurHttpTest &serveur)
{
    // The second argument is the server's /api/cask.json, the address that
    // catalogueALaGrandeLimite and echeanceGlobale treat as the catalogue.
    return ReseauReel(u"Tessolin"_s, serveur.url(u"/api/cask.json"_s));
}

} // namespace

class TestReseauReel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // annonce is the announced length, with -1 when none is announced. An announcement shorter
    // than the body is accepted while the body stays within the limit. An announcement above the
    // limit is refused before anything is read.
    void lectureBornee_data()
    {
        QTest::addColumn<qint64>("annonce");
        QTest::addColumn<qint64>("limite");
        QTest::addColumn<qsizetype>("taille");
        QTest::addColumn<qsizetype>("morceau");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("vide") << qint64(0) << qint64(100) << qsizetype(0) << qsizetype(1) << true;
        QTest::newRow("à la limite") << qint64(-1) << qint64(70'000) << qsizetype(70'000) << qsizetype(333) << true;
        QTest::newRow("un octet de trop") << qint64(-1) << qint64(70'000) << qsizetype(70'001) << qsizetype(333) << false;
        QTest::newRow("trop d'un coup") << qint64(-1) << qint64(10) << qsizetype(11) << qsizetype(11) << false;
        QTest::newRow("plusieurs tampons et un reste") << qint64(200'000) << qint64(huitMio) << qsizetype(200'000)
                                                       << qsizetype(65'535) << true;
        QTest::newRow("annonce menteuse, courte") << qint64(10) << qint64(huitMio) << qsizetype(200'000)
                                                  << qsizetype(100'000) << true;
        QTest::newRow("annonce au-delà") << qint64(101) << qint64(100) << qsizetype(1) << qsizetype(1) << false;
    }

    void lectureBornee()
    {
        QFETCH(qint64, annonce);
        QFETCH(qint64, limite);
        QFETCH(qsizetype, taille);
        QFETCH(qsizetype, morceau);
        QFETCH(bool, accepte);
        const QByteArray corps = motif(taille);

        // In memory, piece by piece.
        LectureBornee parMorceaux(annonce, limite);
        // An announcement over the limit already marks the reader as exceeded before any byte is
        // added.
        bool ok = !parMorceaux.depassee();
        for (qsizetype i = 0; ok && i < corps.size(); i += morceau)
            ok = parMorceaux.ajouter(QByteArrayView(corps).sliced(i, std::min(morceau, corps.size() - i)));
        QCOMPARE(ok, accepte);
        QCOMPARE(parMorceaux.depassee(), !accepte);
        if (accepte)
            QCOMPARE(parMorceaux.terminer(), corps);
        else
            QVERIFY(parMorceaux.resultatPartiel().isEmpty());

        // From a device holding the whole body.
        QBuffer source;
        source.setData(corps);
        QVERIFY(source.open(QIODevice::ReadOnly));
        LectureBornee depuisAppareil(annonce, limite);
        QCOMPARE(depuisAppareil.lireDepuis(source), accepte);
        if (accepte)
            QCOMPARE(depuisAppareil.terminer(), corps);
        else if (annonce > limite)
            QCOMPARE(source.pos(), 0);
    }

    void lectureReserveLAnnonce()
    {
        LectureBornee lecture(100'000, huitMio);
        QVERIFY(lecture.ajouter("abc"));
        // The announced length is reserved up front, even though only three bytes arrive.
        QVERIFY(lecture.resultatPartiel().capacity() >= 100'000);
        QCOMPARE(lecture.terminer(), "abc"_ba);
    }

    // Only statuses from 200 to 299 succeed, with or without a body. Every other status, including
    // 304 and 199, gives badServerResponse, and any body that came with it is dropped.
    void statuts_data()
    {
        QTest::addColumn<int>("statut");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<std::optional<Cas>>("erreur");
        QTest::newRow("200") << 200 << "bonjour"_ba << std::optional<Cas>();
        QTest::newRow("200 vide") << 200 << QByteArray() << std::optional<Cas>();
        QTest::newRow("204") << 204 << QByteArray() << std::optional<Cas>();
        QTest::newRow("299") << 299 << "fin"_ba << std::optional<Cas>();
        QTest::newRow("304 avec corps") << 304 << "périmé"_ba << std::optional(Cas::badServerResponse);
        QTest::newRow("404 avec corps") << 404 << "absent"_ba << std::optional(Cas::badServerResponse);
        QTest::newRow("500") << 500 << "panne"_ba << std::optional(Cas::badServerResponse);
        QTest::newRow("199") << 199 << "tôt"_ba << std::optional(Cas::badServerResponse);
    }

    void statuts()
    {
        QFETCH(int, statut);
        QFETCH(QByteArray, corps);
        QFETCH(std::optional<Cas>, erreur);
        ServeurHttpTest serveur;
        QVERIFY(serveur.enEcoute());
        serveur.servir(u"/flux"_s, ReponseHttp::avec(statut, corps));

        const auto issue = finir(client(serveur).telecharger(serveur.url(u"/flux"_s)));
        QVERIFY(issue.finie());
        QCOMPARE(issue.cas(), erreur);
        if (!erreur)
            QCOMPARE(*issue.valeur, corps);
    }

    void autresSchemasJamaisOuverts_data()
    {
        QTest::addColumn<QUrl>("url");
        // Files that a file: URL could reach are created here, so a client that opened them would
        // find real content.
        QFile fichier(racineTemporaire() + u"/secret.txt"_s);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write("secret");
        fichier.close();
        QTest::newRow("fichier") << QUrl::fromLocalFile(fichier.fileName());
        QTest::newRow("données") << QUrl(u"data:text/plain,secret"_s);
        QTest::newRow("ressource") << QUrl(u"qrc:/secret"_s);
    }

    void autresSchemasJamaisOuverts()
    {
        QFETCH(QUrl, url);
        const auto issue = finir(ReseauReel(u"Tessolin"_s).telecharger(url));
        // Each of these schemes is refused with badServerResponse.
        QCOMPARE(issue.cas(), std::optional(Cas::badServerResponse));
    }

    void limite_data()
    {
        QTest::addColumn<qsizetype>("taille");
        QTest::addColumn<bool>("annoncee");
        QTest::addColumn<bool>("accepte");
        // Exactly the limit is accepted and one byte more is refused, whether or not the length is
        // announced.
        QTest::newRow("8 Mio annoncés") << qsizetype(huitMio) << true << true;
        QTest::newRow("8 Mio sans longueur") << qsizetype(huitMio) << false << true;
        QTest::newRow("8 Mio + 1 annoncés") << qsizetype(huitMio + 1) << true << false;
        QTest::newRow("8 Mio + 1 sans longueur") << qsizetype(huitMio + 1) << false << false;
    }

    void limite()
    {
        QFETCH(qsizetype, taille);
        QFETCH(bool, annoncee);
        QFETCH(bool, accepte);
        ServeurHttpTest serveur;
        ReponseHttp reponse = ReponseHttp::avec(200, QByteArray(taille, 'x'));
        reponse.sansLongueur = !annoncee;
        serveur.servir(u"/gros"_s, reponse);

        const auto issue = finir(client(serveur).telecharger(serveur.url(u"/gros"_s)));
        if (accepte) {
            QVERIFY(issue.valeur);
            QCOMPARE(issue.valeur->size(), taille);
            QCOMPARE(issue.valeur->count('x'), taille);
        } else {
            QCOMPARE(issue.cas(), std::optional(Cas::dataLengthExceedsMaximum));
        }
    }

    // The server announces 9,000,000 bytes, sends ten and waits: only a client that refuses
    // before reading answers at once (otherwise it would wait for the idle time-out).
    void annonceAuDelaRefuseeAvantLecture()
    {
        ServeurHttpTest serveur;
        ReponseHttp reponse = ReponseHttp::avec(200, QByteArray(10, 'x'));
        reponse.longueurAnnoncee = 9'000'000;
        reponse.garderOuverte = true;
        serveur.servir(u"/flux"_s, reponse);

        // Waiting half the idle time-out, at most, shows that the refusal did not come from that
        // time-out.
        const auto issue = finir(client(serveur).telecharger(serveur.url(u"/flux"_s)),
                                 ReseauReel::delaiInactiviteParDefaut / 2);
        QCOMPARE(issue.cas(), std::optional(Cas::dataLengthExceedsMaximum));
    }

    void catalogueALaGrandeLimite()
    {
        ServeurHttpTest serveur;
        const QByteArray corps = motif(9'000'000);
        serveur.servir(u"/api/cask.json"_s, ReponseHttp::avec(200, corps));
        serveur.servir(u"/api/autre.json"_s, ReponseHttp::avec(200, corps));
        const ReseauReel reseau = client(serveur);

        // The catalogue address accepts 9,000,000 bytes, while the same body is refused at any
        // other address.
        const auto catalogue = finir(reseau.telecharger(serveur.url(u"/api/cask.json"_s)));
        QVERIFY(catalogue.valeur);
        QVERIFY(*catalogue.valeur == corps);
        const auto autre = finir(reseau.telecharger(serveur.url(u"/api/autre.json"_s)));
        QCOMPARE(autre.cas(), std::optional(Cas::dataLengthExceedsMaximum));
    }

    void corpsIntactEnMorceaux()
    {
        ServeurHttpTest serveur;
        ReponseHttp reponse = ReponseHttp::avec(200, motif(200'000));
        // 200,000 bytes in pieces of 7,001 bytes leave a last piece of 200,000 − 28·7,001 = 3,972
        // bytes.
        reponse.morceau = 7'001;
        serveur.servir(u"/flux"_s, reponse);

        const auto issue = finir(client(serveur).telecharger(serveur.url(u"/flux"_s)));
        QVERIFY(issue.valeur);
        QVERIFY(*issue.valeur == reponse.corps);
    }

    // A body cut short of its announced length is a failure, not a shorter success.
    void longueurAnnonceeMenteuse()
    {
        ServeurHttpTest serveur;
        ReponseHttp reponse = ReponseHttp::avec(200, QByteArray(50, 'x'));
        reponse.longueurAnnoncee = 100;
        serveur.servir(u"/flux"_s, reponse);

        const auto issue = finir(client(serveur).telecharger(serveur.url(u"/flux"_s)));
        // A body shorter than announced is reported as a transport error.
        QCOMPARE(issue.cas(), std::optional(Cas::transport));
    }

    void bombeDeCompression_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::newRow("adresse ordinaire") << u"/flux"_s;
        QTest::newRow("catalogue") << u"/api/cask.json"_s;
    }

    // The body inflates to 256 MiB and the server then keeps the connection open: the request ends
    // as soon as the transport gives up on the body, not at the idle time-out.
    void bombeDeCompression()
    {
        QFETCH(QString, chemin);
        ServeurHttpTest serveur;
        // 256 << 20 = 268,435,456 zero bytes. The Content-Encoding header makes the transport
        // inflate the body.
        ReponseHttp reponse = ReponseHttp::avec(200, gzipDeZeros(qint64(256) << 20));
        QVERIFY(!reponse.corps.isEmpty());
        reponse.entetes.append({"Content-Encoding"_ba, "gzip"_ba});
        reponse.garderOuverte = true;
        serveur.servir(chemin, reponse);

        const auto issue =
            finir(client(serveur).telecharger(serveur.url(chemin)), ReseauReel::delaiInactiviteParDefaut / 2);
        // Only the presence of an error is checked, whatever its case.
        QVERIFY(issue.erreur);
    }

    void entetes_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::newRow("mot") << u"Ilvaren"_s;
        QTest::newRow("avec espaces et version") << u"Tessolin/2.1 (test)"_s;
    }

    void entetes()
    {
        QFETCH(QString, agent);
        ServeurHttpTest serveur;
        // The first answer sets a cookie, so the second request shows whether it is sent back.
        ReponseHttp avecCookie = ReponseHttp::avec(200, "a");
        avecCookie.entetes.append(qMakePair("Set-Cookie"_ba, "session=123; Path=/"_ba));
        serveur.servir(u"/un"_s, avecCookie);
        serveur.servir(u"/deux"_s, ReponseHttp::avec(200, "b"));
        const ReseauReel reseau(agent);

        QVERIFY(finir(reseau.telecharger(serveur.url(u"/un"_s))).valeur);
        QVERIFY(finir(reseau.telecharger(serveur.url(u"/deux?x=1"_s))).valeur);

        const auto requetes = serveur.requetes();
        QCOMPARE(requetes.size(), 2);
        // The query string is sent unchanged.
        QCOMPARE(requetes[1].cible, "/deux?x=1"_ba);
        // What Qt's transport adds on its own is allowed; nothing else, and no cookie sent back.
        const QList<QByteArray> transport{"host", "connection", "accept-encoding", "accept-language",
                                          "cache-control", "pragma"};
        for (const RequeteRecue &requete : requetes) {
            QCOMPARE(requete.methode, "GET"_ba);
            // The User-Agent is exactly the agent given to the constructor, as UTF-8.
            QCOMPARE(requete.entete("User-Agent"), std::optional(agent.toUtf8()));
            for (const QByteArray &nom : requete.nomsEntetes())
                QVERIFY2(nom == "user-agent" || transport.contains(nom), nom.constData());
        }
    }

    void echeanceGlobale_data()
    {
        QTest::addColumn<bool>("catalogue");
        QTest::newRow("adresse ordinaire") << false;
        QTest::newRow("catalogue") << true;
    }

    // A byte every 20 ms keeps the idle time-out quiet; the deadline of the request's own kind
    // ends it.
    void echeanceGlobale()
    {
        QFETCH(bool, catalogue);
        ServeurHttpTest serveur;
        ReponseHttp goutte = ReponseHttp::avec(200, QByteArray(10'000, 'x'));
        goutte.morceau = 1;
        goutte.intervalle = std::chrono::milliseconds(20);
        const QString chemin = catalogue ? u"/api/cask.json"_s : u"/flux"_s;
        serveur.servir(chemin, goutte);
        ReseauReel reseau = client(serveur);
        // Only the kind of address under test gets the short deadline. At one byte every 20 ms,
        // the 10,000 bytes would take 200 s, so only the 300 ms deadline can end the request.
        const std::chrono::milliseconds courte(300);
        const std::chrono::milliseconds longue = std::chrono::minutes(10);
        reseau.echeanceOrdinaire = catalogue ? longue : courte;
        reseau.echeanceCatalogue = catalogue ? courte : longue;

        // The 60 s limit only stops the test if no deadline ends the request.
        const auto issue = finir(reseau.telecharger(serveur.url(chemin)), std::chrono::seconds(60));
        QCOMPARE(issue.cas(), std::optional(Cas::transport));
    }

    void refusSousTest()
    {
        ServeurHttpTest serveur;
        serveur.servir(u"/flux"_s, ReponseHttp::avec(200, "x"));
        serveur.servir(u"/temoin"_s, ReponseHttp::avec(200, "t"));
        ReseauReel reseau = client(serveur);

        for (const QString &chemin : {u"/flux"_s, u"/api/cask.json"_s}) {
            // donnees is refused with dataNotAllowed for ordinary and catalogue addresses alike,
            // before any request is sent.
            const auto issue = finir(reseau.donnees(serveur.url(chemin)));
            QCOMPARE(issue.cas(), std::optional(Cas::dataNotAllowed));
        }
        // A request made after the refusals is the only one the server ever sees.
        QVERIFY(finir(reseau.telecharger(serveur.url(u"/temoin"_s))).valeur);
        QCOMPARE(serveur.requetes().size(), 1);
        QCOMPARE(serveur.requetes().first().chemin(), "/temoin"_ba);
    }

    void redirections()
    {
        ServeurHttpTest clair;
        ServeurHttpTest chiffre(ServeurHttpTest::Mode::tls);
        clair.servir(u"/fin"_s, ReponseHttp::avec(200, "arrivé"));
        ReponseHttp versClair = ReponseHttp::avec(302);
        versClair.entetes.append(qMakePair("Location"_ba, clair.url(u"/fin"_s).toEncoded()));
        clair.servir(u"/depart"_s, versClair);
        chiffre.servir(u"/depart"_s, versClair);
        // Needed before any TLS connection to the test servers is accepted.
        faireConfianceAutoriteDeTest();
        const ReseauReel reseau(u"Tessolin"_s);

        const auto suivie = finir(reseau.telecharger(clair.url(u"/depart"_s)));
        QCOMPARE(suivie.valeur, std::optional("arrivé"_ba));
        // https is never followed to http.
        const auto refusee = finir(reseau.telecharger(chiffre.url(u"/depart"_s)));
        QVERIFY(refusee.erreur);
        // The plain server sees only the first chain: /depart and then /fin.
        QCOMPARE(clair.requetes().size(), 2);
    }

    void tls()
    {
        ServeurHttpTest serveur(ServeurHttpTest::Mode::tls);
        serveur.servir(u"/appcast.xml"_s, ReponseHttp::avec(200, "<rss/>"));
        ReseauDeTest reseau;

        faireConfianceAutoriteDeTest();
        // ReseauDeTest fetches over TLS once the test authority is trusted.
        const auto issue = finir(reseau.donnees(serveur.url(u"/appcast.xml"_s)));
        QCOMPARE(issue.valeur, std::optional("<rss/>"_ba));
        QCOMPARE(serveur.requetes().size(), 1);
    }

    void hoteBloqueUneFois_data()
    {
        QTest::addColumn<bool>("avantTls");
        QTest::newRow("muet dès la connexion") << true;
        QTest::newRow("muet après la requête") << false;
    }

    // Three feeds of one host that stalls: their requests time out, and their connection goes
    // with them, so that the next request, once the host answers again, opens a new one.
    void hoteBloqueUneFois()
    {
        QFETCH(bool, avantTls);
        ServeurHttpTest serveur(ServeurHttpTest::Mode::tls);
        // Shared with every handler, so that a change made later applies to the answers they
        // build.
        auto muet = std::make_shared<bool>(true);
        const QStringList chemins{u"/a.xml"_s, u"/b.xml"_s, u"/c.xml"_s};
        for (const QString &chemin : chemins) {
            serveur.servir(chemin, [muet](const RequeteRecue &) {
                ReponseHttp reponse = ReponseHttp::avec(200, "<rss/>");
                reponse.retenue = *muet;
                return reponse;
            });
        }
        serveur.rendreMuettes(avantTls ? 100 : 0);
        faireConfianceAutoriteDeTest();
        ReseauReel reseau(u"Tessolin"_s);
        reseau.delaiInactivite = std::chrono::milliseconds(300);

        std::vector<QCoro::Task<QByteArray>> taches;
        // All three requests are started before any is awaited, so they are in flight together.
        for (const QString &chemin : chemins)
            taches.push_back(reseau.telecharger(serveur.url(chemin)));
        for (auto &tache : taches)
            QCOMPARE(finir(std::move(tache)).cas(), std::optional(Cas::transport));
        QVERIFY(serveur.connexions() >= 1);
        // Every connection to the stalled host must end up closed.
        QTRY_COMPARE(serveur.connexionsOuvertes(), 0);

        *muet = false;
        serveur.rendreMuettes(0);
        // A loaded machine may take more than the short time-out to answer.
        reseau.delaiInactivite = ReseauReel::delaiInactiviteParDefaut;
        // Counts connections so far, to tell whether the next answer comes on a new one.
        const int avant = serveur.connexions();
        const auto issue = finir(reseau.telecharger(serveur.url(u"/a.xml"_s)));
        QCOMPARE(issue.valeur, std::optional("<rss/>"_ba));
        // Stalled before its handshake, the host was left on connections that never carried a
        // request: the answer came on a new one. After a request, a loaded machine may have
        // opened a spare connection beside the stalled ones, which may carry it as well.
        if (avantTls)
            QCOMPARE(serveur.connexions(), avant + 1);
    }

    // The server answers on this same thread: a client that blocked the thread would never
    // see the answer.
    void filPrincipalLibrePendantLAttente()
    {
        ServeurHttpTest serveur;
        ReponseHttp reponse = ReponseHttp::avec(200, "enfin");
        reponse.retenue = true;
        serveur.servir(u"/lent"_s, reponse);
        int battements = 0;
        QTimer metronome;
        // The timer runs on the same thread, so its ticks show that the event loop keeps turning
        // during the wait.
        connect(&metronome, &QTimer::timeout, this, [&battements] { ++battements; });
        metronome.start(5);

        ReseauDeTest reseau;
        auto tache = reseau.donnees(serveur.url(u"/lent"_s));
        QVERIFY(!tache.isReady());
        // Waits until the server holds the request back.
        QTRY_COMPARE(serveur.retenues(), 1);
        const int avant = battements;
        // At least three more ticks while the request is pending.
        QTRY_VERIFY(battements >= avant + 3);
        QVERIFY(!tache.isReady());

        // Once released, the held answer reaches the client.
        serveur.relacher();
        const auto issue = finir(std::move(tache));
        QCOMPARE(issue.valeur, std::optional("enfin"_ba));
    }
};

QTEST_GUILESS_MAIN(TestReseauReel)
#include "tst_reseaureel.moc"
