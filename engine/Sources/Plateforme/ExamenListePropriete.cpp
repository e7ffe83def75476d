#include "Plateforme/ExamenListePropriete.h"

#include "Plateforme/ListeProprieteBinaire.h"

#include <algorithm>
#include <vector>

namespace Tessolin::Plateforme {

namespace {

// Each step below is the one the XML reader takes at the same place. Wherever the two could
// part, this side refuses: what it accepts, the reader parses into no deeper a tree.
class ExamenXml
{
public:
    explicit ExamenXml(QByteArrayView octets)
        : m_d(octets)
        , m_n(octets.size())
    {
    }

    bool acceptable();

private:
    bool blanc(qsizetype i) const
    {
        const char c = m_d[i];
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    void sauterBlancs()
    {
        while (m_p < m_n && blanc(m_p))
            ++m_p;
    }

    bool commencePar(qsizetype i, QByteArrayView mot) const
    {
        return m_n - i >= mot.size() && m_d.sliced(i, mot.size()) == mot;
    }

    // The first occurrence of `mot` from `q`, stepping over double-quoted runs when asked; -1 when none.
    qsizetype chercher(qsizetype q, QByteArrayView mot, bool guillemets) const
    {
        while (q + mot.size() <= m_n) {
            if (m_d.sliced(q, mot.size()) == mot)
                return q;
            if (guillemets && m_d[q] == '"') {
                q = m_d.indexOf('"', q + 1);
                if (q < 0)
                    return -1;
            }
            ++q;
        }
        return -1;
    }

    // The first of `caracteres` from `q`, stepping over double-quoted runs when asked; the end when none.
    qsizetype premierDe(qsizetype q, QByteArrayView caracteres, bool guillemets) const
    {
        for (; q < m_n; ++q) {
            if (guillemets && m_d[q] == '"') {
                q = m_d.indexOf('"', q + 1);
                if (q < 0)
                    return m_n;
                continue;
            }
            if (std::find(caracteres.begin(), caracteres.end(), m_d[q]) != caracteres.end())
                return q;
        }
        return m_n;
    }

    // After "<!" outside any value: a comment or a DOCTYPE, with or without its internal subset.
    bool declaration()
    {
        if (m_n - m_p > 3 && commencePar(m_p, "!--")) {
            const qsizetype fin = chercher(m_p + 3, "-->", false);
            if (fin < 0)
                return false;
            m_p = fin + 3;
            return true;
        }
        if (m_n - m_p > 8 && commencePar(m_p, "!DOCTYPE")) {
            m_p = premierDe(m_p + 8, "[>", true);
            if (m_p >= m_n)
                return false;
            if (m_d[m_p] == '>') {
                ++m_p;
                return true;
            }
            const qsizetype fin = chercher(m_p, "]>", true);
            if (fin < 0)
                return false;
            m_p = fin + 2;
            return true;
        }
        return false;
    }

    // A value's text up to its closing tag: characters, comments and CDATA sections, nothing else.
    bool texteDeValeur(QByteArrayView nom)
    {
        for (;;) {
            const qsizetype q = m_d.indexOf('<', m_p);
            if (q < 0)
                return false;
            m_p = q + 1;
            if (m_p >= m_n)
                return false;
            if (m_d[m_p] == '/')
                break;
            if (m_d[m_p] != '!')
                return false;
            ++m_p;
            if (m_p >= m_n - 1)
                return false;
            qsizetype fin = -1;
            if (m_d[m_p] == '-' && m_d[m_p + 1] == '-') {
                fin = chercher(m_p + 2, "-->", false);
            } else if (m_d[m_p] == '[') {
                ++m_p;
                if (m_p >= m_n - 8 || !commencePar(m_p, "CDATA["))
                    return false;
                fin = chercher(m_p + 6, "]]>", false);
            }
            if (fin < 0)
                return false;
            m_p = fin + 3;
        }
        ++m_p;
        if (m_p >= m_n - nom.size() || !commencePar(m_p, nom))
            return false;
        m_p += nom.size();
        sauterBlancs();
        if (m_p >= m_n || m_d[m_p] != '>')
            return false;
        ++m_p;
        return true;
    }

    static bool valeurSimple(QByteArrayView nom)
    {
        for (const char *connu : {"key", "string", "integer", "real", "true", "false", "data", "date"})
            if (nom == QByteArrayView(connu))
                return true;
        return false;
    }

    QByteArrayView m_d;
    qsizetype m_n = 0;
    qsizetype m_p = 0;
};

bool ExamenXml::acceptable()
{
    // The open elements ('p' plist, 'a' array, 'd' dict), as the reader matches closing tags.
    std::vector<char> ouverts;
    // Depth of the container that receives the next value; 0 before the root.
    int profondeurParent = 0;
    bool racine = false;
    bool contenuDansPlist = false;
    while (m_p < m_n) {
        sauterBlancs();
        if (m_p >= m_n)
            break;
        if (m_d[m_p] != '<')
            return false;
        ++m_p;
        if (m_p >= m_n)
            return false;
        if (m_d[m_p] == '?') {
            const qsizetype fin = chercher(m_p, "?>", true);
            if (fin < 0)
                return false;
            m_p = fin + 2;
            continue;
        }
        if (m_d[m_p] == '!') {
            if (!declaration())
                return false;
            continue;
        }

        const qsizetype debutNom = m_p;
        m_p = premierDe(m_p, " \r\n\t<>", false);
        if (m_p >= m_n)
            return false;
        QByteArrayView nom = m_d.sliced(debutNom, m_p - debutNom);
        if (m_d[m_p] != '>') {
            m_p = premierDe(m_p, "<>", true);
            if (m_p >= m_n || m_d[m_p] != '>')
                return false;
        }
        const bool vide = m_d[m_p - 1] == '/';
        if (vide && m_p - debutNom - 1 < nom.size())
            nom = nom.first(m_p - debutNom - 1);
        ++m_p;
        // The reader compares names as C strings, which a NUL would cut short.
        if (nom.contains('\0'))
            return false;

        if (nom == "plist") {
            contenuDansPlist = false;
            if (ouverts.empty() && racine)
                return true;
            if (vide)
                return false;
            ouverts.push_back('p');
            continue;
        }
        if (nom == "/plist") {
            if (!contenuDansPlist || ouverts.empty() || ouverts.back() != 'p')
                return false;
            ouverts.pop_back();
            continue;
        }
        contenuDansPlist = true;
        if (nom.startsWith('/')) {
            const char attendu = nom == "/array" ? 'a' : nom == "/dict" ? 'd' : '\0';
            if (ouverts.empty() || ouverts.back() != attendu)
                return false;
            ouverts.pop_back();
            // The root closed: the reader stops here.
            if (--profondeurParent == 0)
                return true;
            continue;
        }
        const char conteneur = nom == "array" ? 'a' : nom == "dict" ? 'd' : '\0';
        if (!conteneur) {
            if (!valeurSimple(nom) || (!vide && !texteDeValeur(nom)))
                return false;
            // A root that holds no other value: the reader stops here.
            if (!racine)
                return true;
            continue;
        }
        const int profondeur = profondeurParent + 1;
        if (profondeur > imbricationMaxPropriete)
            return false;
        racine = true;
        if (!vide) {
            ouverts.push_back(conteneur);
            profondeurParent = profondeur;
        } else if (profondeurParent == 0) {
            // An empty root still receives the values that follow it.
            profondeurParent = 1;
        }
    }
    return true;
}

// The parser asserts that a key holds no NUL: such a key, or a key that is not a text at all,
// makes the document unreadable instead.
bool cleAcceptable(const GrapheBinaire &graphe, quint64 index)
{
    const auto cle = graphe.objet(index);
    if (!cle || (cle->type() != 0x5 && cle->type() != 0x6))
        return false;
    const auto octets = graphe.octets(*cle);
    if (!octets)
        return false;
    const QByteArrayView corps = octets->sliced(static_cast<qsizetype>(cle->contenu - cle->debut));
    if (cle->type() == 0x5)
        return !corps.contains('\0');
    for (qsizetype i = 0; i + 1 < corps.size(); i += 2)
        if (corps[i] == 0 && corps[i + 1] == 0)
            return false;
    return true;
}

} // namespace

bool xmlAcceptable(QByteArrayView octets)
{
    return ExamenXml(octets).acceptable();
}

bool binaireAcceptable(QByteArrayView octets)
{
    const auto graphe = GrapheBinaire::ouvrir(octets);
    if (!graphe)
        return false;

    // Per object, once its walk is over: the containers it nests (0 for a leaf), and the objects
    // of its tree with every reference expanded. Both are known before any object that refers to it
    // is finished, so each object is walked once, however many times it is referred to.
    constexpr uchar nonVu = 0xFF;
    constexpr uchar enCours = 0xFE;
    std::vector<uchar> hauteur(graphe->nombre(), nonVu);
    std::vector<quint32> taille(graphe->nombre(), 0);

    struct Cadre {
        quint64 index;
        GrapheBinaire::Objet objet;
        quint64 suivant = 0;
        int hauteurEnfants = 0;
        quint64 tailleEnfants = 0;
    };
    std::vector<Cadre> pile;

    // A leaf is finished at once; a container goes on the stack.
    const auto entrer = [&](quint64 index) {
        const auto objet = graphe->objet(index);
        if (!objet)
            return false;
        if (!objet->conteneur()) {
            hauteur[index] = 0;
            taille[index] = 1;
            return true;
        }
        if (pile.size() >= static_cast<size_t>(imbricationMaxPropriete))
            return false;
        if (objet->dictionnaire()) {
            for (quint64 i = 0; i < objet->longueur; ++i) {
                const auto cle = graphe->reference(*objet, i);
                if (!cle || !cleAcceptable(*graphe, *cle))
                    return false;
            }
        }
        hauteur[index] = enCours;
        pile.push_back({index, *objet});
        return true;
    };

    const auto ajouterAuParent = [&pile](int h, quint64 t) {
        Cadre &parent = pile.back();
        parent.hauteurEnfants = std::max(parent.hauteurEnfants, h);
        parent.tailleEnfants += t;
        return parent.tailleEnfants < objetsMaxPropriete;
    };

    if (!entrer(graphe->racine()))
        return false;
    while (!pile.empty()) {
        Cadre &cadre = pile.back();
        if (cadre.suivant == graphe->nombreReferences(cadre.objet)) {
            const int h = cadre.hauteurEnfants + 1;
            const quint64 t = cadre.tailleEnfants + 1;
            if (h > imbricationMaxPropriete || t > objetsMaxPropriete)
                return false;
            hauteur[cadre.index] = static_cast<uchar>(h);
            taille[cadre.index] = static_cast<quint32>(t);
            pile.pop_back();
            if (!pile.empty() && !ajouterAuParent(h, t))
                return false;
            continue;
        }
        const auto enfant = graphe->reference(cadre.objet, cadre.suivant++);
        if (!enfant || hauteur[*enfant] == enCours)
            return false;
        if (hauteur[*enfant] == nonVu) {
            if (!entrer(*enfant))
                return false;
            if (hauteur[*enfant] == enCours)
                continue;
        }
        if (!ajouterAuParent(hauteur[*enfant], taille[*enfant]))
            return false;
    }
    return true;
}

} // namespace Tessolin::Plateforme
