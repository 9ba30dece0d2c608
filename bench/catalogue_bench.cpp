// The index server's catalogue at the size of a community: N users x M files
// of generated tags (a vocabulary with a long tail, Lithuanian letters, some
// users' tags in Windows-1257), indexed (FileIndex) and as the plain scan of
// every file (PlainCatalogue) beside it. Reports, on one core:
//  - search latency, median and 99th percentile, for a common word, a rare
//    word, two words (an artist's and a song's) and a search for everything,
//    each with the limit of 50;
//  - the time to take one user's batch of 1000 files;
//  - resident memory per million files (the process before and after);
//  - logouts while a third of the users leave, the slowest being the
//    index's renumbering of its files.
// Each size runs in a child process of its own, so its memory is its own.
// `distinct` is a catalogue of mostly distinct titles instead: 50 users x
// 20,000 files, seven words a file (artist 2, song 3, album 2) from a
// vocabulary of syllable-made words with a long tail, nearly every song
// its own; its commonest word is in about half of all files.
//
//   catalogue_bench                 50,000 and 1 million files, both kinds
//   catalogue_bench 10000000        that many files (1000 a user), both kinds
//   catalogue_bench 10000000 index  the index only (the plain scan of 10
//                                   million files takes some 7 GB)
//   catalogue_bench 10000000 scan   the plain scan only
//   catalogue_bench 10000000 cold   the index only, keeping no word's files
//                                   between searches (every search cold)
//   catalogue_bench 1000000 distinct  the index only, over mostly distinct titles

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "indexd/catalogue/plain_catalogue.h"
#include "indexd/index/file_index.h"
#include "indexd/index/search_query.h"
#include "support/generated_catalogue.h"
#include "text/search_fold.h"

namespace {

using Clock = std::chrono::steady_clock;
size_t kFilesPerUser = 1000;
FileIndex::SearchTuning gTuning;

// Mostly distinct titles: every file's seven words drawn from a vocabulary
// of syllable-made words (a Zipf-like long tail: the first word in about
// half of the files, most words in a few), artists shared by some files.
class DistinctTitles {
public:
    explicit DistinctTitles(uint64_t seed, size_t vocabulary = 400000) : random_(seed) {
        static const char* const kSyllables[] = {"ža", "lva", "ri", "nis", "ka", "mo", "šu", "lė", "tu",  "rą",
                                                 "pe", "ko",  "ų",  "dži", "au", "be", "st", "ro", "čia", "in",
                                                 "gy", "va",  "ma", "ne",  "sa", "ū",  "la", "to", "xe",  "qu",
                                                 "da", "vi",  "or", "un",  "el", "ai", "mi", "sk", "ty",  "po"};
        std::unordered_set<std::string> seen;
        while (words_.size() < vocabulary) {
            std::string w;
            const size_t n = 2 + pick(3);
            for (size_t i = 0; i < n; ++i) w += kSyllables[pick(std::size(kSyllables))];
            if (seen.insert(w).second) words_.push_back(std::move(w));
        }
    }

    std::vector<SharedFile> distinctFiles(size_t count, const std::string& host = "ftp.example") {
        std::vector<SharedFile> list;
        std::unordered_set<std::string> names;
        while (list.size() < count) {
            SharedFile f;
            f.host = host;
            f.artist = title(2);
            f.song = title(3);
            f.album = title(2);
            f.year = std::to_string(1960 + pick(65));
            f.quality = "192";
            f.size = std::to_string(2000000 + pick(9000000));
            f.file = f.artist + " - " + f.song + ".mp3";
            if (!names.insert(f.file).second) continue;
            f.sizeBytes = std::stoull(f.size);
            f.bitRate = 192;
            list.push_back(std::move(f));
        }
        return list;
    }
    // The commonest words are the first ones.
    const std::string& word() { return words_[pick(8)]; }
    const std::string& rareWord() { return words_[words_.size() / 2 + pick(words_.size() / 2)]; }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

private:
    // A rank with the first word in about half of the seven-word files.
    size_t rank() {
        const double u = std::uniform_real_distribution<double>(0, 1)(random_);
        const auto r = static_cast<size_t>(std::pow(double(words_.size()) + 1, std::pow(u, 1.2))) - 1;
        return r < words_.size() ? r : words_.size() - 1;
    }
    std::string title(size_t words) {
        std::string t;
        for (size_t i = 0; i < words; ++i) {
            if (i) t += ' ';
            std::string w = words_[rank()];
            if (w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
            t += w;
        }
        return t;
    }
    std::mt19937_64 random_;
    std::vector<std::string> words_;
};

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double median, p99;
};
Figures Percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return {0, 0};
    const size_t p99 = std::min(samples.size() - 1, (samples.size() * 99 + 99) / 100 - 1);
    return {samples[samples.size() / 2], samples[p99]};
}

std::string Line(const std::string& text, const std::string& own) {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|" + own + "|";
}

std::string FirstWord(const std::string& text) {
    const std::string folded = FoldForSearch(text);
    return folded.substr(0, folded.find(' '));
}

template <class Catalogue, class Source>
void RunOn(Source& g, size_t files, const char* kind, int searchesPerKind) {
    const size_t users = std::max<size_t>(1, files / kFilesPerUser);
    const size_t before = ResidentBytes();
    const auto made = [] {
        if constexpr (std::is_same_v<Catalogue, FileIndex>)
            return std::make_unique<FileIndex>(size_t(1) << 16, gTuning);
        else
            return std::make_unique<Catalogue>();
    }();
    Catalogue& catalogue = *made;
    std::vector<double> intake;
    std::vector<SharedFile> sample;  // one file of every user, for the two-word searches
    for (size_t u = 0; u < users; ++u) {
        std::vector<SharedFile> list = g.distinctFiles(kFilesPerUser, "ftp" + std::to_string(u % 4) + ".example");
        sample.push_back(list[g.pick(list.size())]);
        const std::string name = "user" + std::to_string(u);
        catalogue.logIn(name);
        const auto start = Clock::now();
        catalogue.post(name, std::move(list), true);
        intake.push_back(Ms(Clock::now() - start));
    }
    const size_t resident = ResidentBytes() - before;
    const size_t held = catalogue.fileCount();

    // The searches of each kind, drawn before any is timed.
    std::vector<std::pair<const char*, std::vector<std::string>>> kinds = {
        {"common word", {}}, {"rare word", {}}, {"two words", {}}, {"everything", {}}};
    for (int i = 0; i < searchesPerKind; ++i) {
        const std::string own = "user" + std::to_string(g.pick(users));
        kinds[0].second.push_back(Line(g.word().size() >= 3 ? g.word() : "love", own));
        kinds[1].second.push_back(Line(g.rareWord(), own));
        const SharedFile& f = sample[g.pick(sample.size())];
        kinds[2].second.push_back(Line(FirstWord(f.artist) + " " + FirstWord(f.song), own));
        kinds[3].second.push_back(Line("NONE", own));
    }
    std::printf("%-6s %9zu files (%zu users x %zu): %.0f bytes resident per file, %.1f MB per million files\n", kind,
                held, users, kFilesPerUser, double(resident) / double(held),
                double(resident) / double(held) * 1e6 / 1048576.0);
    if constexpr (std::is_same_v<Catalogue, FileIndex>) {
        const FileIndex::Sizes n = catalogue.sizes();
        std::printf("       %zu distinct artists, songs and albums, %zu other values, %zu terms, %zu term-file pairs\n",
                    n.texts, n.values, n.terms, n.postings);
    }
    const Figures in = Percentiles(intake);
    std::printf("       batch of %zu files: median %.3f ms, p99 %.3f ms, slowest %.3f ms\n", kFilesPerUser, in.median,
                in.p99, *std::max_element(intake.begin(), intake.end()));
    for (const auto& [name, lines] : kinds) {
        std::vector<double> times;
        size_t results = 0;
        double slowest = 0;
        std::string slowestLine;
        for (const std::string& line : lines) {
            const auto q = SearchQuery::Parse(line);
            const auto start = Clock::now();
            results += catalogue.search(*q).size();
            times.push_back(Ms(Clock::now() - start));
            if (times.back() > slowest) slowest = times.back(), slowestLine = line;
        }
        const Figures f = Percentiles(times);
        std::printf("       %-12s median %8.3f ms, p99 %8.3f ms (%zu searches, %.1f results each; slowest %s)\n", name,
                    f.median, f.p99, lines.size(), double(results) / double(lines.size()), slowestLine.c_str());
    }
    std::printf("       after the searches: %.0f bytes resident per file\n",
                double(ResidentBytes() - before) / double(held));
    // A user who comes and goes at the full size.
    {
        std::vector<double> in2, out;
        for (int i = 0; i < 20; ++i) {
            catalogue.logIn("visitor");
            auto list = g.distinctFiles(kFilesPerUser);
            auto start = Clock::now();
            catalogue.post("visitor", std::move(list), true);
            in2.push_back(Ms(Clock::now() - start));
            start = Clock::now();
            catalogue.logOut("visitor");
            out.push_back(Ms(Clock::now() - start));
        }
        const Figures a = Percentiles(in2), b = Percentiles(out);
        std::printf("       one more user at this size: batch median %.3f ms, p99 %.3f ms; logout median %.3f ms\n",
                    a.median, a.p99, b.median);
    }
    // A third of the users leave: the index renumbers its files once the
    // files gone reach half of those left (the slowest logout).
    {
        std::vector<double> out;
        for (size_t u = 0; u < users / 3 + 1 && u < users; ++u) {
            const auto start = Clock::now();
            catalogue.logOut("user" + std::to_string(u * 3 % users));
            out.push_back(Ms(Clock::now() - start));
        }
        const Figures f = Percentiles(out);
        std::printf("       a third of the users leave: logout median %.3f ms, slowest %.3f ms\n", f.median,
                    *std::max_element(out.begin(), out.end()));
    }
    std::fflush(stdout);
}

template <class Catalogue>
void Run(size_t files, const char* kind, int searchesPerKind) {
    GeneratedCatalogue::Shape shape{std::min<size_t>(200000, 10000 + files / 20), std::max<size_t>(1000, files / 200),
                                    std::max<size_t>(10000, files / 5)};
    GeneratedCatalogue g(42, shape);
    RunOn<Catalogue>(g, files, kind, searchesPerKind);
}

void RunDistinct(size_t files, const char* kind, int searchesPerKind) {
    kFilesPerUser = 20000;
    DistinctTitles g(42);
    RunOn<FileIndex>(g, files, kind, searchesPerKind);
}

void InChild(void (*run)(size_t, const char*, int), size_t files, const char* kind, int searches) {
    const pid_t pid = fork();
    if (pid == 0) {
        run(files, kind, searches);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes = {50000, 1000000};
    if (argc > 1) sizes = {std::stoul(argv[1])};
    const bool cold = argc > 2 && std::strcmp(argv[2], "cold") == 0;
    const bool indexOnly = cold || (argc > 2 && std::strcmp(argv[2], "index") == 0);
    if (cold) gTuning.hotWords = 0;
    const bool scanOnly = argc > 2 && std::strcmp(argv[2], "scan") == 0;
    if (argc > 2 && std::strcmp(argv[2], "distinct") == 0) {
        InChild(RunDistinct, sizes[0], "index", 400);
        return 0;
    }
    for (size_t files : sizes) {
        if (!scanOnly) InChild(Run<FileIndex>, files, "index", 400);
        // The scan reads every file per search: fewer searches at the larger sizes.
        if (!indexOnly) InChild(Run<PlainCatalogue>, files, "scan", files > 1000000 ? 20 : files > 100000 ? 60 : 400);
    }
}
