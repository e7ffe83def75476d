#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>

namespace Ilvaren {

// One image of an item as hosts read it: ARGB32 pixels in network byte order.
struct PixmapSni {
    int largeur = 0;
    int hauteur = 0;
    QByteArray octets;
};
using PixmapsSni = QList<PixmapSni>;

// (s a(iiay) s s): an icon name, its images, a title and a text.
struct InfobulleSni {
    QString icone;
    PixmapsSni images;
    QString titre;
    QString texte;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PixmapSni &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, PixmapSni &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const InfobulleSni &infobulle);
const QDBusArgument &operator>>(const QDBusArgument &argument, InfobulleSni &infobulle);

// The status item as a StatusNotifierItem of our own on the session bus. Qt's tray icon decides
// once per process whether to be one, when the first is made: a host that starts later would
// never see it. This one is made whenever a host is there, and announced to its watcher.
class ElementSni : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ categorie)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ titre)
    Q_PROPERTY(QString Status READ statut)
    Q_PROPERTY(int WindowId READ fenetre)
    Q_PROPERTY(QString IconThemePath READ vide)
    Q_PROPERTY(QString IconName READ vide)
    Q_PROPERTY(Ilvaren::PixmapsSni IconPixmap READ images)
    Q_PROPERTY(QString OverlayIconName READ vide)
    Q_PROPERTY(Ilvaren::PixmapsSni OverlayIconPixmap READ aucuneImage)
    Q_PROPERTY(QString AttentionIconName READ vide)
    Q_PROPERTY(Ilvaren::PixmapsSni AttentionIconPixmap READ aucuneImage)
    Q_PROPERTY(QString AttentionMovieName READ vide)
    Q_PROPERTY(Ilvaren::InfobulleSni ToolTip READ infobulle)
    // No Menu: a host that is given one asks it for its entries, and some ask again and
    // again while it answers none.
    Q_PROPERTY(bool ItemIsMenu READ estMenu)

public:
    // Registered on `bus` under a name of this process's own; `clic` runs for each activation.
    ElementSni(QDBusConnection bus, std::function<void()> clic);
    ~ElementSni() override;

    // Whether the bus took the object and its name.
    bool enregistre() const noexcept { return m_enregistre; }
    const QString &service() const noexcept [[clang::lifetimebound]] { return m_service; }
    // Tells the watcher that runs now that the item is here.
    void annoncer();

    void poserIcone(const QIcon &icone);
    void poserInfobulle(const QString &texte);

    // The pixels of `icone` at each of its sizes, as hosts read them.
    static PixmapsSni pixmaps(const QIcon &icone);
    static void enregistrerTypes();

    QString categorie() const;
    QString id() const;
    QString titre() const;
    QString statut() const;
    int fenetre() const { return 0; }
    QString vide() const { return {}; }
    PixmapsSni images() const { return m_images; }
    PixmapsSni aucuneImage() const { return {}; }
    InfobulleSni infobulle() const;
    bool estMenu() const { return false; }

public Q_SLOTS:
    void Activate(int x, int y);
    // The item has no menu and no other action: these three leave it as it is.
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString &status);

private:
    QDBusConnection m_bus;
    std::function<void()> m_clic;
    QString m_service;
    bool m_enregistre = false;
    PixmapsSni m_images;
    QString m_infobulle;
};

} // namespace Ilvaren

Q_DECLARE_METATYPE(Ilvaren::PixmapSni)
Q_DECLARE_METATYPE(Ilvaren::InfobulleSni)
