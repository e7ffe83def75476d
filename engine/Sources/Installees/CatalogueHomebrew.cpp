#include "Installees/CatalogueHomebrew.h"

#include "Plateforme/Fichiers.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace Tessolin::CatalogueHomebrew {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Deeper nesting counts as unreadable; it also bounds the recursion of `valider`.
constexpr int profondeurMax = 512;

// Works on UTF-16 and on UTF-8 alike: every character it looks at is ASCII.
template<typename Car>
qsizetype longueurNettoyee(const Car *texte, qsizetype taille)
{
    qsizetype fin = taille;
    for (qsizetype i = 0; i < taille; ++i) {
        if (texte[i] == Car(',')) {
            fin = i;
            break;
        }
    }
    for (qsizetype tiret = fin - 1; tiret > 0; --tiret) {
        if (texte[tiret] != Car('-'))
            continue;
        if (fin - tiret - 1 < 7)
            return fin;
        for (qsizetype i = tiret + 1; i < fin; ++i) {
            const Car c = texte[i];
            const bool hexa = (c >= Car('0') && c <= Car('9')) || (c >= Car('a') && c <= Car('f'))
                || (c >= Car('A') && c <= Car('F'));
            if (!hexa)
                return fin;
        }
        return tiret;
    }
    return fin;
}

QString texteDe(std::string_view texte)
{
    return QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size()));
}

std::string_view dernierComposant(std::string_view nom)
{
    while (nom.size() > 1 && nom.back() == '/')
        nom.remove_suffix(1);
    if (nom.size() <= 1)
        return nom;
    const size_t barre = nom.rfind('/');
    return barre == std::string_view::npos ? nom : nom.substr(barre + 1);
}

// Reads cask objects forward, in one pass. Every value it does not need is still read in
// full, so that a cask that is not valid JSON is refused like any other malformed document.
// The texts it collects point into the parser's buffer and live until the next cask.
class Lecteur
{
public:
    error_code lireCask(od::object cask, QList<EntreeCask> &casks)
    {
        std::optional<std::string_view> jeton;
        std::optional<std::string_view> version;
        m_apps.clear();
        m_identifiants.clear();
        for (auto resultat : cask) {
            od::field champ;
            SIMDJSON_TRY(std::move(resultat).get(champ));
            std::string_view cle;
            SIMDJSON_TRY(champ.unescaped_key().get(cle));
            // A repeated key replaces the earlier one, as in any JSON dictionary.
            error_code erreur;
            if (cle == "token")
                erreur = lireTexte(champ.value(), jeton);
            else if (cle == "version")
                erreur = lireTexte(champ.value(), version);
            else if (cle == "artifacts")
                erreur = lireArtefacts(champ.value());
            else
                erreur = valider(champ.value());
            SIMDJSON_TRY(erreur);
        }
        if (!jeton || !version)
            return simdjson::SUCCESS;

        EntreeCask entree;
        entree.jeton = texteDe(*jeton);
        entree.version = texteDe(version->substr(
            0, static_cast<size_t>(longueurNettoyee(version->data(), static_cast<qsizetype>(version->size())))));
        entree.apps.reserve(static_cast<qsizetype>(m_apps.size()));
        for (std::string_view nom : m_apps)
            entree.apps.append(texteDe(nom));
        entree.identifiants.reserve(static_cast<qsizetype>(m_identifiants.size()));
        for (std::string_view identifiant : m_identifiants)
            entree.identifiants.append(texteDe(identifiant));
        casks.append(std::move(entree));
        return simdjson::SUCCESS;
    }

private:
    static error_code type(od::value &valeur, od::json_type &type) { return valeur.type().get(type); }

    error_code lireTexte(od::value valeur, std::optional<std::string_view> &texte)
    {
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        if (t != od::json_type::string) {
            texte.reset();
            return valider(valeur);
        }
        std::string_view lu;
        SIMDJSON_TRY(valeur.get_string().get(lu));
        texte = lu;
        return simdjson::SUCCESS;
    }

    error_code valider(od::value valeur)
    {
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        switch (t) {
        case od::json_type::array: {
            od::array liste;
            SIMDJSON_TRY(valeur.get_array().get(liste));
            for (auto resultat : liste) {
                od::value element;
                SIMDJSON_TRY(resultat.get(element));
                SIMDJSON_TRY(valider(element));
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::object: {
            od::object objet;
            SIMDJSON_TRY(valeur.get_object().get(objet));
            for (auto resultat : objet) {
                od::field champ;
                SIMDJSON_TRY(std::move(resultat).get(champ));
                std::string_view cle;
                SIMDJSON_TRY(champ.unescaped_key().get(cle));
                SIMDJSON_TRY(valider(champ.value()));
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::string: {
            std::string_view texte;
            return valeur.get_string().get(texte);
        }
        case od::json_type::number: {
            // A double takes every JSON number, integers beyond 64 bits included.
            double nombre;
            return valeur.get_double().get(nombre);
        }
        case od::json_type::boolean: {
            bool booleen;
            return valeur.get_bool().get(booleen);
        }
        case od::json_type::null: {
            bool nul;
            SIMDJSON_TRY(valeur.is_null().get(nul));
            return nul ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
        }
        }
        return simdjson::INCORRECT_TYPE;
    }

    error_code lireArtefacts(od::value valeur)
    {
        m_apps.clear();
        m_identifiants.clear();
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        if (t != od::json_type::array)
            return valider(valeur);
        od::array liste;
        SIMDJSON_TRY(valeur.get_array().get(liste));
        bool queDesObjets = true;
        for (auto resultat : liste) {
            od::value element;
            SIMDJSON_TRY(resultat.get(element));
            SIMDJSON_TRY(type(element, t));
            if (t != od::json_type::object) {
                queDesObjets = false;
                SIMDJSON_TRY(valider(element));
                continue;
            }
            od::object artefact;
            SIMDJSON_TRY(element.get_object().get(artefact));
            SIMDJSON_TRY(lireArtefact(artefact));
        }
        if (!queDesObjets) {
            m_apps.clear();
            m_identifiants.clear();
        }
        return simdjson::SUCCESS;
    }

    error_code lireArtefact(od::object artefact)
    {
        m_appsArtefact.clear();
        m_idsArtefact.clear();
        for (auto resultat : artefact) {
            od::field champ;
            SIMDJSON_TRY(std::move(resultat).get(champ));
            std::string_view cle;
            SIMDJSON_TRY(champ.unescaped_key().get(cle));
            error_code erreur;
            if (cle == "app")
                erreur = lireApp(champ.value());
            else if (cle == "uninstall")
                erreur = lireUninstall(champ.value());
            else
                erreur = valider(champ.value());
            SIMDJSON_TRY(erreur);
        }
        m_apps.insert(m_apps.end(), m_appsArtefact.begin(), m_appsArtefact.end());
        m_identifiants.insert(m_identifiants.end(), m_idsArtefact.begin(), m_idsArtefact.end());
        return simdjson::SUCCESS;
    }

    // Names given a target count by their target alone; plain names count only in a list
    // without any target.
    error_code lireApp(od::value valeur)
    {
        m_appsArtefact.clear();
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        if (t != od::json_type::array)
            return valider(valeur);
        od::array liste;
        SIMDJSON_TRY(valeur.get_array().get(liste));
        m_cibles.clear();
        m_noms.clear();
        for (auto resultat : liste) {
            od::value element;
            SIMDJSON_TRY(resultat.get(element));
            SIMDJSON_TRY(type(element, t));
            if (t == od::json_type::string) {
                std::string_view nom;
                SIMDJSON_TRY(element.get_string().get(nom));
                m_noms.push_back(nom);
            } else if (t == od::json_type::object) {
                od::object objet;
                SIMDJSON_TRY(element.get_object().get(objet));
                std::optional<std::string_view> cible;
                for (auto champ : objet) {
                    od::field f;
                    SIMDJSON_TRY(std::move(champ).get(f));
                    std::string_view cle;
                    SIMDJSON_TRY(f.unescaped_key().get(cle));
                    SIMDJSON_TRY(cle == "target" ? lireTexte(f.value(), cible) : valider(f.value()));
                }
                if (cible)
                    m_cibles.push_back(*cible);
            } else {
                SIMDJSON_TRY(valider(element));
            }
        }
        for (std::string_view nom : m_cibles.empty() ? m_noms : m_cibles)
            m_appsArtefact.push_back(dernierComposant(nom));
        return simdjson::SUCCESS;
    }

    error_code lireUninstall(od::value valeur)
    {
        m_idsArtefact.clear();
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        if (t != od::json_type::array)
            return valider(valeur);
        od::array liste;
        SIMDJSON_TRY(valeur.get_array().get(liste));
        bool queDesObjets = true;
        for (auto resultat : liste) {
            od::value element;
            SIMDJSON_TRY(resultat.get(element));
            SIMDJSON_TRY(type(element, t));
            if (t != od::json_type::object) {
                queDesObjets = false;
                SIMDJSON_TRY(valider(element));
                continue;
            }
            od::object objet;
            SIMDJSON_TRY(element.get_object().get(objet));
            m_quit.clear();
            for (auto champ : objet) {
                od::field f;
                SIMDJSON_TRY(std::move(champ).get(f));
                std::string_view cle;
                SIMDJSON_TRY(f.unescaped_key().get(cle));
                SIMDJSON_TRY(cle == "quit" ? lireQuit(f.value()) : valider(f.value()));
            }
            m_idsArtefact.insert(m_idsArtefact.end(), m_quit.begin(), m_quit.end());
        }
        if (!queDesObjets)
            m_idsArtefact.clear();
        return simdjson::SUCCESS;
    }

    error_code lireQuit(od::value valeur)
    {
        m_quit.clear();
        od::json_type t;
        SIMDJSON_TRY(type(valeur, t));
        if (t == od::json_type::string) {
            std::string_view identifiant;
            SIMDJSON_TRY(valeur.get_string().get(identifiant));
            m_quit.push_back(identifiant);
            return simdjson::SUCCESS;
        }
        if (t != od::json_type::array)
            return valider(valeur);
        od::array liste;
        SIMDJSON_TRY(valeur.get_array().get(liste));
        bool queDesTextes = true;
        for (auto resultat : liste) {
            od::value element;
            SIMDJSON_TRY(resultat.get(element));
            SIMDJSON_TRY(type(element, t));
            if (t != od::json_type::string) {
                queDesTextes = false;
                SIMDJSON_TRY(valider(element));
                continue;
            }
            std::string_view identifiant;
            SIMDJSON_TRY(element.get_string().get(identifiant));
            m_quit.push_back(identifiant);
        }
        if (!queDesTextes)
            m_quit.clear();
        return simdjson::SUCCESS;
    }

    std::vector<std::string_view> m_apps;
    std::vector<std::string_view> m_identifiants;
    std::vector<std::string_view> m_appsArtefact;
    std::vector<std::string_view> m_idsArtefact;
    std::vector<std::string_view> m_cibles;
    std::vector<std::string_view> m_noms;
    std::vector<std::string_view> m_quit;
};

bool blanc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char *sauterBlancs(const char *p, const char *fin)
{
    while (p < fin && blanc(*p))
        ++p;
    return p;
}

// The closing quote of the string whose content starts at `p`, or nothing.
const char *finChaine(const char *p, const char *fin)
{
    for (;;) {
        const auto *guillemet = static_cast<const char *>(std::memchr(p, '"', static_cast<size_t>(fin - p)));
        if (!guillemet)
            return nullptr;
        // The character before `p` is a quote, so the run of backslashes stops there.
        const char *q = guillemet;
        while (q > p && q[-1] == '\\')
            --q;
        if ((guillemet - q) % 2 == 0)
            return guillemet;
        p = guillemet + 1;
    }
}

// The catalogue's casks are parsed one at a time, so the parser's buffers grow with the
// largest cask rather than with the whole document.
class Analyseur
{
public:
    bool lireCask(const char *debut, size_t taille, size_t lisibles, QList<EntreeCask> &casks)
    {
        if (taille > m_parseur.capacity()
            && m_parseur.allocate(std::max({taille, 2 * m_parseur.capacity(), size_t{65536}})))
            return false;
        const char *texte = debut;
        // The parser reads up to SIMDJSON_PADDING bytes past the end; inside the document
        // the following bytes serve, near its end a copy does.
        if (lisibles < taille + simdjson::SIMDJSON_PADDING) {
            m_copie.assign(debut, debut + taille);
            m_copie.resize(taille + simdjson::SIMDJSON_PADDING, ' ');
            texte = m_copie.data();
            lisibles = m_copie.size();
        }
        od::document document;
        if (m_parseur.iterate(texte, taille, lisibles).get(document))
            return false;
        od::object cask;
        if (document.get_object().get(cask) || m_lecteur.lireCask(cask, casks))
            return false;
        const char *position = nullptr;
        return document.current_location().get(position) == simdjson::OUT_OF_BOUNDS;
    }

private:
    od::parser m_parseur;
    Lecteur m_lecteur;
    std::vector<char> m_copie;
};

QList<EntreeCask> lireCache(const QString &cache)
{
    const std::optional<QByteArray> octets = Plateforme::lireFichierBorne(cache, tailleMax);
    return octets ? analyser(*octets) : QList<EntreeCask>();
}

void ecrireCache(const QString &cache, const QByteArray &octets)
{
    QDir().mkpath(QFileInfo(cache).absolutePath());
    QSaveFile fichier(cache);
    if (fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size())
        fichier.commit();
}

} // namespace

QUrl url(const Hotes &hotes)
{
    return hotes.urlCatalogue();
}

QCoro::Task<std::optional<QList<EntreeCask>>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                                      QDateTime maintenant, Hotes hotes)
{
    QList<EntreeCask> casks = co_await QtConcurrent::run([cache, maintenant] {
        const QDateTime modifie = QFileInfo(cache).lastModified();
        // A date in the future counts as fresh.
        if (!modifie.isValid() || modifie.msecsTo(maintenant) >= fraicheurSecondes * 1000)
            return QList<EntreeCask>();
        return lireCache(cache);
    });
    if (!casks.isEmpty())
        co_return casks;

    std::optional<QByteArray> telecharge;
    if (reseau) {
        try {
            telecharge = co_await reseau->donnees(url(hotes));
        } catch (...) {
            telecharge.reset();
        }
    }
    if (telecharge) {
        casks = co_await QtConcurrent::run([cache, octets = *telecharge] {
            QList<EntreeCask> lus = analyser(octets);
            // A download without casks never replaces the last good catalogue.
            if (!lus.isEmpty())
                ecrireCache(cache, octets);
            return lus;
        });
        if (!casks.isEmpty())
            co_return casks;
    }

    casks = co_await QtConcurrent::run([cache] { return lireCache(cache); });
    if (!casks.isEmpty())
        co_return casks;
    co_return std::nullopt;
}

QList<EntreeCask> analyser(const QByteArray &donnees)
{
    const char *const debutDonnees = donnees.constData();
    const char *const fin = debutDonnees + donnees.size();
    const char *p = sauterBlancs(debutDonnees, fin);
    if (p == fin || *p != '[')
        return {};
    p = sauterBlancs(p + 1, fin);
    if (p < fin && *p == ']')
        return {};

    QList<EntreeCask> casks;
    Analyseur analyseur;
    for (;;) {
        if (p == fin || *p != '{')
            return {};
        const char *const debut = p;
        int profondeur = 0;
        for (; p < fin; ++p) {
            const char c = *p;
            if (c == '"') {
                p = finChaine(p + 1, fin);
                if (!p)
                    return {};
            } else if (c == '{' || c == '[') {
                if (++profondeur > profondeurMax)
                    return {};
            } else if (c == '}' || c == ']') {
                if (--profondeur == 0)
                    break;
            }
        }
        if (p == fin)
            return {};
        ++p;
        if (!analyseur.lireCask(debut, static_cast<size_t>(p - debut), static_cast<size_t>(fin - debut), casks))
            return {};
        p = sauterBlancs(p, fin);
        if (p == fin)
            return {};
        if (*p == ',') {
            p = sauterBlancs(p + 1, fin);
            continue;
        }
        if (*p != ']' || sauterBlancs(p + 1, fin) != fin)
            return {};
        return casks;
    }
}

QString nettoyer(QStringView version)
{
    return version.first(longueurNettoyee(version.utf16(), version.size())).toString();
}

Index::Index(const QList<EntreeCask> &casks)
{
    parJeton.reserve(casks.size());
    parApp.reserve(casks.size());
    for (const EntreeCask &cask : casks) {
        parJeton.insert(cask.jeton, cask);
        if (cask.apps.size() == 1) {
            parApp[cask.apps.first()].append(cask);
            continue;
        }
        QSet<QString> vus;
        for (const QString &nom : cask.apps) {
            if (!vus.contains(nom)) {
                vus.insert(nom);
                parApp[nom].append(cask);
            }
        }
    }
}

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index)
{
    if (app.cask()) {
        const auto trouve = index.parJeton.constFind(*app.cask());
        if (trouve == index.parJeton.cend())
            return std::nullopt;
        return *trouve;
    }

    const QString fichier = app.nomFichier();
    const auto candidats = index.parApp.constFind(fichier);
    if (candidats == index.parApp.cend())
        return std::nullopt;
    const QString derive =
        (fichier.endsWith(u".app") ? fichier.chopped(4) : fichier).toLower().replace(u' ', u'-');

    const EntreeCask *retenu = nullptr;
    for (const EntreeCask &cask : *candidats) {
        const bool garde = cask.identifiants.isEmpty() ? cask.jeton == derive
                                                       : cask.identifiants.contains(app.identifiant());
        if (!garde)
            continue;
        if (retenu)
            return std::nullopt;
        retenu = &cask;
    }
    if (!retenu)
        return std::nullopt;
    return *retenu;
}

} // namespace Tessolin::CatalogueHomebrew
