// What saving a file whole costs: the program's files written to a new file,
// flushed to the disk and renamed over the old one (SavedFile), beside the
// plain truncating write they replace. Sizes as the program writes them: an
// upload list answer (a few lines, every 20 s), a profile, and the archive of
// a shared list of 20,000 files (about 2.4 MB, at the end of each scan).
// The files go under TMPDIR (/tmp); the disk there decides the flush's cost.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/saved_file.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sondrel-saved-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

std::string Content(int64_t bytes) {
    std::string text;
    const std::string line = "230 POST|Artist|Song|Album|2001|128|4194304|NULL|Artist - Song.mp3|/home/ona/music/|\r\n";
    while (static_cast<int64_t>(text.size()) < bytes) text += line;
    text.resize(static_cast<size_t>(bytes));
    return text;
}

void SavedWhole(benchmark::State& state) {
    const std::string content = Content(state.range(0));
    const std::string path = Folder() + "/saved.dat";
    for (auto _ : state) {
        std::string error;
        if (!SavedFile::Save(path, content, error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void TruncatedInPlace(benchmark::State& state) {
    const std::string content = Content(state.range(0));
    const std::string path = Folder() + "/plain.dat";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write");
            break;
        }
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(SavedWhole)->Arg(200)->Arg(60)->Arg(2400000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TruncatedInPlace)->Arg(200)->Arg(60)->Arg(2400000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
