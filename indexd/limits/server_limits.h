#pragma once
// How many connections each port takes, in total and from one address, so
// that together they fit in the process's descriptors.

#include <cstddef>
#include <string>

struct ServerConfig;

// Raises the soft limit of open descriptors to the hard one; the limit then in force.
size_t RaiseDescriptorLimit();

struct ConnectionLimits {
    size_t sessions, searches, web, probes;
    size_t sessionsPerHost, searchesPerHost, webPerHost, probesPerHost;
    // What had to give way to the descriptor limit; empty when nothing did.
    std::string shortfall;
};

// Descriptors the server keeps for itself: the database, pipes, epoll,
// listeners, the spare one for refusing connections.
constexpr size_t kOwnDescriptors = 64;

ConnectionLimits FitConnectionLimits(const ServerConfig& config, size_t descriptors);
