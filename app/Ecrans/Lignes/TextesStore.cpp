/*
 * Gives QML the store's check texts in the settings' language. A store and the settings are
 * followed through signal connections, and each property read works the texts out afresh from the
 * current store and language. When QML makes it, the settings come in classBegin from the objects
 * registered with its engine; the two-argument constructor takes them directly. Changing store
 * first drops the old store's connections, so only one store's signals reach textesChanged.
 */
#include "TextesStore.h"

#include "LigneApp.h"
#include "ObjetsQml.h"

#include "Store/VaviVaVidStore.h"

namespace Ilvaren {

TextesStore::TextesStore(QObject *parent)
    : QObject(parent)
{
}

TextesStore::TextesStore(Tessolin::VaviVaVidStore *store, const AppSettings &reglages, QObject *parent)
    : QObject(parent)
{
    suivreReglages(reglages);
    setStore(store);
}

void TextesStore::classBegin()
{
    suivreReglages(ObjetsQml::de<AppSettings>(qmlEngine(this)));
}

void TextesStore::suivreReglages(const AppSettings &reglages)
{
    m_reglages = &reglages;
    connect(&reglages, &AppSettings::languageChanged, this, &TextesStore::textesChanged);
}

Language TextesStore::langue() const
{
    // Without settings, as for a default-constructed object before classBegin, the texts fall back
    // to French.
    return m_reglages ? m_reglages->language() : Language::fr;
}

QObject *TextesStore::objetStore() const
{
    return m_store.data();
}

void TextesStore::setStore(QObject *objet)
{
    // Anything that is not a VaviVaVidStore casts to null, which is then followed as no store.
    auto *store = qobject_cast<Tessolin::VaviVaVidStore *>(objet);
    if (store != m_store)
        suivre(store);
}

void TextesStore::suivre(Tessolin::VaviVaVidStore *store)
{
    for (const QMetaObject::Connection &connexion : std::as_const(m_connexions))
        disconnect(connexion);
    m_connexions.clear();
    m_store = store;
    if (store) {
        // When the followed store is destroyed, following null drops these connections and
        // announces the texts of having no store.
        m_connexions = {
            connect(store, &Tessolin::VaviVaVidStore::verificationEnCoursChanged, this, &TextesStore::textesChanged),
            connect(store, &Tessolin::VaviVaVidStore::etatChanged, this, &TextesStore::textesChanged),
            connect(store, &QObject::destroyed, this, [this] { suivre(nullptr); }),
        };
    }
    Q_EMIT storeChanged();
    Q_EMIT textesChanged();
}

QString TextesStore::texteVerification() const
{
    // With no store, the texts are those of a check not in progress and with no state.
    if (!m_store)
        return Ilvaren::texteVerification(false, std::nullopt, langue());
    return Ilvaren::texteVerification(*m_store, langue());
}

QVariant TextesStore::attentePhare() const
{
    const auto attente = m_store ? Ilvaren::attentePhare(*m_store, langue())
                                 : Ilvaren::attentePhare(false, std::nullopt, langue());
    // A null QVariant, not an empty string, so that QML's `attente` reads as null once a check has
    // completed.
    return attente ? QVariant(*attente) : QVariant::fromValue(nullptr);
}

} // namespace Ilvaren
