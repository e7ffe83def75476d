#pragma once

#include "L10n.h"

#include <QAnyStringView>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace Ilvaren {

// Every setting, once: its type; its property, setter and change signal; its key in the store
// (users' files hold these keys and values: never change one); its default; and which stored
// values it keeps, any other reading as the default. AppSettings derives from these lines its
// properties, accessors, storage, the reading at construction and the write at every set, so a
// new setting is its line here and its row on the settings screen.
#define ILVAREN_REGLAGES(X)                                                                                            \
    X(QString, languageChoice, setLanguageChoice, languageChoiceChanged, u"ilvaren.langue", QStringLiteral("auto"),   \
      quelconque)                                                                                                      \
    X(bool, montrerDansLeDock, setMontrerDansLeDock, montrerDansLeDockChanged, u"ilvaren.dock", true, quelconque)      \
    X(int, frequenceHeures, setFrequenceHeures, frequenceHeuresChanged, u"ilvaren.frequenceHeures", 6,                \
      frequenceOfferte)                                                                                                \
    X(bool, notifications, setNotifications, notificationsChanged, u"ilvaren.notifications", true, quelconque)         \
    X(bool, premierLancementFait, setPremierLancementFait, premierLancementFaitChanged,                               \
      u"ilvaren.premierLancementFait", false, quelconque)

// The user's settings, read once from their store and written back at every set. A stored
// value of the wrong type reads as the setting's default. Setters skip the notification, never
// the write, when the value does not change.
class AppSettings : public QObject
{
    Q_OBJECT
#define ILVAREN_REGLAGE_PROPRIETE(Type, nom, poser, signal, ...) Q_PROPERTY(Type nom READ nom WRITE poser NOTIFY signal)
    ILVAREN_REGLAGES(ILVAREN_REGLAGE_PROPRIETE)
#undef ILVAREN_REGLAGE_PROPRIETE
    // The effective interface language; notified with every change of the choice.
    Q_PROPERTY(Ilvaren::L10n::Language language READ language NOTIFY languageChanged)
    Q_PROPERTY(QList<int> frequencesHeures READ listeFrequencesHeures CONSTANT)

public:
    // The choices the settings window offers for frequenceHeures.
    static constexpr std::array<int, 5> frequencesHeures{1, 3, 6, 12, 24};

    // The application's owner makes the one of a run from DossierDonnees::reglages(); tests make
    // theirs on a file of their own.
    explicit AppSettings(std::unique_ptr<QSettings> defaults, QObject *parent = nullptr);
    ~AppSettings() override;

    QSettings &defaults() const noexcept [[clang::lifetimebound]] { return *m_defaults; }

#define ILVAREN_REGLAGE_ACCES(Type, nom, poser, signal, cle, ...)                                                     \
    Type nom() const { return m_valeurs.nom; }                                                                         \
    void poser(Type valeur) { changer(m_valeurs.nom, std::move(valeur), cle, &AppSettings::signal); }
    ILVAREN_REGLAGES(ILVAREN_REGLAGE_ACCES)
#undef ILVAREN_REGLAGE_ACCES

    // Where the preferred language tags of the session come from; tests give theirs. Read once:
    // Qt takes the system's locale from the environment the process started with, so it does not
    // change while the application runs, and the status item asks for the effective language
    // every few seconds.
    void poserLanguesPreferees(std::function<QStringList()> source);

    // "fr", "en", "es" or "de" gives that language; anything else ("auto" included) the first
    // preferred language among the four, else English.
    Language language() const;

    QList<int> listeFrequencesHeures() const { return {frequencesHeures.begin(), frequencesHeures.end()}; }

Q_SIGNALS:
#define ILVAREN_REGLAGE_SIGNAL(Type, nom, poser, signal, ...) void signal();
    ILVAREN_REGLAGES(ILVAREN_REGLAGE_SIGNAL)
#undef ILVAREN_REGLAGE_SIGNAL
    void languageChanged();

private:
    template<class T>
    static constexpr bool quelconque(const T &) noexcept
    {
        return true;
    }
    // Another period, written by hand or by another version, would leave the picker without a choice.
    static constexpr bool frequenceOfferte(int heures) noexcept
    {
        return std::ranges::find(frequencesHeures, heures) != frequencesHeures.end();
    }

    template<class T>
    void changer(T &champ, T valeur, QAnyStringView cle, void (AppSettings::*signal)())
    {
        const bool change = valeur != champ;
        champ = std::move(valeur);
        ecrire(cle, QVariant::fromValue(champ));
        if (change)
            Q_EMIT(this->*signal)();
    }
    void ecrire(QAnyStringView cle, const QVariant &valeur);
    const QStringList &preferees() const [[clang::lifetimebound]];

    std::unique_ptr<QSettings> m_defaults;
    std::function<QStringList()> m_sourcePreferees;
    mutable std::optional<QStringList> m_preferees;
    struct Valeurs {
#define ILVAREN_REGLAGE_CHAMP(Type, nom, ...) Type nom;
        ILVAREN_REGLAGES(ILVAREN_REGLAGE_CHAMP)
#undef ILVAREN_REGLAGE_CHAMP
    } m_valeurs;
};

// Where the data and the settings live: the user's own locations, or one separate folder given
// on the command line for runs that must never touch the real ones.
namespace DossierDonnees {

inline const QString option = QStringLiteral("-IlvarenDossier");
inline const QString suite = QStringLiteral("com.oranthe.ilvaren.essai");
// Exit status of a run refused for its data-folder option (EX_USAGE) or its settings (EX_CONFIG).
inline constexpr int statutOptionRefusee = 64;
inline constexpr int statutReglagesRefuses = 78;

struct Chemins {
    QString etat;
    QString catalogue;
    QString journal;

    bool operator==(const Chemins &) const = default;
};

// What the command line asks for.
class Choix
{
public:
    enum class Cas { aPart, refus, vraisDossiers };

    static Choix aPart(QString dossier) { return {Cas::aPart, std::move(dossier)}; }
    static Choix refus(QString message) { return {Cas::refus, std::move(message)}; }
    static Choix vraisDossiers() { return {Cas::vraisDossiers, QString()}; }

    Cas cas() const noexcept { return m_cas; }
    // The absolute folder for `aPart`, the message to end with for `refus`.
    const QString &texte() const noexcept [[clang::lifetimebound]] { return m_texte; }

    bool operator==(const Choix &) const = default;

private:
    Choix(Cas cas, QString texte)
        : m_cas(cas)
        , m_texte(std::move(texte))
    {
    }

    Cas m_cas;
    QString m_texte;
};

// The first "-IlvarenDossier" of the arguments and the value after it, "~" and "~/" expanded
// against `maison`; only an absolute path is accepted.
Choix lire(const QStringList &arguments, const QString &maison);

// The folder of this process's command line, worked out on first use. A refused option ends
// the process there, with its message on the standard error.
const std::optional<QString> &force();
// The same, worked out from these arguments if this is the first use: the entry reads the
// option before the application object exists, so before Qt touches any file.
const std::optional<QString> &force(const QStringList &arguments);
bool aPart();

// The three data files: directly in the separate folder, otherwise in the XDG data, cache and
// state folders (their defaults under `maison` when unset or not absolute).
Chemins chemins(const std::optional<QString> &force, const QString &maison,
                const QProcessEnvironment &environnement = QProcessEnvironment::systemEnvironment());

// The settings store of this process: the user's, or the separate suite's with a separate
// data folder. A suite that cannot be written ends the process.
std::unique_ptr<QSettings> reglages();
std::unique_ptr<QSettings> reglages(bool aPart);
// The message that ends the process when the suite's store cannot be used; nothing when it can.
std::optional<QString> refusSuite(const QSettings &suite);

// Prints the message on the standard error and ends the process at once with the status.
[[noreturn]] void arreter(const QString &message, int statut);

} // namespace DossierDonnees

} // namespace Ilvaren
