// The index server just restarted under a community that all come back at
// once: USERS registered users, their passwords hashed at libsodium's
// interactive cost (the server's default), reconnect within ten seconds,
// each at a moment of its own as its client's reconnect timer fires. As the
// client does, a login answered 402 (put off) or 401 comes back ten seconds
// later; any other answer but "USER OK" loses the user, whose client takes
// it for a wrong password and stops trying. Reports the time until all are
// in, each user's wait from its first attempt, the logins put off and the
// users lost, a keep-alive line's answer time meanwhile (the loop's
// responsiveness), and the server's CPU time and memory.
//
//   login_storm_bench [USERS [PASSWORD_THREADS]]   default 10000, the server's default (one per core)
//
// Each user holds only its session connection here. sondrel-indexd runs on
// 127.0.0.204, its log in /tmp/indexd-storm-*/indexd.log.

#include <signal.h>
#include <sodium.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench_process.h"
#include "indexd/store/store.h"
#include "keep_alive_monitor.h"
#include "user_swarm.h"

namespace {

constexpr const char* kAddress = "127.0.0.204";
constexpr auto kComeBack = std::chrono::seconds(10);  // the client's reconnect delay
using Clock = std::chrono::steady_clock;

struct Returning {
    WireSocket session;
    bool greeted = false;
    Clock::time_point firstTry, sentAt;
};

struct Outcome {
    std::vector<double> waitMs, answerMs;  // from the first attempt; of the attempt that got in
    size_t putOff = 0, timedOut = 0, lost = 0;
    std::map<std::string, size_t> lostBy;  // the answers that lost users
    double allInSeconds = 0;
};

// Every user once: the store's file with USERS users, all of the password
// "pw" (one hash for all: each check costs the same as with hashes of
// their own).
void Register(const std::string& database, size_t users) {
    std::string error;
    const std::unique_ptr<Store> store = Store::Open(database, error);
    if (!store || sodium_init() < 0) WireSocket::Fail(("store: " + error).c_str());
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, "pw", 2, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        WireSocket::Fail("hash");
    for (size_t u = 0; u < users; ++u)
        if (!store->addUser({"user" + std::to_string(u), "u@example.org", hash, "Vilnius", "1"}))
            WireSocket::Fail("adding a user");
}

Outcome Storm(size_t users) {
    Outcome out;
    std::vector<Returning> who(users);
    using Due = std::pair<Clock::time_point, size_t>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
    const Clock::time_point start = Clock::now();
    std::mt19937_64 random(11);
    std::uniform_int_distribution<long> within(
        0, std::chrono::duration_cast<std::chrono::microseconds>(kComeBack).count());
    for (size_t u = 0; u < users; ++u) {
        const Clock::time_point at = start + std::chrono::microseconds(within(random));
        who[u].firstTry = at;
        due.push({at, u});
    }
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    auto watch = [&](size_t u, int op, uint32_t events) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = u;
        if (::epoll_ctl(epoll, op, who[u].session.fd(), &e) != 0) WireSocket::Fail("epoll_ctl");
    };
    auto again = [&](size_t u, Clock::time_point now) {
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, who[u].session.fd(), nullptr);
        who[u].session.close();
        due.push({now + kComeBack, u});
    };
    size_t settled = 0;  // in or lost
    while (settled < users) {
        Clock::time_point now = Clock::now();
        while (!due.empty() && due.top().first <= now) {
            const size_t u = due.top().second;
            due.pop();
            who[u].session = WireSocket(kAddress, 1500, static_cast<long>(u));
            who[u].greeted = false;
            watch(u, EPOLL_CTL_ADD, EPOLLIN);
        }
        const auto untilDue = due.empty() ? std::chrono::milliseconds(60000)
                                          : std::chrono::ceil<std::chrono::milliseconds>(due.top().first - now);
        const int wait = static_cast<int>(std::max<long>(0, untilDue.count()));
        epoll_event events[256];
        const int n = ::epoll_wait(epoll, events, 256, wait);
        if (n < 0 || (n == 0 && due.empty())) WireSocket::Fail("no answer within a minute");
        now = Clock::now();
        for (int i = 0; i < n; ++i) {
            const size_t u = events[i].data.u64;
            Returning& r = who[u];
            r.session.flush();
            while (r.session.open()) {
                const std::optional<WireReply> reply = r.session.receive();
                if (!reply) break;
                // 402 (full at the door, or the login put off) and 401: back later.
                const bool full = reply->line.rfind("402 ", 0) == 0, timedOut = reply->line.rfind("401 ", 0) == 0;
                if (full || timedOut) {
                    ++(full ? out.putOff : out.timedOut);
                    again(u, now);
                    break;
                }
                if (!r.greeted) {
                    if (reply->line.rfind("201 ", 0) != 0) WireSocket::Fail(("greeting: " + reply->line).c_str());
                    r.greeted = true;
                    r.session.queue("230 USERDATA user" + std::to_string(u) + ":u@example.org:pw:Vilnius:1\n");
                    r.session.flush();
                    r.sentAt = now;
                    continue;
                }
                const std::string said = reply->block() ? reply->content() : reply->line;
                if (said.rfind("USER OK", 0) == 0) {
                    out.waitMs.push_back(Ms(now - r.firstTry));
                    out.answerMs.push_back(Ms(now - r.sentAt));
                    out.allInSeconds = std::chrono::duration<double>(now - start).count();
                    ::epoll_ctl(epoll, EPOLL_CTL_DEL, r.session.fd(), nullptr);  // stays logged in
                } else {
                    ++out.lost, ++out.lostBy[said];
                    ::epoll_ctl(epoll, EPOLL_CTL_DEL, r.session.fd(), nullptr);
                    r.session.close();
                }
                ++settled;
                break;
            }
        }
    }
    ::close(epoll);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // what was measured stays, should a step fail
    size_t users = argc > 1 ? std::stoul(argv[1]) : 10000;
    const int threads = argc > 2 ? std::stoi(argv[2]) : 0;  // 0: as the server chooses
    users = FitDescriptors(users);
    char dir[] = "/tmp/indexd-storm-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    const std::string database = std::string(dir) + "/indexd.db", log = std::string(dir) + "/indexd.log";
    const auto registering = Clock::now();
    Register(database, users);
    std::printf("%zu users registered in %.1f s; the server hashes with %s threads\n", users,
                std::chrono::duration<double>(Clock::now() - registering).count(),
                threads > 0 ? std::to_string(threads).c_str() : "its default number of");
    std::vector<std::string> options = {"--db",         database, "--max-users", std::to_string(users + 16),
                                        "--idle-limit", "86400",  "--http-port", "0"};
    if (threads > 0) options.insert(options.end(), {"--password-threads", std::to_string(threads)});
    const pid_t server = StartIndexServer(SONDREL_INDEXD_PATH, kAddress, options, log);
    const std::string pid = std::to_string(server);
    const long rssBefore = RssKiB(pid);
    Monitor monitor(kAddress, users + 1);
    monitor.phase(1);
    const double cpuBefore = ProcessCpu(server);
    const Outcome o = Storm(users);
    monitor.phase(0);
    const double cpu = ProcessCpu(server) - cpuBefore;
    std::printf("%zu of %zu back in %.1f s (%.0f logins a second); server CPU %.1f s, %.1f ms a login\n",
                o.waitMs.size(), users, o.allInSeconds, double(o.waitMs.size()) / o.allInSeconds, cpu,
                cpu * 1000.0 / double(std::max<size_t>(1, o.waitMs.size())));
    std::printf("   put off %zu times (402), timed out %zu times (401); users lost %zu\n", o.putOff, o.timedOut,
                o.lost);
    for (const auto& [answer, count] : o.lostBy) std::printf("      %zu lost to \"%s\"\n", count, answer.c_str());
    const Spread w = Of(o.waitMs);
    std::printf("   wait from the first attempt: median %.1f s, p99 %.1f s, max %.1f s\n", w.median / 1000,
                w.p99 / 1000, w.max / 1000);
    std::printf("   the login that got in    %s\n", Shown(Of(o.answerMs)).c_str());
    std::printf("   keep-alive meanwhile     %s (%zu)\n", Shown(Of(monitor.times(1))).c_str(), monitor.times(1).size());
    std::printf("   server resident %.0f MiB more, peak %.0f MiB\n", double(RssKiB(pid) - rssBefore) / 1024.0,
                double(RssKiB(pid, "VmHWM:")) / 1024.0);
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
}
