#pragma once

#include <QByteArray>
#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QThreadPool>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace Ilvaren {

// The icons of installed applications: the file that a bundle's Info.plist names
// ("CFBundleIconFile", ".icns" added when missing) inside its Contents/Resources, decoded by
// Qt's image-format plugins off the main thread, scaled to the size asked and kept by path and
// size until the next listing of the applications (vider()), so that an application updated
// meanwhile shows its new icon. An icon that is missing or cannot be read gives our generic
// application icon.
//
// One per run, the application owner's. In QML, the singleton IconesApps is the object that the
// engine was given (ObjetsQml), which registers its image provider on that engine; an icon's address is IconesApps.adresse(chemin, IconesApps.generation), of the form
// "image://iconesapps/<generation>/<the path's UTF-8 in unpadded base64url>", which the
// provider loads asynchronously at the Image's sourceSize.
class IconesApps : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    // Reads a whole file written by a stranger, up to a size: nothing when it is not a regular
    // file, a final link, or larger. Called off the main thread.
    using Lecture = std::function<std::optional<QByteArray>(const QString &chemin, qint64 tailleMax)>;

    static inline const QString fournisseur = QStringLiteral("iconesapps");
    // The largest icon file read; the icons of real applications stay well under it.
    static constexpr qint64 tailleMaxIcone = 32 * 1024 * 1024;
    // The largest side asked of the provider.
    static constexpr int coteMax = 1024;

    explicit IconesApps(QObject *parent = nullptr);
    ~IconesApps() override;

    int generation() const;
    Q_INVOKABLE QUrl adresse(const QString &chemin, int generation) const;
    // The bundle path of an address's identifier (what follows "image://iconesapps/").
    static std::optional<QString> cheminDepuisIdentifiant(QStringView identifiant);

    // The icon file a bundle names, in its Contents/Resources; nothing when it names none,
    // or a name or a folder that would lead out of the bundle.
    static std::optional<QString> fichierIcone(const QString &bundle, const Lecture &lecture);
    // The icon of an icon file's bytes, the entry closest to the size above it; null when none
    // can be read.
    static QImage decoder(const QByteArray &icns, QSize taille);
    // The bundle's icon at the size, or the generic one. Any thread; no cache.
    static QImage lire(const QString &bundle, QSize taille, const Lecture &lecture);
    static QImage generique(QSize taille);

    // The cached icon, or its reading in the icons' own threads; one reading per path and
    // size at a time.
    QFuture<QImage> charger(const QString &bundle, QSize taille);
    // Forgets every icon: the next ones are read again, under a new generation.
    void vider();

    // The bounded reading of a bundle's own files, without following a final link.
    static Lecture lectureBornee();
    // What reads the files; lectureBornee() by default.
    void setLecture(Lecture lecture);

Q_SIGNALS:
    void generationChanged();

private:
    mutable QMutex m_verrou;
    Lecture m_lecture;
    int m_generation = 0;
    // Costs in kibibytes.
    QCache<QString, QImage> m_cache;
    QHash<QString, QFuture<QImage>> m_enCours;
    // Icons are read in threads of their own, so that a screenful of them never holds up the
    // store's listings and look-ups in the global pool; two keep up with what a screen shows.
    QThreadPool m_pool;
};

// The icons that the engine was given (ObjetsQml), with their image provider registered on it.
struct IconesAppsQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::IconesApps)
    QML_NAMED_ELEMENT(IconesApps)
    QML_SINGLETON

public:
    static IconesApps *create(QQmlEngine *moteur, QJSEngine *);
};

} // namespace Ilvaren
