/*
 * Follows the desktop portal's look settings. The constructor subscribes to SettingChanged and
 * sends five asynchronous Read calls, each counted in m_lecturesEnAttente until it answers.
 * Replies and change signals both pass through lireReglage into m_bureau, and recalculer merges
 * those values with the forced ones, emitting changee only when the effective result differs.
 * pretChange is emitted when the count of pending readings falls to zero.
 */
#include "Apparence.h"

#include "SignalBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// The portal's own namespace, holding color-scheme and contrast.
const QString espaceApparence = u"org.freedesktop.appearance"_s;
// The desktops' own settings, where animations are switched off (GNOME, KDE) and where an older
// GNOME keeps its high contrast.
const QString espaceInterface = u"org.gnome.desktop.interface"_s;
const QString espaceAccessibilite = u"org.gnome.desktop.a11y.interface"_s;
// KDE's namespace, holding the animation duration factor.
const QString espaceKde = u"org.kde.kdeglobals.KDE"_s;

// The portal wraps the value in one variant more than its signature says.
QVariant deballer(QVariant valeur)
{
    // At most four layers are unwrapped; a value nested deeper stays a QDBusVariant and then fails
    // every type check in lireReglage.
    for (int profondeur = 0; profondeur < 4 && valeur.metaType() == QMetaType::fromType<QDBusVariant>(); ++profondeur)
        valeur = valeur.value<QDBusVariant>().variant();
    return valeur;
}

std::optional<uint> entierNonSigne(const QVariant &valeur)
{
    // Any integer type the bus may give is accepted; bool, double, string and other types give
    // nothing.
    switch (valeur.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: {
        bool ok = false;
        const qlonglong n = valeur.toLongLong(&ok);
        // Negative values and those beyond the uint range are refused rather than wrapped, so -1
        // never becomes a large unsigned number.
        if (ok && n >= 0 && n <= 0xFFFFFFFF)
            return uint(n);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

Apparence::Apparence(const QDBusConnection &bus, const std::function<void(const QString &)> &journal,
                     QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // Without a connection nothing is read or followed: m_suivie stays false, no reading is
    // pending so pret is true at once, and the defaults remain.
    if (!m_bus.isConnected())
        return;
    // Subscribed before the reads are sent, so a change published while they are in flight still
    // arrives.
    m_suivie = SignalBus::suivre(m_bus, servicePortail, cheminPortail, interfaceReglages, u"SettingChanged"_s, this,
                                 SLOT(reglageChange(QString, QString, QDBusVariant)), journal);
    // GNOME's and KDE's animation keys share mouvementReduit, and the portal's contrast shares
    // contrasteAccru with GNOME's high-contrast; whichever reply comes last sets the field.
    demander(espaceApparence, u"color-scheme"_s);
    demander(espaceApparence, u"contrast"_s);
    demander(espaceInterface, u"enable-animations"_s);
    demander(espaceAccessibilite, u"high-contrast"_s);
    demander(espaceKde, u"AnimationDurationFactor"_s);
}

void Apparence::demander(const QString &espace, const QString &cle)
{
    QDBusMessage message = QDBusMessage::createMethodCall(servicePortail, cheminPortail, interfaceReglages, u"Read"_s);
    message << espace << cle;
    // Counted before the call goes out, so pret stays false until this reply comes.
    ++m_lecturesEnAttente;
    auto *attente = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // The connection's context is this, so the handler never runs after the object is destroyed.
    connect(attente, &QDBusPendingCallWatcher::finished, this, [this, espace, cle](QDBusPendingCallWatcher *appel) {
        // Deferred because the watcher is still emitting finished.
        appel->deleteLater();
        const QDBusPendingReply<QDBusVariant> reponse = *appel;
        // No portal, or a portal without this key: the defaults stay.
        if (!reponse.isError() && lireReglage(m_bureau, espace, cle, reponse.argumentAt<0>().variant()))
            recalculer();
        // Decremented on errors too, so a missing portal or key still ends in pret.
        if (--m_lecturesEnAttente == 0)
            Q_EMIT pretChange();
    });
}

void Apparence::reglageChange(const QString &espace, const QString &cle, const QDBusVariant &valeur)
{
    // Changes to keys not ours return false and trigger no recalculation.
    if (lireReglage(m_bureau, espace, cle, valeur.variant()))
        recalculer();
}

bool Apparence::lireReglage(Valeurs &valeurs, const QString &espace, const QString &cle, const QVariant &brute)
{
    const QVariant valeur = deballer(brute);
    if (espace == espaceApparence && cle == u"color-scheme") {
        const auto n = entierNonSigne(valeur);
        if (!n)
            return false;
        // 1 asks for dark, 2 for light; 0 and unknown values state no preference.
        valeurs.schema = *n == 1 ? Schema::sombre : *n == 2 ? Schema::clair : Schema::aucun;
        return true;
    }
    if (espace == espaceApparence && cle == u"contrast") {
        const auto n = entierNonSigne(valeur);
        if (!n)
            return false;
        // Only 1 counts as increased; 0 and any other value give standard contrast.
        valeurs.contrasteAccru = *n == 1;
        return true;
    }
    if (espace == espaceInterface && cle == u"enable-animations") {
        if (valeur.typeId() != QMetaType::Bool)
            return false;
        // Animations switched off means reduced motion.
        valeurs.mouvementReduit = !valeur.toBool();
        return true;
    }
    if (espace == espaceAccessibilite && cle == u"high-contrast") {
        if (valeur.typeId() != QMetaType::Bool)
            return false;
        valeurs.contrasteAccru = valeur.toBool();
        return true;
    }
    if (espace == espaceKde && cle == u"AnimationDurationFactor") {
        bool ok = false;
        const double facteur = valeur.toDouble(&ok);
        if (!ok || valeur.typeId() == QMetaType::QString)
            return false;
        valeurs.mouvementReduit = facteur <= 0;
        return true;
    }
    return false;
}

void Apparence::forcerSchema(std::optional<Schema> schema)
{
    // An empty optional clears this forcing, so recalculer falls back to the desktop's value; the
    // same holds in the three setters below.
    m_schemaForce = schema;
    recalculer();
}

void Apparence::forcerContraste(std::optional<bool> accru)
{
    m_contrasteForce = accru;
    recalculer();
}

void Apparence::forcerTransparence(std::optional<bool> reduite)
{
    m_transparenceForcee = reduite;
    recalculer();
}

void Apparence::forcerMouvement(std::optional<bool> reduit)
{
    m_mouvementForce = reduit;
    recalculer();
}

void Apparence::forcer(const Valeurs &valeurs)
{
    // All four are forced, so even the default fields of `valeurs` outrank the desktop.
    m_schemaForce = valeurs.schema;
    m_contrasteForce = valeurs.contrasteAccru;
    m_transparenceForcee = valeurs.transparenceReduite;
    m_mouvementForce = valeurs.mouvementReduit;
    recalculer();
}

void Apparence::neRienForcer()
{
    m_schemaForce.reset();
    m_contrasteForce.reset();
    m_transparenceForcee.reset();
    m_mouvementForce.reset();
    recalculer();
}

void Apparence::recalculer()
{
    // Each forced value wins over the desktop's: with a dark desktop and the scheme forced to
    // clair, the result is light.
    const Valeurs effectives{
        m_schemaForce.value_or(m_bureau.schema),
        m_contrasteForce.value_or(m_bureau.contrasteAccru),
        m_transparenceForcee.value_or(m_bureau.transparenceReduite),
        m_mouvementForce.value_or(m_bureau.mouvementReduit),
    };
    // Nothing is emitted when a reading or forcing leaves the effective values as they were.
    if (effectives == m_effectives)
        return;
    m_effectives = effectives;
    Q_EMIT changee();
}

} // namespace Ilvaren
