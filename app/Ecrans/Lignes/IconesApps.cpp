#include "IconesApps.h"

#include "ObjetsQml.h"

#include "Plateforme/Fichiers.h"
#include "Plateforme/ListePropriete.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QJSEngine>
#include <QMutexLocker>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSvgRenderer>
#include <QtConcurrent>
#include <QtEndian>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

constexpr auto optionsBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The icon file types that hold one whole image (PNG, JPEG 2000 or ARGB) and its side in
// pixels. The older types keep their mask in another entry; they are read with the rest.
struct TypeIcone {
    std::array<char, 4> type;
    int cote;
};

constexpr std::array<TypeIcone, 13> typesComplets {{
    {{'i', 'c', 'p', '4'}, 16},
    {{'i', 'c', 'p', '5'}, 32},
    {{'i', 'c', 'p', '6'}, 64},
    {{'i', 'c', '0', '4'}, 16},
    {{'i', 'c', '0', '5'}, 32},
    {{'i', 'c', '0', '7'}, 128},
    {{'i', 'c', '0', '8'}, 256},
    {{'i', 'c', '0', '9'}, 512},
    {{'i', 'c', '1', '0'}, 1024},
    {{'i', 'c', '1', '1'}, 32},
    {{'i', 'c', '1', '2'}, 64},
    {{'i', 'c', '1', '3'}, 256},
    {{'i', 'c', '1', '4'}, 512},
}};

int coteDuType(const char *type)
{
    for (const TypeIcone &connu : typesComplets) {
        if (std::equal(connu.type.begin(), connu.type.end(), type))
            return connu.cote;
    }
    return 0;
}

// Whether `cote` fits a side of `cible` better than `meilleur`: the smallest at or above the
// target, else the largest below it.
bool meilleurCote(int cote, int meilleur, int cible)
{
    if (meilleur <= 0)
        return true;
    if (cote >= cible)
        return meilleur < cible || cote < meilleur;
    return meilleur < cible && cote > meilleur;
}

// One entry as an icon file of its own, so that the reader decodes that image alone.
QByteArray fichierDUneEntree(QByteArrayView entree)
{
    QByteArray fichier("icns", 4);
    const quint32 longueur = qToBigEndian(quint32(8 + entree.size()));
    fichier.append(reinterpret_cast<const char *>(&longueur), 4);
    fichier.append(entree);
    return fichier;
}

QImage lireImage(const QByteArray &octets, int rang)
{
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon, "icns");
    lecteur.setDecideFormatFromContent(false);
    if (rang > 0 && !lecteur.jumpToImage(rang))
        return {};
    return lecteur.read();
}

// The entry of the closest whole image, when the file lists one.
QImage lireEntreeComplete(const QByteArray &icns, int cible)
{
    if (icns.size() < 8 || !icns.startsWith("icns"))
        return {};
    QByteArrayView meilleure;
    int coteMeilleur = 0;
    const qsizetype fin = std::min<qsizetype>(icns.size(), qFromBigEndian<quint32>(icns.constData() + 4));
    for (qsizetype position = 8; position + 8 <= fin;) {
        const quint32 longueur = qFromBigEndian<quint32>(icns.constData() + position + 4);
        if (longueur < 8 || longueur > quint64(fin - position))
            break;
        const int cote = coteDuType(icns.constData() + position);
        if (cote > 0 && meilleurCote(cote, coteMeilleur, cible)) {
            meilleure = QByteArrayView(icns).sliced(position, longueur);
            coteMeilleur = cote;
        }
        position += longueur;
    }
    return meilleure.isEmpty() ? QImage() : lireImage(fichierDUneEntree(meilleure), 0);
}

// Every image the reader finds, the closest kept.
QImage lireToutes(const QByteArray &icns, int cible)
{
    QBuffer tampon;
    tampon.setData(icns);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon, "icns");
    lecteur.setDecideFormatFromContent(false);
    const int nombre = std::min(lecteur.imageCount(), 64);
    QImage meilleure;
    for (int i = 0; i < nombre; ++i) {
        const QImage image = lireImage(icns, i);
        const int cote = std::max(image.width(), image.height());
        if (!image.isNull() && meilleurCote(cote, std::max(meilleure.width(), meilleure.height()), cible))
            meilleure = image;
    }
    return meilleure;
}

// Every decoded image goes to one pixel format before it is scaled: scaling works on the pixels
// as the reader gave them, and a 1-bit palette image came out as noise.
QImage aLaTaille(const QImage &image, QSize taille)
{
    const QImage uniforme = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (uniforme.size() == taille)
        return uniforme;
    return uniforme.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A name of a file directly in a folder: not a path, not one of the folder's own entries.
bool nomDeFichier(const QString &nom)
{
    return !nom.isEmpty() && nom != u"." && nom != u".." && !nom.contains(u'/') && !nom.contains(QChar(0));
}

QString cle(const QString &bundle, QSize taille)
{
    return QString::number(taille.width()) + u'x' + QString::number(taille.height()) + u'|' + bundle;
}

// An answer of the provider: the reading of an icon, watched from the thread that asked.
class ReponseIcone : public QQuickImageResponse
{
public:
    explicit ReponseIcone(const QFuture<QImage> &lecture)
    {
        connect(&m_veille, &QFutureWatcher<QImage>::finished, this, [this] {
            m_image = m_veille.result();
            Q_EMIT finished();
        });
        m_veille.setFuture(lecture);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    QFutureWatcher<QImage> m_veille;
    QImage m_image;
};

class FournisseurIcones : public QQuickAsyncImageProvider
{
public:
    // `icones` outlives the engine that owns the provider.
    explicit FournisseurIcones(IconesApps &icones)
        : m_icones(icones)
    {
    }

    QQuickImageResponse *requestImageResponse(const QString &identifiant, const QSize &demandee) override
    {
        // A side left at 0 follows the other one: icons are square.
        int largeur = demandee.width() > 0 ? demandee.width() : demandee.height();
        int hauteur = demandee.height() > 0 ? demandee.height() : demandee.width();
        if (largeur <= 0) {
            largeur = 128;
            hauteur = 128;
        }
        const QSize taille(std::min(largeur, IconesApps::coteMax), std::min(hauteur, IconesApps::coteMax));
        const auto chemin = IconesApps::cheminDepuisIdentifiant(identifiant);
        if (!chemin)
            return new ReponseIcone(QtFuture::makeReadyFuture(IconesApps::generique(taille)));
        return new ReponseIcone(m_icones.charger(*chemin, taille));
    }

private:
    IconesApps &m_icones;
};

} // namespace

IconesApps::IconesApps(QObject *parent)
    : QObject(parent)
    , m_lecture(lectureBornee())
    , m_cache(64 * 1024)
{
    m_pool.setMaxThreadCount(2);
}

IconesApps::~IconesApps()
{
    // The readings under way use the cache and the reader.
    m_pool.waitForDone();
}

IconesApps *IconesAppsQml::create(QQmlEngine *moteur, QJSEngine *)
{
    IconesApps &icones = ObjetsQml::de<IconesApps>(moteur);
    if (!moteur->imageProvider(IconesApps::fournisseur))
        moteur->addImageProvider(IconesApps::fournisseur, new FournisseurIcones(icones));
    // It outlives the engine: the engine may not delete it.
    QJSEngine::setObjectOwnership(&icones, QJSEngine::CppOwnership);
    return &icones;
}

int IconesApps::generation() const
{
    const QMutexLocker verrou(&m_verrou);
    return m_generation;
}

QUrl IconesApps::adresse(const QString &chemin, int generation) const
{
    return QUrl(u"image://"_s + fournisseur + u'/' + QString::number(generation) + u'/'
        + QString::fromLatin1(chemin.toUtf8().toBase64(optionsBase64)));
}

std::optional<QString> IconesApps::cheminDepuisIdentifiant(QStringView identifiant)
{
    const qsizetype barre = identifiant.indexOf(u'/');
    if (barre < 0)
        return std::nullopt;
    const auto decode = QByteArray::fromBase64Encoding(
        identifiant.sliced(barre + 1).toLatin1(), optionsBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decode || decode.decoded.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(decode.decoded);
}

std::optional<QString> IconesApps::fichierIcone(const QString &bundle, const Lecture &lecture)
{
    const auto octets = lecture(bundle + u"/Contents/Info.plist"_s, Tessolin::Plateforme::tailleMaxPropriete);
    if (!octets)
        return std::nullopt;
    const auto infos = Tessolin::Plateforme::lireDictionnaire(*octets);
    if (!infos)
        return std::nullopt;
    const QVariant valeur = infos->value(u"CFBundleIconFile"_s);
    if (valeur.typeId() != QMetaType::QString)
        return std::nullopt;
    QString nom = valeur.toString();
    if (!nomDeFichier(nom))
        return std::nullopt;
    if (!nom.endsWith(u".icns"_s, Qt::CaseInsensitive))
        nom += u".icns"_s;
    // Contents or Resources may be links: the folder they lead to must still be the bundle's.
    const QString racine = QFileInfo(bundle).canonicalFilePath();
    const QString ressources = QFileInfo(bundle + u"/Contents/Resources"_s).canonicalFilePath();
    if (racine.isEmpty() || !ressources.startsWith(racine + u'/'))
        return std::nullopt;
    return ressources + u'/' + nom;
}

QImage IconesApps::decoder(const QByteArray &icns, QSize taille)
{
    const int cible = std::max(taille.width(), taille.height());
    QImage image = lireEntreeComplete(icns, cible);
    if (image.isNull())
        image = lireToutes(icns, cible);
    return image;
}

QImage IconesApps::lire(const QString &bundle, QSize taille, const Lecture &lecture)
{
    if (const auto fichier = fichierIcone(bundle, lecture)) {
        if (const auto octets = lecture(*fichier, tailleMaxIcone)) {
            const QImage image = decoder(*octets, taille);
            if (!image.isNull())
                return aLaTaille(image, taille);
        }
    }
    return generique(taille);
}

QImage IconesApps::generique(QSize taille)
{
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer dessin(u":/ilvaren/app.generique.svg"_s);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    dessin.render(&peintre, QRectF(QPointF(0, 0), taille));
    return image;
}

QFuture<QImage> IconesApps::charger(const QString &bundle, QSize taille)
{
    const QMutexLocker verrou(&m_verrou);
    const QString cleImage = cle(bundle, taille);
    if (const QImage *image = m_cache.object(cleImage))
        return QtFuture::makeReadyFuture(*image);
    const auto enCours = m_enCours.constFind(cleImage);
    if (enCours != m_enCours.cend())
        return *enCours;
    QFuture<QImage> lecture
        = QtConcurrent::run(&m_pool, [this, bundle, taille, cleImage, generation = m_generation, lecteur = m_lecture] {
              QImage image = lire(bundle, taille, lecteur);
              const QMutexLocker verrouFin(&m_verrou);
              // After vider(), what was read before stays out of the cache.
              if (generation == m_generation) {
                  m_cache.insert(cleImage, new QImage(image), int(std::max<qint64>(1, image.sizeInBytes() / 1024)));
                  m_enCours.remove(cleImage);
              }
              return image;
          });
    m_enCours.insert(cleImage, lecture);
    return lecture;
}

void IconesApps::vider()
{
    {
        const QMutexLocker verrou(&m_verrou);
        m_cache.clear();
        m_enCours.clear();
        ++m_generation;
    }
    Q_EMIT generationChanged();
}

IconesApps::Lecture IconesApps::lectureBornee()
{
    return [](const QString &chemin, qint64 tailleMax) {
        return Tessolin::Plateforme::lireFichierBorne(chemin, tailleMax, Tessolin::Plateforme::Liens::refuser);
    };
}

void IconesApps::setLecture(Lecture lecture)
{
    const QMutexLocker verrou(&m_verrou);
    m_lecture = std::move(lecture);
}

} // namespace Ilvaren
