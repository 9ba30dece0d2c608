// The shared-file list at 100,000 rows: loading the archive, inserting rows
// in sorted place, and a scan of a tree of 10,000 directories holding
// 100,000 files, with its peak memory and the longest time it held the event
// loop.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/application.h"
#include "app/main_form.h"
#include "platform/dialogs.h"
#include "profile/person.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 100000;

class NoDialogs : public TDialogs {
public:
    void showMessage(const std::string&, const std::string&, TMsgIcon) override {}
    void editProfile(TPersonForm&) override {}
    void configure(TConfigForm&) override {}
    void chooseServer(TServerListForm&) override {}
    void showAbout() override {}
    bool chooseFolder(const std::string&, std::string&) override { return false; }
};

// A program folder of its own for each benchmark, removed afterwards.
struct BenchFolder {
    std::string path;
    std::string previous = fs::current_path().string();
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "sondrel-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        fs::create_directories(path + "/Temp");
        std::ofstream(path + "/Temp/person.txt") << "Bench\nb@example.lt\nx\nVilnius\n1\n";
        fs::current_path(path);
    }
    ~BenchFolder() {
        fs::current_path(previous);
        fs::remove_all(path);
    }
};

struct BenchForm {
    NoDialogs dialogs;
    TMainForm form{dialogs};
    BenchForm() {
        form.FormCreate();
        for (QTimer* t : {&form.ConnectTimer, &form.BannerRefresh, &form.Mp3RefreshTimer, &form.Mp3ReceiveRetryTimer,
                          &form.ButtonTimer, &form.SendMp3Request})
            t->stop();
    }
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentRssKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TListItem MakeRow(int n, std::mt19937& random) {
    char artist[32], song[32], file[80];
    std::snprintf(artist, sizeof artist, "Artist %05u", static_cast<unsigned>(random() % 20000));
    std::snprintf(song, sizeof song, "Song %06d", n);
    std::snprintf(file, sizeof file, "%s - %s.mp3", artist, song);
    TListItem item;
    item.subItems = {song,
                     "Some Album",
                     "2001",
                     "128",
                     std::to_string(3000000 + random() % 5000000),
                     "a comment",
                     file,
                     "/srv/music/Collection/Some Folder/"};
    item.caption = artist;
    return item;
}

void BM_ArchiveLoad(benchmark::State& state) {
    BenchFolder folder;
    BenchForm bench;
    TMainForm& form = bench.form;
    std::mt19937 random(7);
    for (int i = 0; i < kRows; ++i) form.InsertMp3Row(MakeRow(i, random));
    if (state.range(0)) {  // lines in no particular order
        std::vector<TListItem> rows(form.MyMp3Files.Items().begin(), form.MyMp3Files.Items().end());
        std::shuffle(rows.begin(), rows.end(), random);
        form.MyMp3Files.Clear();
        for (auto& row : rows) form.MyMp3Files.Add(std::move(row));
    }
    form.SaveMp3Archive();
    form.MyMp3Files.Clear();
    const long before = CurrentRssKb();
    for (auto _ : state) {
        form.MyMp3Files.Clear();
        form.Mp3RefreshTimerTimer();
    }
    state.counters["rows"] = form.MyMp3Files.Count();
    state.counters["rss_growth_MB"] = (CurrentRssKb() - before) / 1024.0;
    state.counters["archive_MB"] = fs::file_size(folder.path + "/Temp/mymp3.dat") / 1048576.0;
}
BENCHMARK(BM_ArchiveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// What AddMp3File does to the list: 100,000 rows in random artist order, each
// put at its sorted place.
void BM_SortedInsertion(benchmark::State& state) {
    BenchFolder folder;
    BenchForm bench;
    std::mt19937 random(11);
    std::vector<TListItem> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back(MakeRow(i, random));
    for (auto _ : state) {
        state.PauseTiming();
        bench.form.MyMp3Files.Clear();
        std::vector<TListItem> copy = rows;
        state.ResumeTiming();
        for (auto& row : copy) bench.form.InsertMp3Row(std::move(row));
    }
    state.counters["rows"] = bench.form.MyMp3Files.Count();
}
BENCHMARK(BM_SortedInsertion)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100 directories of 99 directories each: 10,000 directories; ten files in
// each directory below the top: 100,000 files, each with an ID3v1 tag.
std::string MakeTree(const std::string& root) {
    std::string tag(128, '\0');
    std::memcpy(tag.data(), "TAG", 3);
    int n = 0;
    auto files = [&](const std::string& dir) {
        for (int f = 0; f < 10; ++f, ++n) {
            char title[32], artist[32];
            std::snprintf(title, sizeof title, "Song %06d", n);
            std::snprintf(artist, sizeof artist, "Artist %05d", (n * 7919) % 20000);
            std::string bytes = std::string(200, '\xFF') + tag;
            std::memcpy(bytes.data() + 200 + 3, title, std::strlen(title));
            std::memcpy(bytes.data() + 200 + 33, artist, std::strlen(artist));
            std::ofstream(dir + "/" + artist + " - " + title + ".mp3", std::ios::binary) << bytes;
        }
    };
    for (int a = 0; a < 100; ++a) {
        const std::string top = root + "/Dir " + std::to_string(a);
        fs::create_directories(top);
        files(top);
        for (int b = 0; b < 99; ++b) {
            const std::string leaf = top + "/Sub " + std::to_string(b);
            fs::create_directory(leaf);
            files(leaf);
        }
    }
    return root;
}

void BM_ScanTree(benchmark::State& state) {
    BenchFolder folder;
    const std::string tree = MakeTree(folder.path + "/tree");
    setenv("SONDREL_DRIVES", ("C=" + tree).c_str(), 1);
    BenchForm bench;
    TMainForm& form = bench.form;

    // A fast ticking timer: the longest gap between its ticks is the longest
    // time anything held the event loop.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });

    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        sinceTick.start();
        probe.start();
        form.SearchMyMp3ButtonClick();
        while (!form.SearchMyMp3Button.Enabled())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        probe.stop();
        state.SetIterationTime(wall.elapsed() / 1000.0);
    }
    unsetenv("SONDREL_DRIVES");
    state.counters["rows"] = form.MyMp3Files.Count();
    state.counters["peak_rss_MB"] = PeakRssKb() / 1024.0;
    state.counters["longest_loop_hold_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_ScanTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    TApplication<QCoreApplication> app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
