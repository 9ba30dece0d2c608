// Throughput of TFtpClient against curl, on the same pyftpdlib server in the
// same run: a download (RETR, passive) and an upload (STOR, active, as the
// engines use them) of one big file over loopback. Counters: bytes per second
// (wall clock), CPU seconds per GiB of this process (TFtpClient) or of the
// curl child, and CPU seconds per GiB of the server, which may itself be the
// bottleneck.
//
//   ftp_client_bench [--benchmark_filter=...]
//   SONDREL_FTP_BENCH_MIB=1024 (size of the file, default 1024)
//   SONDREL_FTP_BENCH_TRACE=1 (the conversation on standard error, with times)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "net/ftp_client.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
const std::string kAddress = "127.0.0.77";

struct Setup {
    std::string folder, root, port;
    pid_t server = -1;
    int64_t size = 0;
};
Setup setup;

bool StartServer() {
    setup.port = StartFtpServer(kAddress, "0", setup.root, setup.server);
    return !setup.port.empty();
}

// What the engines do with each progress event, roughly: a few texts for the row.
struct ProgressWork {
    int64_t events = 0;
    std::string text;
    void operator()(int64_t count) {
        ++events;
        text = std::to_string(count / 1024) + " KB";
        text += std::to_string(count * 100 / std::max<int64_t>(setup.size, 1));
    }
};

struct Measured {
    double wall = 0, cpu = 0, serverCpu = 0;
};

void Report(benchmark::State& state, const Measured& total) {
    const double bytes = static_cast<double>(setup.size) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["cpu_s_per_GiB"] = total.cpu / (bytes / kGiB);
    state.counters["server_cpu_s_per_GiB"] = total.serverCpu / (bytes / kGiB);
    state.counters["MiB_per_s_wall"] = bytes / (1024.0 * 1024.0) / total.wall;
}

TFtpClient* NewClient(ProgressWork& work) {
    auto* client = new TFtpClient;
    client->HostName = kAddress;
    client->Port = setup.port;
    client->UserName = "anonymous";
    client->PassWord = "wisp";
    client->OnProgress = [&work](TFtpClient*, int64_t count, bool&) { work(count); };
    if (std::getenv("SONDREL_FTP_BENCH_TRACE")) {  // each command and reply, timed
        static auto t0 = Clock::now();
        client->OnDisplay = [](TFtpClient*, const std::string& line) {
            std::fprintf(stderr, "%8.1f ms %s\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                         line.c_str());
        };
    }
    return client;
}

void BM_TFtpClientGet(benchmark::State& state) {
    ProgressWork work;
    std::unique_ptr<TFtpClient> client(NewClient(work));
    client->HostFileName = "big.bin";
    client->LocalFileName = setup.folder + "/got-ours.bin";
    client->Passive = true;
    Measured total;
    for (auto _ : state) {
        fs::remove(client->LocalFileName);  // a fresh get, no restart
        const double cpu0 = OwnCpu(), server0 = ProcessCpu(setup.server);
        const auto t0 = Clock::now();
        const bool ok = client->RestartGet();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        total.wall += wall;
        total.cpu += OwnCpu() - cpu0;
        total.serverCpu += ProcessCpu(setup.server) - server0;
        state.SetIterationTime(wall);
        if (!ok || static_cast<int64_t>(fs::file_size(client->LocalFileName)) != setup.size)
            state.SkipWithError(("get failed: " + client->ErrorMessage()).c_str());
    }
    Report(state, total);
    state.counters["progress_events"] = static_cast<double>(work.events) / static_cast<double>(state.iterations());
}

void BM_TFtpClientPut(benchmark::State& state) {
    ProgressWork work;
    std::unique_ptr<TFtpClient> client(NewClient(work));
    client->HostFileName = "put-ours.bin";
    client->LocalFileName = setup.root + "/big.bin";
    Measured total;
    for (auto _ : state) {
        fs::remove(setup.root + "/put-ours.bin");  // as for curl: the server's truncation is not ours to time
        const double cpu0 = OwnCpu(), server0 = ProcessCpu(setup.server);
        const auto t0 = Clock::now();
        const bool ok = client->RestartPut();
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        total.wall += wall;
        total.cpu += OwnCpu() - cpu0;
        total.serverCpu += ProcessCpu(setup.server) - server0;
        state.SetIterationTime(wall);
        if (!ok || static_cast<int64_t>(fs::file_size(setup.root + "/put-ours.bin")) != setup.size)
            state.SkipWithError(("put failed: " + client->ErrorMessage()).c_str());
    }
    Report(state, total);
    state.counters["progress_events"] = static_cast<double>(work.events) / static_cast<double>(state.iterations());
}

void RunCurl(benchmark::State& state, const std::vector<std::string>& args, const std::string& check) {
    Measured total;
    for (auto _ : state) {
        fs::remove(check);
        const double server0 = ProcessCpu(setup.server);
        const ChildRun run = RunChild(args);
        total.wall += run.wall;
        total.cpu += run.cpu;
        total.serverCpu += ProcessCpu(setup.server) - server0;
        state.SetIterationTime(run.wall);
        std::error_code ec;
        if (!run.ok || static_cast<int64_t>(fs::file_size(check, ec)) != setup.size) state.SkipWithError("curl failed");
    }
    Report(state, total);
}

void BM_CurlGet(benchmark::State& state) {
    const std::string out = setup.folder + "/got-curl.bin";
    RunCurl(state, {"curl", "-s", "-S", "--ftp-pasv", "-o", out, "ftp://" + kAddress + ":" + setup.port + "/big.bin"},
            out);
}

void BM_CurlPut(benchmark::State& state) {
    // Active mode with PORT, as TFtpClient's put.
    RunCurl(state,
            {"curl", "-s", "-S", "--ftp-port", "-", "--disable-eprt", "-T", setup.root + "/big.bin",
             "ftp://" + kAddress + ":" + setup.port + "/put-curl.bin"},
            setup.root + "/put-curl.bin");
}

BENCHMARK(BM_TFtpClientGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TFtpClientPut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlPut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const char* mib = std::getenv("SONDREL_FTP_BENCH_MIB");
    setup.size = static_cast<int64_t>(mib ? std::atoll(mib) : 1024) * 1024 * 1024;
    char pattern[] = "/tmp/sondrel-ftp-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    setup.folder = pattern;
    setup.root = setup.folder + "/server";
    fs::create_directories(setup.root);
    MakeRandomFile(setup.root + "/big.bin", setup.size);
    if (!StartServer()) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(setup.server, SIGTERM);
    waitpid(setup.server, nullptr, 0);
    fs::remove_all(setup.folder);
    return 0;
}
