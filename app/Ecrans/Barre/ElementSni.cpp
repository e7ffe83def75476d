/*
 * Exports a StatusNotifierItem object on a D-Bus connection and converts its icon and tooltip to
 * the structures hosts read. The constructor registers the marshalled types, then the object, then
 * a service name unique to this process and instance. annoncer tells the watcher about that name;
 * poserIcone and poserInfobulle refresh cached data and emit the signals hosts answer by
 * re-reading properties. Activate runs the click callback.
 */
#include "ElementSni.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {
// Every instance exports at the same path; only the service names differ.
const QString cheminElement = u"/StatusNotifierItem"_s;
int elementsFaits = 0;
} // namespace

// Field order follows the (iiay) signature: width, height, bytes.
QDBusArgument &operator<<(QDBusArgument &argument, const PixmapSni &pixmap)
{
    argument.beginStructure();
    argument << pixmap.largeur << pixmap.hauteur << pixmap.octets;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PixmapSni &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.largeur >> pixmap.hauteur >> pixmap.octets;
    argument.endStructure();
    return argument;
}

// Field order follows (s a(iiay) s s).
QDBusArgument &operator<<(QDBusArgument &argument, const InfobulleSni &infobulle)
{
    argument.beginStructure();
    argument << infobulle.icone << infobulle.images << infobulle.titre << infobulle.texte;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, InfobulleSni &infobulle)
{
    argument.beginStructure();
    argument >> infobulle.icone >> infobulle.images >> infobulle.titre >> infobulle.texte;
    argument.endStructure();
    return argument;
}

void ElementSni::enregistrerTypes()
{
    // Before any object that reads or writes them is exported.
    qDBusRegisterMetaType<PixmapSni>();
    qDBusRegisterMetaType<PixmapsSni>();
    qDBusRegisterMetaType<InfobulleSni>();
}

// The counter is incremented before use, so the second item of process 1234 is named
// org.kde.StatusNotifierItem-1234-2, and a newly made item never takes an earlier one's name.
ElementSni::ElementSni(QDBusConnection bus, std::function<void()> clic)
    : m_bus(std::move(bus))
    , m_clic(std::move(clic))
    , m_service(u"org.kde.StatusNotifierItem-%1-%2"_s.arg(::getpid()).arg(++elementsFaits))
{
    enregistrerTypes();
    // The && chain stops early: no name is registered when the bus is down or the object cannot be
    // exported.
    m_enregistre = m_bus.isConnected()
        && m_bus.registerObject(cheminElement, this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                    | QDBusConnection::ExportAllProperties)
        && m_bus.registerService(m_service);
    if (!m_enregistre)
        qWarning("Ilvaren : l'élément de barre %s ne peut s'inscrire sur le bus", qPrintable(m_service));
}

ElementSni::~ElementSni()
{
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterObject(cheminElement);
    m_bus.unregisterService(m_service);
}

void ElementSni::annoncer()
{
    // An item that failed to register is never announced.
    if (!m_enregistre)
        return;
    QDBusMessage appel =
        QDBusMessage::createMethodCall(u"org.kde.StatusNotifierWatcher"_s, u"/StatusNotifierWatcher"_s,
                                       u"org.kde.StatusNotifierWatcher"_s, u"RegisterStatusNotifierItem"_s);
    appel << m_service;
    // No answer is awaited: a watcher that goes away is followed by its name on the bus.
    m_bus.asyncCall(appel);
}

void ElementSni::poserIcone(const QIcon &icone)
{
    // The icon is always re-signalled, even when unchanged.
    m_images = pixmaps(icone);
    Q_EMIT NewIcon();
}

void ElementSni::poserInfobulle(const QString &texte)
{
    // An unchanged text emits no signal.
    if (texte == m_infobulle)
        return;
    m_infobulle = texte;
    Q_EMIT NewToolTip();
}

PixmapsSni ElementSni::pixmaps(const QIcon &icone)
{
    PixmapsSni liste;
    for (const QSize &taille : icone.availableSizes()) {
        const QImage image = icone.pixmap(taille).toImage().convertToFormat(QImage::Format_ARGB32);
        // Four bytes per pixel: a 22×22 image takes 1936 bytes. An icon with no listed sizes gives
        // an empty list.
        PixmapSni pixmap{image.width(), image.height(), QByteArray(image.width() * image.height() * 4, Qt::Uninitialized)};
        auto *const sortie = reinterpret_cast<quint32 *>(pixmap.octets.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *const ligne = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                sortie[y * image.width() + x] = qToBigEndian(ligne[x]);
        }
        liste.append(pixmap);
    }
    return liste;
}

QString ElementSni::categorie() const
{
    return u"ApplicationStatus"_s;
}

QString ElementSni::id() const
{
    return u"ilvaren"_s;
}

QString ElementSni::titre() const
{
    return u"Ilvaren"_s;
}

QString ElementSni::statut() const
{
    return u"Active"_s;
}

InfobulleSni ElementSni::infobulle() const
{
    // Only the title field carries text; the icon name, images and body stay empty.
    return {QString(), {}, m_infobulle, QString()};
}

// The click position is ignored.
void ElementSni::Activate(int, int)
{
    // The click may replace what holds this item.
    if (const std::function<void()> clic = m_clic)
        clic();
}

void ElementSni::SecondaryActivate(int, int) {}

void ElementSni::ContextMenu(int, int) {}

void ElementSni::Scroll(int, const QString &) {}

} // namespace Ilvaren
