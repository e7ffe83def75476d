// Reading the cask catalogue.
// - froid: the read and index of one check, in a fresh process each time, against a QJsonDocument
//   reading of the same bytes that makes the same entries and the same index, in a fresh process of
//   its own; the two alternate, so that the load of the machine weighs on both alike. Each child
//   also reports the peak resident memory of its whole process.
// - the same work repeated in one process, against simdjson's own parse of the same bytes.
#include "Installees/CatalogueHomebrew.h"
#include "Plateforme/Fichiers.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

using Horloge = std::chrono::steady_clock;

// Converts any steady_clock span to fractional milliseconds, so 1 500 microseconds gives 1.5.
double millisecondes(Horloge::duration duree)
{
    return std::chrono::duration<double, std::milli>(duree).count();
}

QString fichierCatalogue()
{
    // A function-local static, so the generated file lasts until the process exits and later calls
    // reuse the same path instead of generating again.
    static QTemporaryDir dossier;
    static const QString sortie = [] {
        const QString chemin = dossier.filePath(u"catalogue.json"_s);
        // A worktree that does not sit beside the shared folder names it in the environment.
        const QString partage = qEnvironmentVariable("TESSOLIN_SHARED", QStringLiteral(TESSOLIN_SHARED));
        // A python3 script under the shared folder writes the synthetic catalogue to the given
        // path; a non-zero status or a missing file ends the whole executable with status 1.
        const int code = QProcess::execute(u"python3"_s, {partage + u"/bench/catalogue-synthetique.py"_s, chemin});
        if (code != 0 || !QFile::exists(chemin)) {
            std::fprintf(stderr, "no synthetic catalogue\n");
            std::exit(1);
        }
        return chemin;
    }();
    return sortie;
}

const QByteArray &catalogue()
{
    // Read once on first call and kept for the process's lifetime, so every in-process benchmark
    // works on the very same bytes; a file that cannot be opened ends the executable with status
    // 1.
    static const QByteArray octets = [] {
        QFile fichier(fichierCatalogue());
        if (!fichier.open(QIODevice::ReadOnly))
            std::exit(1);
        return fichier.readAll();
    }();
    return octets;
}

// The reference: the same entries and the same index, as Qt's own containers hold them, from
// what QJsonDocument gives.
struct CaskQt {
    // The cask's token, the key parJeton files it under.
    QString jeton;
    QString version;
    // Last path components of the app targets, in artefact order, duplicates kept.
    QStringList apps;
    // Strings found under "quit" in uninstall objects, in order.
    QStringList identifiants;

    bool operator==(const CaskQt &) const = default;
};

struct IndexQt {
    QHash<QString, QList<CaskQt>> parApp;
    QHash<QString, CaskQt> parJeton;

    // Builds both maps in one pass over the casks in their given order, with room reserved for one
    // entry per cask.
    explicit IndexQt(const QList<CaskQt> &casks)
    {
        parJeton.reserve(casks.size());
        parApp.reserve(casks.size());
        for (const CaskQt &cask : casks) {
            // QHash::insert replaces, so when two casks share a token the later one is kept.
            parJeton.insert(cask.jeton, cask);
            // A cask naming the same app twice is filed under it once: with apps {"A.app",
            // "A.app"} it is appended once to parApp["A.app"], and each app's list keeps cask
            // order.
            QSet<QString> vus;
            for (const QString &nom : cask.apps) {
                if (!vus.contains(nom)) {
                    vus.insert(nom);
                    parApp[nom].append(cask);
                }
            }
        }
    }
};

// Trailing slashes are chopped while more than one character is left, then what follows the last
// slash is kept: "/Applications/Foo.app/" gives "Foo.app", "Foo.app" stays whole because
// lastIndexOf answers -1 and sliced(0) keeps everything, and "/" or "//" gives "/".
QString dernierComposant(QString nom)
{
    while (nom.size() > 1 && nom.endsWith(u'/'))
        nom.chop(1);
    if (nom.size() <= 1)
        return nom;
    return nom.sliced(nom.lastIndexOf(u'/') + 1);
}

// True when every element satisfies the given QJsonValue predicate such as isObject; an empty
// array answers true.
bool queDes(const QJsonArray &liste, bool (QJsonValue::*est)() const)
{
    return std::all_of(liste.begin(), liste.end(), [est](const QJsonValue &v) { return (v.*est)(); });
}

QList<CaskQt> analyserAvecQJson(QByteArrayView octets)
{
    // fromRawData wraps the bytes without copying them, which holds here because the document
    // lives only within this call.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(octets.data(), octets.size()));
    // Anything but an array made entirely of objects yields no casks at all rather than a partial
    // list.
    if (!document.isArray() || !queDes(document.array(), &QJsonValue::isObject))
        return {};
    const QJsonArray liste = document.array();
    QList<CaskQt> casks;
    casks.reserve(liste.size());
    for (const QJsonValue &valeur : liste) {
        const QJsonObject cask = valeur.toObject();
        const QJsonValue jeton = cask.value(u"token"_s);
        const QJsonValue version = cask.value(u"version"_s);
        // A cask whose token or version is missing or not a string is skipped, and the rest of the
        // list still counts.
        if (!jeton.isString() || !version.isString())
            continue;
        CaskQt entree{jeton.toString(), CatalogueHomebrew::nettoyer(version.toString()), {}, {}};
        const QJsonArray artefacts = cask.value(u"artifacts"_s).toArray();
        // Artifacts are read only when every one is an object; one non-object element discards all
        // of that cask's artifacts, and a missing key gives an empty array.
        for (const QJsonValue &artefact : queDes(artefacts, &QJsonValue::isObject) ? artefacts : QJsonArray()) {
            const QJsonValue app = artefact.toObject().value(u"app"_s);
            QStringList cibles;
            for (const QJsonValue &element : app.toArray()) {
                const QJsonValue cible = element.toObject().value(u"target"_s);
                if (cible.isString())
                    cibles.append(dernierComposant(cible.toString()));
            }
            // Plain strings in the app array count only when no object supplied a target, so a
            // mixed array of a target object and a string yields just the target.
            for (const QJsonValue &element : cibles.isEmpty() ? app.toArray() : QJsonArray()) {
                if (element.isString())
                    cibles.append(dernierComposant(element.toString()));
            }
            entree.apps += cibles;
            const QJsonArray uninstall = artefact.toObject().value(u"uninstall"_s).toArray();
            // The same all-objects rule applies to uninstall; "quit" may be one string or an array
            // of strings only, and anything else contributes nothing.
            for (const QJsonValue &element : queDes(uninstall, &QJsonValue::isObject) ? uninstall : QJsonArray()) {
                const QJsonValue quit = element.toObject().value(u"quit"_s);
                if (quit.isString())
                    entree.identifiants.append(quit.toString());
                else if (quit.isArray() && queDes(quit.toArray(), &QJsonValue::isString))
                    for (const QJsonValue &texte : quit.toArray())
                        entree.identifiants.append(texte.toString());
            }
        }
        casks.append(std::move(entree));
    }
    return casks;
}

// Field-by-field equality between our entry and the reference; the string lists compare in order.
bool memes(const EntreeCask &nous, const CaskQt &qt)
{
    return nous.jeton() == qt.jeton && nous.version() == qt.version && nous.apps() == qt.apps
        && nous.identifiants() == qt.identifiants;
}

// Lists match only with equal sizes and equal entries at each position, so the same casks in
// another order do not match.
bool memes(const QList<EntreeCask> &nous, const QList<CaskQt> &qt)
{
    if (nous.size() != qt.size())
        return false;
    for (qsizetype i = 0; i < nous.size(); ++i) {
        if (!memes(nous.at(i), qt.at(i)))
            return false;
    }
    return true;
}

// Token counts must agree, every reference token must be found with an equal entry, and every
// reference app's list must match ours entry by entry, in order.
bool memes(const CatalogueHomebrew::Index &nous, const IndexQt &qt)
{
    if (nous.nombreJetons() != qt.parJeton.size())
        return false;
    for (auto it = qt.parJeton.cbegin(); it != qt.parJeton.cend(); ++it) {
        const std::optional<EntreeCask> cask = nous.parJeton(it.key());
        if (!cask || !memes(*cask, it.value()))
            return false;
    }
    for (auto it = qt.parApp.cbegin(); it != qt.parApp.cend(); ++it) {
        if (!memes(nous.parApp(it.key()), it.value()))
            return false;
    }
    return true;
}

// Reads /proc/self/status, so figures exist only where that Linux file does; answers -1 when it
// cannot be opened or the field is absent.
long long kioDe(const char *champ)
{
    QFile statut(u"/proc/self/status"_s);
    if (!statut.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray texte = statut.readAll();
    const qsizetype debut = texte.indexOf(champ);
    if (debut < 0)
        return -1;
    // Takes the first word after the field name: "VmHWM:\t  52340 kB" trims to "52340 kB" and
    // gives 52340, in kibibytes.
    return texte.mid(debut + qsizetype(std::strlen(champ))).trimmed().split(' ').value(0).toLongLong();
}

// The child: what a check does with the cache file, timed from the file to the index and, at
// the check's end, back to nothing. Both readers get the file's bytes the same way.
int enfant(const char *lecteur, const char *chemin)
{
    const QString fichier = QString::fromLocal8Bit(chemin);
    // Resident size is read before the clock starts, so reading it is outside the timed span.
    const long long rssDebut = kioDe("VmRSS:");
    const auto debut = Horloge::now();
    qsizetype casks = 0;
    if (std::strcmp(lecteur, "qjson") == 0) {
        // Read capped at CatalogueHomebrew::tailleMax; no bytes gives an empty list and so an exit
        // status of 1.
        const auto octets = Plateforme::lireFichierEnBloc(fichier, CatalogueHomebrew::tailleMax);
        const QList<CaskQt> lus = octets ? analyserAvecQJson(octets->vue()) : QList<CaskQt>();
        const IndexQt index(lus);
        benchmark::DoNotOptimize(index.parJeton.size());
        casks = lus.size();
    } else {
        const QList<EntreeCask> lus = CatalogueHomebrew::lireFichier(fichier);
        const CatalogueHomebrew::Index index(lus);
        benchmark::DoNotOptimize(index.nombreJetons());
        casks = lus.size();
    }
    const double ms = millisecondes(Horloge::now() - debut);
    // One stdout line: elapsed ms, the whole process's peak resident KiB, resident KiB at start,
    // and the cask count; lancer reads the first two.
    std::printf("%.3f %lld %lld %lld\n", ms, kioDe("VmHWM:"), rssDebut, static_cast<long long>(casks));
    // An empty result fails the child, which makes lancer end the executable.
    return casks > 0 ? 0 : 1;
}

// One child's outcome: its timed span and its process's peak resident memory in KiB.
struct Mesure {
    double ms = 0;
    long long picKio = 0;
};

// Relaunches this same executable with "--enfant", the reader's name and the catalogue path, which
// main routes to enfant before any application object exists.
Mesure lancer(const char *lecteur)
{
    QProcess processus;
    processus.start(QCoreApplication::applicationFilePath(),
                    {u"--enfant"_s, QString::fromLatin1(lecteur), fichierCatalogue()});
    // Waits at most 120 000 ms; a timeout or a non-zero exit code ends the executable with status
    // 1 instead of recording a figure.
    if (!processus.waitForFinished(120'000) || processus.exitCode() != 0) {
        std::fprintf(stderr, "the %s child failed\n", lecteur);
        std::exit(1);
    }
    const QList<QByteArray> champs = processus.readAllStandardOutput().trimmed().split(' ');
    return Mesure{champs.value(0).toDouble(), champs.value(1).toLongLong()};
}

// One reader's timings across rounds, and the highest peak any of its children reached.
struct Serie {
    std::vector<double> ms;
    long long picKio = 0;

    void ajouter(const Mesure &m)
    {
        ms.push_back(m.ms);
        picKio = std::max(picKio, m.picKio);
    }
    double mediane() const
    {
        std::vector<double> tri = ms;
        std::sort(tri.begin(), tri.end());
        // The element at size/2 of a sorted copy: with froid's 16 rounds that is the 9th smallest,
        // the upper of the two middle values; no samples gives 0.
        return tri.empty() ? 0 : tri[tri.size() / 2];
    }
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void froid(benchmark::State &etat)
{
    Serie nous;
    Serie qjson;
    bool alterne = false;
    for (auto _ : etat) {
        // Order alternates: round 0 runs ours then qjson, round 1 qjson then ours, so over 16
        // rounds each reader goes first 8 times.
        if (alterne)
            qjson.ajouter(lancer("qjson"));
        nous.ajouter(lancer("nous"));
        if (!alterne)
            qjson.ajouter(lancer("qjson"));
        alterne = !alterne;
        // With manual time, each iteration reports only our child's own measured span, not process
        // start-up nor the qjson child.
        etat.SetIterationTime(nous.ms.back() / 1000.0);
    }
    const double taille = static_cast<double>(QFile(fichierCatalogue()).size());
    etat.counters["nous_ms"] = nous.mediane();
    etat.counters["nous_min"] = nous.min();
    etat.counters["nous_max"] = nous.max();
    etat.counters["qjson_ms"] = qjson.mediane();
    etat.counters["qjson_min"] = qjson.min();
    etat.counters["qjson_max"] = qjson.max();
    // Ratio of medians, qjson over ours, with a 1e-9 floor against a zero median: 120 ms against
    // 30 ms gives 4.
    etat.counters["fois_plus_rapide"] = qjson.mediane() / std::max(nous.mediane(), 1e-9);
    etat.counters["pic_Mo"] = static_cast<double>(nous.picKio) / 1024.0;
    // Peak bytes over file bytes: a 51 200 KiB peak on a 26 214 400-byte file gives 52 428 800 /
    // 26 214 400 = 2.
    etat.counters["pic_sur_fichier"] = static_cast<double>(nous.picKio) * 1024.0 / taille;
    etat.counters["qjson_pic_Mo"] = static_cast<double>(qjson.picKio) / 1024.0;
}

// Parse plus index within one process, on bytes already in memory.
void analyserEtIndexer(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    qsizetype casks = 0;
    for (auto _ : etat) {
        const QList<EntreeCask> lus = CatalogueHomebrew::analyser(octets);
        const CatalogueHomebrew::Index index(lus);
        benchmark::DoNotOptimize(index.nombreJetons());
        casks = lus.size();
    }
    // Bytes processed lets the report show throughput over the catalogue's size per round.
    etat.SetBytesProcessed(etat.iterations() * octets.size());
    // The last round's count, identical in every round since the bytes never change.
    etat.counters["casks"] = static_cast<double>(casks);
}

void analyserSeul(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    for (auto _ : etat)
        benchmark::DoNotOptimize(CatalogueHomebrew::analyser(octets).size());
    etat.SetBytesProcessed(etat.iterations() * octets.size());
}

void indexSeul(benchmark::State &etat)
{
    // Parsed once outside the loop so only building the index is timed.
    const QList<EntreeCask> lus = CatalogueHomebrew::analyser(catalogue());
    for (auto _ : etat)
        benchmark::DoNotOptimize(CatalogueHomebrew::Index(lus).nombreJetons());
}

const simdjson::padded_string &catalogueAligne()
{
    // padded_string copies the bytes into a buffer with the trailing room simdjson requires; being
    // static, the copy is made once and never timed.
    static const simdjson::padded_string texte(catalogue().constData(), static_cast<size_t>(catalogue().size()));
    return texte;
}

// simdjson's tree parser over the whole document, its buffers kept from one round to the next.
void simdjsonSeul(benchmark::State &etat)
{
    simdjson::dom::parser parseur;
    const simdjson::padded_string &texte = catalogueAligne();
    for (auto _ : etat) {
        simdjson::dom::element racine;
        // get answers a non-zero error code on failure, and a failed parse aborts since no figure
        // from it would be valid.
        if (parseur.parse(texte).get(racine))
            std::abort();
        benchmark::DoNotOptimize(racine.is_array());
    }
    etat.SetBytesProcessed(etat.iterations() * static_cast<int64_t>(texte.size()));
}

// Both in turn, as `froid` does.
void rapportSimdjson(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    const simdjson::padded_string &texte = catalogueAligne();
    simdjson::dom::parser parseur;
    std::vector<double> nous;
    std::vector<double> reference;
    for (auto _ : etat) {
        const auto debut = Horloge::now();
        {
            const QList<EntreeCask> lus = CatalogueHomebrew::analyser(octets);
            const CatalogueHomebrew::Index index(lus);
            benchmark::DoNotOptimize(index.nombreJetons());
        }
        const auto milieu = Horloge::now();
        simdjson::dom::element racine;
        if (parseur.parse(texte).get(racine))
            std::abort();
        benchmark::DoNotOptimize(racine.is_array());
        const auto fin = Horloge::now();
        nous.push_back(millisecondes(milieu - debut));
        reference.push_back(millisecondes(fin - milieu));
    }
    const auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    etat.counters["nous_ms"] = mediane(nous);
    etat.counters["nous_min"] = *std::min_element(nous.begin(), nous.end());
    etat.counters["simdjson_ms"] = mediane(reference);
    etat.counters["simdjson_min"] = *std::min_element(reference.begin(), reference.end());
    // How many times simdjson's parse time our parse-and-index takes; simdjson builds only its
    // tree here, no entries or index.
    etat.counters["fois_simdjson"] = mediane(nous) / std::max(mediane(reference), 1e-9);
}

} // namespace

// Sixteen fixed rounds, each starting two child processes, timed by froid's own figures.
BENCHMARK(froid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(analyserEtIndexer)->Unit(benchmark::kMillisecond);
BENCHMARK(analyserSeul)->Unit(benchmark::kMillisecond);
BENCHMARK(indexSeul)->Unit(benchmark::kMillisecond);
BENCHMARK(simdjsonSeul)->Unit(benchmark::kMillisecond);
// Runs at least 3 seconds so the medians rest on many rounds.
BENCHMARK(rapportSimdjson)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char **argv)
{
    // A child measures a start from nothing: it makes no application object.
    if (argc == 4 && std::strcmp(argv[1], "--enfant") == 0)
        return enfant(argv[2], argv[3]);

    // Runs after QCoreApplication exists and before any benchmark; its first catalogue() call also
    // generates and reads the file, so that work is never timed.
    return Tessolin::Bench::principal<QCoreApplication>(argc, argv, []() -> std::optional<int> {
        // Both readers must give the same entries and index, or the comparison means nothing.
        const QList<EntreeCask> nous = CatalogueHomebrew::analyser(catalogue());
        const QList<CaskQt> qt = analyserAvecQJson(catalogue());
        if (nous.isEmpty() || !memes(nous, qt) || !memes(CatalogueHomebrew::Index(nous), IndexQt(qt))) {
            std::fprintf(stderr, "the two readers disagree\n");
            return 1;
        }
        return std::nullopt;
    });
}
