// Application icons: which file a bundle names, which image of it is read, what gives the
// generic icon, the cache across listings, and the main thread while they load.
#include "Captures.h"
#include "IconesApps.h"
#include "MaisonDeTest.h"

#include "FabriqueBundles.h"
#include "FichiersDeTest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using namespace Ilvaren::Tests;
namespace Bundles = Tessolin::Tests::FabriqueBundles;
using Tessolin::Tests::ecrireFichier;

namespace {

// A square of one colour in ARGB32. The tests read its centre pixel to learn which entry of an
// icon file was used, so each entry gets its own colour.
QImage unie(QColor couleur, int cote)
{
    QImage image(cote, cote, QImage::Format_ARGB32);
    image.fill(couleur);
    return image;
}

// Encodes the image as PNG into a byte array through an in-memory buffer, so icon files can be put
// together without touching the disk.
QByteArray png(const QImage &image)
{
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter(&tampon, "png").write(image);
    return octets;
}

// Icon file headers store lengths as four big-endian bytes. For example, 24 becomes the bytes 00
// 00 00 18, whatever the byte order of the machine.
QByteArray grandBoutiste(quint32 valeur)
{
    const quint32 be = qToBigEndian(valeur);
    return QByteArray(reinterpret_cast<const char *>(&be), 4);
}

// An icon file of PNG entries of the given types.
QByteArray icns(const QList<std::pair<QByteArray, QImage>> &entrees)
{
    QByteArray corps;
    for (const auto &[type, image] : entrees) {
        const QByteArray donnees = png(image);
        // Each entry is its four-byte type, then a length that counts its own 8-byte header plus
        // the PNG, then the PNG. A 100-byte PNG makes a 108-byte entry.
        corps += type + grandBoutiste(quint32(8 + donnees.size())) + donnees;
    }
    // The file header is "icns" and the total length, which includes these 8 bytes. One 100-byte
    // PNG entry therefore gives a file length of 116.
    return "icns" + grandBoutiste(quint32(8 + corps.size())) + corps;
}

// A bundle that names its icon "AppIcon", and the icon file.
bool bundle(const QString &chemin, const QByteArray &icone, const QVariant &nom = u"AppIcon"_s)
{
    // The icon key is added only when nom holds a value. A default QVariant makes a bundle with no
    // icon name, and a non-text value such as a number is stored as it is.
    QVariantMap infos = Bundles::infos(u"com.exemple.icone"_s, u"1.0"_s);
    if (nom.isValid())
        infos.insert(u"CFBundleIconFile"_s, nom);
    // The && chain stops at the first step that fails. A null icone still makes the Resources
    // folder but writes no icon file. The file is always named AppIcon.icns, whatever nom says.
    return Bundles::app(chemin, infos) && QDir().mkpath(chemin + u"/Contents/Resources"_s)
        && (icone.isNull() || ecrireFichier(chemin + u"/Contents/Resources/AppIcon.icns"_s, icone));
}

QColor centreDe(const QImage &image)
{
    // Integer halves: a 30-pixel image is read at (15, 15), and a 40-pixel one at (20, 20).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool memeImage(const QImage &a, const QImage &b)
{
    // Both images are converted to one format before comparing, so equal pixels in different
    // formats compare equal.
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        == b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// init gives each test function a fresh Composition and cleanup drops it. A reading function or a
// cache set through icones() therefore never carries into the next function.
class TestIconesApps : public QObject
{
    Q_OBJECT

    // Each function gets a composition of its own, whose icons it reads.
    std::unique_ptr<Composition> m_maison;

    // Valid only between init and cleanup, since m_maison is null outside them.
    IconesApps &icones() { return m_maison->preparerCommuns().icones; }

private Q_SLOTS:
    void init() { m_maison = std::make_unique<Composition>(optionsDeTest()); }
    void cleanup() { m_maison.reset(); }

    // A bare name or one ending in .icns (any case) is kept as it is, and any other extension gets
    // .icns appended ("icone.png" gives "icone.png.icns"). Empty, non-text, "..", any slash and
    // absolute paths give nothing.
    void fichierNomme_data()
    {
        QTest::addColumn<QVariant>("nom");
        QTest::addColumn<QString>("fichier");
        QTest::newRow("sans extension") << QVariant(u"AppIcon"_s) << u"AppIcon.icns"_s;
        QTest::newRow("avec extension") << QVariant(u"AppIcon.icns"_s) << u"AppIcon.icns"_s;
        QTest::newRow("extension en capitales") << QVariant(u"AppIcon.ICNS"_s) << u"AppIcon.ICNS"_s;
        QTest::newRow("autre extension") << QVariant(u"icone.png"_s) << u"icone.png.icns"_s;
        QTest::newRow("absent") << QVariant() << QString();
        QTest::newRow("vide") << QVariant(u""_s) << QString();
        QTest::newRow("pas un texte") << QVariant(qint64(3)) << QString();
        QTest::newRow("remonte") << QVariant(u".."_s) << QString();
        QTest::newRow("chemin") << QVariant(u"../../../../etc/passwd"_s) << QString();
        QTest::newRow("sous-dossier") << QVariant(u"a/b"_s) << QString();
        QTest::newRow("absolu") << QVariant(u"/etc/hosts"_s) << QString();
    }

    void fichierNomme()
    {
        QFETCH(QVariant, nom);
        QFETCH(QString, fichier);
        const QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        QVERIFY(bundle(chemin, QByteArray(), nom));
        QDir().mkpath(chemin + u"/Contents/Resources"_s);
        // No icon file is written here, so the expected path comes from the declared name alone.
        // The lookup does not require the file to exist.
        const auto trouve = IconesApps::fichierIcone(chemin, IconesApps::lectureBornee());
        if (fichier.isEmpty()) {
            QVERIFY(!trouve);
        } else {
            QVERIFY(trouve);
            // canonicalPath resolves links in the temporary folder's own path, so the comparison
            // holds where that path passes through a link.
            QCOMPARE(*trouve, QDir(chemin).canonicalPath() + u"/Contents/Resources/"_s + fichier);
        }
    }

    // A folder of the bundle that leads elsewhere is not the bundle's.
    void dossierHorsDuBundle_data()
    {
        QTest::addColumn<QString>("lien");
        // The link stands in either for Resources alone or for the whole Contents folder.
        QTest::newRow("Resources") << u"Contents/Resources"_s;
        QTest::newRow("Contents") << u"Contents"_s;
    }

    void dossierHorsDuBundle()
    {
        QFETCH(QString, lien);
        const QTemporaryDir dossier;
        const QString ailleurs = dossier.filePath(u"ailleurs"_s);
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        QVERIFY(bundle(ailleurs, icns({{"ic07", unie(Qt::red, 128)}})));
        // The outside folder holds the same files, so only the link can tell them apart.
        QVERIFY(QDir().mkpath(QFileInfo(chemin + u'/' + lien).absolutePath()));
        // The link inside the bundle points into ailleurs, which holds a valid red icon. The
        // lookup must still find nothing, and lire must fall back to the generic image.
        QVERIFY(QFile::link(ailleurs + u'/' + lien, chemin + u'/' + lien));
        QVERIFY(!IconesApps::fichierIcone(chemin, IconesApps::lectureBornee()));
        QVERIFY(memeImage(IconesApps::lire(chemin, QSize(32, 32), IconesApps::lectureBornee()),
            IconesApps::generique(QSize(32, 32))));
    }

    // The smallest image at or above the size asked, else the largest.
    void imageLaPlusProche_data()
    {
        // Against entries of 16 (blue), 128 (green) and 256 (red): 16 is exact, 30 and 64 take
        // 128, and 200 takes 256. 1024 has nothing at or above it, so it takes the largest, 256.
        QTest::addColumn<int>("cote");
        QTest::addColumn<QColor>("couleur");
        QTest::newRow("16") << 16 << QColor(Qt::blue);
        QTest::newRow("30") << 30 << QColor(Qt::green);
        QTest::newRow("64") << 64 << QColor(Qt::green);
        QTest::newRow("200") << 200 << QColor(Qt::red);
        QTest::newRow("1024") << 1024 << QColor(Qt::red);
    }

    void imageLaPlusProche()
    {
        QFETCH(int, cote);
        QFETCH(QColor, couleur);
        // The entries are out of size order, so the choice must depend on sizes, not on position.
        const QByteArray fichier = icns({{"ic08", unie(Qt::red, 256)}, {"icp4", unie(Qt::blue, 16)},
            {"ic07", unie(Qt::green, 128)}, {"TOC ", unie(Qt::yellow, 8)}});
        // decoder works on the bytes and gives the chosen entry. lire goes through the bundle and
        // scales to exactly the size asked, as checked just below.
        const QImage image = IconesApps::decoder(fichier, QSize(cote, cote));
        QVERIFY(!image.isNull());
        QCOMPARE(centreDe(image), couleur);

        const QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        QVERIFY(bundle(chemin, fichier));
        const QImage icone = IconesApps::lire(chemin, QSize(cote, cote), IconesApps::lectureBornee());
        QCOMPARE(icone.size(), QSize(cote, cote));
        QCOMPARE(centreDe(icone), couleur);
    }

    // PNG images of every pixel format an icon file may hold: whatever the reader gives, the icon
    // is drawn from one format, at any size.
    void formatsDePng_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QColor>("gauche");
        QTest::addColumn<QColor>("droite");
        QTest::addColumn<int>("profondeur"); // bits per sample in the PNG
        QTest::addColumn<int>("typeCouleur"); // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
        // The palette rows pass both colours as the colour table, so each half keeps its exact
        // colour after conversion.
        QTest::newRow("palette 1 bit") << int(QImage::Format_Mono) << QColor(Qt::red) << QColor(Qt::blue) << 1 << 3;
        QTest::newRow("palette 8 bits") << int(QImage::Format_Indexed8) << QColor(Qt::green) << QColor(Qt::magenta)
                                        << 8 << 3;
        QTest::newRow("gris") << int(QImage::Format_Grayscale8) << QColor(40, 40, 40) << QColor(220, 220, 220) << 8
                              << 0;
        QTest::newRow("gris 16 bits") << int(QImage::Format_Grayscale16) << QColor(40, 40, 40)
                                      << QColor(220, 220, 220) << 16 << 0;
        QTest::newRow("RGBA 16 bits") << int(QImage::Format_RGBA64) << QColor(Qt::red) << QColor(Qt::cyan) << 16 << 6;
    }

    void formatsDePng()
    {
        QFETCH(int, format);
        QFETCH(QColor, gauche);
        QFETCH(QColor, droite);
        QFETCH(int, profondeur);
        QFETCH(int, typeCouleur);
        // Left half one colour, right half the other, in the format itself.
        QImage modele(128, 128, QImage::Format_ARGB32);
        modele.fill(gauche);
        QPainter(&modele).fillRect(64, 0, 64, 128, droite);
        const auto imageFormat = static_cast<QImage::Format>(format);
        // Mono and Indexed8 need a colour table. Given the two colours, each half maps to an index
        // of its own instead of a dithered mix.
        const QImage image = imageFormat == QImage::Format_Mono || imageFormat == QImage::Format_Indexed8
            ? modele.convertToFormat(imageFormat, QList<QRgb>{gauche.rgb(), droite.rgb()})
            : modele.convertToFormat(imageFormat);
        const QByteArray octets = png(image);
        // The PNG's header says what it holds.
        QCOMPARE(int(quint8(octets.at(24))), profondeur);
        QCOMPARE(int(quint8(octets.at(25))), typeCouleur);
        // Built by hand with one entry. The file length is 16 plus the PNG: 8 for the file header
        // and 8 for the entry header.
        const QByteArray fichier = "icns" + grandBoutiste(quint32(16 + octets.size())) + "ic07"
            + grandBoutiste(quint32(8 + octets.size())) + octets;

        const QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        QVERIFY(bundle(chemin, fichier));
        // 128 matches the entry exactly, while 48 and 22 make the reader scale down.
        for (const int cote : {128, 48, 22}) {
            const QImage icone = IconesApps::lire(chemin, QSize(cote, cote), IconesApps::lectureBornee());
            QCOMPARE(icone.size(), QSize(cote, cote));
            QCOMPARE(icone.format(), QImage::Format_ARGB32_Premultiplied);
            // Samples sit an eighth in from each side, away from the middle seam where scaling
            // blends the halves. At 22 pixels: x = 2 and 19, with y = 5, 11 and 16.
            for (int y : {cote / 4, cote / 2, cote * 3 / 4}) {
                QVERIFY2(proches(icone.pixelColor(cote / 8, y), gauche, 6),
                         qPrintable(u"%1 px, (%2, %3): %4"_s.arg(cote).arg(cote / 8).arg(y).arg(
                             icone.pixelColor(cote / 8, y).name(QColor::HexArgb))));
                QVERIFY2(proches(icone.pixelColor(cote - 1 - cote / 8, y), droite, 6),
                         qPrintable(u"%1 px, (%2, %3): %4"_s.arg(cote).arg(cote - 1 - cote / 8).arg(y).arg(
                             icone.pixelColor(cote - 1 - cote / 8, y).name(QColor::HexArgb))));
            }
        }
    }

    // A file as Qt's writer makes it (one image), and one whose entries the reader alone knows.
    void autresFichiers()
    {
        QByteArray ecrit;
        QBuffer tampon(&ecrit);
        tampon.open(QIODevice::WriteOnly);
        // Qt's own icns writer makes the file. If the image format plugin can't write, write
        // returns false and the test fails here.
        QVERIFY(QImageWriter(&tampon, "icns").write(unie(Qt::magenta, 64)));
        QCOMPARE(centreDe(IconesApps::decoder(ecrit, QSize(30, 30))), QColor(Qt::magenta));
        // An entry cut short among good ones does not hide them.
        QByteArray tronque = icns({{"ic07", unie(Qt::green, 128)}});
        // The added entry claims 1000 bytes but only five follow. The file header's length,
        // computed before the entry was appended, does not cover it.
        tronque += "ic08" + grandBoutiste(1000) + "court";
        QCOMPARE(centreDe(IconesApps::decoder(tronque, QSize(32, 32))), QColor(Qt::green));
    }

    void generiqueSiIllisible_data()
    {
        // Each case leaves the icon unreadable in another way. For "absent" nothing at all is
        // made, not even the bundle folder.
        QTest::addColumn<QString>("cas");
        QTest::newRow("pas de bundle") << u"absent"_s;
        QTest::newRow("pas d'Info.plist") << u"sansInfo"_s;
        QTest::newRow("pas d'icône nommée") << u"sansNom"_s;
        QTest::newRow("fichier manquant") << u"manquant"_s;
        QTest::newRow("octets au hasard") << u"hasard"_s;
        QTest::newRow("PNG nommé icns") << u"png"_s;
        QTest::newRow("entrée vide") << u"vide"_s;
        QTest::newRow("lien final") << u"lien"_s;
        QTest::newRow("file nommée") << u"fifo"_s;
        QTest::newRow("dossier") << u"dossier"_s;
        QTest::newRow("trop gros") << u"gros"_s;
    }

    void generiqueSiIllisible()
    {
        QFETCH(QString, cas);
        const QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        const QString icone = chemin + u"/Contents/Resources/AppIcon.icns"_s;
        const QByteArray bon = icns({{"ic07", unie(Qt::red, 128)}});
        if (cas == u"sansInfo") {
            // Only the icon file is written at its usual place; no bundle is made around it.
            QVERIFY(ecrireFichier(icone, bon));
        } else if (cas == u"sansNom") {
            QVERIFY(bundle(chemin, bon, QVariant()));
        } else if (cas == u"manquant") {
            QVERIFY(bundle(chemin, QByteArray()));
        } else if (cas == u"hasard") {
            QVERIFY(bundle(chemin, QByteArray(4096, '\x7f')));
        } else if (cas == u"png") {
            QVERIFY(bundle(chemin, png(unie(Qt::red, 64))));
        } else if (cas == u"vide") {
            // A 16-byte file holding one ic07 entry whose length, 8, covers only its own header,
            // so there are no image bytes.
            QVERIFY(bundle(chemin, "icns" + grandBoutiste(16) + "ic07" + grandBoutiste(8)));
        } else if (cas == u"lien") {
            QVERIFY(bundle(chemin, QByteArray()));
            QVERIFY(ecrireFichier(dossier.filePath(u"vraie.icns"_s), bon));
            // The icon path itself is a link to a valid icon outside the bundle.
            QVERIFY(QFile::link(dossier.filePath(u"vraie.icns"_s), icone));
        } else if (cas == u"fifo") {
            QVERIFY(bundle(chemin, QByteArray()));
            // Opening a FIFO for reading blocks until a writer opens it. A plain read here would
            // hang the test instead of giving the generic icon.
            QCOMPARE(::mkfifo(QFile::encodeName(icone).constData(), 0600), 0);
        } else if (cas == u"dossier") {
            QVERIFY(bundle(chemin, QByteArray()));
            QVERIFY(QDir().mkpath(icone));
        } else if (cas == u"gros") {
            QVERIFY(bundle(chemin, bon));
            QFile fichier(icone);
            QVERIFY(fichier.open(QIODevice::ReadWrite));
            // The file starts with a valid icon and is grown to one byte over tailleMaxIcone, so
            // only the size rule can refuse it.
            QVERIFY(fichier.resize(IconesApps::tailleMaxIcone + 1));
        }
        const QImage image = IconesApps::lire(chemin, QSize(40, 40), IconesApps::lectureBornee());
        QCOMPARE(image.size(), QSize(40, 40));
        QVERIFY(memeImage(image, IconesApps::generique(QSize(40, 40))));
        // Ours, not a blank.
        QVERIFY(centreDe(image).alpha() > 0);
    }

    void adresses_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::newRow("simple") << u"/Applications/Safari.app"_s;
        QTest::newRow("espaces et signes") << u"/Applications/A b#c?d%20&e=f+g.app"_s;
        QTest::newRow("accents") << u"/Users/é/Applications/Übersicht.app"_s;
    }

    void adresses()
    {
        QFETCH(QString, chemin);
        // The 7 becomes the first segment of the identifier. The rest must decode back to the
        // exact path, with spaces, '#', '?', '%20', '&', '=', '+' and accented letters.
        const QUrl adresse = icones().adresse(chemin, 7);
        QCOMPARE(adresse.scheme(), u"image"_s);
        QCOMPARE(adresse.host(), IconesApps::fournisseur);
        // Dropping scheme and host leaves "/7/…", and mid(1) removes the leading slash.
        const QString identifiant = adresse.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        QVERIFY(identifiant.startsWith(u"7/"_s));
        QCOMPARE(IconesApps::cheminDepuisIdentifiant(identifiant), std::optional<QString>(chemin));
    }

    void identifiantsInvalides()
    {
        // Refused: no slash, nothing after the slash, and characters that base64 does not use.
        QVERIFY(!IconesApps::cheminDepuisIdentifiant(u"sansbarre"_s));
        QVERIFY(!IconesApps::cheminDepuisIdentifiant(u"3/"_s));
        QVERIFY(!IconesApps::cheminDepuisIdentifiant(u"3/pas*du*base64"_s));
    }

    // Once read, an icon comes from the cache, until the applications are listed again: then
    // an application updated meanwhile shows its new icon.
    void cacheJusquALaProchaineListe()
    {
        const QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"Exemple.app"_s);
        QVERIFY(bundle(chemin, icns({{"ic07", unie(Qt::red, 128)}})));
        IconesApps &icones = this->icones();
        // Atomic because the reading function runs in the icons' threads while the test reads the
        // counter on the main thread.
        std::atomic_int lectures = 0;
        icones.setLecture([&lectures](const QString &fichier, qint64 tailleMax) {
            ++lectures;
            return IconesApps::lectureBornee()(fichier, tailleMax);
        });
        const auto attendre = [](QFuture<QImage> lecture) {
            // The reading runs in the icons' threads; the main thread waits without blocking.
            return QTest::qWaitFor([&] { return lecture.isFinished(); }, 10000) ? lecture.result() : QImage();
        };
        QCOMPARE(centreDe(attendre(icones.charger(chemin, QSize(32, 32)))), QColor(Qt::red));
        const int apresLaPremiere = lectures;
        QCOMPARE(apresLaPremiere, 2); // Info.plist, then the icon

        // The file now holds a blue icon. The cache still answers red and no reading is made.
        QVERIFY(ecrireFichier(chemin + u"/Contents/Resources/AppIcon.icns"_s, icns({{"ic07", unie(Qt::blue, 128)}})));
        QCOMPARE(centreDe(attendre(icones.charger(chemin, QSize(32, 32)))), QColor(Qt::red));
        QCOMPARE(lectures, apresLaPremiere);

        const int generation = icones.generation();
        // vider raises the generation by one. The next load then reads the file again and shows
        // blue.
        icones.vider();
        QCOMPARE(icones.generation(), generation + 1);
        QCOMPARE(centreDe(attendre(icones.charger(chemin, QSize(32, 32)))), QColor(Qt::blue));
    }

    // 200 icons load through QML while each reading waits for a main-thread timer: readings on
    // the main thread would hold the timer back and give up (the first after 10 s, the others
    // at once). The bound leaves room for a main thread busy building the scene on a loaded
    // machine.
    void filPrincipalLibrePendantLeChargement()
    {
        const QTemporaryDir dossier;
        QStringList chemins;
        const QByteArray fichier = icns({{"ic07", unie(Qt::red, 128)}});
        for (int i = 0; i < 200; ++i) {
            chemins.append(dossier.filePath(u"App %1.app"_s.arg(i)));
            QVERIFY(bundle(chemins.last(), fichier));
        }
        // Held by shared pointers so the stored reading function and the test share one flag and
        // one counter.
        auto libre = std::make_shared<std::atomic_bool>(false);
        auto abandons = std::make_shared<std::atomic_int>(0);
        icones().setLecture([libre, abandons](const QString &chemin, qint64 tailleMax) {
            // Each reading polls every 5 ms, up to 2000 times (10 s), until the timer frees it.
            // Once one reading has given up, the rest stop waiting at once.
            for (int i = 0; i < 2000 && !*libre && *abandons == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!*libre)
                ++*abandons;
            return IconesApps::lectureBornee()(chemin, tailleMax);
        });
        int battements = 0;
        QTimer battement;
        QObject::connect(&battement, &QTimer::timeout, [&] {
            // After five ticks of the 10 ms timer, about 50 ms, the main thread counts as free.
            if (++battements == 5)
                *libre = true;
        });
        battement.start(10);

        // The fixture gets the 200 paths. Its root exposes prets and erreurs, which the checks
        // below read.
        const auto scene = Scene::depuisFichier(
            *m_maison, QStringLiteral(ILVAREN_FIXTURES) + u"/Icones.qml"_s, QSize(640, 120), {{u"chemins"_s, chemins}});
        QVERIFY2(scene->erreurs().isEmpty(), qPrintable(scene->erreurs()));
        QVERIFY(scene->afficher());
        QTRY_COMPARE_WITH_TIMEOUT(scene->racine()->property("prets").toInt(), 200, 30000);
        QCOMPARE(scene->racine()->property("erreurs").toInt(), 0);
        // No reading gave up, so every reading saw the main-thread timer fire while it was
        // waiting.
        QCOMPARE(abandons->load(), 0);
        QVERIFY(battements >= 5);
        const QImage image = scene->capturer();
        // With 16-pixel cells, 40 fit across the 640-pixel scene. (8, 8) is the first cell's
        // centre, and column 39, row 4 is the 200th.
        QVERIFY(proches(pixel(image, {8, 8}), Qt::red, 8));
        QVERIFY(proches(pixel(image, {16 * 39 + 8, 16 * 4 + 8}), Qt::red, 8));
    }
};

QTEST_MAIN(TestIconesApps)
#include "tst_iconesapps.moc"
