#pragma once
// One connection to PostgreSQL, used from one thread: made again when lost
// (where an attempt has to wait for an answer, at most once a second, so a
// database that is away costs a failed attempt a second, not one per call), with its statements prepared on every new
// connection and run with their values bound.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

class PgResult {
public:
    explicit PgResult(pg_result* result) : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult& operator=(PgResult&& other) noexcept;

    int rows() const;
    int columns() const;
    std::string text(int row, int column) const;
    bool isNull(int row, int column) const;
    // Nothing when the value is no integer.
    std::optional<long long> integer(int row, int column) const;
    // Rows a command changed.
    long long changed() const;

private:
    pg_result* result_;
};

class PgConnection {
public:
    struct Statement {
        std::string name, sql;
    };

    PgConnection(std::string conninfo, std::vector<Statement> statements);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connected, or connects now when the last attempt is a second old.
    bool ensure();
    // Runs a prepared statement. Nothing when it failed: lastError() says
    // why, and reachable() whether it was the database being away (the
    // connection is then dropped and made again later).
    std::optional<PgResult> run(const std::string& name, const std::vector<const std::string*>& values);
    // Plain SQL without values (set-up, LISTEN); false and lastError() when it fails.
    bool execute(const std::string& sql);
    // The same, with its rows.
    std::optional<PgResult> query(const std::string& sql);

    // Connections made so far (a new one has lost its LISTENs).
    long long connections() const { return connections_; }
    // False once a call found the database away, until the next connection.
    bool reachable() const { return reachable_; }
    const std::string& lastError() const { return lastError_; }
    // While connected: the socket (for waiting on notifications) and the connection.
    int socket() const;
    pg_conn* raw() const { return conn_; }
    // Drops the connection (the next ensure() makes a new one).
    void drop();

private:
    bool connect();
    std::optional<PgResult> runOnce(const std::string& name, const std::vector<const std::string*>& values);
    // After a failed call: whether the connection is gone or the server may
    // not take writes (a standby), either way a database that is away.
    bool lost(pg_result* result);

    std::string conninfo_;
    std::vector<Statement> statements_;
    pg_conn* conn_ = nullptr;
    bool reachable_ = false;
    long long connections_ = 0;
    bool hadConnection_ = false;  // the last call found a connection that seemed fine
    std::chrono::steady_clock::time_point lastAttempt_{};
    std::string lastError_;
};
