// sondrel-indexd: the index server. Runs until SIGINT or SIGTERM.

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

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
    // cleanly; every other thread has them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    IndexServer server(*config, StderrLog());
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "sondrel-indexd: %s\n", error.c_str());
        return 1;
    }
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.stop();
    });
    server.run();
    // The waiter only ends on a signal; after a stop for another reason, send it one.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
