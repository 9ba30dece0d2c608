// A network of three index servers over one PostgreSQL, against one server
// alone with its SQLite file, as clients see them:
//   - searches: the same users and files on one server and spread over
//     three, the same searches asked; the answer time's median and p99;
//   - a take-over across front ends: from the new login's line to the old
//     session's "404" line;
//   - a request made on one front end until the owner's upload list on
//     another holds it;
//   - a login storm: every user logs in at once (a "402 Server is busy"
//     comes back after a second), on one server and spread over three;
//   - a front end killed with SIGKILL: until no search answer names its
//     users, and until the server index no longer lists it;
//   - PostgreSQL stopped at once (pg_ctl -m immediate) and started again
//     under requests and keep-alives: committed requests lost, sessions cut.
//
//   cluster_bench [USERS_PER_FRONT_END [FILES_PER_USER [STORM_USERS]]]   default 1000 1000 9000 (0: no storm)
//
// The servers run as programs (sondrel-indexd) on 127.0.0.211 to .214,
// their logs in /tmp/cluster-bench-*/; PostgreSQL is the bench's own, on a
// Unix socket in a temporary folder.

#include <signal.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "index_wire_client.h"
#include "indexd/store/postgres_store.h"
#include "indexd/store/store.h"
#include "support/postgres_server.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const kFrontEnds[] = {"127.0.0.211", "127.0.0.212", "127.0.0.213"};
const char* const kAlone = "127.0.0.214";

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%-58s n=%zu  median %.2f ms  p99 %.2f ms  max %.2f ms\n", what, ms.size(), Percentile(ms, 0.5),
                Percentile(ms, 0.99), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()));
    std::fflush(stdout);
}

// A blocking client that gives up instead of aborting: the bench counts
// what breaks.
class Client {
public:
    Client(const char* address, int port, long from) : fd_(ConnectTo(address, port, from)) {
        timeval t{20, 0};
        if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0 && !broken_; }
    void send(const std::string& bytes) {
        for (size_t sent = 0; ok() && sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) broken_ = true;
            sent += n > 0 ? static_cast<size_t>(n) : 0;
        }
    }
    std::optional<WireReply> reply() {
        while (ok()) {
            if (std::optional<WireReply> r = replies_.next()) return r;
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                broken_ = true;
                break;
            }
            replies_.append(chunk, static_cast<size_t>(n));
        }
        return std::nullopt;
    }
    // A block's content, or the line that came instead ("(gone)" when nothing did).
    std::string answer() {
        std::optional<WireReply> r = reply();
        if (!r) return "(gone)";
        return r->block() ? r->content() : r->line;
    }
    std::string logIn(const std::string& name) {
        std::optional<WireReply> greeting = reply();
        if (!greeting || greeting->line.rfind("201", 0) != 0) return "(no greeting)";
        send("230 USERDATA " + name + ":" + name + "@example.org:pw:Vilnius:1\n");
        return answer();
    }

private:
    int fd_;
    bool broken_ = false;
    WireReplyReader replies_;
};

struct Server {
    pid_t pid = -1;
    std::string address;
};

Server Start(const std::string& folder, const std::string& address, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {SONDREL_INDEXD_PATH,
                                     "--address",
                                     address,
                                     "--ftp",
                                     "ftp.example",
                                     "--max-users",
                                     "20000",
                                     "--per-host",
                                     "64",
                                     "--memory",
                                     "16384",
                                     "--password-hash",
                                     "minimal",
                                     "--password-threads",
                                     "2",
                                     "--name",
                                     "Bench " + address};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string log = folder + "/indexd-" + address + ".log";
    FILE* f = std::fopen(log.c_str(), "w");
    Server s{Spawn(args, -1, fileno(f)), address};
    std::fclose(f);
    for (int i = 0; i < 600; ++i) {
        Client probe(address.c_str(), 1501, -1);
        if (probe.ok() && probe.reply()) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "cluster_bench: %s did not start (see %s)\n", address.c_str(), log.c_str());
    std::exit(1);
}

void Stop(Server& s, int sig = SIGTERM) {
    if (s.pid <= 0) return;
    ::kill(s.pid, sig);
    int status;
    ::waitpid(s.pid, &status, 0);
    s.pid = -1;
}

std::string Word(size_t i) {
    static const char* const kWords[] = {"love",  "night", "road", "rain", "fire", "dream", "heart", "sun",
                                         "river", "stone", "wind", "song", "blue", "gold",  "home",  "light"};
    return kWords[i % 16];
}

// The files of user u: artist, song and file name from a small vocabulary,
// so that searches find many.
std::string Batch(const std::string& user, size_t u, size_t from, size_t count) {
    std::string content;
    for (size_t f = from; f < from + count; ++f) {
        const size_t k = u * 7919 + f * 104729;
        content += "230 POST|ftp.example|" + user + "|Artist " + Word(k) + " " + std::to_string(k % 500) + "|" +
                   Word(k / 16) + " " + Word(k / 256) + " " + std::to_string(f) + "|Album " + Word(k / 7) +
                   "|2001|192|4000000|NULL|" + user + "-" + std::to_string(f) + ".mp3|/music/|\r\n";
    }
    return content;
}

// Users logged in and sharing, kept for the rest of the phase.
struct Crowd {
    std::vector<std::unique_ptr<Client>> sessions;
};

void Share(Crowd& crowd, const std::vector<std::string>& addresses, size_t users, size_t files, size_t firstSource) {
    std::mutex m;
    std::atomic<size_t> next{0};
    const size_t total = users * addresses.size();
    crowd.sessions.resize(crowd.sessions.size() + total);
    const size_t base = crowd.sessions.size() - total;
    std::vector<std::thread> workers;
    for (int t = 0; t < 16; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < total;) {
                const std::string& address = addresses[i % addresses.size()];
                const std::string name = "user" + std::to_string(i);
                auto c = std::make_unique<Client>(address.c_str(), 1500, static_cast<long>(firstSource + i));
                std::string in;
                while ((in = c->logIn(name)) != "USER OK") {
                    if (in != "402 Server is busy") {
                        std::fprintf(stderr, "cluster_bench: login of %s on %s: %s\n", name.c_str(), address.c_str(),
                                     in.c_str());
                        std::exit(1);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    c = std::make_unique<Client>(address.c_str(), 1500, static_cast<long>(firstSource + i));
                }
                for (size_t from = 0; from < files; from += 200) {
                    c->send(ClientBlock(Batch(name, i, from, std::min<size_t>(200, files - from))));
                    if (c->answer() != "DATA OK") {
                        std::fprintf(stderr, "cluster_bench: a batch of %s was refused\n", name.c_str());
                        std::exit(1);
                    }
                }
                std::lock_guard<std::mutex> lock(m);
                crowd.sessions[base + i] = std::move(c);
            }
        });
    for (auto& w : workers) w.join();
}

std::string Query(size_t i, const std::string& count = "50") {
    return "230 SEARCH|" + Word(i) + " " + Word(i / 16 + 3) + "|NONE|NONE|NONE|NONE|NONE|" + count + "|NONE|asker|\n";
}

// One after another, each from the next of 100 addresses: one address's
// searches are held to their share of the server's time, which is not what
// is measured here.
std::vector<double> Searches(const char* address, size_t n, long source) {
    std::vector<std::unique_ptr<Client>> from;
    for (long k = 0; k < 100; ++k) from.push_back(std::make_unique<Client>(address, 1600, source + k));
    std::vector<double> ms;
    for (size_t i = 0; i < n; ++i) {
        Client& s = *from[i % from.size()];
        const auto t0 = Clock::now();
        s.send(Query(i, i % 4 == 0 ? "200" : "50"));
        std::optional<WireReply> r = s.reply();
        if (!r || !r->block()) {
            std::fprintf(stderr, "cluster_bench: a search got no answer\n");
            std::exit(1);
        }
        ms.push_back(Ms(Clock::now() - t0));
    }
    return ms;
}

std::string ServerIndex(const char* address) {
    Client web(address, 8080, -1);
    web.send("GET /pelkor/servlist.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string all;
    // The server closes after its answer.
    for (;;) {
        std::optional<WireReply> r = web.reply();
        if (!r) break;
        all += r->line + "\n";
    }
    return all;
}

double Storm(const std::vector<std::string>& addresses, size_t users, size_t firstSource, size_t& putOff) {
    std::atomic<size_t> next{0}, busy{0};
    const auto t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < 256; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < users;) {
                const std::string& address = addresses[i % addresses.size()];
                for (;;) {
                    Client c(address.c_str(), 1500, static_cast<long>(firstSource + i));
                    const std::string in = c.logIn("storm" + std::to_string(i));
                    if (in == "USER OK") break;
                    ++busy;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                }
            }
        });
    for (auto& w : workers) w.join();
    putOff = busy;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The storm's users, their passwords hashed at the server's default cost
// (a check costs what the stored hash says).
void Register(Store& store, const std::string& prefix, size_t users) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, "pw", 2, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        std::exit(1);
    for (size_t u = 0; u < users; ++u)
        store.addUser({prefix + std::to_string(u), "u@example.org", hash, "Vilnius", "1"});
}

}  // namespace

int main(int argc, char** argv) {
    const size_t users = argc > 1 ? std::stoul(argv[1]) : 1000;
    const size_t files = argc > 2 ? std::stoul(argv[2]) : 1000;
    const size_t stormUsers = argc > 3 ? std::stoul(argv[3]) : 9000;
    std::signal(SIGPIPE, SIG_IGN);
    if (sodium_init() < 0) return 1;
    char pattern[] = "/tmp/cluster-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    PostgresServer pg;
    if (!pg.running()) {
        std::fprintf(stderr, "cluster_bench: %s\n", pg.error().c_str());
        return 1;
    }
    std::printf("cluster_bench: %zu users x %zu files per front end, 3 front ends; storm of %zu; logs in %s\n", users,
                files, stormUsers, folder.c_str());
    const size_t searches = 2000;

    // One server alone with every user.
    std::vector<double> aloneMs;
    double aloneStorm = 0;
    size_t alonePutOff = 0;
    {
        {
            std::string error;
            auto store = Store::Open(folder + "/alone.db", error);
            if (!store) return 1;
            Register(*store, "storm", stormUsers);
        }
        Server alone = Start(folder, kAlone, {"--db", folder + "/alone.db"});
        Crowd crowd;
        const auto t0 = Clock::now();
        Share(crowd, {kAlone}, users * 3, files, 0);
        std::printf("one server: %zu users sharing %zu files each in %.1f s\n", users * 3, files,
                    std::chrono::duration<double>(Clock::now() - t0).count());
        aloneMs = Searches(kAlone, searches, 60000);
        Report("search, one server", aloneMs);
        crowd.sessions.clear();
        if (stormUsers > 0) aloneStorm = Storm({kAlone}, stormUsers, 20000, alonePutOff);
        if (stormUsers > 0)
            std::printf("login storm of %zu, one server: all in after %.2f s (%zu put off)\n", stormUsers, aloneStorm,
                        alonePutOff);
        Stop(alone);
    }

    std::vector<Server> network;
    const std::vector<std::string> addresses(std::begin(kFrontEnds), std::end(kFrontEnds));
    {
        std::string error;
        if (!PostgresStore::Prepare(pg.conninfo(), error)) {
            std::fprintf(stderr, "cluster_bench: %s\n", error.c_str());
            return 1;
        }
        PostgresStore store(pg.conninfo());
        Register(store, "storm", stormUsers);
    }
    for (const std::string& a : addresses) network.push_back(Start(folder, a, {"--cluster", pg.conninfo()}));
    // Linked once each lists all three.
    for (int i = 0; i < 400; ++i) {
        bool all = true;
        for (const std::string& a : addresses)
            all = all && ServerIndex(a.c_str()).find("Bench 127.0.0.213") != std::string::npos &&
                  ServerIndex(a.c_str()).find("Bench 127.0.0.211") != std::string::npos;
        if (all) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the links follow the leases

    Crowd crowd;
    {
        const auto t0 = Clock::now();
        Share(crowd, addresses, users, files, 0);
        std::printf("network: %zu users sharing %zu files each on each of 3 front ends in %.1f s\n", users, files,
                    std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const std::vector<double> networkMs = Searches(kFrontEnds[0], searches, 60000);
    Report("search across the network (asked on one front end)", networkMs);
    std::printf("  target: p99 at most 2 x %.2f + 1 = %.2f ms: %s\n", Percentile(aloneMs, 0.99),
                2 * Percentile(aloneMs, 0.99) + 1,
                Percentile(networkMs, 0.99) <= 2 * Percentile(aloneMs, 0.99) + 1 ? "met" : "NOT met");

    // Take-overs: a user on front end i logs in again on i+1.
    {
        std::vector<double> ms;
        for (size_t k = 0; k < 300; ++k) {
            const std::string name = "mover" + std::to_string(k);
            Client first(kFrontEnds[k % 3], 1500, static_cast<long>(40000 + k));
            if (first.logIn(name) != "USER OK") return 1;
            Client second(kFrontEnds[(k + 1) % 3], 1500, static_cast<long>(41000 + k));
            std::optional<WireReply> greeting = second.reply();
            const auto t0 = Clock::now();
            second.send("230 USERDATA " + name + ":" + name + "@example.org:pw:Vilnius:1\n");
            std::optional<WireReply> told = first.reply();
            ms.push_back(Ms(Clock::now() - t0));
            if (!told || told->line.rfind("404 ", 0) != 0 || second.answer() != "USER OK") {
                std::fprintf(stderr, "cluster_bench: a take-over did not happen\n");
                return 1;
            }
        }
        Report("take-over across front ends (login line to the old 404)", ms);
    }
    // Requests: made on front end 0 for an owner on front end 1.
    {
        std::vector<double> ms;
        Client requester(kFrontEnds[0], 1500, 42000);
        Client owner(kFrontEnds[1], 1500, 42001);
        if (requester.logIn("asker") != "USER OK" || owner.logIn("giver") != "USER OK") return 1;
        for (size_t k = 0; k < 300; ++k) {
            const std::string file = "file" + std::to_string(k) + ".mp3";
            const auto t0 = Clock::now();
            requester.send("230 REQUEST|INSERT|asker|giver|" + file + "|4000000|ftp.example|\n");
            if (requester.answer() != "REQUEST OK") return 1;
            for (;;) {
                owner.send("230 UPLOADLIST\n");
                if (owner.answer().find(file) != std::string::npos) break;
            }
            ms.push_back(Ms(Clock::now() - t0));
        }
        Report("request on one front end, in the owner's list on another", ms);
    }
    // A login storm spread over the three.
    if (stormUsers > 0) {
        size_t putOff = 0;
        const double seconds = Storm(addresses, stormUsers, 20000, putOff);
        std::printf(
            "login storm of %zu over 3 front ends: all in after %.2f s (%zu put off); %.2fx sooner than one "
            "server (target 2.5x)\n",
            stormUsers, seconds, putOff, aloneStorm / seconds);
    }
    // Front end 3 killed.
    {
        const auto t0 = Clock::now();
        Stop(network[2], SIGKILL);
        Client s(kFrontEnds[0], 1600, 60001);
        double gone = -1;
        for (int i = 0; i < 10000 && gone < 0; ++i) {
            s.send("230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|200|user2|asker|\n");
            const std::string text = s.answer();
            if (text.find("|user2|") == std::string::npos) gone = Ms(Clock::now() - t0);
        }
        double unlisted = -1;
        while (unlisted < 0 && Clock::now() - t0 < std::chrono::seconds(20)) {
            if (ServerIndex(kFrontEnds[0]).find("Bench 127.0.0.213") == std::string::npos)
                unlisted = Ms(Clock::now() - t0);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::printf(
            "front end killed: no answer names its users after %.1f ms; gone from the server index after "
            "%.0f ms (target 6 s)\n",
            gone, unlisted);
    }
    // PostgreSQL restarted at once under requests and keep-alives.
    {
        crowd.sessions.clear();
        std::atomic<bool> stop{false};
        std::atomic<size_t> committed{0}, putOff{0}, cut{0}, keptAlive{0};
        std::vector<std::thread> load;
        for (int t = 0; t < 8; ++t)
            load.emplace_back([&, t] {
                Client keep(kFrontEnds[t % 2], 1500, 43000 + t);
                if (keep.logIn("keeper" + std::to_string(t)) != "USER OK") std::exit(1);
                std::unique_ptr<Client> asker;
                for (size_t k = 0; !stop; ++k) {
                    // A requester has at most 1,000 open requests: a new one every 900.
                    const std::string name = "req" + std::to_string(t) + "x" + std::to_string(k / 900);
                    if (k % 900 == 0) asker.reset();
                    keep.send("230 HELLO\n");
                    if (keep.answer().find("prisijungusiu") == std::string::npos) {
                        ++cut;
                        return;
                    }
                    ++keptAlive;
                    // A request put off closes the asker's session (402): it logs in again.
                    if (!asker || !asker->ok()) {
                        asker = std::make_unique<Client>(kFrontEnds[(t + 1) % 2], 1500, 44000 + t);
                        if (const std::string in = asker->logIn(name); in != "USER OK") {
                            static std::atomic<int> shown{0};
                            if (shown++ < 3) std::fprintf(stderr, "login answered: %s\n", in.c_str());
                            asker.reset();
                            ++putOff;
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                            continue;
                        }
                    }
                    asker->send("230 REQUEST|INSERT|" + name + "|keeper" + std::to_string(t) + "x" +
                                std::to_string(k / 400) + "|r" + std::to_string(k) + ".mp3|1000|ftp.example|\n");
                    const std::string a = asker->answer();
                    if (a == "REQUEST OK") {
                        ++committed;
                    } else {
                        ++putOff;
                        static std::atomic<int> shown{0};
                        if (shown++ < 3) std::fprintf(stderr, "request answered: %s\n", a.c_str());
                        asker.reset();
                    }
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const size_t before = putOff;
        const auto t0 = Clock::now();
        pg.stop("immediate");
        pg.start();
        const double restart = Ms(Clock::now() - t0);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        stop = true;
        for (auto& t : load) t.join();
        std::printf("  put off before the restart: %zu\n", before);
        const size_t rows = std::stoul(pg.sql("SELECT count(*) FROM requests WHERE owner LIKE 'keeper%'"));
        std::printf(
            "PostgreSQL restarted at once (%.0f ms) under load: %zu requests answered OK, %zu rows kept "
            "(%zu lost); %zu put off meanwhile; %zu of 8 sessions cut; %zu keep-alives answered\n",
            restart, committed.load(), rows, committed > rows ? committed - rows : 0, putOff.load(), cut.load(),
            keptAlive.load());
    }
    for (Server& s : network) Stop(s);
    return 0;
}
