#include "Installees/CatalogueHomebrew.h"

#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Fichiers.h"

#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace Tessolin::CatalogueHomebrew {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Deeper nesting counts as unreadable; it also bounds the recursion of `Nombres::noter`.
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

// Where the quotes and the brackets of 64 bytes are, one bit per byte, and whether any of
// them is a backslash.
struct Masques {
    uint64_t guillemets = 0;
    uint64_t ouvrants = 0;
    uint64_t fermants = 0;
    bool barres = false;
};

Masques masques(const char *bloc)
{
    Masques m;
#if defined(__SSE2__)
    const __m128i guillemet = _mm_set1_epi8('"');
    const __m128i barre = _mm_set1_epi8('\\');
    const __m128i accolade = _mm_set1_epi8('{');
    const __m128i crochet = _mm_set1_epi8('[');
    const __m128i accoladeFin = _mm_set1_epi8('}');
    const __m128i crochetFin = _mm_set1_epi8(']');
    const auto bits = [](__m128i egaux, int decalage) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(egaux))) << decalage;
    };
    __m128i barres = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bloc + 16 * i));
        m.guillemets |= bits(_mm_cmpeq_epi8(v, guillemet), 16 * i);
        m.ouvrants |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, accolade), _mm_cmpeq_epi8(v, crochet)), 16 * i);
        m.fermants |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, accoladeFin), _mm_cmpeq_epi8(v, crochetFin)), 16 * i);
        barres = _mm_or_si128(barres, _mm_cmpeq_epi8(v, barre));
    }
    m.barres = _mm_movemask_epi8(barres) != 0;
#else
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        switch (bloc[i]) {
        case '"': m.guillemets |= bit; break;
        case '\\': m.barres = true; break;
        case '{': case '[': m.ouvrants |= bit; break;
        case '}': case ']': m.fermants |= bit; break;
        default: break;
        }
    }
#endif
    return m;
}

// Each bit set from a quote up to, not including, the next one.
uint64_t entreGuillemets(uint64_t guillemets)
{
    guillemets ^= guillemets << 1;
    guillemets ^= guillemets << 2;
    guillemets ^= guillemets << 4;
    guillemets ^= guillemets << 8;
    guillemets ^= guillemets << 16;
    guillemets ^= guillemets << 32;
    return guillemets;
}

// The closing bracket of the value that opens at `debut`, or nothing when the text ends
// first or nests too deeply. Only strings and brackets are looked at: whether the value is
// valid JSON is the parser's business.
const char *finValeur(const char *debut, const char *fin)
{
    uint64_t dansChaine = 0; // all ones while a string runs over from the previous block
    bool echappe = false; // the previous block ended on a backslash that escapes
    int profondeur = 0;
    char reste[64];
    for (const char *p = debut; p < fin; p += 64) {
        const auto disponibles = fin - p;
        const char *bloc = p;
        if (disponibles < 64) {
            std::memset(reste, ' ', sizeof reste);
            std::memcpy(reste, p, static_cast<size_t>(disponibles));
            bloc = reste;
        }
        const Masques m = masques(bloc);
        uint64_t guillemets = m.guillemets;
        if (m.barres || echappe) {
            // Rare: backslashes only occur inside strings, so this path is seldom taken.
            guillemets = 0;
            for (int i = 0; i < 64; ++i) {
                if (echappe)
                    echappe = false;
                else if (bloc[i] == '\\')
                    echappe = true;
                else if (bloc[i] == '"')
                    guillemets |= uint64_t{1} << i;
            }
        }
        const uint64_t chaine = entreGuillemets(guillemets) ^ dansChaine;
        dansChaine = static_cast<uint64_t>(static_cast<int64_t>(chaine) >> 63);
        const uint64_t ouvrants = m.ouvrants & ~chaine;
        const uint64_t fermants = m.fermants & ~chaine;
        for (uint64_t reperes = ouvrants | fermants; reperes; reperes &= reperes - 1) {
            const int i = std::countr_zero(reperes);
            if (ouvrants >> i & 1) {
                if (++profondeur > profondeurMax)
                    return nullptr;
            } else if (--profondeur == 0) {
                return i < disponibles ? p + i : nullptr;
            }
        }
    }
    return nullptr;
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

// Reads one cask; the texts it collects point into the parser's buffer and live until the
// next cask is parsed.
class Lecteur
{
public:
    void lireCask(simdjson::dom::object cask, QList<EntreeCask> &casks)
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
            return;

        m_apps.clear();
        m_identifiants.clear();
        simdjson::dom::array liste;
        if (artefacts && !artefacts->get_array().get(liste) && queDesObjets(liste)) {
            for (const simdjson::dom::element artefact : liste)
                lireArtefact(artefact.get_object().value_unsafe());
        }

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
        // The parser reads up to SIMDJSON_PADDING bytes past the end: inside the document the
        // following bytes serve, near its end the parser works on a copy of its own.
        const bool copie = lisibles < taille + simdjson::SIMDJSON_PADDING;
        simdjson::dom::element cask;
        simdjson::error_code erreur = m_parseur.parse(debut, taille, copie).get(cask);
        if (erreur == simdjson::NUMBER_ERROR)
            erreur = lireSansNombres(debut, taille).get(cask);
        if (erreur || !cask.is_object())
            return false;
        m_lecteur.lireCask(cask.get_object().value_unsafe(), casks);
        return true;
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
    Lecteur m_lecteur;
};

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
        // A date ahead of the clock tells nothing of the file's age (the clock was wrong, or
        // set back): such a file would otherwise pass for fresh until real time caught up.
        const qint64 age = modifie.isValid() ? modifie.msecsTo(maintenant) : -1;
        if (age < 0 || age >= fraicheurSecondes * 1000)
            return QList<EntreeCask>();
        return lireFichier(cache);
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
                Plateforme::ecrireFichierAtomique(cache, octets);
            return lus;
        });
        if (!casks.isEmpty())
            co_return casks;
    }

    casks = co_await QtConcurrent::run([cache] { return lireFichier(cache); });
    if (!casks.isEmpty())
        co_return casks;
    co_return std::nullopt;
}

QList<EntreeCask> analyser(const QByteArray &donnees)
{
    const char *const fin = donnees.constData() + donnees.size();
    // A UTF-8 byte-order mark may open the document.
    const char *p = sauterBlancs(donnees.constData() + (donnees.startsWith("\xEF\xBB\xBF") ? 3 : 0), fin);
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
        const char *const finCask = finValeur(p, fin);
        if (!finCask)
            return {};
        if (!analyseur.lireCask(p, static_cast<size_t>(finCask + 1 - p), static_cast<size_t>(fin - p), casks))
            return {};
        p = sauterBlancs(finCask + 1, fin);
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

QList<EntreeCask> lireFichier(const QString &chemin)
{
    const std::optional<QByteArray> octets = Plateforme::lireFichierBorne(chemin, tailleMax);
    return octets ? analyser(*octets) : QList<EntreeCask>();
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
