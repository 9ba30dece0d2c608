// Files per second for reading both tags of a file, against the floor of a
// loop that opens each file and reads the same bytes (the first 512, the last
// 128) without looking at them.
// Also what the scan does per found file (both tags, the trace and the
// choice of the row) against the floor of its unavoidable work.
// The full reader (SONDREL_TAGS=full) on the same files and on files as
// today's taggers write them (ID3v2.4, UTF-8, a picture before the texts),
// beside mutagen (python3-mutagen, one process over all files, as a user runs
// it) and, when built with libtag1-dev, TagLib.
// SONDREL_TAG_FIXTURES=DIR (a folder that make_full_reader_fixtures.py made)
// first prints, file by file, which fields the full reader and TagLib read
// as mutagen does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/full_id3v2.h"
#include "library/id3v1.h"
#include "library/id3v2.h"
#include "library/mp3_row.h"
#include "platform/files.h"

#ifdef SONDREL_HAVE_TAGLIB
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr int kFiles = 5000;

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

std::string SyncSafe(size_t n) {
    return {char(n >> 21 & 0x7f), char(n >> 14 & 0x7f), char(n >> 7 & 0x7f), char(n & 0x7f)};
}

std::string Frame24(const std::string& id, const std::string& body) {
    return id + SyncSafe(body.size()) + "\0\0"s + body;
}

// As eyeD3 writes by default: ID3v2.4 in UTF-8, a 16 kB cover first, some
// padding, then the sound (CBR 128 with LAME's Info frame left out).
std::string ModernFile(int n) {
    const std::string number = std::to_string(n);
    const std::string frames = Frame24("APIC", "\0image/jpeg\0\x03\0"s + std::string(16 * 1024, '\x5a')) +
                               Frame24("TIT2", "\x03\xc5\xa0viesa " + number) +
                               Frame24("TPE1",
                                       "\x03\xc5\xbd"
                                       "alvarinis " +
                                           number) +
                               Frame24("TALB",
                                       "\x03"
                                       "Bench Album") +
                               Frame24("TDRC",
                                       "\x03"
                                       "2004") +
                               Frame24("COMM",
                                       "\x03"
                                       "eng\0A remark"s);
    std::string file = "ID3\x04\0\0"s + SyncSafe(frames.size() + 1024) + frames + std::string(1024, '\0');
    for (int i = 0; i < 8; ++i) file += "\xFF\xFB\x90\x64"s + std::string(413, '\0');
    return file;
}

// A folder of tagged files, made once and the current directory meanwhile
// (the trace file goes there).
class BenchFolder {
public:
    explicit BenchFolder(const std::function<std::string(int)>& make = TaggedFile) {
        std::string pattern = (fs::temp_directory_path() / "sondrel-tagbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        previous_ = fs::current_path();
        for (int i = 0; i < kFiles; ++i) {
            names_.push_back("Bench Artist " + std::to_string(i) + " - Bench Song.mp3");
            paths_.push_back(folder_ + "/" + names_.back());
            std::ofstream(paths_.back(), std::ios::binary) << make(i);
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

const BenchFolder& ModernFolder() {
    static BenchFolder folder(ModernFile);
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

// The full reader alone: the tag, the bit rate, no trace.
void FullReaderOver(benchmark::State& state, const BenchFolder& folder) {
    const auto& paths = folder.paths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            FullId3v2 v2;
            v2.Read(path);
            benchmark::DoNotOptimize(v2.title.size() + v2.bitRate.value_or(0));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
void BM_FullReader(benchmark::State& state) {
    FullReaderOver(state, Folder());
}
BENCHMARK(BM_FullReader)->Unit(benchmark::kMillisecond);
void BM_FullReaderModernFiles(benchmark::State& state) {
    FullReaderOver(state, ModernFolder());
}
BENCHMARK(BM_FullReaderModernFiles)->Unit(benchmark::kMillisecond);

// What the scan does per file with SONDREL_TAGS=full: ID3v1, the full
// reader, the row.
void DescribeFullOver(benchmark::State& state, const BenchFolder& folder) {
    setenv("SONDREL_TAGS", "full", 1);
    const auto& names = folder.names();
    const std::string at = folder.folder();
    std::vector<std::string> lines;
    for (auto _ : state) {
        for (const std::string& name : names) {
            lines.clear();
            benchmark::DoNotOptimize(DescribeMp3File(name, at, lines));
        }
    }
    unsetenv("SONDREL_TAGS");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
void BM_DescribeMp3FileFull(benchmark::State& state) {
    DescribeFullOver(state, Folder());
}
BENCHMARK(BM_DescribeMp3FileFull)->Unit(benchmark::kMillisecond);
void BM_DescribeMp3FileFullModernFiles(benchmark::State& state) {
    DescribeFullOver(state, ModernFolder());
}
BENCHMARK(BM_DescribeMp3FileFullModernFiles)->Unit(benchmark::kMillisecond);

// The faithful reader's scan step on the modern files, for comparison.
void BM_DescribeMp3FileModernFiles(benchmark::State& state) {
    const auto& names = ModernFolder().names();
    const std::string at = ModernFolder().folder();
    std::vector<std::string> lines;
    for (auto _ : state) {
        for (const std::string& name : names) {
            lines.clear();
            benchmark::DoNotOptimize(DescribeMp3File(name, at, lines));
        }
        state.PauseTiming();
        ModernFolder().ResetTrace();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_DescribeMp3FileModernFiles)->Unit(benchmark::kMillisecond);

// mutagen as a user runs it: one python3 process that reads the tag and the
// audio information of every file (its start, some 40 ms, included).
void MutagenOver(benchmark::State& state, const BenchFolder& folder) {
    const std::string list =
        folder.folder() + "../" + fs::path(folder.folder()).parent_path().filename().string() + ".paths";
    {
        std::ofstream out(list);
        for (const std::string& path : folder.paths()) out << path << "\n";
    }
    const std::string command =
        "/usr/bin/python3 -c 'import sys\nfrom mutagen.mp3 import MP3\nn=0\n"
        "for p in open(sys.argv[1]).read().split(\"\\n\"):\n"
        "    if p:\n        m=MP3(p); t=m.tags; n+=len(str(t.get(\"TIT2\"))) + m.info.bitrate\n' '" +
        list + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("python3-mutagen is not installed");
            break;
        }
    }
    fs::remove(list);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(folder.paths().size()));
}
void BM_Mutagen(benchmark::State& state) {
    MutagenOver(state, Folder());
}
BENCHMARK(BM_Mutagen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_MutagenModernFiles(benchmark::State& state) {
    MutagenOver(state, ModernFolder());
}
BENCHMARK(BM_MutagenModernFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

#ifdef SONDREL_HAVE_TAGLIB
struct TagLibReading {
    std::string title, artist, album, year, comment;
    int bitRate = 0;
};

// TagLib's ID3v2 tag through its plain interface, and its bit rate.
TagLibReading ReadWithTagLib(const std::string& path) {
    TagLibReading r;
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.hasID3v2Tag()) {
        const TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        r.title = tag->title().to8Bit(true);
        r.artist = tag->artist().to8Bit(true);
        r.album = tag->album().to8Bit(true);
        r.year = tag->year() ? std::to_string(tag->year()) : "";
        r.comment = tag->comment().to8Bit(true);
    }
    if (file.audioProperties()) r.bitRate = file.audioProperties()->bitrate();
    return r;
}

void TagLibOver(benchmark::State& state, const BenchFolder& folder) {
    const auto& paths = folder.paths();
    for (auto _ : state) {
        for (const std::string& path : paths) benchmark::DoNotOptimize(ReadWithTagLib(path).bitRate);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
void BM_TagLib(benchmark::State& state) {
    TagLibOver(state, Folder());
}
BENCHMARK(BM_TagLib)->Unit(benchmark::kMillisecond);
void BM_TagLibModernFiles(benchmark::State& state) {
    TagLibOver(state, ModernFolder());
}
BENCHMARK(BM_TagLibModernFiles)->Unit(benchmark::kMillisecond);
#endif

// Field by field, which reader reads the fixtures as mutagen does.
void CompareOnFixtures(const std::string& dir) {
    std::ifstream tsv(dir + "/mutagen.tsv");
    int files = 0, fullAgrees = 0, tagLibAgrees = 0, fields = 0;
    for (std::string line; std::getline(tsv, line);) {
        std::vector<std::string> m;
        std::stringstream in(line);
        for (std::string f; std::getline(in, f, '\t');) m.push_back(f);
        if (m.size() != 7) continue;
        ++files;
        const std::string path = dir + "/" + m[0];
        const std::string rate = std::to_string((std::stol(m[6]) + 999) / 1000);
        FullId3v2 full;
        full.Read(path);
        const std::vector<std::string> ours = {full.title, full.artist,  full.album,
                                               full.year,  full.comment, std::to_string(full.bitRate.value_or(0))};
        std::vector<std::string> theirs(6, "(not built)");
#ifdef SONDREL_HAVE_TAGLIB
        const TagLibReading t = ReadWithTagLib(path);
        theirs = {t.title, t.artist, t.album, t.year, t.comment, std::to_string(t.bitRate)};
#endif
        const std::vector<std::string> expected = {m[1], m[2], m[3], m[4], m[5], rate};
        static const char* const kNames[] = {"title", "artist", "album", "year", "comment", "kbit/s"};
        for (size_t i = 0; i < expected.size(); ++i) {
            ++fields;
            fullAgrees += ours[i] == expected[i];
            tagLibAgrees += theirs[i] == expected[i];
            if (ours[i] != expected[i] || theirs[i] != expected[i])
                std::printf("%s %s: mutagen \"%s\", full reader \"%s\", TagLib \"%s\"\n", m[0].c_str(), kNames[i],
                            expected[i].c_str(), ours[i].c_str(), theirs[i].c_str());
        }
    }
    std::printf("%d files, %d fields: the full reader reads %d as mutagen does, TagLib %d\n\n", files, fields,
                fullAgrees, tagLibAgrees);
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("SONDREL_TAG_FIXTURES")) CompareOnFixtures(dir);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
