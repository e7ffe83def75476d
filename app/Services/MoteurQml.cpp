/*
 * Prepares every QML engine so that all network access fails at once: its manager answers each
 * request with a reply that is already finished, in error, with no data. The first engine set up
 * also picks, for the whole process, Qt Quick's software renderer from the environment and the
 * graphics devices present. That choice must come before any window exists, which
 * configurerMoteurQml's first call ensures.
 */
#include "MoteurQml.h"

#include "AccessibiliteControles.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// A reply that ends at once, in error, without a byte sent or read.
class ReponseRefusee : public QNetworkReply
{
public:
    ReponseRefusee(QNetworkAccessManager::Operation operation, const QNetworkRequest &requete, QObject *parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(requete);
        setUrl(requete.url());
        setError(ContentAccessDenied, u"requête refusée : aucune ressource réseau n'est chargée"_s);
        setFinished(true);
        // Opened so the reply reads as a device; readData returns -1, so a read gets no bytes.
        open(ReadOnly | Unbuffered);
        // After the caller has connected to the reply.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT errorOccurred(ContentAccessDenied);
            Q_EMIT finished();
        });
    }

    // Already finished, so there is nothing to stop.
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class ReseauRefuse : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &requete, QIODevice *) override
    {
        // The upload device is ignored, so no request body is ever read; the reply belongs to the
        // manager.
        return new ReponseRefusee(operation, requete, this);
    }
};

class FabriqueReseauRefuse : public QQmlNetworkAccessManagerFactory
{
public:
    // Each engine gets its own manager, owned by the parent the engine passes.
    QNetworkAccessManager *create(QObject *parent) override { return new ReseauRefuse(parent); }
};

// Mesa's reading of a yes-or-no variable.
bool vrai(const QString &valeur)
{
    // Compared in lower case, so "TRUE" and "Yes" count, while "on" or "2" do not.
    const QString texte = valeur.toLower();
    return texte == u"1" || texte == u"true" || texte == u"yes" || texte == u"y";
}

} // namespace

bool rendreEnLogiciel(const QProcessEnvironment &environnement, bool processeurGraphique)
{
    // A renderer the person chose wins, even over LIBGL_ALWAYS_SOFTWARE=1.
    if (!environnement.value(u"QT_QUICK_BACKEND"_s).isEmpty() || !environnement.value(u"QSG_RHI_BACKEND"_s).isEmpty())
        return false;
    if (vrai(environnement.value(u"LIBGL_ALWAYS_SOFTWARE"_s)))
        return true;
    const QString pilote = environnement.value(u"GALLIUM_DRIVER"_s);
    if (pilote == u"llvmpipe" || pilote == u"softpipe" || pilote == u"swr")
        return true;
    // With none of these variables set and no device found, the result is software.
    return !processeurGraphique;
}

bool processeurGraphique(const QString &peripheriques)
{
    // QDir::System is needed because device nodes are not regular files; a missing folder gives an
    // empty list, so no device.
    const QStringList noms = QDir(peripheriques).entryList({u"card*"_s, u"renderD*"_s}, QDir::System | QDir::Files);
    return !noms.isEmpty();
}

void configurerMoteurQml(QQmlEngine &moteur)
{
    // A function-local static runs its initialiser once per process, so later engines keep the
    // first choice.
    [[maybe_unused]] static const bool renduChoisi = [] {
        if (rendreEnLogiciel(QProcessEnvironment::systemEnvironment(), processeurGraphique()))
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    // The engine takes the factory but does not own it; one serves every engine.
    static FabriqueReseauRefuse fabrique;
    moteur.setNetworkAccessManagerFactory(&fabrique);
    moteur.addImportPath(u"qrc:/qt/qml"_s);
    installerAccessibiliteControles();
}

std::unique_ptr<QQmlApplicationEngine> nouveauMoteurQml()
{
    auto moteur = std::make_unique<QQmlApplicationEngine>();
    configurerMoteurQml(*moteur);
    return moteur;
}

} // namespace Ilvaren
