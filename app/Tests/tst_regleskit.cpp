/*
 * Unit tests for the kit's pure helpers, its link-opening services and its desktop look-ups, run
 * with QtTest. Most cases are data-driven: a `_data` slot fills a table and the slot of the same
 * name fetches one row at a time. Link tests pass EspaceFactice instead of a real workspace, so
 * they can check which addresses were tried without opening anything. Desktop-handler tests write
 * files into the writable XDG locations, ask the real look-up, and delete the files again. The
 * threaded handler test gets its answer from a main-thread timer, which only fires while QTRY
 * macros spin the event loop.
 */
#include "Boutons.h"
#include "CartePhareMisesAJour.h"
#include "ChampRecherche.h"
#include "ChoixLaque.h"
#include "CreditOranthe.h"
#include "GestionnaireReglages.h"
#include "LiensVaviVaVid.h"
#include "MaisonDeTest.h"
#include "RenduLaque.h"
#include "Ressort.h"
#include "Symbole.h"
#include "Tuiles.h"

#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

// Registering these types lets QTest columns and QFETCH carry them. Types used as columns without
// registration fail to compile.
Q_DECLARE_METATYPE(Ilvaren::Language)
Q_DECLARE_METATYPE(Ilvaren::RenduLaque)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A workspace that answers as told and remembers what it was asked to open.
class EspaceFactice : public EspaceOuverture
{
public:
    // The replies are used up in order, one for each call to ouvrir.
    explicit EspaceFactice(QList<bool> reponses)
        : m_reponses(std::move(reponses))
    {
    }

    // Each address is recorded before the answer is given, so refused attempts are counted too.
    bool ouvrir(const QString &adresse) override
    {
        demandes.append(adresse);
        // Once the replies run out, every further attempt is refused.
        return m_reponses.isEmpty() ? false : m_reponses.takeFirst();
    }

    // Kept public so tests can compare it directly with the expected list.
    QStringList demandes;

private:
    QList<bool> m_reponses;
};

} // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN.
class TestReglesKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives an update count, a language and an optional waiting text, then the expected
    // title, tone and symbol.
    void titreDeLaCartePhare_data()
    {
        QTest::addColumn<int>("nombre");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<std::optional<QString>>("attente");
        QTest::addColumn<QString>("titre");
        // The tone column is an int, so Laque::Phare needs no metatype registration. The enum
        // values are cast on both sides.
        QTest::addColumn<int>("ton");
        QTest::addColumn<QString>("symbole");
        const int indigo = int(Laque::Phare::indigo);
        const int vert = int(Laque::Phare::vert);
        // An empty optional means nothing is being checked. This is distinct from an optional
        // holding an empty string, which row "0 attente vide" covers.
        const std::optional<QString> aucune;
        QTest::newRow("1 en") << 1 << Language::en << aucune << u"1 update"_s << indigo << u"arrow.down"_s;
        QTest::newRow("1 fr") << 1 << Language::fr << aucune << u"1 mise à jour"_s << indigo << u"arrow.down"_s;
        QTest::newRow("2 fr") << 2 << Language::fr << aucune << u"2 mises à jour"_s << indigo << u"arrow.down"_s;
        QTest::newRow("12 es") << 12 << Language::es << aucune << u"12 actualizaciones"_s << indigo << u"arrow.down"_s;
        QTest::newRow("1 de") << 1 << Language::de << aucune << u"1 Update"_s << indigo << u"arrow.down"_s;
        // With zero updates and no waiting text, the tone turns green and the symbol becomes a
        // checkmark.
        QTest::newRow("0 de") << 0 << Language::de << aucune << u"Alles ist aktuell"_s << vert << u"checkmark"_s;
        QTest::newRow("0 fr") << 0 << Language::fr << aucune << u"Tout est à jour"_s << vert << u"checkmark"_s;
        QTest::newRow("0 es") << 0 << Language::es << aucune << u"Todo está al día"_s << vert << u"checkmark"_s;
        QTest::newRow("0 en") << 0 << Language::en << aucune << u"Everything is up to date"_s << vert << u"checkmark"_s;
        // With zero updates, a waiting text replaces the title outright and switches to the indigo
        // tone with the circular-arrow symbol.
        QTest::newRow("0 attente") << 0 << Language::de << std::optional(u"Prüfung …"_s) << u"Prüfung …"_s << indigo
                                   << u"arrow.clockwise"_s;
        // An empty waiting text is still given.
        QTest::newRow("0 attente vide") << 0 << Language::en << std::optional(QString()) << QString() << indigo
                                        << u"arrow.clockwise"_s;
        // The count wins over a waiting text.
        QTest::newRow("3 attente") << 3 << Language::en << std::optional(u"Checking…"_s) << u"3 updates"_s << indigo
                                   << u"arrow.down"_s;
    }

    void titreDeLaCartePhare()
    {
        QFETCH(int, nombre);
        QFETCH(Language, langue);
        QFETCH(std::optional<QString>, attente);
        QFETCH(QString, titre);
        QFETCH(int, ton);
        QFETCH(QString, symbole);
        QCOMPARE(CartePhareMisesAJour::titre(nombre, langue, attente), titre);
        QCOMPARE(int(CartePhareMisesAJour::ton(nombre, attente)), ton);
        QCOMPARE(CartePhareMisesAJour::symbole(nombre, attente), symbole);
        // The action depends only on the count, so row "3 attente" shows it even while a text is
        // waiting.
        QCOMPARE(CartePhareMisesAJour::montreAction(nombre), nombre >= 1);
    }

    // With a count of 0 the word is plural, as in "updates"; with a count of 1 it is singular.
    void motAuPlurielSaufPourUn()
    {
        QCOMPARE(CartePhareMisesAJour::mot(0, Language::en), u"updates"_s);
        QCOMPARE(CartePhareMisesAJour::mot(1, Language::es), u"actualización"_s);
        QCOMPARE(CartePhareMisesAJour::mot(0, Language::de), u"Updates"_s);
    }

    // Any one of the three accessibility flags forces the opaque rendering at every version. With
    // no flag set, major version 15 gives matiere and 26 gives verre.
    void choixDuRendu_data()
    {
        QTest::addColumn<int>("majeur");
        QTest::addColumn<bool>("sansVerre");
        QTest::addColumn<bool>("transparenceReduite");
        QTest::addColumn<bool>("contrasteAccru");
        QTest::addColumn<RenduLaque>("forme");
        QTest::newRow("15 rien") << 15 << false << false << false << RenduLaque::matiere;
        QTest::newRow("15 sansVerre") << 15 << true << false << false << RenduLaque::opaque;
        QTest::newRow("15 transparence") << 15 << false << true << false << RenduLaque::opaque;
        QTest::newRow("15 contraste") << 15 << false << false << true << RenduLaque::opaque;
        QTest::newRow("26 rien") << 26 << false << false << false << RenduLaque::verre;
        QTest::newRow("26 transparence") << 26 << false << true << false << RenduLaque::opaque;
        QTest::newRow("26 contraste") << 26 << false << false << true << RenduLaque::opaque;
        QTest::newRow("26 sansVerre") << 26 << true << false << false << RenduLaque::opaque;
        QTest::newRow("27 tout") << 27 << true << true << true << RenduLaque::opaque;
    }

    void choixDuRendu()
    {
        QFETCH(int, majeur);
        QFETCH(bool, sansVerre);
        QFETCH(bool, transparenceReduite);
        QFETCH(bool, contrasteAccru);
        QFETCH(RenduLaque, forme);
        // Brace order is {major, minor, patch}, then the three flags; minor and patch are always 0
        // here.
        QCOMPARE(choisirRendu({{majeur, 0, 0}, sansVerre, transparenceReduite, contrasteAccru}), forme);
    }

    // lire fills missing parts with zero, so "26.1" becomes 26.1.0. A non-digit part, an empty
    // string or a fourth part gives an empty result, which the negated checks test.
    void versionDuSysteme()
    {
        // This system stands for the oldest supported one: the glass is never drawn.
        QCOMPARE(VersionSysteme::courante(), (VersionSysteme{15, 0, 0}));
        QVERIFY(!VersionSysteme::courante().avecVerre());
        QCOMPARE(VersionSysteme::lire(u"26.1"), (VersionSysteme{26, 1, 0}));
        QVERIFY(!VersionSysteme::lire(u"26.x"));
        QVERIFY(!VersionSysteme::lire(u""));
        QVERIFY(!VersionSysteme::lire(u"1.2.3.4"));
    }

    void tuiles()
    {
        // The radius is 0.28 of the size, so 28 × 0.28 = 7.84. At size 28 the symbol is 14.
        // QCOMPARE on doubles compares fuzzily, so rounding in the product does not fail.
        QCOMPARE(Tuile::rayon(28), 7.84);
        QCOMPARE(Tuile::tailleSymbole(28), 14.0);
        QCOMPARE(Tuile::rayon(24), 0.28 * 24);
    }

    void couleursDesStatuts()
    {
        using Tessolin::StatutApp;
        QCOMPARE(PastilleStatut::couleur(StatutApp::aJour), Laque::RVB::octets(0x1A8A4A));
        QCOMPARE(PastilleStatut::couleur(StatutApp::miseAJour), Laque::RVB::octets(0x5A3BD6));
        // The three statuses without a clear state all share one colour.
        for (const StatutApp gris : {StatutApp::inconnue, StatutApp::ignoree, StatutApp::gereeAilleurs})
            QCOMPARE(PastilleStatut::couleur(gris), Laque::RVB::octets(0x5F6B7A));
    }

    // Pressing shrinks the capsule to 0.96. The round button grows to 1.06 on hover and drops to
    // 0.9 when pressed, and pressing wins over hover. Reduced motion keeps both at 1.0, even when
    // pressed and hovered.
    void echellesEtOpacitesDesBoutons_data()
    {
        QTest::addColumn<bool>("presse");
        QTest::addColumn<bool>("survol");
        QTest::addColumn<bool>("mouvementReduit");
        QTest::addColumn<double>("capsule");
        QTest::addColumn<double>("rond");
        QTest::newRow("repos") << false << false << false << 1.0 << 1.0;
        QTest::newRow("survol") << false << true << false << 1.0 << 1.06;
        QTest::newRow("pressé") << true << false << false << 0.96 << 0.9;
        QTest::newRow("pressé au survol") << true << true << false << 0.96 << 0.9;
        QTest::newRow("mouvement réduit") << true << true << true << 1.0 << 1.0;
    }

    void echellesEtOpacitesDesBoutons()
    {
        QFETCH(bool, presse);
        QFETCH(bool, survol);
        QFETCH(bool, mouvementReduit);
        QFETCH(double, capsule);
        QFETCH(double, rond);
        QCOMPARE(Boutons::echelleCapsule(presse, mouvementReduit), capsule);
        QCOMPARE(Boutons::echelleRond(presse, survol, mouvementReduit), rond);
        // These values do not depend on the row; the arguments given are false for the capsule and
        // both values for the round button.
        QCOMPARE(Boutons::opaciteCapsule(false), 0.45);
        QCOMPARE(Boutons::opaciteRond(false), 0.4);
        QCOMPARE(Boutons::opaciteRond(true), 1.0);
        // A disabled button takes no hover.
        QVERIFY(!Boutons::survol(true, false));
    }

    // Rows cover a plain match, a QML double, a duplicate value, a missing value and a non-numeric
    // selection.
    void texteChoisiDuSelecteur_data()
    {
        QTest::addColumn<QVariant>("selection");
        QTest::addColumn<QString>("texte");
        QTest::newRow("trouvée") << QVariant(6) << u"6 h"_s;
        // QML hands numbers over as doubles, so 12.0 must still match the choice whose value is
        // 12.
        QTest::newRow("nombre de QML") << QVariant(12.0) << u"12 h"_s;
        // Value 3 appears twice in the list; the first entry, "3 h", wins over "trois".
        QTest::newRow("doublon : la première") << QVariant(3) << u"3 h"_s;
        // No choice has value 7, and a string never matches, so both give an empty string.
        QTest::newRow("aucune") << QVariant(7) << QString();
        QTest::newRow("autre type") << QVariant(u"six"_s) << QString();
    }

    void texteChoisiDuSelecteur()
    {
        QFETCH(QVariant, selection);
        QFETCH(QString, texte);
        const QList<SelecteurLaque::Choix> choix{
            {1, u"1 h"_s}, {3, u"3 h"_s}, {3, u"trois"_s}, {6, u"6 h"_s}, {12, u"12 h"_s}};
        QCOMPARE(SelecteurLaque::texteChoisi(choix, selection), texte);

        // Each choice is rebuilt as a map with "valeur" and "texte" keys, as QML would send it.
        // depuisQml must then give the same answers as the native list.
        QVariantList depuisQml;
        for (const auto &c : choix)
            depuisQml.append(QVariantMap{{u"valeur"_s, c.valeur}, {u"texte"_s, c.texte}});
        QCOMPARE(SelecteurLaque::texteChoisi(SelecteurLaque::depuisQml(depuisQml), selection), texte);
    }

    void puces()
    {
        const QVariantList ids{u"toutes"_s, u"aMettreAJour"_s, u"enAuto"_s, u"aMettreAJour"_s};
        // "aMettreAJour" sits at ranks 1 and 3; the first rank is returned.
        QCOMPARE(ChoixPucesLaque::rangChoisi(ids, u"aMettreAJour"_s), 1);
        // An id that is absent gives an empty result rather than a rank.
        QVERIFY(!ChoixPucesLaque::rangChoisi(ids, u"absente"_s));

        // The argument order matters: (400, 300) bounces while (300, 400) does not.
        QVERIFY(ChoixPucesLaque::rebondit(400, 300));
        QVERIFY(!ChoixPucesLaque::rebondit(300, 400));
    }

    // The offset centres the chip in the strip and is then clamped to [0, content − strip]. Middle
    // row: 300 + 40/2 − 200/2 = 220. Start row: 10 + 20 − 100 = −70, clamped to 0. End row: 570 +
    // 15 − 100 = 485, clamped to 600 − 200 = 400.
    void defilementAuMilieu_data()
    {
        QTest::addColumn<double>("xPuce");
        QTest::addColumn<double>("largeurPuce");
        QTest::addColumn<double>("decalage");
        // A strip 200 wide over 600 of chips.
        QTest::newRow("au milieu") << 300.0 << 40.0 << 220.0;
        QTest::newRow("au début") << 10.0 << 40.0 << 0.0;
        QTest::newRow("à la fin") << 570.0 << 30.0 << 400.0;
    }

    void defilementAuMilieu()
    {
        QFETCH(double, xPuce);
        QFETCH(double, largeurPuce);
        QFETCH(double, decalage);
        QCOMPARE(ChoixPucesLaque::defilementCentre(xPuce, largeurPuce, 200, 600), decalage);
        // A strip wider than its chips never scrolls.
        QCOMPARE(ChoixPucesLaque::defilementCentre(xPuce, largeurPuce, 800, 600), 0.0);
    }

    void champDeRecherche()
    {
        // The clear button shows as soon as the text holds any character.
        QVERIFY(!ChampRecherche::montreEffacer(QString()));
        QVERIFY(ChampRecherche::montreEffacer(u"a"_s));
        QCOMPARE(ChampRecherche::libelleEffacer(Language::fr), u"Effacer la recherche"_s);
        QCOMPARE(ChampRecherche::libelleEffacer(Language::en), u"Clear search"_s);
        QCOMPARE(ChampRecherche::libelleEffacer(Language::es), u"Borrar la búsqueda"_s);
        QCOMPARE(ChampRecherche::libelleEffacer(Language::de), u"Suche löschen"_s);
        // One capsule on every system.
        for (const VersionSysteme systeme : {VersionSysteme{15, 0, 0}, VersionSysteme{26, 0, 0}})
            QVERIFY(ChampRecherche::capsuleDansLeChamp(systeme) != ChampRecherche::capsuleAutour(systeme));
        // The current system, reported as 15.0.0 above, puts the capsule inside the field.
        QVERIFY(ChampRecherche::capsuleDansLeChamp(VersionSysteme::courante()));
    }

    void creditOranthe_data()
    {
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("code");
        // The phrase ends with an escaped heart followed by an emoji variation selector.
        QTest::newRow("fr") << Language::fr << u"Créé avec \u2764\uFE0F par"_s << u"fr"_s;
        QTest::newRow("en") << Language::en << u"Made with \u2764\uFE0F by"_s << u"en"_s;
        QTest::newRow("es") << Language::es << u"Creado con \u2764\uFE0F por"_s << u"es"_s;
        QTest::newRow("de") << Language::de << u"Erstellt mit \u2764\uFE0F von"_s << u"de"_s;
    }

    void creditOranthe()
    {
        QFETCH(Language, langue);
        QFETCH(QString, phrase);
        QFETCH(QString, code);
        QCOMPARE(CreditOranthe::phrase(langue), phrase);
        const QUrl adresse = CreditOranthe::adresse(langue);
        QVERIFY(adresse.isValid());
        // The address is the root, then "?lang=", then the two-letter code. The root ends with a
        // slash, so the query follows a path rather than the host.
        QCOMPARE(adresse.toString(), CreditOranthe::racine + u"?lang="_s + code);
        QCOMPARE(adresse.scheme(), u"https"_s);
        QVERIFY(CreditOranthe::racine.endsWith(u'/'));
    }

    // The number of expected requests tells how much of the two-address list must have been tried.
    // The second address is asked only after the first is refused, and a third attempt is never
    // made.
    void liensVersLesReglages_data()
    {
        QTest::addColumn<QList<bool>>("reponses");
        QTest::addColumn<int>("demandes");
        QTest::newRow("la première ouvre") << QList<bool>{true} << 1;
        QTest::newRow("la première refusée") << QList<bool>{false, true} << 2;
        QTest::newRow("les deux refusées") << QList<bool>{false, false} << 2;
    }

    void liensVersLesReglages()
    {
        QFETCH(QList<bool>, reponses);
        QFETCH(int, demandes);
        EspaceFactice espace(reponses);
        LiensVaviVaVid::ouvrirGestionDesApps(espace);
        const QStringList attendues{
            u"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AppBundles"_s,
            u"x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles"_s,
        };
        // mid(0, n) keeps the first n expected addresses, so the request list must match in both
        // order and length.
        QCOMPARE(espace.demandes, attendues.mid(0, demandes));
    }

    // Although the only answer is a refusal, the address is asked just once: this link has no
    // fallback.
    void lienMiseAJourUneSeuleFois()
    {
        EspaceFactice espace({false});
        LiensVaviVaVid::ouvrirReglagesMiseAJour(espace);
        QCOMPARE(espace.demandes,
                 QStringList{u"x-apple.systempreferences:com.apple.Software-Update-Settings.extension"_s});
    }

    void adresseInformeeSautee()
    {
        EspaceFactice espace({true});
        // The first address has an unclosed bracket and the second has no scheme. Neither reaches
        // ouvrir; only "essai:page" is asked.
        LiensVaviVaVid::ouvrirPremiere(espace, {u"http://[::1"_s, u"sans schéma"_s, u"essai:page"_s});
        QCOMPARE(espace.demandes, QStringList{u"essai:page"_s});
    }

    // Which desktop entries handle a scheme, from the files of the test's private XDG folders.
    void gestionnairesDuBureau_data()
    {
        // The "data:" prefix is 5 characters long and "config:" is 7, which the slicing in
        // gestionnairesDuBureau relies on.
        QTest::addColumn<QStringList>("fichiers"); // "data:" or "config:" path, then "|", then the content
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("attendu");
        // The base entry declares no MimeType. Rows append one, or pair the entry with a
        // mimeapps.list.
        const QString entree = u"data:applications/essai.desktop|[Desktop Entry]\nType=Application\nExec=essai %u\n"_s;
        const QString liste = u"config:mimeapps.list|"_s;
        // With no files, the web and file schemes still count as handled, while the settings
        // scheme does not.
        QTest::newRow("aucun") << QStringList() << u"x-apple.systempreferences"_s << false;
        QTest::newRow("web") << QStringList() << u"https"_s << true;
        QTest::newRow("fichiers") << QStringList() << u"file"_s << true;
        QTest::newRow("entrée qui le liste")
            << QStringList{entree + u"MimeType=text/plain;x-scheme-handler/ilvaren-essai;\n"_s} << u"ilvaren-essai"_s
            << true;
        // Schemes match without regard to case.
        QTest::newRow("schéma en capitales") << QStringList{entree + u"MimeType=x-scheme-handler/ilvaren-essai\n"_s}
                                             << u"Ilvaren-Essai"_s << true;
        QTest::newRow("entrée d'un sous-dossier")
            << QStringList{u"data:applications/outils/essai.desktop|[Desktop Entry]\n"
                           u"MimeType=x-scheme-handler/ilvaren-essai;\n"_s}
            << u"ilvaren-essai"_s << true;
        QTest::newRow("autre schéma") << QStringList{entree + u"MimeType=x-scheme-handler/ilvaren-autre;\n"_s}
                                      << u"ilvaren-essai"_s << false;
        // A MimeType under a desktop-action group does not count; only the main entry's group
        // does.
        QTest::newRow("dans une action") << QStringList{entree + u"[Desktop Action x]\n"
                                                                 u"MimeType=x-scheme-handler/ilvaren-essai;\n"_s}
                                         << u"ilvaren-essai"_s << false;
        // An entry marked Hidden is ignored even if it lists the scheme.
        QTest::newRow("entrée cachée")
            << QStringList{entree + u"Hidden=true\nMimeType=x-scheme-handler/ilvaren-essai;\n"_s} << u"ilvaren-essai"_s
            << false;
        // A default association counts even though the entry itself lists no MimeType.
        QTest::newRow("par défaut")
            << QStringList{entree, liste + u"[Default Applications]\nx-scheme-handler/ilvaren-essai=essai.desktop;\n"_s}
            << u"ilvaren-essai"_s << true;
        // An added association whose first named entry is missing still finds the second one.
        QTest::newRow("ajoutée")
            << QStringList{entree, liste + u"[Added Associations]\n"
                                           u"x-scheme-handler/ilvaren-essai=absente.desktop;essai.desktop\n"_s}
            << u"ilvaren-essai"_s << true;
        // A default that names a file which does not exist gives false, as does an empty value.
        QTest::newRow("par défaut, sans entrée")
            << QStringList{liste + u"[Default Applications]\nx-scheme-handler/ilvaren-essai=essai.desktop;\n"_s}
            << u"ilvaren-essai"_s << false;
        QTest::newRow("par défaut, vide") << QStringList{entree, liste + u"[Default Applications]\n"
                                                                         u"x-scheme-handler/ilvaren-essai=\n"_s}
                                          << u"ilvaren-essai"_s << false;
        // A removed association cancels the entry's own MimeType line.
        QTest::newRow("retirée") << QStringList{entree + u"MimeType=x-scheme-handler/ilvaren-essai;\n"_s,
                                                 liste + u"[Removed Associations]\n"
                                                         u"x-scheme-handler/ilvaren-essai=essai.desktop;\n"_s}
                                 << u"ilvaren-essai"_s << false;
    }

    void gestionnairesDuBureau()
    {
        QFETCH(QStringList, fichiers);
        QFETCH(QString, schema);
        QFETCH(bool, attendu);
        const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QStringList ecrits;
        // Each file is written to the matching writable location, with its relative path taken
        // from before the bar.
        for (const QString &fichier : std::as_const(fichiers)) {
            const qsizetype barre = fichier.indexOf(u'|');
            const QString relatif = fichier.first(barre);
            const QString chemin = relatif.startsWith(u"data:"_s) ? donnees + u'/' + relatif.sliced(5)
                                                                  : config + u'/' + relatif.sliced(7);
            // Creates subfolders such as applications/outils before the file is opened.
            QVERIFY(QDir().mkpath(QFileInfo(chemin).path()));
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(fichier.sliced(barre + 1).toUtf8());
            ecrits.append(chemin);
        }
        const bool trouve = EspaceOuvertureReel::schemaPrisEnCharge(schema);
        // Files are removed before the comparison. A failing QCOMPARE returns from the slot, and
        // any files left behind would change later rows.
        for (const QString &chemin : std::as_const(ecrits))
            QVERIFY(QFile::remove(chemin));
        QCOMPARE(trouve, attendu);
    }

    // The look-up runs off the main thread: it waits for a flag that only a main-thread timer
    // raises. Until it answers, the scheme counts as not handled.
    void gestionnairesHorsDuFilPrincipal()
    {
        // Shared ownership keeps the flag and counter valid for the look-up's copy on the other
        // thread, whichever side finishes first.
        auto leve = std::make_shared<std::atomic_bool>(false);
        auto recherches = std::make_shared<std::atomic_int>(0);
        // The look-up counts its calls and polls the flag every 5 ms, up to 2000 times, for at
        // most about 10 s. It answers true only for "ilvaren-essai", and only once the flag is up.
        GestionnairesAdresses gestionnaires([leve, recherches](const QString &schema) {
            ++*recherches;
            for (int i = 0; i < 2000 && !*leve; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return schema == u"ilvaren-essai" && *leve;
        });
        QSignalSpy reponses(&gestionnaires, &GestionnairesAdresses::reponsesChanged);
        // The timer fires after 50 ms on the main thread. It only fires while QTRY_VERIFY spins
        // the event loop, so the three checks before it always see the look-up still pending.
        QTimer::singleShot(50, [leve] { *leve = true; });
        QVERIFY(!gestionnaires.prisEnCharge(u"ilvaren-essai"_s));
        // The count of 1 checked later shows that neither the upper-case query nor https started a
        // look-up of its own.
        QVERIFY(!gestionnaires.prisEnCharge(u"ILVAREN-ESSAI"_s));
        QVERIFY(gestionnaires.prisEnCharge(u"https"_s));
        QTRY_VERIFY(gestionnaires.prisEnCharge(u"ilvaren-essai"_s));
        // The single answer raises exactly one change signal.
        QCOMPARE(reponses.size(), 1);
        QCOMPARE(recherches->load(), 1);

        // Looked up again with another answer.
        gestionnaires.setRecherche([](const QString &) { return false; });
        QVERIFY(!gestionnaires.prisEnCharge(u"ilvaren-essai"_s));
        QCOMPARE(reponses.size(), 2);
        gestionnaires.setRecherche([](const QString &) { return true; });
        QTRY_VERIFY(gestionnaires.prisEnCharge(u"ilvaren-essai"_s));
    }

    void reglagesSelonLeBureau()
    {
        GestionnairesAdresses gestionnaires(&EspaceOuvertureReel::schemaPrisEnCharge);
        // Each call sets whether a settings handler is present, and reglagesOuvrables follows it.
        // The last call leaves no handler for later cases.
        QVERIFY(Tests::poserGestionnaireReglages(gestionnaires, false));
        QVERIFY(!LiensVaviVaVid::reglagesOuvrables(gestionnaires));
        QVERIFY(Tests::poserGestionnaireReglages(gestionnaires, true));
        QVERIFY(LiensVaviVaVid::reglagesOuvrables(gestionnaires));
        QVERIFY(Tests::poserGestionnaireReglages(gestionnaires, false));

        // Nothing is opened under a test run: the workspace of a composition of a test run.
        Composition maison(Tests::optionsDeTest());
        // The workspace of a composition built from test options refuses even a well-formed https
        // address.
        QVERIFY(!maison.preparerCommuns().espace.ouvrir(u"https://example.invalid/"_s));
    }

    void ressort_data()
    {
        QTest::addColumn<double>("reponse");
        QTest::newRow("0.12") << 0.12;
        QTest::newRow("0.28") << 0.28;
        QTest::newRow("0.3") << 0.3;
    }

    void ressort()
    {
        QFETCH(double, reponse);
        // The damping is fixed at 0.85. The position is 0 at time 0 and within 0.001 of 1 at the
        // computed duration.
        const double duree = Ressort::duree(reponse, 0.85);
        QCOMPARE(Ressort::position(0, reponse, 0.85), 0.0);
        QVERIFY(std::abs(Ressort::position(duree, reponse, 0.85) - 1) < 0.001);
        // Slightly under-damped: it passes its end once, by little.
        double plusLoin = 0;
        // Takes 201 samples from 0 to the full duration, both ends included.
        for (int i = 0; i <= 200; ++i)
            plusLoin = std::max(plusLoin, Ressort::position(duree * i / 200, reponse, 0.85));
        QVERIFY(plusLoin > 1 && plusLoin < 1.01);

        // The easing curve of the kit follows the spring of any response over its duration.
        const QEasingCurve courbe = Ressort::courbeDuKit();
        // Progress u is compared with the spring at time u × duration, to within 0.002.
        for (const double u : {0.0, 0.05, 0.2, 0.5, 1.0})
            QVERIFY(std::abs(courbe.valueForProgress(u) - Ressort::position(u * duree, reponse, 0.85)) < 0.002);
    }

    void entreeSortie()
    {
        const QEasingCurve courbe = Ressort::courbeEntreeSortie();
        QCOMPARE(courbe.valueForProgress(0), 0.0);
        QCOMPARE(courbe.valueForProgress(1), 1.0);
        // The curve is symmetric about the middle, passing through 0.5 at half progress.
        QVERIFY(std::abs(courbe.valueForProgress(0.5) - 0.5) < 1e-6);
        // Slow at both ends.
        QVERIFY(courbe.valueForProgress(0.1) < 0.05);
        QVERIFY(courbe.valueForProgress(0.9) > 0.95);
    }

    void symbolesDesEcrans()
    {
        const QStringList noms{
            u"magnifyingglass"_s, u"xmark.circle.fill"_s, u"arrow.clockwise"_s, u"arrow.down"_s,
            u"checkmark"_s, u"chevron.up.chevron.down"_s, u"arrow.right"_s, u"circle.fill"_s,
            u"ellipsis.circle"_s, u"gearshape.fill"_s, u"info"_s, u"power"_s, u"bag.fill"_s,
            u"hand.raised.fill"_s, u"lock.shield"_s, u"lock.shield.fill"_s, u"checkmark.circle.fill"_s,
            u"arrow.up.forward.app"_s, u"terminal"_s, u"exclamationmark.triangle.fill"_s, u"hourglass"_s,
            u"arrow.down.circle.fill"_s, u"network"_s,
        };
        // Every symbol is drawn in pure red at 24×24. Any visible pixel must carry only red, and
        // more than 20 must be covered, so a blank image fails.
        for (const QString &nom : noms) {
            const QImage image = Symboles::image(nom, Qt::red, QSize(24, 24));
            QVERIFY2(!image.isNull(), qPrintable(nom));
            int couverts = 0;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const QColor p = image.pixelColor(x, y);
                    if (p.alpha() > 0) {
                        ++couverts;
                        // Tinted: nothing but the colour, at some coverage.
                        QVERIFY2(p.green() == 0 && p.blue() == 0, qPrintable(nom));
                    }
                }
            }
            QVERIFY2(couverts > 20, qPrintable(nom));
        }
        // An unknown name gives a null image, and a path that climbs with ".." gives no resource.
        QVERIFY(Symboles::image(u"inconnu"_s, Qt::red, QSize(24, 24)).isNull());
        QVERIFY(Symboles::ressource(u"../Kit/qml"_s).isEmpty());
    }

    void symboleAjoure()
    {
        // The filled circle is covered, its white cross is a hole.
        const QImage image = Symboles::image(u"xmark.circle.fill"_s, QColor(0, 0, 255, 128), QSize(48, 48));
        // At the centre the cross is fully clear.
        QCOMPARE(image.pixelColor(24, 24).alpha(), 0);
        // Higher up, on the ring, the alpha stays at 128 within one step of rounding. pixelColor
        // reports un-premultiplied colour, so the blue reads 255 at half alpha.
        QVERIFY(std::abs(image.pixelColor(24, 8).alpha() - 128) <= 1);
        QCOMPARE(image.pixelColor(24, 8).blue(), 255);
    }
};

// Builds the application object and runs every private slot. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReglesKit)
#include "tst_regleskit.moc"
