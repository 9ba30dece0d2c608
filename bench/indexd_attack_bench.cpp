// The index server under attack from one address while a real user on
// another logs in, shares and searches.
//
// First the server's own time for the search that once froze it: one user's
// files all holding "AZ", and a search line of 8 KiB of "AZ AZ AZ ...".
// Then pipelined searches from 1, 10 and 40 addresses at once, with
// 121,000 files online: a user's keep-alive and search times meanwhile.
// Then sondrel-indexd itself (built beside this program) is attacked in
// turn by each way a client once took it down; for each, the real user's
// login, share and search times and the server's peak resident memory are
// printed, and whether it still runs.
//
//   build/bench/indexd_attack_bench [--benchmark_filter=...]

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "index_wire_client.h"
#include "indexd/auth/password_worker.h"
#include "indexd/index/search_query.h"
#include "indexd/ports/data_blocks.h"
#include "indexd/ports/search_handler.h"
#include "indexd/ports/server_state.h"
#include "indexd/store/store.h"
#include "indexd/store/store_calls.h"
#include "protocol/block_codec.h"
#include "support/generated_catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kServer = "127.0.0.210";
constexpr const char* kRealUser = "127.0.0.211";
constexpr const char* kOna = "127.0.0.212";
constexpr const char* kAttacker = "127.0.0.220";

std::string PostLine(const std::string& user, const std::string& artist, const std::string& song,
                     const std::string& file) {
    return "230 POST||" + user + "|" + artist + "|" + song + "|NULL|1999|128|4000000|NULL|" + file + "|/m/|";
}

std::string RepeatedWordSearch() {
    std::string words;
    while (words.size() < 8000) words += "AZ ";
    return "230 SEARCH|" + words + "|NONE|NONE|NONE|NONE|NONE|200|NONE|x|";
}

// The server's time for that search (parse, search, pack the answer).
void BM_RepeatedWordSearch(benchmark::State& state) {
    std::string error;
    auto store = Store::Open(":memory:", error);
    ServerConfig config;
    PasswordWorker passwords(PasswordWorker::Minimal(), 0);
    InlineStoreCalls calls(*store);
    ServerState server(
        config, [](const std::string&) {}, calls, passwords);
    server.catalogue.logIn("mallory");
    std::vector<SharedFile> files;
    for (int i = 0; i < state.range(0); ++i)
        files.push_back(*ParsePostLine(
            PostLine("mallory", "AZAZ " + std::to_string(i), "AZ song", "az" + std::to_string(i) + ".mp3")));
    server.catalogue.post("mallory", std::move(files), true);
    const std::string line = RepeatedWordSearch();
    for (auto _ : state) {
        const auto query = SearchQuery::Parse(line);
        benchmark::DoNotOptimize(ServerBlock(SearchHandler::Results(server, *query)));
    }
}
BENCHMARK(BM_RepeatedWordSearch)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A blocking client with time limits.
class Client {
public:
    Client(int port, const char* source) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &sa.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, kServer, &sa.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) close();
    }
    ~Client() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& bytes, int timeoutMs = 2000) {
        for (size_t sent = 0; fd_ >= 0 && sent < bytes.size();) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return false;
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0 && errno != EAGAIN) return false;
            if (n > 0) sent += static_cast<size_t>(n);
        }
        return fd_ >= 0;
    }
    std::optional<std::string> line(int timeoutMs = 5000) {
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!l.empty() && l.back() == '\r') l.pop_back();
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            if (fd_ < 0 || left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    std::optional<std::string> block(int timeoutMs = 5000) {
        const auto header = line(timeoutMs);
        if (!header || header->rfind("210 ", 0) != 0) return std::nullopt;
        unsigned long u = 0, p = 0, t = 0;
        std::sscanf(header->c_str() + 4, "%lu:%lu:%lu", &u, &p, &t);
        std::string text;
        for (;;) {
            const auto l = line(timeoutMs);
            if (!l) return std::nullopt;
            if (text.size() >= t && l->rfind("211", 0) == 0) break;
            text += *l + "\r\n";
        }
        const auto packed = DecodeText(text);
        if (!packed) return std::nullopt;
        return UnpackBlock(*packed, u);
    }
    std::optional<std::string> logIn(const std::string& name, const std::string& password = "pw") {
        if (!line()) return std::nullopt;
        send("230 USERDATA " + name + ":" + name + "@x.lt:" + password + ":Vilnius:1\n");
        return block();
    }
    static std::string ClientBlock(const std::string& content) {
        const std::string packed = PackBlock(content), text = EncodeText(packed);
        return "212 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
               std::to_string(text.size()) + "\n" + text + "213 Data End\n";
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

std::string Batch(const std::string& user, int from, int count, const std::string& pad = "") {
    std::string content;
    for (int i = from; i < from + count; ++i)
        content +=
            PostLine(user, "AZAZ " + pad + std::to_string(i), "AZ song " + pad, "az" + std::to_string(i) + ".mp3") +
            "\r\n";
    return Client::ClientBlock(content);
}

// SONDREL_INDEXD names another build of the server to measure beside this one.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& folder, std::vector<std::string> extra = {}) {
        const char* other = std::getenv("SONDREL_INDEXD");
        const std::string program =
            other ? other
                  : std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/../indexd/sondrel-indexd";
        // Attackers and users register many accounts from few addresses here.
        std::vector<std::string> args = {program, "--address", kServer, "--db", folder + "/indexd.db",
                                         "--password-hash", "minimal", "--quiet", "--registrations", "1000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            Client probe(1501, kRealUser);
            if (probe.line(100)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    double rssMiB() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string key;
        while (in >> key)
            if (key == "VmRSS:") {
                double kb = 0;
                in >> kb;
                return kb / 1024;
            }
        return 0;
    }

private:
    pid_t pid_ = -1;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Round {
    double login = -1, share = -1, searchMedian = -1, searchMax = -1, uploadList = -1;
};

// The real user: logs in, shares a batch, asks for its upload list, searches twenty times.
Round RealUser() {
    Round r;
    auto t = Clock::now();
    Client s(1500, kRealUser), q(1600, kRealUser);
    if (s.logIn("jonas").value_or("") != "USER OK") return r;
    r.login = Ms(Clock::now() - t);
    t = Clock::now();
    s.send(Batch("jonas", 0, 50, "jonas "));
    if (s.block().value_or("").rfind("DATA OK", 0) != 0) return r;
    r.share = Ms(Clock::now() - t);
    t = Clock::now();
    s.send("230 UPLOADLIST\n");
    if (s.block()) r.uploadList = Ms(Clock::now() - t);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        t = Clock::now();
        q.send("230 SEARCH|innuendo|NONE|NONE|NONE|NONE|NONE|50|NONE|jonas|\n");
        const auto found = q.block();
        if (!found || found->find("|ona|") == std::string::npos) return r;
        times.push_back(Ms(Clock::now() - t));
    }
    std::sort(times.begin(), times.end());
    r.searchMedian = times[times.size() / 2];
    r.searchMax = times.back();
    return r;
}

// An attack sets `ready` once it is fully under way and goes on until `stop`.
struct Control {
    std::atomic<bool> ready{false}, stop{false};
};
using Attack = std::function<void(Control&)>;

void SearchFlood(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    Client m(1500, kAttacker);
    m.logIn("mallory");
    for (int b = 0; b < 20; ++b) {
        m.send(Batch("mallory", b * 50, 50));
        m.block();
    }
    std::vector<std::unique_ptr<Client>> searches;
    for (int i = 0; i < 16; ++i) searches.push_back(std::make_unique<Client>(1600, kAttacker));
    const std::string line = RepeatedWordSearch() + "\n";
    control.ready = true;
    while (!stop)
        for (auto& c : searches) {
            c->send(line);
            c->block(2000);
        }
}

void BlocksBeforeLogin(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    std::vector<std::unique_ptr<Client>> held;
    const std::string text = std::string(61, '!') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += text;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<Client>(1500, kAttacker));
        held.back()->send("212 1000000:1000000:2000000\n");
    }
    control.ready = true;
    while (!stop)
        for (auto& c : held) c->send(chunk, 5);
}

void BigBlocksAndUnreadAnswers(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    std::vector<std::unique_ptr<Client>> held;
    const std::string text = std::string(61, '!') + "\r\n";
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += text;
    for (int i = 0; i < 15; ++i) {
        held.push_back(std::make_unique<Client>(1500, kAttacker));
        held.back()->logIn("bulk" + std::to_string(i));
        held.back()->send("212 1000000:1000000:2000000\n");
        for (int k = 0; k < 30; ++k) held.back()->send(chunk);
    }
    // Searches asking for 200 results each, whose answers are never read.
    Client m(1500, kAttacker);
    m.logIn("mallory");
    for (int b = 0; b < 20; ++b) {
        m.send(Batch("mallory", b * 50, 50, std::string(200, 'p')));
        m.block();
    }
    std::vector<std::unique_ptr<Client>> deaf;
    for (int i = 0; i < 15; ++i) deaf.push_back(std::make_unique<Client>(1600, kAttacker));
    const std::string line = "230 SEARCH|AZ|NONE|NONE|NONE|NONE|NONE|200|NONE|x|\n";
    control.ready = true;
    while (!stop)
        for (auto& c : deaf) c->send(line, 5);
}

void DescriptorFlood(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 500 && !stop; ++i)
        for (int port : {8080, 1500, 1600, 1501}) held.push_back(std::make_unique<Client>(port, kAttacker));
    control.ready = true;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void Trickle(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < 40; ++i) held.push_back(std::make_unique<Client>(1500, kAttacker));
    control.ready = true;
    while (!stop) {
        for (auto& c : held) c->send("x", 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void PasswordGuessing(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    std::vector<std::unique_ptr<Client>> guessers;
    for (int i = 0; i < 8; ++i) {
        guessers.push_back(std::make_unique<Client>(1500, kAttacker));
        guessers.back()->line();
    }
    control.ready = true;
    for (int n = 0; !stop; ++n)
        for (auto& g : guessers) {
            g->send("230 USERDATA jonas:x@y:guess" + std::to_string(n) + ":Vilnius:1\n");
            g->block(200);
        }
}

void RequestsAtTheRealUser(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    const std::string pad(240, 'n');
    for (int m = 0; m < 5 && !stop; ++m) {
        Client c(1500, kAttacker);
        const std::string name = "req" + std::to_string(m);
        c.logIn(name);
        std::string lines;
        for (int i = 0; i < 500; ++i)
            lines += "230 REQUEST|INSERT|" + name + "|jonas|" + pad + std::to_string(i) + ".mp3|1000|x|\n";
        c.send(lines, 10000);
        for (int i = 0; i < 500; ++i) c.block();
    }
    control.ready = true;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void HugeLists(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    // Sixteen accounts from one address, each posting as many long-valued
    // files as it may.
    const std::string pad(900, 'v');
    std::vector<std::unique_ptr<Client>> held;
    for (int u = 0; u < 15 && !stop; ++u) {
        held.push_back(std::make_unique<Client>(1500, kAttacker));
        const std::string name = "list" + std::to_string(u);
        held.back()->logIn(name);
        for (int b = 0; b < 40 && !stop; ++b) {
            held.back()->send(Batch(name, b * 50, 50, pad));
            held.back()->block();
        }
    }
    control.ready = true;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void ChatFlood(Control& control) {
    const std::atomic<bool>& stop = control.stop;
    control.ready = true;
    for (int i = 0; !stop; ++i) {
        Client c(8080, kAttacker);
        c.send("GET /kelmo/send?nick=spam&text=m" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        c.line(500);
    }
}

// One user's search round trip while N other connections sit idle (each
// from an address of its own, as a community's clients would): what the
// loop costs per turn with many connections.
void BM_SearchWithIdleConnections(benchmark::State& state) {
    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/indexd-idle-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        ServerProcess server(folder, {"--max-users", "20000", "--http-port", "0"});
        std::vector<std::unique_ptr<Client>> idle;
        std::vector<std::string> sources;
        for (int i = 0; i < state.range(0); ++i)
            sources.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        for (const std::string& source : sources) idle.push_back(std::make_unique<Client>(1600, source.c_str()));
        Client q(1600, kRealUser);
        const std::string line = "230 SEARCH|innuendo|NONE|NONE|NONE|NONE|NONE|50|NONE|jonas|\n";
        for (auto _ : state) {
            q.send(line);
            if (!q.block()) state.SkipWithError("no answer");
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SearchWithIdleConnections)->Arg(10)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Searches from many addresses at once, 121,000 files online: each flooding
// address keeps its 16 search connections busy with common-word searches
// of 200 results, two on their way on each, while a user on an address of
// its own sends a keep-alive every 20 ms and a search every 50 ms.
void RunSearchFlood() {
    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/indexd-flood-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        ServerProcess server(folder, {"--max-users", "2000", "--http-port", "0", "--memory", "4000"});
        GeneratedCatalogue g(42, {16050, 1000, 24200});
        std::vector<std::unique_ptr<Client>> owners;
        const auto loadStart = Clock::now();
        for (int u = 0; u < 121; ++u) {
            const std::string source = "127.0.3." + std::to_string(1 + u / 8);
            owners.push_back(std::make_unique<Client>(1500, source.c_str()));
            const std::string name = "owner" + std::to_string(u);
            if (owners.back()->logIn(name).value_or("") != "USER OK") {
                std::printf("search flood: %s could not log in\n", name.c_str());
                return;
            }
            std::string content;
            for (const SharedFile& f : g.distinctFiles(1000)) {
                content += "230 POST||" + name + "|";
                for (const std::string* v :
                     {&f.artist, &f.song, &f.album, &f.year, &f.quality, &f.size, &f.comment, &f.file})
                    content += (v->empty() ? std::string("NULL") : *v) + "|";
                content += "/m/|\r\n";
            }
            owners.back()->send(Client::ClientBlock(content), 10000);
            if (owners.back()->block(30000).value_or("").rfind("DATA OK", 0) != 0) {
                std::printf("search flood: %s's list was not taken\n", name.c_str());
                return;
            }
        }
        std::vector<std::string> common;
        for (int i = 0; i < 40; ++i) common.push_back(g.word());
        std::printf("\nsearch flood: 121,000 files online (%.1f s to load), server RSS %.0f MiB\n",
                    Ms(Clock::now() - loadStart) / 1000, server.rssMiB());
        std::printf("%-20s %9s %14s %14s %14s %14s %12s\n", "flooding addresses", "login ms", "keep-alive p50",
                    "keep-alive p99", "search p50", "search p99", "flood/s");
        Client ona(1500, kOna);
        ona.logIn("ona");
        ona.send(Client::ClientBlock(PostLine("ona", "Queen", "Innuendo", "innuendo.mp3") + "\r\n"));
        ona.block();
        for (int addresses : {0, 1, 10, 40}) {
            std::atomic<bool> stop{false};
            std::atomic<long> answered{0};
            std::vector<std::thread> flooders;
            for (int a = 0; a < addresses; ++a)
                flooders.emplace_back([&, a] {
                    const std::string source = "127.0.4." + std::to_string(1 + a);
                    struct Flood {
                        int fd;
                        WireReplyReader reader;
                    };
                    std::vector<Flood> conns;
                    for (int c = 0; c < 16; ++c) {
                        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                        sockaddr_in sa{};
                        sa.sin_family = AF_INET;
                        ::inet_pton(AF_INET, source.c_str(), &sa.sin_addr);
                        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
                        sa.sin_port = htons(1600);
                        ::inet_pton(AF_INET, kServer, &sa.sin_addr);
                        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
                            ::close(fd);
                            continue;
                        }
                        conns.push_back({fd, {}});
                    }
                    size_t n = static_cast<size_t>(a);
                    auto search = [&](int fd) {
                        const std::string line =
                            "230 SEARCH|" + common[n++ % common.size()] + "|NONE|NONE|NONE|NONE|NONE|200|NONE|x|\n";
                        [[maybe_unused]] ssize_t w = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
                    };
                    for (Flood& f : conns) {
                        search(f.fd);
                        search(f.fd);
                    }
                    std::vector<pollfd> polls;
                    for (Flood& f : conns) polls.push_back({f.fd, POLLIN, 0});
                    char chunk[65536];
                    while (!stop) {
                        if (::poll(polls.data(), polls.size(), 50) <= 0) continue;
                        for (size_t i = 0; i < polls.size(); ++i) {
                            if (!(polls[i].revents & POLLIN)) continue;
                            const ssize_t got = ::recv(conns[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
                            if (got <= 0) continue;
                            conns[i].reader.append(chunk, static_cast<size_t>(got));
                            while (conns[i].reader.next()) {
                                ++answered;
                                search(conns[i].fd);
                            }
                        }
                    }
                    for (Flood& f : conns) ::close(f.fd);
                });
            std::this_thread::sleep_for(std::chrono::milliseconds(addresses ? 2000 : 200));  // the flood under way
            const long before = answered;
            const auto start = Clock::now();
            Client s(1500, kRealUser), q(1600, kRealUser);
            if (s.logIn("jonas").value_or("") != "USER OK") std::printf("the user could not log in\n");
            const double login = Ms(Clock::now() - start);
            std::vector<double> keepAlive, searches;
            std::thread searcher([&] {
                for (int i = 0; i < 100; ++i) {
                    const auto t = Clock::now();
                    q.send("230 SEARCH|innuendo|NONE|NONE|NONE|NONE|NONE|50|NONE|jonas|\n");
                    const auto found = q.block(10000);
                    if (!found || found->find("|ona|") == std::string::npos) break;
                    searches.push_back(Ms(Clock::now() - t));
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
            for (int i = 0; i < 250; ++i) {
                const auto t = Clock::now();
                s.send("230 HELLO\n");
                if (!s.block(10000)) break;
                keepAlive.push_back(Ms(Clock::now() - t));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            searcher.join();
            const double seconds = Ms(Clock::now() - start) / 1000;
            const long flood = answered - before;
            stop = true;
            for (auto& t : flooders) t.join();
            auto spread = [](std::vector<double> v, double p) {
                if (v.empty()) return -1.0;
                std::sort(v.begin(), v.end());
                return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
            };
            std::printf("%-20d %9.2f %11.2f ms %11.2f ms %11.2f ms %11.2f ms %12.0f\n", addresses, login,
                        spread(keepAlive, 0.5), spread(keepAlive, 0.99), spread(searches, 0.5), spread(searches, 0.99),
                        flood / seconds);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    std::filesystem::remove_all(folder);
}

void RunAttacks() {
    const std::string folder =
        std::filesystem::temp_directory_path().string() + "/indexd-attack-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    {
        ServerProcess server(folder);
        Client ona(1500, kOna);
        ona.logIn("ona");
        ona.send(Client::ClientBlock(PostLine("ona", "Queen", "Innuendo", "innuendo.mp3") + "\r\n"));
        ona.block();
        const std::vector<std::pair<const char*, Attack>> attacks = {
            {"none",
             [](Control& control) {
                 control.ready = true;
                 while (!control.stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }},
            {"repeated-word searches", SearchFlood},
            {"blocks before a login", BlocksBeforeLogin},
            {"big blocks, unread answers", BigBlocksAndUnreadAnswers},
            {"2000 connections", DescriptorFlood},
            {"trickling bytes", Trickle},
            {"password guessing", PasswordGuessing},
            {"2500 requests at the user", RequestsAtTheRealUser},
            {"huge shared lists", HugeLists},
            {"chat flood", ChatFlood},
        };
        std::printf("\n%-28s %9s %9s %10s %10s %11s %8s %s\n", "attack (one address)", "login ms", "share ms",
                    "search p50", "search max", "uploadlist", "RSS MiB", "server");
        for (const auto& [name, attack] : attacks) {
            Control control;
            double peak = server.rssMiB();
            std::thread attacker([&, attack = attack] { attack(control); });
            std::thread sampler([&] {
                while (!control.stop) {
                    peak = std::max(peak, server.rssMiB());
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            for (int i = 0; i < 6000 && !control.ready; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the attack under way
            const Round r = RealUser();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            control.stop = true;
            attacker.join();
            sampler.join();
            std::printf("%-28s %9.1f %9.1f %10.2f %10.2f %11.2f %8.1f %s\n", name, r.login, r.share, r.searchMedian,
                        r.searchMax, r.uploadList, peak, server.running() ? "running" : "DEAD");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the attacker's connections go
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunSearchFlood();
    RunAttacks();
    return 0;
}
