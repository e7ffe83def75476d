#include "MoteurQml.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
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
        open(ReadOnly | Unbuffered);
        // After the caller has connected to the reply.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT errorOccurred(ContentAccessDenied);
            Q_EMIT finished();
        });
    }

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
        return new ReponseRefusee(operation, requete, this);
    }
};

class FabriqueReseauRefuse : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override { return new ReseauRefuse(parent); }
};

} // namespace

void configurerMoteurQml(QQmlEngine &moteur)
{
    // The engine takes the factory but does not own it; one serves every engine.
    static FabriqueReseauRefuse fabrique;
    moteur.setNetworkAccessManagerFactory(&fabrique);
    moteur.addImportPath(u"qrc:/qt/qml"_s);
}

std::unique_ptr<QQmlApplicationEngine> nouveauMoteurQml()
{
    auto moteur = std::make_unique<QQmlApplicationEngine>();
    configurerMoteurQml(*moteur);
    return moteur;
}

} // namespace Ilvaren
