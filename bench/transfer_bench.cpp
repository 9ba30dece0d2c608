// What a user waits for when one big file moves, beside curl in the same run.
//
// The whole client runs as a user runs it: `sondrel --headless` in a program
// folder of its own, logging in to the project's scripted index server (in
// this process), with a pyftpdlib server on loopback holding the files.
// - Download: the index server's download list at login names the file; the
//   time runs from the file's first byte in Downloaded/Temp (in its partial
//   file's folder there) until it stands in Downloaded/. Against `curl -o` from the same server into the same file
//   system, from its first byte until it closes the file.
// - Upload: the index server's upload list names a shared file; the time runs
//   from its first byte on the FTP server until the server closes it whole.
//   Against `curl -T` (active mode, as the client's upload engine) the same way.
// Client and curl alternate (the first of each pair alternates too), and
// every run starts after the file system has written back the previous one.
// Printed: each pair, the median speed ratio client/curl (above 1: the client
// is faster), and the CPU seconds per GiB of each side and of the server.
//
//   transfer_bench [--pairs N] [--mib N] [--download] [--upload] [--keep]
//     --pairs   alternating pairs per direction (default 5, at least 1)
//     --mib     size of the file in MiB (default 512)
//     --download / --upload   only that direction (default both)
//     --keep    leave the bench folder (logs of every client run) in place
//   TMPDIR      where the bench folder goes (default /tmp); every file of the
//               run, client's and curl's, is on that one file system.
//
// The client needs the index server's fixed ports and the FTP port 1510, so
// everything listens on a loopback address of the bench's own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "support/scripted_index_server.h"
#include "support/web_server.h"
#include "transfers/partial_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr double kMiB = 1024.0 * 1024.0;
const std::string kAddress = "127.0.0.79";
const std::string kDownName = "down.mp3";        // on the FTP server, fetched by both
const std::string kUpName = "bench-upload.mp3";  // "artist-song": shared without a tag
const std::string kCurlUpName = "curl-up.mp3";
const std::string kOwner = "owner";    // of the downloaded file
constexpr int kFirstByteSeconds = 90;  // start-up, the 10 s connect delay, the 20 s upload-list refresh
constexpr int kTransferSeconds = 600;

struct Options {
    int pairs = 5;
    int64_t size = 512LL * 1024 * 1024;
    bool download = true, upload = true, keep = false;
};

struct Paths {
    // The downloading client's program folder and its empty music folder;
    // the uploading client's, which shares `share`.
    std::string folder, ftpRoot, client, noMusic, uploader, share, curlOut, www;
};

// CPU seconds (user and system, every thread) a live process has used, from
// the scheduler's nanosecond counters; -1 when it is gone.
double TaskCpu(pid_t pid) {
    std::error_code ec;
    double total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::FILE* f = std::fopen((task.path() / "schedstat").c_str(), "r");
        if (!f) continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1) {
            total += static_cast<double>(ns) / 1e9;
            any = true;
        }
        std::fclose(f);
    }
    return any ? total : -1;
}

// Whether two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    if (size == 0) return true;
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = false;
    if (fa >= 0 && fb >= 0) {
        void* ma = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fa, 0);
        void* mb = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fb, 0);
        if (ma != MAP_FAILED && mb != MAP_FAILED) same = std::memcmp(ma, mb, size) == 0;
        if (ma != MAP_FAILED) ::munmap(ma, size);
        if (mb != MAP_FAILED) ::munmap(mb, size);
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

// Writes back everything dirty on the bench's file system, so that a run does
// not pay for the one before it.
void SettleDisk(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// A program started with extra environment, its standard input a pipe and
// its standard output and error in a file.
struct Child {
    pid_t pid = -1;
    int input = -1;

    static Child Start(const std::vector<std::string>& args, const std::string& folder,
                       const std::map<std::string, std::string>& env, const std::string& log) {
        Child child;
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return child;
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (out >= 0) {
            posix_spawn_file_actions_adddup2(&actions, out, 1);
            posix_spawn_file_actions_adddup2(&actions, out, 2);
        }
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) envText.push_back(entry);
        }
        for (const auto& [key, value] : env) envText.push_back(key + "=" + value);
        std::vector<char*> argv, envp;
        std::vector<std::string> argsCopy = args;
        for (auto& a : argsCopy) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        if (out >= 0) ::close(out);
        if (child.pid > 0)
            child.input = in[1];
        else
            ::close(in[1]);
        return child;
    }

    // Waits for the end (at most `seconds`, then kills it); its CPU seconds.
    double Reap(int seconds) {
        if (input >= 0) ::close(input);
        input = -1;
        double cpu = -1;
        if (pid <= 0) return cpu;
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        rusage usage{};
        for (;;) {
            const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
            if (done == pid) break;
            if (Clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::wait4(pid, &status, 0, &usage);
                break;
            }
            ::usleep(10000);
        }
        pid = -1;
        cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        return cpu;
    }

    // Waits for the end, however long it takes; the moment it was seen, and
    // the CPU seconds the program used in `cpu`.
    std::optional<Clock::time_point> Wait(double& cpu) {
        if (pid <= 0) return std::nullopt;
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
        const auto now = Clock::now();
        pid = -1;
        cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return now;
    }

    void Say(const std::string& line) {
        if (input < 0) return;
        [[maybe_unused]] const ssize_t n = ::write(input, line.data(), line.size());
    }
};

// File events in a few folders, with the time each was seen.
class FileEvents {
public:
    FileEvents() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FileEvents() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // Every watched event costs the writer time in the kernel: a folder being
    // written is watched for writes only until the first one.
    int Watch(const std::string& folder, uint32_t mask) { return ::inotify_add_watch(fd_, folder.c_str(), mask); }
    void Unwatch(int watch) { ::inotify_rm_watch(fd_, watch); }

    // Waits for an event on `name` in the folder of `watch` with a bit of
    // `mask`; the moment it was read, or nothing after `seconds`.
    std::optional<Clock::time_point> WaitFor(int watch, const std::string& name, uint32_t mask, int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000))) <= 0) continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            const auto now = Clock::now();
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->wd == watch && (e->mask & mask) && e->len && name == e->name) return now;
            }
        }
    }

private:
    int fd_;
};

// One measured transfer: wall seconds and CPU seconds from the first byte to
// the end, of the side that moved it and of the FTP server.
struct Run {
    bool ok = false;
    double wall = 0, cpu = 0, serverCpu = 0;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class Bench {
public:
    Bench(const Options& options, const Paths& paths, pid_t ftpServer, ScriptedIndexServer& index,
          const std::string& serverIndexUrl)
        : o_(options), p_(paths), ftpServer_(ftpServer), index_(index), serverIndexUrl_(serverIndexUrl) {}

    bool Downloads() {
        return Alternate(
            "download", "curl -o", [this] { return ClientDownload(); }, [this] { return CurlDownload(); });
    }

    bool Uploads() {
        index_.configure([](ScriptedIndexServer::Script& s) {
            s.downloadList = std::string();
            s.uploadList = std::string();
        });
        uploader_ = StartClient(p_.uploader, p_.share, "upload-client.log");
        const bool ok = uploader_.pid > 0 &&
                        Alternate(
                            "upload", "curl -T", [this] { return ClientUpload(); }, [this] { return CurlUpload(); });
        uploader_.Say("quit\n");
        uploader_.Reap(10);
        return ok;
    }

private:
    std::string Url(const std::string& name) const { return "ftp://" + kAddress + ":1510/" + name; }

    Child StartClient(const std::string& folder, const std::string& music, const std::string& log) {
        return Child::Start({std::string(SONDREL_BINARY_DIR) + "/sondrel", "--headless"}, folder,
                            {{"SONDREL_SERVER_INDEX_URL", serverIndexUrl_},
                             {"SONDREL_SERVER", kAddress},
                             {"SONDREL_DRIVES", "C=" + music}},
                            p_.folder + "/" + log);
    }

    // Times one transfer from an event that marks its first byte (a write to
    // `firstName` in the folder of `firstWatch`, which is then no longer
    // watched) to the moment `waitEnd` returns. `atFirstByte` runs at the
    // first and returns the CPU seconds the moving side has used so far (kept
    // in `cpu`, for the caller to subtract from its count at the end).
    using EndWaiter = std::function<std::optional<Clock::time_point>()>;
    Run Time(FileEvents& events, int firstWatch, const std::string& firstName,
             const std::function<double()>& atFirstByte, const EndWaiter& waitEnd) {
        Run run;
        const auto t0 = events.WaitFor(firstWatch, firstName, IN_MODIFY, kFirstByteSeconds);
        if (!t0) return run;
        run.cpu = atFirstByte();
        const double server0 = ProcessCpu(ftpServer_);
        events.Unwatch(firstWatch);
        const auto t1 = waitEnd();
        if (!t1) return run;
        run.serverCpu = ProcessCpu(ftpServer_) - server0;
        run.wall = std::chrono::duration<double>(*t1 - *t0).count();
        run.ok = run.cpu >= 0;
        return run;
    }

    // The end of an upload: the FTP server closes the stored file. Its folder
    // is watched for that alone (each watched event costs the writer time).
    EndWaiter ServerClosed(const std::string& name) {
        return [this, name] {
            FileEvents closes;
            const int watch = closes.Watch(p_.ftpRoot, IN_CLOSE_WRITE);
            return closes.WaitFor(watch, name, IN_CLOSE_WRITE, kTransferSeconds);
        };
    }

    // Removes what the last run left, lets the disk write back, and watches
    // `folder` for the first write of the next run.
    int Fresh(FileEvents& events, const std::vector<std::string>& leftovers, const std::string& folder) {
        for (const std::string& file : leftovers) fs::remove(file);
        SettleDisk(p_.folder);
        return events.Watch(folder, IN_MODIFY);
    }

    Run ClientDownload() {
        // The partial file's own folder under Downloaded/Temp, made beforehand to be watched.
        const std::string partials = p_.client + "/Downloaded/Temp/" + PartialFolderName(kOwner, o_.size);
        const std::string finished = p_.client + "/Downloaded/" + kDownName;
        fs::create_directories(partials);
        FileEvents events;
        const int temp = Fresh(events, {partials + "/" + kDownName, finished}, partials);
        const int done = events.Watch(p_.client + "/Downloaded", IN_MOVED_TO | IN_CREATE);
        const std::string size = std::to_string(o_.size);
        index_.configure([&](ScriptedIndexServer::Script& s) {
            s.downloadList = kAddress + ":" + kDownName + ":" + size + ":" + kOwner + "\r\n";
        });
        Child client = StartClient(p_.client, p_.noMusic, "download-client-" + std::to_string(++clientRuns_) + ".log");
        if (client.pid <= 0) return {};
        const pid_t pid = client.pid;
        Run run = Time(
            events, temp, kDownName, [pid] { return TaskCpu(pid); },
            [&] { return events.WaitFor(done, kDownName, IN_MOVED_TO | IN_CREATE, kTransferSeconds); });
        run.cpu = TaskCpu(pid) - run.cpu;
        client.Say("quit\n");
        client.Reap(10);
        run.ok = run.ok && SameContent(finished, p_.ftpRoot + "/" + kDownName);
        return run;
    }

    Run CurlDownload() {
        const std::string out = p_.curlOut + "/" + kDownName;
        FileEvents events;
        const int watch = Fresh(events, {out}, p_.curlOut);
        Child curl = StartCurl({"--ftp-pasv", "-o", out, Url(kDownName)});
        if (curl.pid <= 0) return {};
        const pid_t pid = curl.pid;
        double cpu = 0;
        // It is done when it has closed the file and ended.
        Run run = Time(
            events, watch, kDownName, [pid] { return TaskCpu(pid); }, [&] { return curl.Wait(cpu); });
        return FinishCurl(curl, run, cpu, out, p_.ftpRoot + "/" + kDownName);
    }

    Run ClientUpload() {
        const std::string stored = p_.ftpRoot + "/" + kUpName;
        FileEvents events;
        const int watch = Fresh(events, {stored}, p_.ftpRoot);
        // Listed until it starts: the next refresh (every 20 s) brings it.
        const std::string line = kAddress + ":" + kUpName + ":" + std::to_string(o_.size) + ":asker\r\n";
        index_.configure([&](ScriptedIndexServer::Script& s) { s.uploadList = line; });
        const pid_t pid = uploader_.pid;
        const auto unlist = [this] {
            index_.configure([](ScriptedIndexServer::Script& s) { s.uploadList = std::string(); });
        };
        Run run = Time(
            events, watch, kUpName,
            [&] {
                unlist();  // no second upload after this one
                return TaskCpu(pid);
            },
            ServerClosed(kUpName));
        run.cpu = TaskCpu(pid) - run.cpu;
        unlist();
        run.ok = run.ok && SameContent(stored, p_.share + "/" + kUpName);
        return run;
    }

    Run CurlUpload() {
        const std::string stored = p_.ftpRoot + "/" + kCurlUpName;
        FileEvents events;
        const int watch = Fresh(events, {stored}, p_.ftpRoot);
        Child curl = StartCurl({"--ftp-port", "-", "--disable-eprt", "-T", p_.share + "/" + kUpName, Url(kCurlUpName)});
        if (curl.pid <= 0) return {};
        const pid_t pid = curl.pid;
        Run run = Time(
            events, watch, kCurlUpName, [pid] { return TaskCpu(pid); }, ServerClosed(kCurlUpName));
        double cpu = 0;
        curl.Wait(cpu);
        return FinishCurl(curl, run, cpu, stored, p_.share + "/" + kUpName);
    }

    Child StartCurl(std::vector<std::string> args) {
        args.insert(args.begin(), {"curl", "-s", "-S", "--max-time", std::to_string(kTransferSeconds)});
        return Child::Start(args, "", {}, p_.folder + "/curl.log");
    }

    // curl's CPU at the end is what it had used when it exited (`total`).
    Run FinishCurl(Child& curl, Run run, double total, const std::string& result, const std::string& original) {
        curl.Reap(1);
        run.cpu = total - run.cpu;
        run.ok = run.ok && SameContent(result, original);
        return run;
    }

    bool Alternate(const char* what, const char* other, const std::function<Run()>& client,
                   const std::function<Run()>& curl) {
        std::printf("\n%s of %.0f MiB, %d alternating pairs (client = sondrel --headless, other = %s)\n", what,
                    static_cast<double>(o_.size) / kMiB, o_.pairs, other);
        std::printf("%-5s %12s %12s %8s %14s %14s\n", "pair", "client MiB/s", "curl MiB/s", "ratio", "client CPU s",
                    "curl CPU s");
        std::vector<double> ratios, clientSpeed, curlSpeed, clientCpu, curlCpu, serverClient, serverCurl;
        const double mib = static_cast<double>(o_.size) / kMiB, gib = static_cast<double>(o_.size) / kGiB;
        for (int i = 0; i < o_.pairs; ++i) {
            Run a, b;
            if (i % 2 == 0) {
                a = client();
                b = curl();
            } else {
                b = curl();
                a = client();
            }
            if (!a.ok || !b.ok) {
                std::printf("pair %d failed: %s\n", i + 1, !a.ok ? "the client's transfer" : "curl's transfer");
                return false;
            }
            ratios.push_back(b.wall / a.wall);
            clientSpeed.push_back(mib / a.wall);
            curlSpeed.push_back(mib / b.wall);
            clientCpu.push_back(a.cpu / gib);
            curlCpu.push_back(b.cpu / gib);
            serverClient.push_back(a.serverCpu / gib);
            serverCurl.push_back(b.serverCpu / gib);
            std::printf("%-5d %12.0f %12.0f %8.2f %14.3f %14.3f\n", i + 1, mib / a.wall, mib / b.wall, b.wall / a.wall,
                        a.cpu, b.cpu);
            std::fflush(stdout);
        }
        std::printf("%s median ratio client/curl: %.2f (client %.0f MiB/s, curl %.0f MiB/s)\n", what, Median(ratios),
                    Median(clientSpeed), Median(curlSpeed));
        std::printf(
            "%s median CPU s per GiB: client %.3f, curl %.3f; FTP server %.3f beside the client, %.3f "
            "beside curl\n",
            what, Median(clientCpu), Median(curlCpu), Median(serverClient), Median(serverCurl));
        std::fflush(stdout);
        return true;
    }

    Options o_;
    Paths p_;
    pid_t ftpServer_;
    ScriptedIndexServer& index_;
    std::string serverIndexUrl_;
    Child uploader_;
    int clientRuns_ = 0;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    bool onlyDown = false, onlyUp = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--pairs" || a == "--mib") && i + 1 < argc) {
            const long long v = std::atoll(argv[++i]);
            if (v < 1) return false;
            if (a == "--pairs")
                o.pairs = static_cast<int>(v);
            else
                o.size = v * 1024 * 1024;
        } else if (a == "--download") {
            onlyDown = true;
        } else if (a == "--upload") {
            onlyUp = true;
        } else if (a == "--keep") {
            o.keep = true;
        } else {
            return false;
        }
    }
    if (onlyDown || onlyUp) {
        o.download = onlyDown;
        o.upload = onlyUp;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: transfer_bench [--pairs N] [--mib N] [--download] [--upload] [--keep]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sondrel-transfer-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return 1;
    Paths paths;
    paths.folder = pattern;
    paths.ftpRoot = paths.folder + "/ftp";
    paths.client = paths.folder + "/client";
    paths.noMusic = paths.folder + "/no-music";
    paths.uploader = paths.folder + "/uploader";
    paths.share = paths.folder + "/share";
    paths.curlOut = paths.folder + "/curl";
    paths.www = paths.folder + "/www";
    for (const std::string& sub : {paths.ftpRoot, paths.noMusic, paths.share, paths.curlOut, paths.www + "/pelkor"})
        fs::create_directories(sub);
    for (const std::string& program : {paths.client, paths.uploader}) {
        fs::create_directories(program + "/Temp");
        fs::create_directories(program + "/Downloaded/Temp");
        std::FILE* f = std::fopen((program + "/Temp/person.txt").c_str(), "w");
        std::fputs("bench\n\n\nVilnius\n1\n", f);
        std::fclose(f);
    }
    {
        std::FILE* f = std::fopen((paths.www + "/pelkor/servlist.txt").c_str(), "w");
        std::fprintf(f, "Bench\nLoopback\n%s\n", kAddress.c_str());
        std::fclose(f);
    }
    MakeRandomFile(paths.ftpRoot + "/" + kDownName, options.size);
    MakeRandomFile(paths.share + "/" + kUpName, options.size);
    std::printf("bench folder %s (%s)\n", paths.folder.c_str(),
                options.keep ? "kept" : "removed at the end; --keep leaves it");

    int status = 1;
    pid_t ftp = -1;
    {
        ScriptedIndexServer index(kAddress, true);
        WebServer web(kAddress, paths.www);
        if (!index.listening() || !web.running()) {
            std::fprintf(stderr, "the index server or the web server did not start on %s\n", kAddress.c_str());
        } else if (StartFtpServer(kAddress, "1510", paths.ftpRoot, ftp) != "1510") {
            std::fprintf(stderr, "the FTP server did not start on %s:1510\n", kAddress.c_str());
        } else {
            Bench bench(options, paths, ftp, index, web.url("/pelkor/servlist.txt"));
            const bool down = !options.download || bench.Downloads();
            const bool up = !options.upload || bench.Uploads();
            status = down && up ? 0 : 1;
            if (status) std::printf("see the logs in %s\n", paths.folder.c_str());
        }
        if (ftp > 0) {
            ::kill(ftp, SIGTERM);
            ::waitpid(ftp, nullptr, 0);
        }
    }
    if (!options.keep && status == 0) fs::remove_all(paths.folder);
    return status;
}
