// Runs a fuzz target over every file of the folders or files it is given, once each, the way
// the fuzzer replays a corpus: a crash or a sanitizer report fails the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille);

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> entrees;
    for (int i = 1; i < argc; ++i) {
        const fs::path chemin(argv[i]);
        std::error_code erreur;
        if (fs::is_directory(chemin, erreur)) {
            for (const auto &entree : fs::directory_iterator(chemin))
                if (entree.is_regular_file())
                    entrees.push_back(entree.path());
        } else if (fs::is_regular_file(chemin, erreur)) {
            entrees.push_back(chemin);
        } else {
            std::fprintf(stderr, "introuvable : %s\n", argv[i]);
            return 1;
        }
    }
    if (entrees.empty()) {
        std::fprintf(stderr, "aucune entrée\n");
        return 1;
    }
    std::sort(entrees.begin(), entrees.end());
    for (const fs::path &entree : entrees) {
        std::ifstream fichier(entree, std::ios::binary);
        const std::vector<char> octets{std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
        std::printf("%s\n", entree.filename().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(octets.data()), octets.size());
    }
    return 0;
}
