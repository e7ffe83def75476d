#pragma once

#include "Laque.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace Ilvaren {

// What the desktop says of the look it wants: the colour scheme, increased contrast, reduced
// transparency and reduced motion. Read from the desktop portal's settings without waiting
// for the answer and followed as the desktop changes them; without a portal, the light
// scheme, standard contrast, transparency and motion. A forced value (test runs, captures)
// outranks what the desktop says.
class Apparence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sombre READ sombre NOTIFY changee)
    Q_PROPERTY(bool contrasteAccru READ contrasteAccru NOTIFY changee)
    Q_PROPERTY(bool transparenceReduite READ transparenceReduite NOTIFY changee)
    Q_PROPERTY(bool mouvementReduit READ mouvementReduit NOTIFY changee)
    // Whether every first reading has answered (or failed): a window shown before may change
    // its look once.
    Q_PROPERTY(bool pret READ pret NOTIFY pretChange)

public:
    // Where the portal serves its settings.
    static inline const QString servicePortail = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString cheminPortail = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interfaceReglages = QStringLiteral("org.freedesktop.portal.Settings");

    struct Valeurs {
        Schema schema = Schema::aucun;
        bool contrasteAccru = false;
        bool transparenceReduite = false;
        bool mouvementReduit = false;

        bool operator==(const Valeurs &) const = default;
    };

    // Starts reading the portal on `bus`; the answers come later, through the event loop. The
    // application's owner makes the one of a run, on the session bus. `journal` takes the line
    // of changes that cannot be followed.
    Apparence(const QDBusConnection &bus, const std::function<void(const QString &)> &journal,
              QObject *parent = nullptr);

    // Whether the desktop's changes reach it.
    bool suivie() const noexcept { return m_suivie; }

    const Valeurs &valeurs() const noexcept [[clang::lifetimebound]] { return m_effectives; }
    Schema schema() const noexcept { return m_effectives.schema; }
    bool sombre() const noexcept { return m_effectives.schema == Schema::sombre; }
    bool contrasteAccru() const noexcept { return m_effectives.contrasteAccru; }
    bool transparenceReduite() const noexcept { return m_effectives.transparenceReduite; }
    bool mouvementReduit() const noexcept { return m_effectives.mouvementReduit; }
    bool pret() const noexcept { return m_lecturesEnAttente == 0; }

    // Forces each value whatever the desktop says; nothing gives the desktop's back.
    void forcerSchema(std::optional<Schema> schema);
    void forcerContraste(std::optional<bool> accru);
    void forcerTransparence(std::optional<bool> reduite);
    void forcerMouvement(std::optional<bool> reduit);
    void forcer(const Valeurs &valeurs);
    void neRienForcer();

    // One setting as the portal gives it, into the desktop's values; false when the key is
    // not one of ours or its value cannot be read.
    static bool lireReglage(Valeurs &valeurs, const QString &espace, const QString &cle, const QVariant &valeur);

Q_SIGNALS:
    void changee();
    void pretChange();

private Q_SLOTS:
    void reglageChange(const QString &espace, const QString &cle, const QDBusVariant &valeur);

private:
    void demander(const QString &espace, const QString &cle);
    void recalculer();

    QDBusConnection m_bus;
    bool m_suivie = false;
    int m_lecturesEnAttente = 0;
    Valeurs m_bureau;
    Valeurs m_effectives;
    std::optional<Schema> m_schemaForce;
    std::optional<bool> m_contrasteForce;
    std::optional<bool> m_transparenceForcee;
    std::optional<bool> m_mouvementForce;
};

} // namespace Ilvaren
