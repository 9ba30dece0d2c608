#pragma once
// The server's settings, from its command line.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indexd/auth/password_worker.h"

struct PeerServer {
    std::string name, city, address;
};

struct ServerConfig {
    std::string address = "127.0.0.1";  // every listener binds here
    std::string publicAddress;          // what the server index names; empty: address
    int sessionPort = 1500, searchPort = 1600, probePort = 1501;
    int httpPort = 8080;                  // 0: no web listener
    std::vector<std::string> ftpServers;  // empty: address
    std::string database = "indexd.db";
    // A libpq connection string: this server is a front end of a network
    // whose shared state is in that PostgreSQL database (--db is then unused).
    std::string cluster;
    int linkPort = 1502;  // where the network's front ends ask each other their searches
    std::string ftpRoot;  // the FTP server's folder on this machine; empty: not here
    size_t maxUsers = 500;
    std::chrono::seconds idleLimit{300};
    // A session connection must log in this soon.
    std::chrono::seconds loginLimit{10};
    // Session, search and probe connections from one address (web: twice).
    size_t connectionsPerHost = 16;
    // Memory for client buffers and shared-file lists together, MiB.
    size_t memoryMiB = 2048;
    std::string name = "Sondrel", city = "Vilnius";
    std::vector<PeerServer> peers;
    PasswordWorker::Limits passwordLimits = PasswordWorker::Interactive();
    int passwordThreads = 0;  // 0: one per core
    // An open request ends unfulfilled after this long.
    std::chrono::seconds requestLifetime{7 * 86400};
    // Past this many bytes in the database, new accounts and requests are put off.
    uint64_t databaseBudget = uint64_t(1024) << 20;
    // New accounts from one address within an hour.
    size_t registrationsPerHour = 3;
    std::string logFile;  // empty: standard error
    // Password checks that may wait for a thread (tests make it small).
    size_t passwordQueue = PasswordWorker::kMaxQueued;
    bool quiet = false;

    bool inNetwork() const { return !cluster.empty(); }
    const std::string& advertised() const { return publicAddress.empty() ? address : publicAddress; }
    std::vector<std::string> ftpList() const {
        return ftpServers.empty() ? std::vector<std::string>{address} : ftpServers;
    }
};

// Reads the arguments after the program name. Nothing and a message when
// they are not usable, or the usage on --help and the version on --version.
std::optional<ServerConfig> ParseServerArguments(const std::vector<std::string>& args, std::string& message);
std::string ServerUsage();
std::string ServerVersion();
