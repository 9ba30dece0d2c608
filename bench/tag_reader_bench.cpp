// Files per second for reading both tags of a file, against the floor of a
// loop that opens each file and reads the same bytes (the first 512, the last
// 128) without looking at them.
// Also what the scan does per found file (both tags, the trace and the
// choice of the row) against the floor of its unavoidable work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/id3v1.h"
#include "library/id3v2.h"
#include "library/mp3_row.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kFiles = 2000;

std::string Frame(const std::string& id, const std::string& text) {
    const size_t size = text.size() + 1;
    return id + "\0\0"s + char(size >> 8) + char(size & 0xff) + "\0\0\0"s + text;
}

std::string TaggedFile(int n) {
    const std::string number = std::to_string(n);
    std::string file = "ID3\x03\0\0\0\0\x10\0"s + Frame("TPE1", "Bench Artist " + number) +
                       Frame("TIT2", "Bench Song " + number) + Frame("TALB", "Bench Album") + Frame("TYER", "2001") +
                       Frame("COMM", "eng\0A remark"s);
    file.resize(1024, '\0');
    for (int i = 0; i < 8; ++i) file += "\xFF\xFB\x90\x64"s + std::string(413, '\0');
    std::string v1 = "TAG"s + std::string(125, '\0');
    v1.replace(3, 11, "Bench Song ");
    v1.replace(33, 13, "Bench Artist ");
    return file + v1;
}

// A folder of tagged files, made once and the current directory meanwhile
// (the trace file goes there).
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "sondrel-tagbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        previous_ = fs::current_path();
        for (int i = 0; i < kFiles; ++i) {
            names_.push_back("Bench Artist " + std::to_string(i) + " - Bench Song.mp3");
            paths_.push_back(folder_ + "/" + names_.back());
            std::ofstream(paths_.back(), std::ios::binary) << TaggedFile(i);
        }
        fs::current_path(folder_);
    }
    ~BenchFolder() {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    const std::vector<std::string>& paths() const { return paths_; }
    const std::vector<std::string>& names() const { return names_; }
    std::string folder() const { return folder_ + "/"; }
    // Keeps the trace file from growing over the whole run.
    void ResetTrace() const { fs::remove(folder_ + "/id3v2.txt"); }

private:
    std::string folder_;
    fs::path previous_;
    std::vector<std::string> paths_;
    std::vector<std::string> names_;
};

const BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

void BM_PlainOpenAndRead(benchmark::State& state) {
    const auto& paths = Folder().paths();
    unsigned char head[512];
    unsigned char tail[128];
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(::read(fd, head, sizeof head));
            const off_t size = ::lseek(fd, 0, SEEK_END);
            benchmark::DoNotOptimize(::pread(fd, tail, sizeof tail, size - 128));
            ::close(fd);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_PlainOpenAndRead)->Unit(benchmark::kMillisecond);

void BM_ReadBothTags(benchmark::State& state) {
    const auto& paths = Folder().paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            ID3v1 v1;
            v1.Read(path);
            ID3v2 v2;
            v2.Read(path);
            benchmark::DoNotOptimize(v1.title.size() + v2.title.size());
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_ReadBothTags)->Unit(benchmark::kMillisecond);

void BM_ReadId3v1(benchmark::State& state) {
    const auto& paths = Folder().paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            ID3v1 v1;
            v1.Read(path);
            benchmark::DoNotOptimize(v1.title.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_ReadId3v1)->Unit(benchmark::kMillisecond);

void BM_ReadId3v2(benchmark::State& state) {
    const auto& paths = Folder().paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            ID3v2 v2;
            v2.Read(path);
            benchmark::DoNotOptimize(v2.title.size());
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_ReadId3v2)->Unit(benchmark::kMillisecond);

// The trace as one append per read against one open of the file per line
// (eight lines for a tagged file): what batching a read's lines saves.
void BM_TraceLinePerOpen(benchmark::State& state) {
    const auto& paths = Folder().paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            ID3v2::Id3v2Log("opening file");
            ID3v2::Id3v2Log(path);
            ID3v2::Id3v2Log("opened file");
            for (int i = 0; i < 5; ++i) ID3v2::Id3v2Log("looking for tags");
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_TraceLinePerOpen)->Unit(benchmark::kMillisecond);

void BM_TraceOneAppendPerRead(benchmark::State& state) {
    const auto& paths = Folder().paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            std::string lines = "opening file\n" + path + "\nopened file\n";
            for (int i = 0; i < 5; ++i) lines += "looking for tags\n";
            lines.pop_back();
            ID3v2::Id3v2Log(lines);
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_TraceOneAppendPerRead)->Unit(benchmark::kMillisecond);

// What the ID3v2 reader does to the file itself, without the trace and the
// frame searches: the exclusive open, the size, one read of the head.
void BM_ExclusiveOpenAndReadHead(benchmark::State& state) {
    const auto& paths = Folder().paths();
    unsigned char head[ID3v2::kHeadSize];
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = OpenExclusive(path);
            benchmark::DoNotOptimize(FileSizeOf(fd));
            benchmark::DoNotOptimize(::read(fd, head, sizeof head));
            CloseExclusive(fd);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_ExclusiveOpenAndReadHead)->Unit(benchmark::kMillisecond);

// What the scan does for each found file: both tags, the trace and the row.
void BM_DescribeMp3File(benchmark::State& state) {
    const auto& names = Folder().names();
    const std::string folder = Folder().folder();
    std::vector<std::string> lines;
    for (auto _ : state) {
        for (const std::string& name : names) {
            lines.clear();
            benchmark::DoNotOptimize(DescribeMp3File(name, folder, lines));
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_DescribeMp3File)->Unit(benchmark::kMillisecond);

// The floor of the above: one exclusive open, the size, both blocks, and one
// append of the trace.
void BM_ExclusiveOpenReadBothAndTrace(benchmark::State& state) {
    const auto& paths = Folder().paths();
    unsigned char head[ID3v2::kHeadSize];
    unsigned char tail[ID3v1::kReadSize];
    for (auto _ : state) {
        for (const std::string& path : paths) {
            const int fd = OpenExclusive(path);
            const std::int64_t size = FileSizeOf(fd);
            benchmark::DoNotOptimize(::pread(fd, head, sizeof head, 0));
            benchmark::DoNotOptimize(::pread(fd, tail, sizeof tail, size - ID3v1::kTagSize));
            std::string lines = "opening file\n" + path + "\nopened file\n";
            for (int i = 0; i < 4; ++i) lines += "looking for tags\n";
            lines += "looking for tags";
            ID3v2::Id3v2Log(lines);
            CloseExclusive(fd);
        }
        state.PauseTiming();
        Folder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_ExclusiveOpenReadBothAndTrace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
