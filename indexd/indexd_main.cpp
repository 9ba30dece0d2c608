// sondrel-indexd: the index server. Runs until SIGINT or SIGTERM; SIGHUP
// (the terminal closed, or a log rotator) reopens the log file and goes on.

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "indexd/core/file_log.h"
#include "indexd/index_server.h"

int main(int argc, char** argv) {
    std::string message;
    std::optional<ServerConfig> config = ParseServerArguments(std::vector<std::string>(argv + 1, argv + argc), message);
    // The network's database may be named in the environment instead, so
    // that a password in it is not on the command line for all to see.
    if (config && config->cluster.empty())
        if (const char* cluster = std::getenv("SONDREL_CLUSTER"); cluster && *cluster) config->cluster = cluster;
    if (!config) {
        const bool asked = message == ServerUsage() || message == ServerVersion();
        std::fputs(message.c_str(), asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    // The signals are taken by a thread of their own, which stops the loop
    // cleanly or reopens the log; every other thread has them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::shared_ptr<FileLog> file;
    if (!config->logFile.empty() && !(file = FileLog::Open(config->logFile, error))) {
        std::fprintf(stderr, "sondrel-indexd: %s\n", error.c_str());
        return 1;
    }
    const ServerLog log = config->quiet ? QuietLog() : file ? FileLog::Writer(file) : StderrLog();
    IndexServer server(*config, log);
    if (!server.start(error)) {
        std::fprintf(stderr, "sondrel-indexd: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        for (;;) {
            int sig = 0;
            sigwait(&signals, &sig);
            if (sig == SIGHUP) {
                std::string why;
                if (file && !file->reopen(why))
                    log("SIGHUP: " + why + "; writing on to the old file");
                else
                    log(file ? "SIGHUP: log reopened" : "SIGHUP: going on");
                continue;
            }
            if (ended) return;
            log(std::string("stopping: ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + " received");
            server.stop();
            return;
        }
    });
    server.run();
    // The waiter only ends on a signal; after a stop for another reason, send it one.
    ended = true;
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    log("stopped");
    return 0;
}
