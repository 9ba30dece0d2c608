// Whole processes, as a user runs them: `sondrel-tool pack` and `unpack`
// from a file on standard input to a file on standard output, beside the
// published LZRW1 C code (lzrw1_reference, built with -O2) doing the same,
// on 64 MiB of English-like text and 64 MiB of random bytes. The two run in
// alternating pairs (who goes first alternates too); the bench prints the
// median wall time of each and the median of the pairs' ratios ours/reference,
// and checks that both write the same bytes.
//
//   codec_process_bench            (7 pairs per case)
//   SONDREL_CODEC_BENCH_PAIRS=15   SONDREL_CODEC_BENCH_MIB=64
//   SONDREL_CODEC_BENCH_DIR=/dev/shm (where the files go; default a temp folder)
//   SONDREL_CODEC_BENCH_OUT=null   (timed runs write to /dev/null: the codec
//                                   and the reading without the file system's writes)
//   SONDREL_CODEC_BENCH_TOOL=path  (another sondrel-tool, e.g. an older build)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec_sample.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using codec_sample::EnglishLike;
using codec_sample::RandomBytes;

void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs args with standard input from `in` and standard output to `out`
// (truncated first); wall seconds, or a negative number when it failed.
double Run(const std::vector<std::string>& args, const fs::path& in, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? wall : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

size_t EnvNumber(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v && std::atol(v) > 0 ? static_cast<size_t>(std::atol(v)) : fallback;
}

struct Case {
    std::string name;
    fs::path input;           // what both read
    std::string expected;     // what both must write
    std::string tool, codec;  // sondrel-tool's command, the reference's letter
    size_t unpackedBytes;     // for MB/s
};

bool Measure(const Case& c, const fs::path& dir, size_t pairs) {
    const fs::path oursOut = dir / "ours.out", refOut = dir / "reference.out";
    const char* tool = std::getenv("SONDREL_CODEC_BENCH_TOOL");
    const std::vector<std::string> ours = {tool ? tool : SONDREL_TOOL_PATH, c.tool};
    const std::vector<std::string> reference = {LZRW1_REFERENCE_PATH, c.codec};
    // A first run of each warms the caches and checks the output.
    if (Run(ours, c.input, oursOut) < 0 || Run(reference, c.input, refOut) < 0) {
        std::printf("%-14s a run failed\n", c.name.c_str());
        return false;
    }
    if (ReadFile(oursOut) != c.expected || ReadFile(refOut) != c.expected) {
        std::printf("%-14s outputs differ from the expected bytes\n", c.name.c_str());
        return false;
    }
    const char* sink = std::getenv("SONDREL_CODEC_BENCH_OUT");
    const bool toNull = sink && std::string(sink) == "null";
    const fs::path oursTimed = toNull ? fs::path("/dev/null") : oursOut;
    const fs::path refTimed = toNull ? fs::path("/dev/null") : refOut;
    std::vector<double> oursWall, refWall, ratios;
    for (size_t i = 0; i < pairs; ++i) {
        double o, r;
        if (i % 2 == 0) {
            o = Run(ours, c.input, oursTimed);
            r = Run(reference, c.input, refTimed);
        } else {
            r = Run(reference, c.input, refTimed);
            o = Run(ours, c.input, oursTimed);
        }
        if (o < 0 || r < 0) {
            std::printf("%-14s a run failed\n", c.name.c_str());
            return false;
        }
        oursWall.push_back(o);
        refWall.push_back(r);
        ratios.push_back(o / r);
    }
    const double mib = static_cast<double>(c.unpackedBytes) / (1 << 20);
    const double o = Median(oursWall), r = Median(refWall);
    std::printf("%-14s ours %7.1f ms (%6.0f MiB/s)  reference %7.1f ms (%6.0f MiB/s)  ratio ours/reference %.2f\n",
                c.name.c_str(), o * 1e3, mib / o, r * 1e3, mib / r, Median(ratios));
    return true;
}

}  // namespace

int main() {
    const size_t pairs = EnvNumber("SONDREL_CODEC_BENCH_PAIRS", 7);
    const size_t size = EnvNumber("SONDREL_CODEC_BENCH_MIB", 64) << 20;
    const char* base = std::getenv("SONDREL_CODEC_BENCH_DIR");
    const fs::path dir =
        fs::path(base ? base : fs::temp_directory_path().c_str()) / ("sondrel-codec-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    // Each packs with the reference first; our packer must give the same bytes.
    bool ok = true;
    std::printf("%zu pairs, %zu MiB, files in %s\n", pairs, size >> 20, dir.c_str());
    for (const auto& [kind, content] :
         {std::pair{std::string("text"), EnglishLike(size)}, std::pair{std::string("random"), RandomBytes(size)}}) {
        const fs::path plain = dir / (kind + ".plain"), packed = dir / (kind + ".packed");
        WriteFile(plain, content);
        if (Run({LZRW1_REFERENCE_PATH, "c"}, plain, packed) < 0) return 1;
        const std::string packedBytes = ReadFile(packed);
        ok &= Measure({"pack " + kind, plain, packedBytes, "pack", "c", content.size()}, dir, pairs);
        ok &= Measure({"unpack " + kind, packed, content, "unpack", "d", content.size()}, dir, pairs);
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
