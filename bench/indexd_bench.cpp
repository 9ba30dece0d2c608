// The index server under load: 500 users logged in at once, 100 shared
// files each, searching. Reports search latency (median and 99th
// percentile, one at a time and as a burst from every user) and the
// server's resident memory for that load.
//
// The server runs in this process, on 127.0.0.201, each user coming from a
// loopback address of its own; logins use the smallest
// password-hash cost so that setting up 500 users takes seconds (a separate
// benchmark gives the cost of one login hash at the default).

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/str_args.h"
#include "index_wire_client.h"
#include "indexd/index_server.h"
#include "protocol/block_codec.h"

namespace {

constexpr const char* kAddress = "127.0.0.201";
constexpr int kUsers = 500;
constexpr int kFilesPerUser = 100;
constexpr int kArtists = 200;

using Clock = std::chrono::steady_clock;

struct Network {
    std::unique_ptr<IndexServer> server;
    std::thread thread;
    std::vector<std::unique_ptr<IndexWireClient>> sessions, searches;
    long rssBefore = 0, rssLoaded = 0;
    double setupSeconds = 0;

    Network() {
        rssBefore = RssKiB();
        const auto begin = Clock::now();
        char db[] = "/tmp/indexd-bench-XXXXXX";
        if (!::mkdtemp(db)) std::abort();
        ServerConfig config;
        config.address = kAddress;
        config.database = std::string(db) + "/indexd.db";
        config.httpPort = 0;
        config.maxUsers = kUsers;
        config.passwordLimits = PasswordWorker::Minimal();
        config.quiet = true;
        server = std::make_unique<IndexServer>(config, nullptr);
        std::string error;
        if (!server->start(error)) {
            std::fprintf(stderr, "indexd bench: %s\n", error.c_str());
            std::abort();
        }
        thread = std::thread([this] { server->run(); });
        for (int u = 0; u < kUsers; ++u) {
            auto s = std::make_unique<IndexWireClient>(kAddress, 1500, u);
            if (!s->connected()) std::abort();
            s->line();
            const std::string name = "user" + std::to_string(u);
            s->send("230 USERDATA " + name + ":" + name + "@example.org:pw:Vilnius:1\n");
            s->block();
            for (int batch = 0; batch < kFilesPerUser / 50; ++batch) {
                std::string lines;
                for (int f = batch * 50; f < batch * 50 + 50; ++f) {
                    const int artist = (u * 7 + f) % kArtists;
                    lines += "230 POST|" + std::string(kAddress) + "|" + name + "|Artist" + std::to_string(artist) +
                             "|Song number " + std::to_string(f) + "|Album " + std::to_string(artist % 37) +
                             "|2001|128|" + std::to_string(1000000 + 37 * f * u % 9000000) + "|NULL|" + name +
                             "-song-" + std::to_string(f) + ".mp3|/home/" + name + "/music/|\r\n";
                }
                s->send(ClientBlock(lines));
                s->block();
            }
            sessions.push_back(std::move(s));
            searches.push_back(std::make_unique<IndexWireClient>(kAddress, 1600, u));
            if (!searches.back()->connected()) std::abort();
        }
        setupSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
        rssLoaded = RssKiB();
    }
};

Network& TheNetwork() {
    static Network* network = new Network();  // lives to the end of the program
    return *network;
}

std::string Query(int kind, int i) {
    switch (kind) {
        case 0:  // a word: one artist of 200, about 250 matches
            return "230 SEARCH|artist" + std::to_string(i % kArtists) + "|NONE|NONE|NONE|NONE|NONE|50|NONE|user" +
                   std::to_string(i % kUsers) + "|\n";
        case 1:  // everything: 50000 matches, the first 50 by artist
            return "230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|user" + std::to_string(i % kUsers) + "|\n";
        default:  // all files of one user
            return "230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|200|user" + std::to_string((i + 1) % kUsers) + "|user" +
                   std::to_string(i % kUsers) + "|\n";
    }
}

void Report(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    Network& n = TheNetwork();
    state.counters["server_rss_MiB"] = static_cast<double>(n.rssLoaded - n.rssBefore) / 1024.0;
    state.counters["setup_s"] = n.setupSeconds;
}

// One search at a time, from each user in turn.
void BM_SearchOneAtATime(benchmark::State& state) {
    Network& n = TheNetwork();
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        IndexWireClient& c = *n.searches[static_cast<size_t>(i % kUsers)];
        const auto begin = Clock::now();
        c.send(Query(static_cast<int>(state.range(0)), i));
        benchmark::DoNotOptimize(c.block());
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        ++i;
    }
    Report(state, micros);
}
BENCHMARK(BM_SearchOneAtATime)->Arg(0)->Arg(1)->Arg(2)->ArgName("query")->UseRealTime();

// All 500 users search at the same moment; each latency is from the burst's
// start to that user's complete answer.
void BM_SearchBurstFromEveryUser(benchmark::State& state) {
    Network& n = TheNetwork();
    std::vector<double> micros;
    int round = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (int u = 0; u < kUsers; ++u) n.searches[static_cast<size_t>(u)]->send(Query(0, u + round));
        for (int u = 0; u < kUsers; ++u) {
            benchmark::DoNotOptimize(n.searches[static_cast<size_t>(u)]->block());
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        }
        ++round;
    }
    Report(state, micros);
}
BENCHMARK(BM_SearchBurstFromEveryUser)->UseRealTime()->Unit(benchmark::kMillisecond);

// The cost of one password hash at the server's default (Argon2id,
// libsodium's interactive limits), done on a worker thread per login.
void BM_LoginPasswordHashInteractive(benchmark::State& state) {
    if (sodium_init() < 0) std::abort();
    char out[crypto_pwhash_STRBYTES];
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_pwhash_str(out, "password", 8, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE));
}
BENCHMARK(BM_LoginPasswordHashInteractive)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
