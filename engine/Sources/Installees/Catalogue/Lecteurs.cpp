#include "Installees/Catalogue/Lecteurs.h"

#include "Installees/Catalogue/Arene.h"
#include "Installees/Catalogue/Decoupage.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Tessolin::CatalogueHomebrew {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

std::string_view dernierComposant(std::string_view nom [[clang::lifetimebound]])
{
    while (nom.size() > 1 && nom.back() == '/')
        nom.remove_suffix(1);
    if (nom.size() <= 1)
        return nom;
    const size_t barre = nom.rfind('/');
    return barre == std::string_view::npos ? nom : nom.substr(barre + 1);
}

std::optional<std::string_view> texte(simdjson::dom::element valeur)
{
    std::string_view lu;
    if (valeur.get_string().get(lu))
        return std::nullopt;
    return lu;
}

// The value under the last occurrence of `cle`: a repeated key replaces the earlier one,
// as in any JSON dictionary.
std::optional<simdjson::dom::element> champ(simdjson::dom::object objet, std::string_view cle)
{
    std::optional<simdjson::dom::element> trouve;
    for (const simdjson::dom::key_value_pair paire : objet) {
        if (paire.key == cle)
            trouve = paire.value;
    }
    return trouve;
}

bool queDesObjets(simdjson::dom::array liste)
{
    for (const simdjson::dom::element element : liste) {
        if (!element.is_object())
            return false;
    }
    return true;
}

// Reads one cask and keeps it in the arena; the texts it collects point into the parser's
// buffer and live until the next parse.
class Lecteur
{
public:
    Lecteur(Arene &arene, QList<EntreeCask> &casks)
        : m_arene(arene)
        , m_casks(casks)
    {
    }

    // False only when the cask cannot be kept.
    bool lireCask(simdjson::dom::object cask)
    {
        std::optional<std::string_view> jeton;
        std::optional<std::string_view> version;
        std::optional<simdjson::dom::element> artefacts;
        for (const simdjson::dom::key_value_pair paire : cask) {
            if (paire.key == "token")
                jeton = texte(paire.value);
            else if (paire.key == "version")
                version = texte(paire.value);
            else if (paire.key == "artifacts")
                artefacts = paire.value;
        }
        if (!jeton || !version)
            return true;

        m_apps.clear();
        m_identifiants.clear();
        simdjson::dom::array liste;
        if (artefacts && !artefacts->get_array().get(liste) && queDesObjets(liste)) {
            for (const simdjson::dom::element artefact : liste)
                lireArtefact(artefact.get_object().value_unsafe());
        }

        const auto nettoyee = static_cast<size_t>(longueurNettoyee(version->data(), qsizetype(version->size())));
        const Fiche *fiche = m_arene.ajouter(*jeton, version->substr(0, nettoyee), m_apps, m_identifiants);
        if (!fiche)
            return false;
        m_casks.append(Acces::entree(fiche));
        return true;
    }

private:
    void lireArtefact(simdjson::dom::object artefact)
    {
        std::optional<simdjson::dom::element> app;
        std::optional<simdjson::dom::element> uninstall;
        for (const simdjson::dom::key_value_pair paire : artefact) {
            if (paire.key == "app")
                app = paire.value;
            else if (paire.key == "uninstall")
                uninstall = paire.value;
        }
        simdjson::dom::array liste;
        if (app && !app->get_array().get(liste))
            lireApp(liste);
        if (uninstall && !uninstall->get_array().get(liste) && queDesObjets(liste))
            lireUninstall(liste);
    }

    // Names given a target count by their target alone; plain names count only in a list
    // without any target.
    void lireApp(simdjson::dom::array liste)
    {
        const size_t debut = m_apps.size();
        bool cibles = false;
        for (const simdjson::dom::element element : liste) {
            simdjson::dom::object objet;
            if (element.get_object().get(objet))
                continue;
            const std::optional<simdjson::dom::element> cible = champ(objet, "target");
            if (const std::optional<std::string_view> nom = cible ? texte(*cible) : std::nullopt) {
                m_apps.push_back(dernierComposant(*nom));
                cibles = true;
            }
        }
        if (cibles)
            return;
        m_apps.resize(debut);
        for (const simdjson::dom::element element : liste) {
            if (const std::optional<std::string_view> nom = texte(element))
                m_apps.push_back(dernierComposant(*nom));
        }
    }

    void lireUninstall(simdjson::dom::array liste)
    {
        for (const simdjson::dom::element element : liste) {
            const std::optional<simdjson::dom::element> quit = champ(element.get_object().value_unsafe(), "quit");
            if (!quit)
                continue;
            if (const std::optional<std::string_view> identifiant = texte(*quit)) {
                m_identifiants.push_back(*identifiant);
                continue;
            }
            simdjson::dom::array identifiants;
            if (quit->get_array().get(identifiants))
                continue;
            bool queDesTextes = true;
            for (const simdjson::dom::element identifiant : identifiants)
                queDesTextes = queDesTextes && identifiant.is_string();
            if (!queDesTextes)
                continue;
            for (const simdjson::dom::element identifiant : identifiants)
                m_identifiants.push_back(texte(identifiant).value_or(std::string_view()));
        }
    }

    Arene &m_arene;
    QList<EntreeCask> &m_casks;
    std::vector<std::string_view> m_apps;
    std::vector<std::string_view> m_identifiants;
};

// Walks a whole value and notes where its numbers are written. Slower than the tree parser,
// but it takes every JSON number, integers beyond 64 bits included, which the tree parser
// refuses.
class Nombres
{
public:
    std::vector<std::string_view> ecrits;

    simdjson::error_code noter(od::value valeur)
    {
        od::json_type type;
        SIMDJSON_TRY(valeur.type().get(type));
        switch (type) {
        case od::json_type::array: {
            od::array liste;
            SIMDJSON_TRY(valeur.get_array().get(liste));
            for (auto resultat : liste) {
                od::value element;
                SIMDJSON_TRY(resultat.get(element));
                SIMDJSON_TRY(noter(element));
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::object: {
            od::object objet;
            SIMDJSON_TRY(valeur.get_object().get(objet));
            for (auto resultat : objet) {
                od::field paire;
                SIMDJSON_TRY(std::move(resultat).get(paire));
                std::string_view cle;
                SIMDJSON_TRY(paire.unescaped_key().get(cle));
                SIMDJSON_TRY(noter(paire.value()));
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::number: {
            ecrits.push_back(valeur.raw_json_token());
            double nombre;
            return valeur.get_double().get(nombre);
        }
        case od::json_type::string: {
            std::string_view lu;
            return valeur.get_string().get(lu);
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
};

// What became of one cask read on its own.
enum class Lu {
    garde,
    illisible, // not JSON: left out
    echec, // the memory to read or keep it could not be had
};

// Parses one cask at a time, found by its brackets: the way of the casks that a run does
// not take. The parser's buffers grow with the largest cask.
class Analyseur
{
public:
    explicit Analyseur(Lecteur &lecteur)
        : m_lecteur(lecteur)
    {
    }

    Lu lireCask(const char *debut, size_t taille, size_t lisibles)
    {
        if (taille > m_parseur.capacity()
            && m_parseur.allocate(std::max({taille, 2 * m_parseur.capacity(), size_t{65536}})))
            return Lu::echec;
        // The parser reads up to SIMDJSON_PADDING bytes past the end: inside the document the
        // following bytes serve, near its end the parser works on a copy of its own.
        const bool copie = lisibles < taille + simdjson::SIMDJSON_PADDING;
        simdjson::dom::element cask;
        simdjson::error_code erreur = m_parseur.parse(debut, taille, copie).get(cask);
        if (erreur == simdjson::NUMBER_ERROR)
            erreur = lireSansNombres(debut, taille).get(cask);
        if (erreur == simdjson::MEMALLOC)
            return Lu::echec;
        if (erreur || !cask.is_object())
            return Lu::illisible;
        return m_lecteur.lireCask(cask.get_object().value_unsafe()) ? Lu::garde : Lu::echec;
    }

private:
    // A cask may hold a number too large for the tree parser. Once every value is known to
    // be valid, such numbers, which are never read, are written as 0 in a copy.
    simdjson::simdjson_result<simdjson::dom::element> lireSansNombres(const char *debut, size_t taille)
    {
        m_texte.assign(debut, debut + taille);
        m_texte.resize(taille + simdjson::SIMDJSON_PADDING, ' ');
        Nombres nombres;
        od::document document;
        od::value racine;
        SIMDJSON_TRY(m_parseurLent.iterate(m_texte.data(), taille, m_texte.size()).get(document));
        SIMDJSON_TRY(document.get_value().get(racine));
        SIMDJSON_TRY(nombres.noter(racine));
        for (std::string_view nombre : nombres.ecrits) {
            char *ecrit = m_texte.data() + (nombre.data() - m_texte.data());
            std::memset(ecrit, ' ', nombre.size());
            *ecrit = '0';
        }
        return m_parseur.parse(m_texte.data(), taille, false);
    }

    simdjson::dom::parser m_parseur;
    od::parser m_parseurLent;
    std::vector<char> m_texte;
    Lecteur &m_lecteur;
};

// One reading of a catalogue, from its first cask to the end of the document.
class Lecture
{
public:
    Lecture(size_t tailleDocument, size_t tailleSuite)
        : m_tailleSuite(tailleSuite)
        , m_arene(new Arene(tailleDocument / 8))
        , m_lecteur(*m_arene, m_casks)
        , m_analyseur(m_lecteur)
    {
    }

    // Nothing when the document is not an array made only of objects.
    Catalogue lire(const char *p, const char *fin)
    {
        for (;;) {
            if (p == fin || *p != '{')
                return {};
            const char *limite = fin;
            const size_t reste = size_t(fin - p);
            if (m_tailleSuite == 0) {
                // Every cask on its own.
            } else if (reste <= m_tailleSuite) {
                const Issue issue = lireSuite(p, fin, false);
                if (issue != Issue::autrement)
                    return issue == Issue::lue ? lu() : Catalogue();
            } else {
                const char *borne = p + (m_tailleSuite > reste / 4 ? reste : 4 * m_tailleSuite);
                if (const auto coupure = coupureProbable(p, p + m_tailleSuite, borne, fin)) {
                    const Issue issue = lireSuite(p, coupure->finPrecedente, true);
                    if (issue == Issue::lue) {
                        p = coupure->suivante;
                        continue;
                    }
                    if (issue == Issue::illisible)
                        return {};
                    limite = coupure->suivante;
                } else {
                    limite = p + m_tailleSuite;
                }
            }
            // The run could not be taken whole (a guess that missed, a number too large for the
            // parser, a cask that is not JSON): cask by cask, up to a cask at or after the limit.
            do {
                const Pas pas = lireUnCask(p, fin);
                if (pas.etat == Pas::erreur)
                    return {};
                if (pas.etat == Pas::fin)
                    return lu();
                p = pas.suivant;
            } while (p < limite);
        }
    }

private:
    enum class Issue { lue, autrement, illisible };

    Catalogue lu() { return Catalogue{std::move(m_casks), m_illisibles}; }

    // The casks of [debut, finSuite), parsed as the elements of one array; with `fermer`, the
    // run stops before the array's end, which is added.
    Issue lireSuite(const char *debut, const char *finSuite, bool fermer)
    {
        const size_t octets = size_t(finSuite - debut);
        const size_t taille = octets + 1 + (fermer ? 1 : 0);
        if (m_suite.size() < taille + simdjson::SIMDJSON_PADDING)
            m_suite.resize(taille + simdjson::SIMDJSON_PADDING);
        m_suite[0] = '[';
        std::memcpy(m_suite.data() + 1, debut, octets);
        if (fermer)
            m_suite[taille - 1] = ']';
        // One level more than a cask may nest: the run's own array.
        if (taille > m_parseur.capacity()
            && m_parseur.allocate(std::max(taille, std::min(2 * m_tailleSuite, size_t{1} << 20)),
                                  size_t{profondeurMax} + 1))
            return Issue::autrement;
        simdjson::dom::element racine;
        simdjson::dom::array casks;
        if (m_parseur.parse(m_suite.data(), taille, false).get(racine) || racine.get_array().get(casks))
            return Issue::autrement;
        for (const simdjson::dom::element cask : casks) {
            simdjson::dom::object objet;
            if (cask.get_object().get(objet) || !m_lecteur.lireCask(objet))
                return Issue::illisible;
        }
        return Issue::lue;
    }

    struct Pas {
        enum { erreur, suite, fin } etat;
        const char *suivant;
    };

    // A cask that its brackets delimit but that cannot be read costs only itself; a document
    // whose casks cannot be told apart is not read at all.
    Pas lireUnCask(const char *p, const char *fin)
    {
        if (p == fin || *p != '{')
            return {Pas::erreur, nullptr};
        const Etendue etendue = finValeur(p, fin);
        const char *const finCask = etendue.fin;
        if (!finCask)
            return {Pas::erreur, nullptr};
        if (etendue.tropProfonde) {
            ++m_illisibles;
        } else {
            switch (m_analyseur.lireCask(p, size_t(finCask + 1 - p), size_t(fin - p))) {
            case Lu::garde:
                break;
            case Lu::illisible:
                ++m_illisibles;
                break;
            case Lu::echec:
                return {Pas::erreur, nullptr};
            }
        }
        p = sauterBlancs(finCask + 1, fin);
        if (p == fin)
            return {Pas::erreur, nullptr};
        if (*p == ',')
            return {Pas::suite, sauterBlancs(p + 1, fin)};
        if (*p != ']' || sauterBlancs(p + 1, fin) != fin)
            return {Pas::erreur, nullptr};
        return {Pas::fin, nullptr};
    }

    const size_t m_tailleSuite;
    Tenue m_arene;
    QList<EntreeCask> m_casks;
    qsizetype m_illisibles = 0;
    Lecteur m_lecteur;
    Analyseur m_analyseur;
    simdjson::dom::parser m_parseur;
    std::vector<char> m_suite;
};

} // namespace

Catalogue lireCasks(const char *premier, const char *fin, size_t tailleDocument, size_t tailleSuite)
{
    return Lecture(tailleDocument, tailleSuite).lire(premier, fin);
}

} // namespace Tessolin::CatalogueHomebrew
