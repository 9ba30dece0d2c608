#include "indexd/store/pg_connection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {

constexpr auto kRetryInterval = std::chrono::seconds(1);
constexpr auto kQuickFailure = std::chrono::milliseconds(50);

std::string Message(pg_conn* conn) {
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace

PgResult::~PgResult() {
    if (result_) PQclear(result_);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        if (result_) PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

int PgResult::rows() const {
    return PQntuples(result_);
}

int PgResult::columns() const {
    return PQnfields(result_);
}

std::string PgResult::text(int row, int column) const {
    if (row >= rows() || column >= columns()) return {};
    return std::string(PQgetvalue(result_, row, column), static_cast<size_t>(PQgetlength(result_, row, column)));
}

bool PgResult::isNull(int row, int column) const {
    return row >= rows() || column >= columns() || PQgetisnull(result_, row, column);
}

std::optional<long long> PgResult::integer(int row, int column) const {
    if (isNull(row, column)) return std::nullopt;
    const std::string t = text(row, column);
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0') return std::nullopt;
    return v;
}

long long PgResult::changed() const {
    const char* n = PQcmdTuples(result_);
    return n && *n ? std::atoll(n) : 0;
}

PgConnection::PgConnection(std::string conninfo, std::vector<Statement> statements)
    : conninfo_(std::move(conninfo)), statements_(std::move(statements)) {}

PgConnection::~PgConnection() {
    drop();
}

void PgConnection::drop() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    reachable_ = false;
}

int PgConnection::socket() const {
    return conn_ ? PQsocket(conn_) : -1;
}

bool PgConnection::ensure() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    drop();
    const auto now = std::chrono::steady_clock::now();
    if (lastAttempt_.time_since_epoch().count() != 0 && now - lastAttempt_ < kRetryInterval) {
        if (lastError_.empty()) lastError_ = "the database is away";
        return false;
    }
    if (connect()) {
        lastAttempt_ = {};
        return true;
    }
    // A refusal costs nothing and is tried again with the next call; an
    // attempt that had to wait is not made again within the second.
    if (std::chrono::steady_clock::now() - now > kQuickFailure) lastAttempt_ = now;
    return false;
}

bool PgConnection::connect() {
    // Our defaults come first, so that what the connection string says wins:
    // a short wait for a connection, and a dead peer noticed in seconds.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "tcp_user_timeout",
                          "dbname",
                          nullptr};
    const char* values[] = {"3", "2", "1", "3", "6000", conninfo_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = "cannot connect to the database: " + Message(conn_);
        drop();
        return false;
    }
    // The server's notices (a connection ended by a shutdown, say) are the
    // caller's to report, not lines on standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // The protocol's texts are bytes in the clients' code page: nothing
    // is converted on the way in or out.
    PQsetClientEncoding(conn_, "SQL_ASCII");
    for (const Statement& s : statements_) {
        PGresult* r = PQprepare(conn_, s.name.c_str(), s.sql.c_str(), 0, nullptr);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) lastError_ = "cannot prepare " + s.name + ": " + Message(conn_);
        if (r) PQclear(r);
        if (!ok) {
            drop();
            return false;
        }
    }
    reachable_ = true;
    ++connections_;
    return true;
}

bool PgConnection::lost(pg_result* result) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return true;
    // An error the server did not send (no SQLSTATE: the connection broke
    // under the call) is the database being away too.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return true;
    const std::string code = state;
    // read-only transaction (a standby), admin shutdown, connection failures
    return code == "25006" || code.rfind("57P", 0) == 0 || code.rfind("08", 0) == 0;
}

std::optional<PgResult> PgConnection::run(const std::string& name, const std::vector<const std::string*>& values) {
    {
        std::optional<PgResult> r = runOnce(name, values);
        if (r || reachable_ || !hadConnection_) return r;
    }
    // A connection that the database lost while this one sat idle (a
    // restart) is only found out by using it: one new try at once. Every
    // statement is one that may run twice.
    lastAttempt_ = {};
    return runOnce(name, values);
}

std::optional<PgResult> PgConnection::runOnce(const std::string& name, const std::vector<const std::string*>& values) {
    hadConnection_ = conn_ && PQstatus(conn_) == CONNECTION_OK;
    if (!ensure()) {
        reachable_ = false;
        return std::nullopt;
    }
    std::vector<const char*> params;
    std::vector<int> lengths, formats;
    for (const std::string* v : values) {
        params.push_back(v ? v->c_str() : nullptr);
        lengths.push_back(v ? static_cast<int>(v->size()) : 0);
        formats.push_back(0);
    }
    PGresult* r = PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), params.data(), lengths.data(),
                                 formats.data(), 0);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(r);
    lastError_ = name + ": " + Message(conn_);
    const bool away = lost(r);
    if (r) PQclear(r);
    if (away) drop();
    return std::nullopt;
}

bool PgConnection::execute(const std::string& sql) {
    return query(sql).has_value();
}

std::optional<PgResult> PgConnection::query(const std::string& sql) {
    if (!ensure()) return std::nullopt;
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) {
        lastError_ = Message(conn_);
        const bool away = lost(r);
        if (r) PQclear(r);
        if (away) drop();
        return std::nullopt;
    }
    return PgResult(r);
}
