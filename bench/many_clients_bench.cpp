// The index server as its own process with many users logged in at once,
// each sharing its files, while one more client searches: the server's own
// CPU time per search (from /proc) and the latency a client sees, for a
// common word, a rare word, two words and everything (limit 50). The same
// catalogue is measured twice: held by few users (few connections) and by
// ten times as many users with a tenth of the files each, so the figures
// show what the connections themselves cost.
//
//   many_clients_bench [USERS FILES_PER_USER]   default 10000 x 100
//
// Every user holds a session and the server keeps a search connection per
// user too, so 10,000 users need more than 20,000 descriptors in the server:
// where the hard limit is 20,000 the server says how many it can take, and
// 9,500 is the most that fits.
//
// It runs sondrel-indexd on 127.0.0.203 with the smallest password-hash cost
// (logins take milliseconds); the users connect from two hundred loopback
// addresses, within the server's limits per address.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/str_args.h"
#include "bench_process.h"
#include "index_wire_client.h"
#include "session/block_codec.h"

namespace {

constexpr const char* kAddress = "127.0.0.203";
using Clock = std::chrono::steady_clock;

// Tag text of a file: a few thousand artists, words with a long tail.
std::string Word(size_t rank) {
    static const char* const kSyllables[] = {"ža", "lva", "ri",  "nis", "ka", "mo", "šu",  "lė", "tu", "rą",
                                             "pe", "ko",  "dži", "au",  "be", "ro", "čia", "in", "gy", "va"};
    std::string w;
    for (size_t r = rank + 1; r; r /= 20) w += kSyllables[r % 20];
    return w;
}

void Measure(const std::string& indexd, size_t users, size_t files) {
    char db[] = "/tmp/indexd-many-XXXXXX";
    if (!::mkdtemp(db)) std::abort();
    const pid_t server =
        Spawn({indexd, "--address", kAddress, "--db", std::string(db) + "/indexd.db", "--max-users",
               std::to_string(users + 1000), "--per-host", std::to_string(users / 100 + 100), "--memory", "16000",
               "--http-port", "0", "--password-hash", "minimal", "--login-limit", "3600", "--quiet"});
    std::unique_ptr<IndexWireClient> probe;
    for (int i = 0; i < 200; ++i) {
        probe = std::make_unique<IndexWireClient>(kAddress, 1500);
        if (probe->connected()) break;
        ::usleep(20000);
    }
    probe.reset();
    const long rssBefore = RssKiB(std::to_string(server));
    const auto begin = Clock::now();
    std::vector<std::unique_ptr<IndexWireClient>> sessions;
    size_t seed = 1;
    auto next = [&seed] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
    for (size_t u = 0; u < users; ++u) {
        auto s = std::make_unique<IndexWireClient>(kAddress, 1500, static_cast<int>(u));
        s->line();
        const std::string name = "user" + std::to_string(u);
        s->send("230 USERDATA " + name + ":" + name + "@example.org:pw:Vilnius:1\n");
        s->block();
        for (size_t done = 0; done < files;) {
            std::string lines;
            for (size_t f = 0; f < 250 && done < files; ++f, ++done) {
                const size_t artist = next() % 5000, a = next() % 40000, b = next() % 40000;
                lines += "230 POST|" + std::string(kAddress) + "|" + name + "|" + Word(artist) + " " +
                         Word(artist * 7) + "|" + Word(a % 97 == 0 ? a : a % 3000) + " " + Word(b) + "|" +
                         Word(artist * 3) + "|2001|128|" + std::to_string(1000000 + next() % 9000000) + "|NULL|" +
                         Word(artist) + " - " + Word(a) + " " + std::to_string(done) + ".mp3|/music/|\r\n";
            }
            s->send(ClientBlock(lines));
            s->block();
        }
        sessions.push_back(std::move(s));
    }
    const double setup = std::chrono::duration<double>(Clock::now() - begin).count();
    const long rssLoaded = RssKiB(std::to_string(server));
    std::printf(
        "%zu users x %zu files logged in (%.0f s to log in and send): server resident %.0f MiB, %.0f bytes "
        "a file\n",
        users, files, setup, double(rssLoaded - rssBefore) / 1024.0,
        double(rssLoaded - rssBefore) * 1024.0 / double(users * files));
    IndexWireClient search(kAddress, 1600);
    const char* const kinds[] = {"common word", "rare word", "two words", "everything"};
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<double> ms;
        const int searches = 200;
        const double cpuBefore = ProcessCpu(server);
        for (int i = 0; i < searches; ++i) {
            std::string text;
            switch (kind) {
                case 0:
                    text = Word(next() % 20);
                    break;
                case 1:
                    text = Word(3000 + next() % 37000);
                    break;
                case 2:
                    text = Word(next() % 5000) + " " + Word(next() % 3000);
                    break;
                default:
                    text = "NONE";
            }
            const auto start = Clock::now();
            search.send("230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|50|NONE|user" +
                        std::to_string(next() % users) + "|\n");
            search.block();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        const double cpu = (ProcessCpu(server) - cpuBefore) * 1000.0 / searches;
        std::sort(ms.begin(), ms.end());
        std::printf("  %-12s server CPU %.3f ms a search; latency median %.3f ms, p99 %.3f ms\n", kinds[kind], cpu,
                    ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
    }
    std::fflush(stdout);
    sessions.clear();
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    std::filesystem::remove_all(db);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t users = argc > 2 ? std::stoul(argv[1]) : 10000;
    const size_t files = argc > 2 ? std::stoul(argv[2]) : 100;
    Measure(SONDREL_INDEXD_PATH, users / 10, files * 10);  // few connections
    Measure(SONDREL_INDEXD_PATH, users, files);            // many
}
