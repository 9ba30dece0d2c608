#pragma once
// A PostgreSQL server of the test's own: a fresh cluster in a temporary
// folder, listening only on a Unix socket in that folder, run as the
// `postgres` user when the test runs as root (the server refuses root), and
// removed with the object. It can be stopped and started again to play a
// database that goes away.

#include <string>

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool running() const { return running_; }
    const std::string& error() const { return error_; }
    // A libpq connection string for its database.
    std::string conninfo() const;
    // The folder of its socket (host=) and its port.
    const std::string& socketFolder() const { return folder_; }
    int port() const { return port_; }

    // "immediate" stops at once, as a crash would (committed rows are kept
    // by the write-ahead log); "fast" is a clean stop.
    bool stop(const std::string& mode = "fast");
    bool start();
    // Runs one SQL command through psql; its output (rows unaligned, "|" between values).
    std::string sql(const std::string& command) const;

private:
    // Runs a PostgreSQL program as the server's user; its exit status.
    int run(const std::string& program, const std::string& args, std::string* output = nullptr) const;

    std::string folder_, bin_;
    int port_ = 5432;
    bool running_ = false;
    std::string error_;
};
