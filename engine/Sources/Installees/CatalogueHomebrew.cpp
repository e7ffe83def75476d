#include "Installees/CatalogueHomebrew.h"

#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/Memoire.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace Tessolin::CatalogueHomebrew {

// Where one of a cask's texts lies, counted from the cask's record.
struct Texte {
    quint32 debut;
    quint32 taille;
};

// One cask as it is kept: this record, the places of its texts (token, version, apps, then
// identifiers), then the texts themselves, in UTF-8.
struct Fiche {
    Arene *arene;
    quint32 apps;
    quint32 identifiants;

    QByteArrayView texte(quint32 rang) const noexcept [[clang::lifetimebound]]
    {
        const Texte t = reinterpret_cast<const Texte *>(this + 1)[rang];
        return {reinterpret_cast<const char *>(this) + t.debut, qsizetype(t.taille)};
    }
    QByteArrayView jeton() const noexcept [[clang::lifetimebound]] { return texte(0); }
    QByteArrayView version() const noexcept [[clang::lifetimebound]] { return texte(1); }
    QByteArrayView app(quint32 i) const noexcept [[clang::lifetimebound]] { return texte(2 + i); }
    QByteArrayView identifiant(quint32 i) const noexcept [[clang::lifetimebound]] { return texte(2 + apps + i); }
};

// Where the casks of one reading live: a few large blocks, filled one after the other, and
// freed together with the last entry that refers to them.
class Arene
{
public:
    explicit Arene(size_t estimation)
        : m_suivant(std::max<size_t>(estimation, 4096))
    {
    }

    void prendre() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    void lacher() noexcept
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Nothing when the memory cannot be had or the cask is too large to be counted.
    const Fiche *ajouter(std::string_view jeton, std::string_view version, const std::vector<std::string_view> &apps,
                         const std::vector<std::string_view> &identifiants)
    {
        const size_t nombre = 2 + apps.size() + identifiants.size();
        size_t taille = sizeof(Fiche) + nombre * sizeof(Texte) + jeton.size() + version.size();
        for (std::string_view nom : apps)
            taille += nom.size();
        for (std::string_view identifiant : identifiants)
            taille += identifiant.size();
        if (taille > std::numeric_limits<quint32>::max())
            return nullptr;
        char *place = allouer(taille);
        if (!place)
            return nullptr;
        auto *fiche = new (place) Fiche{this, quint32(apps.size()), quint32(identifiants.size())};
        auto *textes = new (place + sizeof(Fiche)) Texte[nombre];
        quint32 debut = quint32(sizeof(Fiche) + nombre * sizeof(Texte));
        size_t rang = 0;
        const auto copier = [&](std::string_view texte) {
            std::memcpy(place + debut, texte.data(), texte.size());
            textes[rang++] = Texte{debut, quint32(texte.size())};
            debut += quint32(texte.size());
        };
        copier(jeton);
        copier(version);
        for (std::string_view nom : apps)
            copier(nom);
        for (std::string_view identifiant : identifiants)
            copier(identifiant);
        return fiche;
    }

private:
    ~Arene() = default;

    char *allouer(size_t taille)
    {
        taille = (taille + alignof(Fiche) - 1) / alignof(Fiche) * alignof(Fiche);
        if (taille > m_reste) {
            Plateforme::Bloc bloc(std::max(taille, m_suivant));
            if (!bloc)
                return nullptr;
            m_libre = bloc.donnees();
            m_reste = bloc.taille();
            m_suivant = std::min<size_t>(2 * m_suivant, size_t{16} << 20);
            m_blocs.push_back(std::move(bloc));
        }
        char *place = m_libre;
        m_libre += taille;
        m_reste -= taille;
        return place;
    }

    std::atomic<qsizetype> m_references{0};
    std::vector<Plateforme::Bloc> m_blocs;
    char *m_libre = nullptr;
    size_t m_reste = 0;
    size_t m_suivant;
};

struct Acces {
    static EntreeCask entree(const Fiche *fiche) noexcept { return EntreeCask(fiche); }
    static const Fiche *fiche(const EntreeCask &entree) noexcept { return entree.m_fiche; }
};

namespace {

// Holds an arena while casks are added to it, so that it outlives a reading that keeps none.
class Tenue
{
public:
    explicit Tenue(Arene *arene) noexcept
        : m_arene(arene)
    {
        m_arene->prendre();
    }
    Tenue(const Tenue &) = delete;
    Tenue &operator=(const Tenue &) = delete;
    ~Tenue() { m_arene->lacher(); }

    Arene &operator*() const noexcept { return *m_arene; }

private:
    Arene *m_arene;
};

QStringList textes(const Fiche &fiche, quint32 premier, quint32 nombre)
{
    QStringList liste;
    liste.reserve(nombre);
    for (quint32 rang = premier; rang < premier + nombre; ++rang)
        liste.append(QString::fromUtf8(fiche.texte(rang)));
    return liste;
}

} // namespace

} // namespace Tessolin::CatalogueHomebrew

namespace Tessolin {

using CatalogueHomebrew::Fiche;

EntreeCask::EntreeCask(QStringView jeton, QStringView version, const QStringList &apps,
                       const QStringList &identifiants)
{
    std::vector<QByteArray> octets;
    const auto vues = [&octets](const QStringList &textes) {
        std::vector<std::string_view> resultat;
        for (const QString &texte : textes) {
            octets.push_back(texte.toUtf8());
            resultat.emplace_back(octets.back().constData(), size_t(octets.back().size()));
        }
        return resultat;
    };
    octets.reserve(size_t(2 + apps.size() + identifiants.size()));
    const std::vector<std::string_view> noms = vues(apps);
    const std::vector<std::string_view> quittes = vues(identifiants);
    const QByteArray j = jeton.toUtf8();
    const QByteArray v = version.toUtf8();
    CatalogueHomebrew::Tenue arene(new CatalogueHomebrew::Arene(0));
    m_fiche = (*arene).ajouter({j.constData(), size_t(j.size())}, {v.constData(), size_t(v.size())}, noms, quittes);
    if (!m_fiche)
        throw std::bad_alloc();
    m_fiche->arene->prendre();
}

EntreeCask::EntreeCask(const Fiche *fiche) noexcept
    : m_fiche(fiche)
{
    if (m_fiche)
        m_fiche->arene->prendre();
}

EntreeCask::EntreeCask(const EntreeCask &autre) noexcept
    : EntreeCask(autre.m_fiche)
{
}

EntreeCask::EntreeCask(EntreeCask &&autre) noexcept
    : m_fiche(std::exchange(autre.m_fiche, nullptr))
{
}

EntreeCask &EntreeCask::operator=(const EntreeCask &autre) noexcept
{
    EntreeCask copie(autre);
    std::swap(m_fiche, copie.m_fiche);
    return *this;
}

EntreeCask &EntreeCask::operator=(EntreeCask &&autre) noexcept
{
    std::swap(m_fiche, autre.m_fiche);
    return *this;
}

EntreeCask::~EntreeCask()
{
    if (m_fiche)
        m_fiche->arene->lacher();
}

QString EntreeCask::jeton() const
{
    return m_fiche ? QString::fromUtf8(m_fiche->jeton()) : QString();
}

QString EntreeCask::version() const
{
    return m_fiche ? QString::fromUtf8(m_fiche->version()) : QString();
}

QStringList EntreeCask::apps() const
{
    return m_fiche ? CatalogueHomebrew::textes(*m_fiche, 2, m_fiche->apps) : QStringList();
}

QStringList EntreeCask::identifiants() const
{
    return m_fiche ? CatalogueHomebrew::textes(*m_fiche, 2 + m_fiche->apps, m_fiche->identifiants) : QStringList();
}

bool EntreeCask::operator==(const EntreeCask &autre) const noexcept
{
    if (m_fiche == autre.m_fiche)
        return true;
    // An empty entry is one whose texts are all empty.
    const auto apps = [](const Fiche *fiche) { return fiche ? fiche->apps : 0u; };
    const auto nombre = [](const Fiche *fiche) { return fiche ? 2 + fiche->apps + fiche->identifiants : 2u; };
    const auto texte = [](const Fiche *fiche, quint32 rang) { return fiche ? fiche->texte(rang) : QByteArrayView(); };
    if (apps(m_fiche) != apps(autre.m_fiche) || nombre(m_fiche) != nombre(autre.m_fiche))
        return false;
    for (quint32 rang = 0; rang < nombre(m_fiche); ++rang) {
        if (texte(m_fiche, rang) != texte(autre.m_fiche, rang))
            return false;
    }
    return true;
}

} // namespace Tessolin

namespace Tessolin::CatalogueHomebrew {

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// A cask nested deeper is left out unread; this also bounds the recursion of `Nombres::noter`.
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

std::string_view dernierComposant(std::string_view nom [[clang::lifetimebound]])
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

// Where a value found by its brackets ends, and whether it nests deeper than a cask may.
struct Etendue {
    const char *fin; // its closing bracket; nothing when the text ends first
    bool tropProfonde;
};

// The closing bracket of the value that opens at `debut`. Only strings and brackets are looked
// at: whether the value is valid JSON is the parser's business.
Etendue finValeur(const char *debut, const char *fin)
{
    uint64_t dansChaine = 0; // all ones while a string runs over from the previous block
    bool echappe = false; // the previous block ended on a backslash that escapes
    qsizetype profondeur = 0;
    bool tropProfonde = false;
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
                tropProfonde = ++profondeur > profondeurMax || tropProfonde;
            } else if (--profondeur == 0) {
                return {i < disponibles ? p + i : nullptr, tropProfonde};
            }
        }
    }
    return {nullptr, tropProfonde};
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


// Where one run ends and the next begins.
struct Coupure {
    const char *finPrecedente; // just after the "}" of the last cask of the run
    const char *suivante; // the "{" of the next cask
};

// A "{" that follows "}" and "," and opens on the key "token", as the catalogue writes the start
// of a cask: the last one at or before `cible`, else the first one after it, up to `borne`. Only
// a guess, that the parser then checks: when a run parses as the elements of an array, it does
// end where a cask ends, since the text before it was read the same way.
std::optional<Coupure> coupureProbable(const char *debut, const char *cible, const char *borne, const char *fin)
{
    const auto essayer = [debut, fin](const char *accolade) -> std::optional<Coupure> {
        const char *apres = sauterBlancs(accolade + 1, fin);
        if (fin - apres < 7 || std::memcmp(apres, "\"token\"", 7) != 0)
            return std::nullopt;
        const char *avant = accolade;
        while (avant > debut && blanc(avant[-1]))
            --avant;
        if (avant == debut || avant[-1] != ',')
            return std::nullopt;
        --avant;
        while (avant > debut && blanc(avant[-1]))
            --avant;
        if (avant == debut || avant[-1] != '}')
            return std::nullopt;
        return Coupure{avant, accolade};
    };
    for (const char *p = cible; p > debut + 1;) {
        const auto *accolade = static_cast<const char *>(::memrchr(debut + 1, '{', size_t(p - debut - 1)));
        if (!accolade)
            break;
        if (const auto coupure = essayer(accolade))
            return coupure;
        p = accolade;
    }
    for (const char *p = cible; p < borne;) {
        const auto *accolade = static_cast<const char *>(std::memchr(p, '{', size_t(borne - p)));
        if (!accolade)
            break;
        if (const auto coupure = essayer(accolade))
            return coupure;
        p = accolade + 1;
    }
    return std::nullopt;
}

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

size_t empreinte(QByteArrayView texte, size_t graine)
{
    return qHashBits(texte.data(), size_t(texte.size()), graine);
}

// Twice as many slots as keys, at least 16, a power of two.
size_t casesPour(size_t cles)
{
    size_t cases = 16;
    while (cases < 2 * cles)
        cases *= 2;
    return cases;
}

// Texts of the catalogue are valid UTF-8, so UTF-16 with a lone surrogate never equals one.
std::optional<QByteArray> cleUtf8(QStringView texte)
{
    if (!texte.isValidUtf16())
        return std::nullopt;
    return texte.toUtf8();
}

Catalogue lireCache(const QString &chemin)
{
    const std::optional<Plateforme::OctetsEnBloc> octets = Plateforme::lireFichierEnBloc(chemin, tailleMax);
    return octets ? lire(octets->vue()) : Catalogue();
}

QByteArrayView jetonDe(const EntreeCask &cask [[clang::lifetimebound]])
{
    const Fiche *fiche = Acces::fiche(cask);
    return fiche ? fiche->jeton() : QByteArrayView();
}

} // namespace

QUrl url(const Hotes &hotes)
{
    return hotes.urlCatalogue();
}
QCoro::Task<std::optional<Catalogue>> charger(std::shared_ptr<ReseauVaviVaVid> reseau, QString cache,
                                              QDateTime maintenant, Hotes hotes)
{
    Catalogue catalogue = co_await QtConcurrent::run([cache, maintenant] {
        const QDateTime modifie = QFileInfo(cache).lastModified();
        // A date ahead of the clock tells nothing of the file's age (the clock was wrong, or
        // set back): such a file would otherwise pass for fresh until real time caught up.
        const qint64 age = modifie.isValid() ? modifie.msecsTo(maintenant) : -1;
        if (age < 0 || age >= fraicheurSecondes * 1000)
            return Catalogue();
        return lireCache(cache);
    });
    if (!catalogue.casks.isEmpty())
        co_return catalogue;

    std::optional<QByteArray> telecharge;
    if (reseau) {
        try {
            telecharge = co_await reseau->donnees(url(hotes));
        } catch (...) {
            telecharge.reset();
        }
    }
    if (telecharge) {
        catalogue = co_await QtConcurrent::run([cache, octets = *telecharge] {
            Catalogue lu = lire(octets);
            // A download without casks never replaces the last good catalogue.
            if (!lu.casks.isEmpty())
                Plateforme::ecrireFichierAtomique(cache, octets);
            return lu;
        });
        if (!catalogue.casks.isEmpty())
            co_return catalogue;
    }

    catalogue = co_await QtConcurrent::run([cache] { return lireCache(cache); });
    if (!catalogue.casks.isEmpty())
        co_return catalogue;
    co_return std::nullopt;
}

QList<EntreeCask> analyser(QByteArrayView donnees)
{
    return lire(donnees, tailleSuite).casks;
}

QList<EntreeCask> analyser(QByteArrayView donnees, size_t tailleSuite)
{
    return lire(donnees, tailleSuite).casks;
}

Catalogue lire(QByteArrayView donnees)
{
    return lire(donnees, tailleSuite);
}

Catalogue lire(QByteArrayView donnees, size_t tailleSuite)
{
    const char *const fin = donnees.data() + donnees.size();
    // A UTF-8 byte-order mark may open the document.
    const char *p = sauterBlancs(donnees.data() + (donnees.startsWith("\xEF\xBB\xBF") ? 3 : 0), fin);
    if (p == fin || *p != '[')
        return {};
    p = sauterBlancs(p + 1, fin);
    if (p < fin && *p == ']')
        return {};
    return Lecture(size_t(donnees.size()), tailleSuite).lire(p, fin);
}

QList<EntreeCask> lireFichier(const QString &chemin)
{
    return lireCache(chemin).casks;
}

QString nettoyer(QStringView version)
{
    return version.first(longueurNettoyee(version.utf16(), version.size())).toString();
}

Index::Index(const QList<EntreeCask> &casks)
    : m_casks(casks)
    , m_graine(QHashSeed::globalSeed())
{
    size_t noms = 0;
    for (const EntreeCask &cask : casks) {
        if (const Fiche *fiche = Acces::fiche(cask))
            noms += fiche->apps;
    }
    m_jetons.assign(casesPour(size_t(casks.size())), 0);
    m_noms.assign(casesPour(noms), 0);
    m_groupes.reserve(noms);
    m_liens.reserve(noms);
    for (qsizetype i = 0; i < casks.size(); ++i) {
        const auto position = quint32(i);
        const QByteArrayView jeton = jetonDe(casks.at(i));
        quint32 &parJeton = m_jetons[caseDuJeton(jeton, empreinte(jeton, m_graine))];
        if (!parJeton)
            ++m_nombreJetons;
        parJeton = position + 1;

        const Fiche *fiche = Acces::fiche(casks.at(i));
        for (quint32 rang = 0; fiche && rang < fiche->apps; ++rang) {
            const QByteArrayView nom = fiche->app(rang);
            quint32 &parNom = m_noms[caseDuNom(nom, empreinte(nom, m_graine))];
            if (!parNom) {
                m_groupes.push_back(Groupe{aucun, aucun, position, rang});
                parNom = quint32(m_groupes.size());
            }
            Groupe &groupe = m_groupes[parNom - 1];
            // The same name twice in one cask.
            if (groupe.dernier != aucun && m_liens[groupe.dernier].cask == position)
                continue;
            m_liens.push_back(Lien{position, aucun});
            const auto lien = quint32(m_liens.size() - 1);
            if (groupe.dernier == aucun)
                groupe.premier = lien;
            else
                m_liens[groupe.dernier].suivant = lien;
            groupe.dernier = lien;
        }
    }
}

QByteArrayView Index::nomDuGroupe(const Groupe &groupe) const [[clang::lifetimebound]]
{
    return Acces::fiche(m_casks.at(groupe.cask))->app(groupe.rang);
}

size_t Index::caseDuJeton(QByteArrayView jeton, size_t empreinte) const
{
    const size_t masque = m_jetons.size() - 1;
    for (size_t c = empreinte & masque;; c = (c + 1) & masque) {
        const quint32 occupant = m_jetons[c];
        if (!occupant || jetonDe(m_casks.at(occupant - 1)) == jeton)
            return c;
    }
}

size_t Index::caseDuNom(QByteArrayView nom, size_t empreinte) const
{
    const size_t masque = m_noms.size() - 1;
    for (size_t c = empreinte & masque;; c = (c + 1) & masque) {
        const quint32 occupant = m_noms[c];
        if (!occupant || nomDuGroupe(m_groupes[occupant - 1]) == nom)
            return c;
    }
}

const Index::Groupe *Index::groupe(QByteArrayView nom) const
{
    const quint32 occupant = m_noms[caseDuNom(nom, empreinte(nom, m_graine))];
    return occupant ? &m_groupes[occupant - 1] : nullptr;
}

QList<EntreeCask> Index::parApp(QStringView nom) const
{
    QList<EntreeCask> casks;
    const std::optional<QByteArray> cle = cleUtf8(nom);
    const Groupe *trouve = cle ? groupe(*cle) : nullptr;
    for (quint32 lien = trouve ? trouve->premier : aucun; lien != aucun; lien = m_liens[lien].suivant)
        casks.append(m_casks.at(m_liens[lien].cask));
    return casks;
}

std::optional<EntreeCask> Index::parJeton(QStringView jeton) const
{
    const std::optional<QByteArray> cle = cleUtf8(jeton);
    if (!cle)
        return std::nullopt;
    const quint32 occupant = m_jetons[caseDuJeton(*cle, empreinte(*cle, m_graine))];
    if (!occupant)
        return std::nullopt;
    return m_casks.at(occupant - 1);
}

std::optional<EntreeCask> correspondance(const AppDuMac &app, const Index &index)
{
    if (app.cask())
        return index.parJeton(*app.cask());

    const QString fichier = app.nomFichier();
    const std::optional<QByteArray> cle = cleUtf8(fichier);
    const Index::Groupe *candidats = cle ? index.groupe(*cle) : nullptr;
    if (!candidats)
        return std::nullopt;
    const std::optional<QByteArray> derive =
        cleUtf8((fichier.endsWith(u".app") ? fichier.chopped(4) : fichier).toLower().replace(u' ', u'-'));
    const std::optional<QByteArray> identifiant = cleUtf8(app.identifiant());

    const auto quitte = [&identifiant](const Fiche &cask) {
        for (quint32 i = 0; identifiant && i < cask.identifiants; ++i) {
            if (cask.identifiant(i) == *identifiant)
                return true;
        }
        return false;
    };
    std::optional<quint32> retenu;
    for (quint32 lien = candidats->premier; lien != Index::aucun; lien = index.m_liens[lien].suivant) {
        const quint32 position = index.m_liens[lien].cask;
        const Fiche &cask = *Acces::fiche(index.m_casks.at(position));
        const bool garde = cask.identifiants == 0 ? derive && cask.jeton() == *derive : quitte(cask);
        if (!garde)
            continue;
        if (retenu)
            return std::nullopt;
        retenu = position;
    }
    if (!retenu)
        return std::nullopt;
    return index.m_casks.at(*retenu);
}

} // namespace Tessolin::CatalogueHomebrew
