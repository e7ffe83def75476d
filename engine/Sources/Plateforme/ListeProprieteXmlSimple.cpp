#include "Plateforme/ListeProprieteXmlSimple.h"

#include "Plateforme/ExamenListePropriete.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace Tessolin::Plateforme {

namespace {

bool chiffre(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the named entity that opens `texte`, 0 when none does.
size_t entite(std::string_view texte)
{
    for (const std::string_view nom : {"&amp;"sv, "&lt;"sv, "&gt;"sv, "&quot;"sv, "&apos;"sv}) {
        if (texte.starts_with(nom))
            return nom.size();
    }
    return 0;
}

std::string decoder(std::string_view brut)
{
    std::string texte;
    texte.reserve(brut.size());
    for (size_t i = 0; i < brut.size();) {
        const size_t n = brut[i] == '&' ? entite(brut.substr(i)) : 0;
        if (n == 0) {
            texte += brut[i++];
            continue;
        }
        static constexpr char remplacants[] = {'&', '<', '>', '"', '\''};
        const std::string_view nom = brut.substr(i, n);
        texte += remplacants[nom == "&amp;"   ? 0
                             : nom == "&lt;"  ? 1
                             : nom == "&gt;"  ? 2
                             : nom == "&quot;" ? 3
                                              : 4];
        i += n;
    }
    return texte;
}

// Each pattern below is narrower than what libplist takes: a text outside them sends the document
// to libplist, which reads it its own way (leading zeros in octal, for one).
bool entierSimple(std::string_view t)
{
    if (t.starts_with('-'))
        t.remove_prefix(1);
    if (t.empty() || t.size() > 18 || (t.size() > 1 && t[0] == '0'))
        return false;
    for (const char c : t) {
        if (!chiffre(c))
            return false;
    }
    return true;
}

bool reelSimple(std::string_view t)
{
    size_t i = t.starts_with('-') ? 1 : 0;
    const auto chiffres = [&] {
        const size_t debut = i;
        while (i < t.size() && chiffre(t[i]))
            ++i;
        return i > debut;
    };
    if (!chiffres())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!chiffres())
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!chiffres())
            return false;
    }
    return i == t.size();
}

// yyyy-MM-ddTHH:mm:ssZ
bool dateSimple(std::string_view t)
{
    static constexpr std::string_view forme = "0000-00-00T00:00:00Z";
    if (t.size() != forme.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (forme[i] == '0' ? !chiffre(t[i]) : t[i] != forme[i])
            return false;
    }
    return true;
}

bool donneesSimples(std::string_view t)
{
    for (const char c : t) {
        const bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || chiffre(c) || c == '+' || c == '/'
            || c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!permis)
            return false;
    }
    return true;
}

class Lecture
{
public:
    Lecture(QByteArrayView octets, std::span<const char *const> cles)
        : m_p(octets.data())
        , m_fin(octets.data() + octets.size())
        , m_cles(cles)
        , m_trouvees(cles.size())
    {
    }

    std::optional<QVariantMap> lire()
    {
        // libplist reads texts as C strings, which a NUL would cut short.
        if (std::memchr(m_p, '\0', size_t(m_fin - m_p)))
            return std::nullopt;
        blancs();
        if (prendre("<?xml"sv) && !jusqua("?>"sv))
            return std::nullopt;
        blancs();
        if (prendre("<!DOCTYPE"sv) && !jusqua(">"sv))
            return std::nullopt;
        blancs();
        if (!prendre("<plist>"sv) && !prendre("<plist version=\"1.0\">"sv))
            return std::nullopt;
        blancs();
        if (!prendre("<dict/>"sv) && !(prendre("<dict>"sv) && dictionnaire(1, true)))
            return std::nullopt;
        blancs();
        if (!prendre("</plist>"sv))
            return std::nullopt;
        blancs();
        if (m_p != m_fin)
            return std::nullopt;

        QVariantMap resultat;
        for (size_t i = 0; i < m_cles.size(); ++i) {
            if (const std::optional<QVariant> &valeur = m_trouvees[i].retenue())
                resultat.insert(QString::fromUtf8(m_cles[i]), *valeur);
        }
        return resultat;
    }

private:
    // What libplist keeps of the entries of one key: a repeated key takes the value of its last
    // entry at the place of its first.
    struct Entree {
        std::optional<QVariant> valeur;
        size_t premiere = 0;
    };
    // The two keys that read as one asked for once they are QStrings: the key itself, and the
    // key behind a byte-order mark. The whole reading inserts them in libplist's order, so the
    // one whose first entry comes later is the one it keeps.
    struct Trouvee {
        Entree nue;
        Entree marquee;

        const std::optional<QVariant> &retenue() const [[clang::lifetimebound]]
        {
            if (nue.valeur && marquee.valeur)
                return nue.premiere > marquee.premiere ? nue.valeur : marquee.valeur;
            return nue.valeur ? nue.valeur : marquee.valeur;
        }
    };

    void blancs()
    {
        while (m_p < m_fin && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    bool prendre(std::string_view mot)
    {
        if (size_t(m_fin - m_p) < mot.size() || std::memcmp(m_p, mot.data(), mot.size()) != 0)
            return false;
        m_p += mot.size();
        return true;
    }

    // Past the end mark of a declaration. libplist steps over double-quoted runs there, where a
    // ">" would not end it: the declaration is taken only when no quoted run can hide anything,
    // with its quotes paired and no other markup.
    bool jusqua(std::string_view fin)
    {
        const std::string_view reste(m_p, size_t(m_fin - m_p));
        const size_t chevron = reste.find('>');
        if (chevron == std::string_view::npos || chevron + 1 < fin.size()
            || reste.substr(chevron + 1 - fin.size(), fin.size()) != fin)
            return false;
        const std::string_view declaration = reste.substr(0, chevron + 1 - fin.size());
        if (declaration.find_first_of("<['") != std::string_view::npos
            || std::count(declaration.begin(), declaration.end(), '"') % 2 != 0)
            return false;
        m_p += chevron + 1;
        return true;
    }

    // The text up to the next tag; false when it holds an "&" other than the five named entities.
    bool texte(std::string_view &brut)
    {
        const auto *chevron = static_cast<const char *>(std::memchr(m_p, '<', size_t(m_fin - m_p)));
        if (!chevron)
            return false;
        brut = std::string_view(m_p, size_t(chevron - m_p));
        m_p = chevron;
        for (size_t i = brut.find('&'); i != std::string_view::npos; i = brut.find('&', i + 1)) {
            if (entite(brut.substr(i)) == 0)
                return false;
        }
        return true;
    }

    // A text element's content and its end tag.
    bool contenu(std::string_view fin, std::string_view &brut) { return texte(brut) && prendre(fin); }

    // One value at this depth; `capture`, when given, receives it, and only a text, a whole number
    // or a boolean can be received.
    bool valeur(int profondeur, std::optional<QVariant> *capture)
    {
        blancs();
        if (!prendre("<"sv))
            return false;
        const auto *fermant = static_cast<const char *>(std::memchr(m_p, '>', size_t(m_fin - m_p)));
        if (!fermant)
            return false;
        const std::string_view balise(m_p, size_t(fermant - m_p));
        m_p = fermant + 1;
        std::string_view brut;
        if (balise == "string"sv || balise == "string/"sv) {
            if (balise == "string"sv && !contenu("</string>"sv, brut))
                return false;
            if (capture) {
                const std::string texte = decoder(brut);
                *capture = QVariant(QString::fromUtf8(texte.data(), qsizetype(texte.size())));
            }
            return true;
        }
        if (balise == "integer"sv) {
            if (!contenu("</integer>"sv, brut) || !entierSimple(brut))
                return false;
            if (capture)
                *capture = QVariant(qint64(std::stoll(std::string(brut))));
            return true;
        }
        if (balise == "true/"sv || balise == "false/"sv) {
            if (capture)
                *capture = QVariant(balise == "true/"sv);
            return true;
        }
        if (capture)
            return false;
        if (balise == "real"sv)
            return contenu("</real>"sv, brut) && reelSimple(brut);
        if (balise == "date"sv)
            return contenu("</date>"sv, brut) && dateSimple(brut);
        if (balise == "data"sv)
            return contenu("</data>"sv, brut) && donneesSimples(brut);
        if (balise == "array/"sv || balise == "dict/"sv)
            return profondeur < imbricationMaxPropriete;
        if (balise == "dict"sv)
            return profondeur < imbricationMaxPropriete && dictionnaire(profondeur + 1, false);
        if (balise != "array"sv || profondeur >= imbricationMaxPropriete)
            return false;
        for (;;) {
            blancs();
            if (prendre("</array>"sv))
                return true;
            if (!valeur(profondeur + 1, nullptr))
                return false;
        }
    }

    // The entries of a dictionary whose start tag is read, up to its end tag; those of the root
    // are kept when asked for.
    bool dictionnaire(int profondeur, bool racine)
    {
        for (size_t rang = 0;; ++rang) {
            blancs();
            if (prendre("</dict>"sv))
                return true;
            std::string_view brut;
            if (!prendre("<key>"sv) || !contenu("</key>"sv, brut))
                return false;
            Entree *entree = nullptr;
            if (racine) {
                const std::string cle = decoder(brut);
                for (size_t i = 0; i < m_cles.size(); ++i) {
                    if (cleDemandee(cle, m_cles[i]))
                        entree = cle.size() == std::strlen(m_cles[i]) ? &m_trouvees[i].nue : &m_trouvees[i].marquee;
                }
            }
            std::optional<QVariant> lue;
            if (!valeur(profondeur, entree ? &lue : nullptr))
                return false;
            if (entree) {
                if (!entree->valeur)
                    entree->premiere = rang;
                entree->valeur = std::move(lue);
            }
        }
    }

    const char *m_p;
    const char *const m_fin;
    std::span<const char *const> m_cles;
    std::vector<Trouvee> m_trouvees;
};

} // namespace

std::optional<QVariantMap> clesXmlSimple(QByteArrayView octets, std::span<const char *const> cles)
{
    return Lecture(octets, cles).lire();
}

} // namespace Tessolin::Plateforme
