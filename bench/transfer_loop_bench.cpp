// Fifty downloads at once through TMyDownloadPool, in this process, from a
// pyftpdlib server on loopback: their throughput and CPU time, and the
// longest gap between the ticks of a 10 ms timer meanwhile (how responsive
// the event loop stays while every transfer is busy).
//
//   transfer_loop_bench [--benchmark_filter=...]
//   SONDREL_TRANSFER_BENCH_MIB=1024 (the fifty files together, default 1024)
//   SONDREL_TRANSFER_BENCH_TRACE=1 (each tick gap over 50 ms, with how many
//   downloads were connected and done at that moment)
//
// The engine uses the FTP port 1510, so the server listens there on a
// loopback address of the bench's own. What a user waits for on one file,
// beside curl, is measured by transfer_bench.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "bench/bench_process.h"
#include "platform/dialogs.h"
#include "profile/person.h"
#include "transfers/download_pool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
const std::string kAddress = "127.0.0.78";
constexpr int kMany = 50;

struct Setup {
    std::string folder, root;
    pid_t server = -1;
    int64_t manySize = 0;
};
Setup setup;

class QuietDialogs : public TDialogs {
public:
    void showMessage(const std::string& text, const std::string&, TMsgIcon) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    void editProfile(TPersonForm&) override {}
    void configure(TConfigForm&) override {}
    void chooseServer(TServerListForm&) override {}
    void showAbout() override {}
    bool chooseFolder(const std::string&, std::string&) override { return false; }
};

bool StartServer() {
    return StartFtpServer(kAddress, "1510", setup.root, setup.server) == "1510";
}

// The program's main window model in the bench's program folder.
struct Program {
    QuietDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    Program() {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        for (QTimer* t : {&form->ConnectTimer, &form->BannerRefresh, &form->Mp3RefreshTimer,
                          &form->Mp3ReceiveRetryTimer, &form->ButtonTimer, &form->SendMp3Request})
            t->stop();
        form->person->name = "bench";
    }
};
Program* program = nullptr;

// Runs the event loop until `done`, at most `seconds`.
bool RunUntil(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

struct Measured {
    double wall = 0, cpu = 0, serverCpu = 0;
};

void Report(benchmark::State& state, const Measured& total, int64_t bytesPerIteration) {
    const double bytes = static_cast<double>(bytesPerIteration) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["cpu_s_per_GiB"] = total.cpu / (bytes / kGiB);
    state.counters["server_cpu_s_per_GiB"] = total.serverCpu / (bytes / kGiB);
    state.counters["MiB_per_s_wall"] = bytes / (1024.0 * 1024.0) / total.wall;
}

// One measured stretch of the event loop.
template <class Start>
void Measure(benchmark::State& state, Measured& total, Start start) {
    const double cpu0 = OwnCpu(), server0 = ProcessCpu(setup.server);
    const auto t0 = Clock::now();
    start();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    total.wall += wall;
    total.cpu += OwnCpu() - cpu0;
    total.serverCpu += ProcessCpu(setup.server) - server0;
    state.SetIterationTime(wall);
}

// 50 downloads started together; a 10 ms timer measures how long the event
// loop goes without serving it.
void BM_FiftyDownloadsAtOnce(benchmark::State& state) {
    TMainForm& form = *program->form;
    Measured total;
    double longestGapMs = 0, meanGapMs = 0;
    int64_t gaps = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMany; ++i) {
            const std::string name = "many" + std::to_string(i) + ".bin";
            fs::remove(form.Path("Downloaded/" + name));
            fs::remove(form.Path("Downloaded/Temp/" + name));
            form.downloadPool->AddDownload(kAddress, name, std::to_string(setup.manySize), "owner");
        }
        QTimer tick;
        tick.setInterval(10);
        QElapsedTimer since;
        since.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double gap = static_cast<double>(since.nsecsElapsed()) / 1e6;
            since.restart();
            longestGapMs = std::max(longestGapMs, gap);
            if (std::getenv("SONDREL_TRANSFER_BENCH_TRACE") && gap > 50) {
                int running = 0, done = 0;
                for (const TListItem& item : form.downloadListView.Items()) {
                    running += item.subItem(7) == "Connected";
                    done += item.subItem(7) == "Done";
                }
                std::fprintf(stderr, "gap %.1f ms: %d connected, %d done\n", gap, running, done);
            }
            meanGapMs += gap;
            ++gaps;
        });
        tick.start();
        Measure(state, total, [&] {
            RunUntil(
                [&] {
                    for (const TListItem& item : form.downloadListView.Items())
                        if (item.subItem(7) != "Done") return false;
                    return true;
                },
                600);
        });
        tick.stop();
        int done = 0;
        for (const TListItem& item : form.downloadListView.Items()) done += item.subItem(7) == "Done";
        if (done != kMany) state.SkipWithError("not all downloads finished");
        form.SpeedButton1Click();
        form.requestQueue.clear();
        RunUntil([] { return false; }, 0);
    }
    Report(state, total, setup.manySize * kMany);
    state.counters["longest_tick_gap_ms"] = longestGapMs;
    state.counters["mean_tick_gap_ms"] = gaps ? meanGapMs / static_cast<double>(gaps) : 0;
}

BENCHMARK(BM_FiftyDownloadsAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const char* mib = std::getenv("SONDREL_TRANSFER_BENCH_MIB");
    setup.manySize = static_cast<int64_t>(mib ? std::atoll(mib) : 1024) * 1024 * 1024 / kMany;
    char pattern[] = "/tmp/sondrel-transfer-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    setup.folder = pattern;
    setup.root = setup.folder + "/server";
    for (const char* sub : {"/server", "/Temp", "/Downloaded/Temp"}) fs::create_directories(setup.folder + sub);
    MakeRandomFile(setup.root + "/many.src", setup.manySize);
    for (int i = 0; i < kMany; ++i)
        fs::create_hard_link(setup.root + "/many.src", setup.root + "/many" + std::to_string(i) + ".bin");
    if (!StartServer()) {
        std::fprintf(stderr, "the FTP server did not start on %s:1510\n", kAddress.c_str());
        return 1;
    }
    if (chdir(setup.folder.c_str()) != 0) return 1;  // the program folder is the current directory
    {
        Program p;
        program = &p;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        program = nullptr;
    }
    kill(setup.server, SIGTERM);
    waitpid(setup.server, nullptr, 0);
    fs::remove_all(setup.folder);
    return 0;
}
