// The index server as its own process with a community logged in at once:
// every user comes from an address of its own, holds a session and a
// search connection, and shares its list in the client's batches of 50
// files (tag text from the tests' generator of realistic catalogues).
// Reports, as the clients see them: login time, batch intake, search
// latency for a common word, a rare word, two words and everything (limit
// 50), file requests and the lists that show them, a keep-alive line
// answered while all this goes on (the loop's responsiveness), and what
// one user logging out costs, up to the pause of the index renumbering its
// files once many have gone; from /proc, the server's CPU time per search
// and its resident memory.
//
//   many_clients_bench [USERS FILES_PER_USER [IN_FLIGHT]]   default 10000 x 1000, 32
//
// IN_FLIGHT users log in and send their lists at once. The same files are
// measured twice: held by USERS / 10 users (few connections: the idle
// figure) and by USERS users, so the server's time per search shows what
// the connections themselves cost.
//
// Each user takes two descriptors in the server and two in this program:
// the bench raises its descriptor limit (as root with CAP_SYS_RESOURCE, up
// to fs.nr_open) before starting the server, which inherits it; when it
// cannot, it runs as many users as fit and says so. 10,000 users x 1,000
// files take about 2.6 GB at peak in the server. sondrel-indexd runs on
// 127.0.0.203 with the smallest password-hash cost, its log in
// /tmp/indexd-many-*/indexd.log.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench_process.h"
#include "indexd/index/shared_file.h"
#include "keep_alive_monitor.h"
#include "support/generated_catalogue.h"
#include "text/search_fold.h"
#include "user_swarm.h"

namespace {

constexpr const char* kAddress = "127.0.0.203";
constexpr size_t kBatchRows = 50;  // what the client sends at once
constexpr int kSearchesPerKind = 1000, kSearchRounds = 3;
constexpr int kRequests = 200;
using Clock = std::chrono::steady_clock;

std::string PostLine(const SharedFile& f, const std::string& user) {
    auto v = [](const std::string& s) { return s.empty() ? std::string("NULL") : s; };
    return "230 POST|" + std::string(kAddress) + "|" + user + "|" + v(f.artist) + "|" + v(f.song) + "|" + v(f.album) +
           "|" + v(f.year) + "|" + v(f.quality) + "|" + v(f.size) + "|" + v(f.comment) + "|" + f.file + "|/music/|\r\n";
}

// "name (n).ext" for "name.ext", and for a name that is already a copy.
std::string CopyName(const std::string& name, int copy) {
    std::string stem = name, ext;
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        stem = name.substr(0, dot), ext = name.substr(dot);
    if (const size_t open = stem.rfind(" ("); open != std::string::npos && stem.back() == ')') stem.resize(open);
    return stem + " (" + std::to_string(copy) + ")" + ext;
}

std::string SearchLine(const std::string& text, const std::string& own) {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|" + own + "|\n";
}

std::string FirstWord(const std::string& text) {
    const std::string folded = FoldForSearch(text);
    return folded.substr(0, folded.find(' '));
}

enum Phase { kPaused, kLoading, kQuiet, kAsking };

void Measure(size_t users, size_t listsPerUser, size_t filesPerList, size_t inFlight, bool detailed) {
    const size_t lists = users * listsPerUser, files = lists * filesPerList;
    char dir[] = "/tmp/indexd-many-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    const std::string log = std::string(dir) + "/indexd.log";
    // The lists' memory share is an estimate of about 650 bytes a file: room for all.
    const size_t memoryMiB = std::max<size_t>(2048, files * 1000 / 3 * 4 / (1u << 20));
    const pid_t server = StartIndexServer(
        SONDREL_INDEXD_PATH, kAddress,
        {"--db", std::string(dir) + "/indexd.db", "--max-users", std::to_string(users + 16), "--memory",
         std::to_string(memoryMiB), "--idle-limit", "86400", "--http-port", "0", "--password-hash", "minimal",
         // every user registers here, many from one address
         "--registrations", "1000000"},
        log);
    const std::string pid = std::to_string(server);
    std::printf("\n== %zu users x %zu files (%zu files), %zu logging in at a time\n", users,
                listsPerUser * filesPerList, files, inFlight);
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("listening") != std::string::npos || line.find("descriptor limit") != std::string::npos)
                std::printf("   server: %s\n", line.substr(line.find("indexd: ") + 8).c_str());
    }
    const long rssBefore = RssKiB(pid);

    // The same files for either number of users: list i of the generator
    // goes to user i / listsPerUser.
    GeneratedCatalogue::Shape shape{std::min<size_t>(200000, 10000 + files / 20), std::max<size_t>(1000, files / 200),
                                    std::max<size_t>(10000, files / 5)};
    GeneratedCatalogue g(42, shape);
    std::vector<SharedFile> sample;  // one file of every list: two-word searches and requests
    size_t rows = 0, held = 0;
    UserSwarm swarm(kAddress, inFlight);
    Monitor monitor(kAddress, users + 1);
    monitor.phase(kLoading);
    const double cpuBefore = ProcessCpu(server), ownBefore = OwnCpu();
    const auto begin = Clock::now();
    swarm.bringIn(users, [&](size_t u) {
        UserSwarm::Newcomer n{"user" + std::to_string(u), u, {}};
        std::string batch;
        size_t inBatch = 0;
        // Lists of one user that name a file alike: the later one is
        // "... (2).mp3", as a file manager names a copy, so that every
        // file of every list is held.
        std::unordered_set<std::string> names;
        for (size_t l = 0; l < listsPerUser; ++l) {
            std::vector<SharedFile> list = g.distinctFiles(filesPerList);
            for (SharedFile& f : list) {
                for (int copy = 2; !names.insert(f.file).second; ++copy) f.file = CopyName(f.file, copy);
                batch += PostLine(f, n.name);
                if (++inBatch == kBatchRows) n.batches.push_back(ClientBlock(batch)), batch.clear(), inBatch = 0;
            }
            sample.push_back(list[g.pick(list.size())]);
            rows += list.size();
        }
        held += names.size();
        if (inBatch) n.batches.push_back(ClientBlock(batch));
        return n;
    });
    const double loadSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const double serverLoadCpu = ProcessCpu(server) - cpuBefore, ownLoadCpu = OwnCpu() - ownBefore;
    monitor.phase(kPaused);
    const long rssLoaded = RssKiB(pid);
    std::printf("   in: %zu users sent %zu files (%zu held) in %.1f s; server CPU %.1f s, this program %.1f s\n", users,
                rows, held, loadSeconds, serverLoadCpu, ownLoadCpu);
    std::printf("   server resident %.0f MiB (%.0f bytes a file)\n", double(rssLoaded - rssBefore) / 1024.0,
                double(rssLoaded - rssBefore) * 1024.0 / double(held));
    std::printf("   login                %s\n", Shown(Of(swarm.loginMs)).c_str());
    const size_t lastTenth = swarm.loginMs.size() - swarm.loginMs.size() / 10;
    std::printf(
        "   login, last tenth    %s\n",
        Shown(Of(std::vector<double>(swarm.loginMs.begin() + static_cast<long>(lastTenth), swarm.loginMs.end())))
            .c_str());
    std::printf("   batch of %zu          %s\n", kBatchRows, Shown(Of(swarm.batchMs)).c_str());
    std::printf("   whole list           %s\n", Shown(Of(swarm.listMs)).c_str());
    std::printf("   keep-alive meanwhile %s (%zu)\n", Shown(Of(monitor.times(kLoading))).c_str(),
                monitor.times(kLoading).size());

    // All connected, nobody asking: what the loop's own rounds (its once a
    // second look at every connection's time limits) cost.
    monitor.phase(kQuiet);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    monitor.phase(kPaused);
    std::printf("   keep-alive, all quiet %s (%zu)\n", Shown(Of(monitor.times(kQuiet))).c_str(),
                monitor.times(kQuiet).size());

    // Searches and requests, each from a user's own connection; drawn from
    // the generator after the lists, so both runs ask the same.
    std::mt19937_64 who(7);
    auto anyone = [&] { return std::uniform_int_distribution<size_t>(0, swarm.users.size() - 1)(who); };
    const char* const kinds[] = {"common word", "rare word", "two words", "everything"};
    std::vector<std::string> texts[4];
    for (int i = 0; i < kSearchesPerKind; ++i) {
        texts[0].push_back(g.word().size() >= 3 ? g.word() : "love");
        texts[1].push_back(g.rareWord());
        const SharedFile& f = sample[g.pick(sample.size())];
        texts[2].push_back(FirstWord(f.artist) + " " + FirstWord(f.song));
        texts[3].push_back("NONE");
    }
    // The server's time per search is taken with nothing else going on,
    // in three rounds: the best of them, as other work on the machine only
    // ever adds to it.
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<double> ms, cpu;
        size_t bytes = 0;
        for (int round = 0; round < kSearchRounds; ++round) {
            const double cpu0 = ProcessCpu(server);
            for (const std::string& text : texts[kind]) {
                UserSwarm::User& u = swarm.users[anyone()];
                const auto start = Clock::now();
                const WireReply r = u.search.exchange(SearchLine(text, u.name));
                ms.push_back(Ms(Clock::now() - start));
                if (!r.block()) WireSocket::Fail(("search: " + r.line).c_str());
                bytes += r.announced();
            }
            cpu.push_back((ProcessCpu(server) - cpu0) * 1000.0 / kSearchesPerKind);
        }
        std::sort(cpu.begin(), cpu.end());
        std::printf("   %-12s server CPU %.3f ms a search (rounds up to %.3f); latency %s (%.0f bytes of results)\n",
                    kinds[kind], cpu.front(), cpu.back(), Shown(Of(ms)).c_str(), double(bytes) / double(ms.size()));
    }
    std::vector<double> requestMs, uploadMs, downloadMs;
    // The owner each requested name travels from: a name another owner's
    // request holds waits in the lists (one file of a name on the FTP server
    // at a time), so such a pair is not asked.
    std::unordered_map<std::string, std::string> travelling;
    monitor.phase(kAsking);
    for (int i = 0; i < kRequests; ++i) {
        const size_t from = anyone(), to = anyone();
        if (from == to) continue;
        UserSwarm::User& requester = swarm.users[from];
        UserSwarm::User& owner = swarm.users[to];
        // Users are listed as their logins end, not in the order they came:
        // the owner's lists are found by its name ("user" and its number).
        const SharedFile& f = sample[std::stoul(owner.name.substr(4)) * listsPerUser];
        if (travelling.emplace(f.file, owner.name).first->second != owner.name) continue;
        auto start = Clock::now();
        std::string said = requester.session
                               .exchange("230 REQUEST|INSERT|" + requester.name + "|" + owner.name + "|" + f.file +
                                         "|" + f.size + "|" + kAddress + "|\n")
                               .content();
        requestMs.push_back(Ms(Clock::now() - start));
        if (said.rfind("REQUEST OK", 0) != 0) WireSocket::Fail(("request: " + said).c_str());
        start = Clock::now();
        said = owner.session.exchange("230 UPLOADLIST\n").content();
        uploadMs.push_back(Ms(Clock::now() - start));
        if (said.find(f.file) == std::string::npos)
            WireSocket::Fail(("the upload list lacks the request for " + f.file + ": " + said.substr(0, 300)).c_str());
        start = Clock::now();
        requester.session.exchange("230 DOWNLOADLIST\n");
        downloadMs.push_back(Ms(Clock::now() - start));
    }
    std::printf("   request              %s\n", Shown(Of(requestMs)).c_str());
    std::printf("   owner's upload list  %s\n", Shown(Of(uploadMs)).c_str());
    std::printf("   download list        %s\n", Shown(Of(downloadMs)).c_str());
    std::printf("   keep-alive meanwhile %s\n", Shown(Of(monitor.times(kAsking))).c_str());
    monitor.phase(kPaused);

    if (detailed) {
        // Users leave one at a time; after each, a keep-alive line from
        // another client waits for the server to have dropped its files.
        // Once a good share of all files is gone the index renumbers the
        // rest, and that logout's keep-alive shows the pause.
        IndexWireClient pinger(kAddress, 1500, static_cast<long>(users + 2));
        pinger.line();
        pinger.send("230 USERDATA pinger:p@example.org:pw:Vilnius:1\n");
        if (pinger.answer().rfind("USER OK", 0) != 0) std::abort();
        auto ping = [&] {
            const auto start = Clock::now();
            pinger.send("250 VERSION\n");
            if (pinger.line() != "203 011") std::abort();
            return Ms(Clock::now() - start);
        };
        std::vector<double> quiet, leaving;
        for (int i = 0; i < 200; ++i) quiet.push_back(ping());
        const size_t leave = swarm.users.size() / 2;
        const double cpu0 = ProcessCpu(server);
        const auto start = Clock::now();
        for (size_t i = 0; i < leave; ++i) {
            swarm.users.back().session.close();
            swarm.users.back().search.close();
            swarm.users.pop_back();
            leaving.push_back(ping());
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ProcessCpu(server) - cpu0;
        const auto slowest = std::max_element(leaving.begin(), leaving.end());
        std::printf("   keep-alive, quiet    %s\n", Shown(Of(quiet)).c_str());
        std::printf("   after each of %zu logouts %s; the slowest after logout %zu\n", leave,
                    Shown(Of(leaving)).c_str(), size_t(slowest - leaving.begin()) + 1);
        std::printf("   logouts took %.1f s, server CPU %.3f ms a logout; resident now %.0f MiB\n", seconds,
                    cpu * 1000.0 / double(leave), double(RssKiB(pid)) / 1024.0);
    }
    std::printf("   server peak resident %.0f MiB\n", double(RssKiB(pid, "VmHWM:")) / 1024.0);
    size_t notTaken = 0;
    {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("not taken") != std::string::npos || line.find("over the") != std::string::npos) ++notTaken;
    }
    if (notTaken) std::printf("   %zu batches were not taken whole (see %s)\n", notTaken, log.c_str());
    std::fflush(stdout);
    swarm.users.clear();
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    size_t users = argc > 2 ? std::stoul(argv[1]) : 10000;
    const size_t files = argc > 2 ? std::stoul(argv[2]) : 1000;
    const size_t inFlight = argc > 3 ? std::stoul(argv[3]) : 32;
    ::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    users = FitDescriptors(users);
    Measure(users / 10, 10, files, inFlight, false);  // few connections: the idle figure
    Measure(users, 1, files, inFlight, true);         // many
}
