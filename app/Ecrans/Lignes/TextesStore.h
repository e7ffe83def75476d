#pragma once

#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqml.h>

namespace Ilvaren {

// The store's check status for the headers and the hero cards, in the interface language:
// worked out at each read, announced again whenever the store's check flag or state or the
// language changes.
class TextesStore : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *store READ objetStore WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString texteVerification READ texteVerification NOTIFY textesChanged)
    // A text until a check has completed once, then null: the hero card's `attente`.
    Q_PROPERTY(QVariant attentePhare READ attentePhare NOTIFY textesChanged)

public:
    // As QML makes it: in the language of the settings that its engine was given.
    explicit TextesStore(QObject *parent = nullptr);
    TextesStore(Tessolin::VaviVaVidStore *store, const AppSettings &reglages, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    QObject *objetStore() const;
    // Takes a VaviVaVidStore; anything else leaves the texts of a store never checked.
    void setStore(QObject *store);

    QString texteVerification() const;
    QVariant attentePhare() const;

Q_SIGNALS:
    void storeChanged();
    void textesChanged();

private:
    void suivre(Tessolin::VaviVaVidStore *store);
    void suivreReglages(const AppSettings &reglages);
    Language langue() const;

    QPointer<Tessolin::VaviVaVidStore> m_store;
    QPointer<const AppSettings> m_reglages;
    QList<QMetaObject::Connection> m_connexions;
};

} // namespace Ilvaren
