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
        m_debut = p;
        const char *dernier = fin;
        while (dernier > p && blanc(dernier[-1]))
            --dernier;
        m_finCasks = dernier > p && dernier[-1] == ']' ? dernier - 1 : nullptr;
        m_budget = 4 * (fin - p) + 65536;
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

    Catalogue lu() { return Catalogue{std::move(m_casks), m_illisibles, std::nullopt}; }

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

    // Where the text after a cask leads: to the next cask, to the end of the document, or nowhere.
    static Pas apres(const char *p, const char *fin)
    {
        p = sauterBlancs(p, fin);
        if (p == fin)
            return {Pas::erreur, nullptr};
        if (*p == ',') {
            p = sauterBlancs(p + 1, fin);
            return p < fin && *p == '{' ? Pas{Pas::suite, p} : Pas{Pas::erreur, nullptr};
        }
        if (*p != ']' || sauterBlancs(p + 1, fin) != fin)
            return {Pas::erreur, nullptr};
        return {Pas::fin, nullptr};
    }

    // A cask that its brackets delimit but that cannot be read costs only itself; a document
    // whose casks cannot be told apart is not read at all.
    Pas lireUnCask(const char *p, const char *fin)
    {
        if (p == fin || *p != '{')
            return {Pas::erreur, nullptr};
        const Etendue etendue = finValeur(p, fin);
        if (!etendue.fin) {
            m_budget -= fin - p;
            return reprendreApres(p);
        }
        const Pas pas = apres(etendue.fin + 1, fin);
        if (etendue.tropProfonde) {
            ++m_illisibles;
            return pas;
        }
        const Lu lu = m_analyseur.lireCask(p, size_t(etendue.fin + 1 - p), size_t(fin - p));
        if (lu == Lu::echec)
            return {Pas::erreur, nullptr};
        if (pas.etat == Pas::erreur) {
            // A cask read whole, then something that is not a cask: the document is not a list of
            // casks. A text that does not read either: its brackets ended it in the wrong place.
            if (lu == Lu::garde)
                return pas;
            m_budget -= etendue.fin + 1 - p;
            return reprendreApres(p);
        }
        if (lu == Lu::garde)
            return pas;
        ++m_illisibles;
        // A quote or a bracket too few in one cask and one too many in a later one make every
        // cask between them look like the inside of this one: they are read from the first cask
        // boundary inside it.
        m_budget -= etendue.fin + 1 - p;
        const std::optional<const char *> reprise = frontiere(p + 1, etendue.fin + 1, true);
        if (!reprise)
            return {Pas::erreur, nullptr};
        return *reprise ? Pas{Pas::suite, *reprise} : pas;
    }

    // The brackets and quotes of the cask at `p` do not end it where a cask ends. Unless those of
    // the whole document are amiss too (a cask cut short, a document that is not a list of casks),
    // it is left out, and the reading goes on at the next cask boundary.
    Pas reprendreApres(const char *p)
    {
        if (!m_finCasks || m_budget < 0)
            return {Pas::erreur, nullptr};
        if (!m_equilibre)
            m_equilibre = equilibre(m_debut, m_finCasks);
        if (!*m_equilibre)
            return {Pas::erreur, nullptr};
        const std::optional<const char *> reprise = frontiere(p + 1, m_finCasks, false);
        if (!reprise)
            return {Pas::erreur, nullptr};
        if (*reprise) {
            ++m_illisibles;
            return {Pas::suite, *reprise};
        }
        // No boundary after it: it is the last cask when the list ends as a cask does.
        const char *dernier = m_finCasks;
        while (dernier > p && blanc(dernier[-1]))
            --dernier;
        if (dernier[-1] != '}')
            return {Pas::erreur, nullptr};
        ++m_illisibles;
        return {Pas::fin, nullptr};
    }

    // The first cask boundary in [depuis, limite) from which a cask ends where the next starts or
    // at `limite`; with `ouverte`, also one whose cask does not end before `limite`. Nothing at all
    // once looking has cost more than a few readings of the document.
    std::optional<const char *> frontiere(const char *depuis, const char *limite, bool ouverte)
    {
        for (const char *p = depuis; p < limite;) {
            const auto *accolade = static_cast<const char *>(std::memchr(p, '{', size_t(limite - p)));
            if (!accolade)
                return nullptr;
            p = accolade + 1;
            if (!debutDeCask(depuis, accolade, limite))
                continue;
            const Etendue etendue = finValeur(accolade, limite);
            m_budget -= (etendue.fin ? etendue.fin + 1 : limite) - accolade;
            if (m_budget < 0)
                return std::nullopt;
            if (!etendue.fin ? ouverte : finitUnCask(etendue.fin + 1, limite))
                return accolade;
        }
        return nullptr;
    }

    // Blanks up to `limite`, or a "," and the "{" of the next cask.
    static bool finitUnCask(const char *p, const char *limite)
    {
        p = sauterBlancs(p, limite);
        if (p == limite)
            return true;
        if (*p != ',')
            return false;
        p = sauterBlancs(p + 1, limite);
        return p < limite && *p == '{';
    }

    const size_t m_tailleSuite;
    // The casks' text: from the first cask to the document's closing bracket, when it has one.
    const char *m_debut = nullptr;
    const char *m_finCasks = nullptr;
    std::optional<bool> m_equilibre;
    // What looking for cask boundaries may still cost, in bytes read.
    qsizetype m_budget = 0;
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
