#include "Installees/FluxSparkle.h"

#include "Installees/ComparateurVersions.h"
#include "Plateforme/Environnement.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace Tessolin::FluxSparkle {

namespace {

const QSet<QString> &canauxStables()
{
    static const QSet<QString> canaux{QString(), u"stable"_s, u"release"_s, u"production"_s, u"public"_s, u"default"_s};
    return canaux;
}

void remplirDepuisAttribut(QString &champ, const QXmlStreamAttributes &attributs, const QString &nom)
{
    if (champ.isEmpty() && attributs.hasAttribute(nom))
        champ = attributs.value(nom).toString();
}

// Whether the reader will decode the bytes as UTF-8: no byte-order mark of another
// encoding, no UTF-16 or UTF-32 zero bytes up front, and no other encoding declared.
bool enUtf8(QByteArrayView octets)
{
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets = octets.sliced(3);
    else if (octets.size() >= 2
             && (octets[0] == '\0' || octets[1] == '\0' || octets.startsWith("\xFE\xFF") || octets.startsWith("\xFF\xFE")))
        return false;
    if (!octets.startsWith("<?xml"))
        return true;
    QByteArrayView declaration = octets.first(qMin<qsizetype>(octets.size(), 256));
    if (const qsizetype fin = declaration.indexOf("?>"); fin >= 0)
        declaration = declaration.first(fin);
    const qsizetype cle = declaration.indexOf("encoding");
    if (cle < 0)
        return true;
    QByteArrayView valeur = declaration.sliced(cle + 8).trimmed();
    if (!valeur.startsWith('='))
        return true;
    valeur = valeur.sliced(1).trimmed();
    if (valeur.isEmpty() || (valeur[0] != '"' && valeur[0] != '\''))
        return true;
    const qsizetype fin = valeur.indexOf(valeur[0], 1);
    return fin < 0 || valeur.sliced(1, fin - 1).compare("utf-8", Qt::CaseInsensitive) == 0;
}

// The length of the longest prefix made of whole, valid UTF-8 sequences.
qsizetype longueurUtf8Valide(QByteArrayView octets)
{
    const auto *p = reinterpret_cast<const uchar *>(octets.data());
    const qsizetype n = octets.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Continuation bytes, the value bits of the first byte, and the smallest code point
        // that needs this length (anything below is an overlong form).
        int suite = 0;
        char32_t point = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            suite = 1;
            point = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2;
            point = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3;
            point = c & 0x07;
            minimum = 0x10000;
        } else {
            return i;
        }
        if (n - i <= suite)
            return i;
        for (int k = 1; k <= suite; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            point = (point << 6) | (p[i + k] & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return i;
        i += suite + 1;
    }
    return n;
}

// The items finished before the end of the document, or before its first fault.
QList<Element> lire(const QByteArray &donnees)
{
    // The reader decodes all its bytes before reading any: one bad byte would cost every
    // item. Cut at that byte, the items before it are read and the one it falls in is not.
    const qsizetype lisibles = enUtf8(donnees) ? longueurUtf8Valide(donnees) : donnees.size();
    const QByteArray texteXml =
        lisibles == donnees.size() ? donnees : QByteArray::fromRawData(donnees.constData(), lisibles);

    QList<Element> elements;
    std::optional<Element> courant;
    QString texte;
    bool dansDeltas = false;
    bool dansInfo = false;

    QXmlStreamReader xml(texteXml);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // The reader expands declared entities without any bound on their total, so a
            // few bytes could stand for gigabytes of text: such a document ends here.
            if (!xml.entityDeclarations().isEmpty())
                return elements;
            break;
        case QXmlStreamReader::StartElement: {
            texte.clear();
            const QStringView nom = xml.qualifiedName();
            if (nom == u"item") {
                courant = Element{};
            } else if (nom == u"sparkle:deltas") {
                dansDeltas = true;
            } else if (nom == u"sparkle:informationalUpdate") {
                dansInfo = true;
            } else if (nom == u"enclosure" && !dansDeltas && courant) {
                const QXmlStreamAttributes attributs = xml.attributes();
                remplirDepuisAttribut(courant->version, attributs, u"sparkle:version"_s);
                remplirDepuisAttribut(courant->court, attributs, u"sparkle:shortVersionString"_s);
                remplirDepuisAttribut(courant->os, attributs, u"sparkle:os"_s);
            }
            break;
        }
        case QXmlStreamReader::Characters:
            texte += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString valeur = texte.trimmed();
            const QStringView nom = xml.qualifiedName();
            if (nom == u"item") {
                if (courant)
                    elements.append(std::move(*courant));
                courant.reset();
            } else if (nom == u"sparkle:deltas") {
                dansDeltas = false;
            } else if (nom == u"sparkle:informationalUpdate") {
                dansInfo = false;
            } else if (courant) {
                const bool versionDeLItem = !dansDeltas && !dansInfo;
                if (nom == u"sparkle:version" && versionDeLItem)
                    courant->version = valeur;
                else if (nom == u"sparkle:shortVersionString" && versionDeLItem)
                    courant->court = valeur;
                else if (nom == u"sparkle:os")
                    courant->os = valeur;
                else if (nom == u"sparkle:minimumSystemVersion")
                    courant->minimumSysteme = valeur;
                else if (nom == u"sparkle:channel")
                    courant->canal = valeur;
                else if (nom == u"link" && versionDeLItem)
                    courant->lien = valeur;
            }
            texte.clear();
            break;
        }
        default:
            break;
        }
    }
    return elements;
}

bool installable(const Element &element, const QString &systeme)
{
    if (element.version.isEmpty() || !canauxStables().contains(element.canal.toLower()))
        return false;
    if (!element.os.isEmpty() && element.os.toLower() != u"macos")
        return false;
    return element.minimumSysteme.isEmpty()
        || ComparateurVersions::comparer(systeme, element.minimumSysteme)
        != ComparateurVersions::Resultat::plusAncienne;
}

} // namespace

QCoro::Task<ReponseSource> chercher(QString flux, std::shared_ptr<ReseauVaviVaVid> reseau)
{
    // QUrl lower-cases the scheme, so "exactly https" is read on the text itself.
    const QUrl adresse(flux, QUrl::StrictMode);
    if (!adresse.isValid() || !flux.startsWith(u"https:"))
        co_return ReponseSource::absente();
    if (!reseau)
        co_return ReponseSource::erreur();

    std::optional<QByteArray> corps;
    try {
        corps = co_await reseau->donnees(adresse);
    } catch (...) {
        corps.reset();
    }
    if (!corps)
        co_return ReponseSource::erreur();

    const std::optional<VersionProposee> choisie =
        co_await QtConcurrent::run([octets = *corps, systeme = versionSysteme()] { return meilleur(octets, systeme); });
    co_return choisie ? ReponseSource::trouvee(*choisie) : ReponseSource::absente();
}

std::optional<Element> meilleurElement(const QByteArray &donnees, const QString &systeme)
{
    QList<Element> gardes = lire(donnees);
    gardes.removeIf([&systeme](const Element &element) { return !installable(element, systeme); });
    if (gardes.isEmpty())
        return std::nullopt;

    // An item whose version cannot be read compares with nothing: were it the starting
    // point, every later item would be measured against it in vain.
    const Element *choisi = nullptr;
    for (const Element &element : gardes) {
        if (!ComparateurVersions::morceaux(element.version))
            continue;
        if (!choisi
            || ComparateurVersions::comparer(choisi->version, element.version)
                == ComparateurVersions::Resultat::plusAncienne)
            choisi = &element;
    }
    if (!choisi)
        choisi = &gardes.first();
    return *choisi;
}

std::optional<VersionProposee> meilleur(const QByteArray &donnees, const QString &systeme)
{
    const std::optional<Element> choisi = meilleurElement(donnees, systeme);
    if (!choisi)
        return std::nullopt;
    return VersionProposee{choisi->version, choisi->court.isEmpty() ? choisi->version : choisi->court, std::nullopt};
}

QString versionSysteme()
{
    return Plateforme::versionSysteme();
}

} // namespace Tessolin::FluxSparkle
