/*
 * Gives each cask entry a share in the arena that holds its record. Every constructor or copy that
 * holds a record takes one reference, moves pass it on, and the destructor drops it, so the arena
 * and its blocks go with the last entry. Texts are decoded from the record's UTF-8 on each call,
 * and equality compares the stored bytes.
 */
#include "Installees/Catalogue/EntreeCask.h"

#include "Installees/Catalogue/Arene.h"

#include <QByteArray>
#include <QStringDecoder>

#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessolin {

using CatalogueHomebrew::Fiche;

namespace {

// The texts exactly as the catalogue writes them, a byte-order mark at the start included: the
// index is keyed by these bytes, and a token is looked up by the text read here.
QString texteDe(QByteArrayView octets)
{
    QStringDecoder decodeur(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decodeur.decode(octets);
}

QStringList textes(const Fiche &fiche, quint32 premier, quint32 nombre)
{
    QStringList liste;
    liste.reserve(nombre);
    for (quint32 rang = premier; rang < premier + nombre; ++rang)
        liste.append(texteDe(fiche.texte(rang)));
    return liste;
}

} // namespace

EntreeCask::EntreeCask(QStringView jeton, QStringView version, const QStringList &apps,
                       const QStringList &identifiants)
{
    // The UTF-8 copies stay alive in `octets` until `ajouter` has copied them into the arena,
    // since the views point into them.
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
    // The `Tenue` holds the new arena while the record is written. The entry then takes its own
    // reference, and the `Tenue`'s release leaves the entry as sole owner. When `ajouter` fails,
    // unwinding releases the only reference and deletes the arena.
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
    // Copy and swap: the copy takes a reference on `autre`'s arena, and destroying the copy drops
    // the one this entry held. Self-assignment ends where it began.
    EntreeCask copie(autre);
    std::swap(m_fiche, copie.m_fiche);
    return *this;
}

EntreeCask &EntreeCask::operator=(EntreeCask &&autre) noexcept
{
    // The old record goes to `autre`, which releases it when destroyed.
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
    return m_fiche ? texteDe(m_fiche->jeton()) : QString();
}

QString EntreeCask::version() const
{
    return m_fiche ? texteDe(m_fiche->version()) : QString();
}

QStringList EntreeCask::apps() const
{
    return m_fiche ? textes(*m_fiche, 2, m_fiche->apps) : QStringList();
}

QStringList EntreeCask::identifiants() const
{
    return m_fiche ? textes(*m_fiche, 2 + m_fiche->apps, m_fiche->identifiants) : QStringList();
}

bool EntreeCask::operator==(const EntreeCask &autre) const noexcept
{
    if (m_fiche == autre.m_fiche)
        return true;
    // An empty entry is one whose texts are all empty.
    const auto apps = [](const Fiche *fiche) { return fiche ? fiche->apps : 0u; };
    // An entry without a record counts as two empty texts, so it equals a record with empty token
    // and version and no apps or identifiers. App counts are compared on their own, because
    // otherwise one app and no identifier would match no app and one identifier.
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
