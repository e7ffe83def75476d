/*
 * AppSettings reads each setting from its QSettings store once at construction, keeping a stored
 * value only when it parses as the setting's type and passes its guard, and writes back and syncs
 * at every set. The effective language comes from the chosen name, or else from the
 * preferred-language list, which is fetched lazily. DossierDonnees decides from the command line
 * whether a separate folder is used, builds the three data-file paths from it or from the XDG
 * variables, and opens the matching settings store. It ends the process on a refused option or an
 * unusable suite.
 */
#include "Reglages.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace Ilvaren {

namespace {

// An INI file keeps every value as text: a yes/no value is what QSettings writes for a
// boolean, an integer what it writes for an integer.
std::optional<bool> ouiNon(const QVariant &valeur)
{
    // A boolean value passes as is; a text counts only when it is exactly "true" or "false", so
    // "True" or "1" read as no value.
    if (valeur.typeId() == QMetaType::Bool)
        return valeur.toBool();
    if (valeur.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString texte = valeur.toString();
    if (texte == u"true")
        return true;
    if (texte == u"false")
        return false;
    return std::nullopt;
}

std::optional<qint64> entier(const QVariant &valeur)
{
    switch (valeur.typeId()) {
    // Only these integer types pass through; any other type, Double included, reads as no value.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return valeur.toLongLong();
    case QMetaType::QString: {
        const QString texte = valeur.toString();
        const QStringView chiffres = texte.startsWith(u'-') ? QStringView(texte).sliced(1) : QStringView(texte);
        // An optional minus, then 1 to 18 digits, keeps the value within qint64, so toLongLong
        // cannot overflow. "-42" checks "42" and gives -42; "-" alone or "+5" gives nothing.
        if (chiffres.isEmpty() || chiffres.size() > 18)
            return std::nullopt;
        for (const QChar c : chiffres) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        return texte.toLongLong();
    }
    default:
        return std::nullopt;
    }
}

// A stored value as the setting's type, when it has that type.
template<class T>
std::optional<T> depuisStockage(const QVariant &valeur)
{
    if constexpr (std::is_same_v<T, bool>) {
        return ouiNon(valeur);
    } else if constexpr (std::is_same_v<T, int>) {
        const std::optional<qint64> lu = entier(valeur);
        // "3000000000" parses as a qint64 but lies outside int, so the setting takes its default.
        if (!lu || *lu < std::numeric_limits<int>::min() || *lu > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(*lu);
    } else {
        static_assert(std::is_same_v<T, QString>, "a setting is a yes/no value, an integer or a text");
        if (valeur.typeId() != QMetaType::QString)
            return std::nullopt;
        return valeur.toString();
    }
}

template<class T, class Garde>
T lu(const QSettings &stockage, QAnyStringView cle, T defaut, Garde garde)
{
    std::optional<T> valeur = depuisStockage<T>(stockage.value(cle));
    // A missing key gives an invalid QVariant and so the default; a value that fails the guard
    // does too, e.g. a stored frequenceHeures of 5 reads as 6.
    return valeur && garde(*valeur) ? std::move(*valeur) : std::move(defaut);
}

} // namespace

AppSettings::AppSettings(std::unique_ptr<QSettings> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_sourcePreferees([] { return QLocale::system().uiLanguages(); })
{
// Expands once per setting line; each guard is wrapped in a lambda so that the template quelconque
// is deduced for the setting's type.
#define ILVAREN_REGLAGE_LU(Type, nom, poser, signal, cle, defaut, garde)                                             \
    m_valeurs.nom = lu<Type>(*m_defaults, cle, defaut, [](const Type &valeur) { return garde(valeur); });
    ILVAREN_REGLAGES(ILVAREN_REGLAGE_LU)
#undef ILVAREN_REGLAGE_LU
    connect(this, &AppSettings::languageChoiceChanged, this, &AppSettings::languageChanged);
}

AppSettings::~AppSettings() = default;

void AppSettings::ecrire(QAnyStringView cle, const QVariant &valeur)
{
    m_defaults->setValue(cle, valeur);
    m_defaults->sync();
}

Language AppSettings::language() const
{
    if (const auto choisie = languageDepuisNom(m_valeurs.languageChoice))
        return *choisie;
    return depuis(preferees());
}

void AppSettings::poserLanguesPreferees(std::function<QStringList()> source)
{
    m_sourcePreferees = std::move(source);
    // Clearing the cache makes the next language() call read from the new source.
    m_preferees.reset();
}

const QStringList &AppSettings::preferees() const
{
    // The source runs only on first need, and again only after poserLanguesPreferees.
    if (!m_preferees)
        m_preferees = m_sourcePreferees();
    return *m_preferees;
}

namespace DossierDonnees {

namespace {

QString joindre(const QString &dossier, const QString &nom)
{
    // Avoids a doubled slash: "/home/a/" and "/home/a" both join "x" into "/home/a/x".
    return dossier.endsWith(u'/') ? dossier + nom : dossier + u'/' + nom;
}

// An XDG base folder: the variable's value when it is an absolute path, else its default.
QString dossierXdg(const QProcessEnvironment &environnement, const QString &variable, const QString &parDefaut)
{
    const QString valeur = environnement.value(variable);
    // An empty or relative value, such as "data", gives way to the default.
    return valeur.startsWith(u'/') ? valeur : parDefaut;
}

} // namespace

Choix lire(const QStringList &arguments, const QString &maison)
{
    const qsizetype position = arguments.indexOf(option);
    if (position < 0)
        return Choix::vraisDossiers();
    // value() yields an empty string when the option comes last; that string then fails the
    // absolute-path test and is refused.
    const QString valeur = arguments.value(position + 1);
    QString chemin = valeur;
    // With maison "/home/a", "~" gives "/home/a" and "~/x" gives "/home/a/x"; "~x" is kept as is
    // and refused as relative.
    if (valeur == u"~")
        chemin = maison;
    else if (valeur.startsWith(u"~/"))
        chemin = joindre(maison, valeur.sliced(2));
    if (chemin.startsWith(u'/'))
        return Choix::aPart(chemin);
    return Choix::refus(u"Ilvaren : "_s + option + u" attend un chemin absolu (« /… » ou « ~/… »), reçu « "_s + valeur
                        + u" ». "_s + u"Arrêt, pour ne jamais retomber sur les vraies données."_s);
}

const std::optional<QString> &force()
{
    return force(QCoreApplication::arguments());
}

const std::optional<QString> &force(const QStringList &arguments)
{
    // The static is set up once, so the arguments of the first call decide for the whole process;
    // arguments passed on later calls are ignored.
    static const std::optional<QString> dossier = [&arguments]() -> std::optional<QString> {
        const Choix choix = lire(arguments, QDir::homePath());
        switch (choix.cas()) {
        case Choix::Cas::aPart:
            return choix.texte();
        case Choix::Cas::refus:
            // arreter never returns, so a refusal never falls into the next case.
            arreter(choix.texte(), statutOptionRefusee);
        case Choix::Cas::vraisDossiers:
            break;
        }
        return std::nullopt;
    }();
    return dossier;
}

bool aPart()
{
    return force().has_value();
}

Chemins chemins(const std::optional<QString> &force, const QString &maison, const QProcessEnvironment &environnement)
{
    if (force)
        return {joindre(*force, u"etat.json"_s), joindre(*force, u"cask.json"_s), joindre(*force, u"Ilvaren.log"_s)};
    const QString donnees = dossierXdg(environnement, u"XDG_DATA_HOME"_s, joindre(maison, u".local/share"_s));
    const QString cache = dossierXdg(environnement, u"XDG_CACHE_HOME"_s, joindre(maison, u".cache"_s));
    const QString etat = dossierXdg(environnement, u"XDG_STATE_HOME"_s, joindre(maison, u".local/state"_s));
    return {joindre(donnees, u"Ilvaren/etat.json"_s), joindre(cache, u"com.oranthe.ilvaren/cask.json"_s),
            joindre(etat, u"Ilvaren/Ilvaren.log"_s)};
}

std::unique_ptr<QSettings> reglages()
{
    return reglages(aPart());
}

std::unique_ptr<QSettings> reglages(bool aPart)
{
    // Without a separate folder, the user's own store is opened without any check.
    if (!aPart)
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, u"ilvaren"_s);
    auto reglagesSuite =
        std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, suite);
    // A suite with an error status, or one that cannot be written, ends the process with
    // statutReglagesRefuses before any setting is read.
    if (const auto message = refusSuite(*reglagesSuite))
        arreter(*message, statutReglagesRefuses);
    return reglagesSuite;
}

std::optional<QString> refusSuite(const QSettings &reglagesSuite)
{
    if (reglagesSuite.status() == QSettings::NoError && reglagesSuite.isWritable())
        return std::nullopt;
    return u"Ilvaren : macOS refuse la suite de réglages « "_s + suite + u" ». "_s
           + u"Arrêt, pour ne jamais retomber sur les vrais réglages."_s;
}

void arreter(const QString &message, int statut)
{
    // The message is written as UTF-8 with a newline and flushed, because _Exit runs no exit
    // handlers and need not flush streams.
    const QByteArray texte = message.toUtf8() + '\n';
    std::fwrite(texte.constData(), 1, static_cast<size_t>(texte.size()), stderr);
    std::fflush(stderr);
    std::_Exit(statut);
}

} // namespace DossierDonnees

} // namespace Ilvaren
