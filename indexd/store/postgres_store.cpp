#include "indexd/store/postgres_store.h"

#include <algorithm>
#include <set>

namespace {

// Names that differ only in a..z letter case or surrounding blanks are one
// name; the key is made here as the SQLite store makes it, bytes untouched
// beyond that (no locale takes part).
#define NAME_KEY(p) "translate(btrim(" p ", E' \\t'), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')"

// Each step brings the tables from one version to the next; a database
// made by an older server is brought up to date, and one made by a newer
// server is left alone.
const char* const kUpgrades[] = {
    R"sql(
CREATE TABLE users (
    id bigserial NOT NULL,
    name text PRIMARY KEY,
    name_key text NOT NULL,
    email text NOT NULL,
    password_hash text NOT NULL,
    city text NOT NULL,
    sex text NOT NULL,
    created timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX users_by_key ON users (name_key, id);
CREATE TABLE requests (
    id bigserial NOT NULL,
    requester text NOT NULL,
    owner text NOT NULL,
    file text NOT NULL,
    size text NOT NULL,
    ftp text NOT NULL,
    created timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (requester, owner, file)
);
CREATE INDEX requests_by_owner ON requests (owner, id);
CREATE INDEX requests_by_file ON requests (file);
CREATE TABLE online (
    name text PRIMARY KEY,
    front_end text NOT NULL,
    generation bigint NOT NULL,
    previous text
);
CREATE INDEX online_by_front_end ON online (front_end);
CREATE TABLE front_ends (
    id text PRIMARY KEY,
    name text NOT NULL,
    city text NOT NULL,
    address text NOT NULL,
    link text NOT NULL,
    users integer NOT NULL,
    lease_until timestamptz NOT NULL
);
CREATE TABLE chat (
    id bigserial PRIMARY KEY,
    nick text NOT NULL,
    text text NOT NULL,
    posted timestamptz NOT NULL DEFAULT now()
);
)sql",
    R"sql(
CREATE TABLE login_failures (
    account text PRIMARY KEY,
    failures integer NOT NULL,
    last timestamptz NOT NULL
);
)sql",
    // The addresses a name logged in from, recent registrations per
    // address, and what the ends of requests and their order need.
    R"sql(
CREATE TABLE login_addresses (
    name text NOT NULL,
    address text NOT NULL,
    last_login bigint NOT NULL,
    PRIMARY KEY (name, address)
);
CREATE INDEX login_addresses_by_age ON login_addresses (last_login);
CREATE TABLE registrations (
    address text NOT NULL,
    at bigint NOT NULL
);
CREATE INDEX registrations_by_address ON registrations (address, at);
CREATE INDEX IF NOT EXISTS requests_by_age ON requests (created);
CREATE INDEX IF NOT EXISTS requests_by_file_age ON requests (file, created, id);
)sql",
};
constexpr int kVersion = sizeof kUpgrades / sizeof kUpgrades[0];

std::vector<PgConnection::Statement> Statements() {
    return {
        {"find_user", "SELECT name, email, password_hash, city, sex FROM users WHERE name = $1"},
        {"find_user_by_key",
         "SELECT name, email, password_hash, city, sex FROM users WHERE name_key = $1 ORDER BY id LIMIT 1"},
        {"add_user", "INSERT INTO users (name, name_key, email, password_hash, city, sex) VALUES ($1::text, " NAME_KEY(
                         "$1::text") ", $2, $3, $4, $5) ON CONFLICT (name) DO NOTHING"},
        {"update_profile", "UPDATE users SET email = $2, city = $3, sex = $4 WHERE name = $1"},
        {"count_users", "SELECT count(*) FROM users"},
        {"insert_request",
         "INSERT INTO requests (requester, owner, file, size, ftp) VALUES ($1, $2, $3, $4, $5) "
         "ON CONFLICT (requester, owner, file) DO UPDATE SET size = excluded.size, ftp = excluded.ftp"},
        {"delete_request", "DELETE FROM requests WHERE requester = $1 AND owner = $2 AND file = $3"},
        {"requests_by",
         "SELECT requester, owner, file, size, ftp FROM requests WHERE requester = $1 ORDER BY created, id"},
        {"requests_for",
         "SELECT requester, owner, file, size, ftp FROM requests WHERE owner = $1 ORDER BY created, id"},
        {"count_requests_by", "SELECT count(*) FROM requests WHERE requester = $1"},
        {"count_requests_for", "SELECT count(*) FROM requests WHERE owner = $1"},
        {"count_requests_between", "SELECT count(*) FROM requests WHERE owner = $1 AND requester = $2"},
        // The oldest open request naming a file decides whose file of that name travels.
        {"travelling_by",
         "SELECT r.requester, r.owner, r.file, r.size, r.ftp FROM requests r WHERE r.requester = $1 AND r.owner = "
         "(SELECT o.owner FROM requests o WHERE o.file = r.file ORDER BY o.created, o.id LIMIT 1) "
         "ORDER BY r.created, r.id"},
        {"travelling_for",
         "SELECT r.requester, r.owner, r.file, r.size, r.ftp FROM requests r WHERE r.owner = $1 AND r.owner = "
         "(SELECT o.owner FROM requests o WHERE o.file = r.file ORDER BY o.created, o.id LIMIT 1) "
         "ORDER BY r.created, r.id"},
        {"travelling_owner", "SELECT owner FROM requests WHERE file = $1 ORDER BY created, id LIMIT 1"},
        {"owner_file_requested", "SELECT 1 FROM requests WHERE owner = $1 AND file = $2 LIMIT 1"},
        {"old_requests",
         "SELECT requester, owner, file, size, ftp FROM requests WHERE created < to_timestamp($1::bigint)"},
        {"remove_old_requests", "DELETE FROM requests WHERE created < to_timestamp($1::bigint)"},
        {"requests_without_accounts",
         "SELECT requester, owner, file, size, ftp FROM requests r WHERE NOT EXISTS "
         "(SELECT 1 FROM users WHERE name = r.requester) OR NOT EXISTS (SELECT 1 FROM users WHERE name = r.owner)"},
        {"remove_requests_without_accounts",
         "DELETE FROM requests r WHERE NOT EXISTS (SELECT 1 FROM users WHERE name = r.requester) "
         "OR NOT EXISTS (SELECT 1 FROM users WHERE name = r.owner)"},
        {"remember_login",
         "INSERT INTO login_addresses (name, address, last_login) VALUES ($1, $2, $3::bigint) "
         "ON CONFLICT (name, address) DO UPDATE SET last_login = excluded.last_login"},
        {"trim_logins",
         "DELETE FROM login_addresses WHERE name = $1 AND address NOT IN "
         "(SELECT address FROM login_addresses WHERE name = $1 ORDER BY last_login DESC LIMIT $2::bigint)"},
        {"logged_in_from",
         "SELECT 1 FROM login_addresses WHERE name = $1 AND address = $2 AND last_login >= $3::bigint"},
        {"forget_logins", "DELETE FROM login_addresses WHERE last_login < $1::bigint"},
        {"note_registration", "INSERT INTO registrations (address, at) VALUES ($1, $2::bigint)"},
        {"count_registrations", "SELECT count(*) FROM registrations WHERE address = $1 AND at >= $2::bigint"},
        {"forget_registrations", "DELETE FROM registrations WHERE at < $1::bigint"},
        {"stored_bytes", "SELECT pg_database_size(current_database())"},
        // The row is locked by the update, so of two logins at once the
        // second sees the first as the holder it takes the name from.
        {"claim_online",
         "WITH claimed AS (INSERT INTO online AS o (name, front_end, generation) VALUES ($1, $2, 1) "
         "ON CONFLICT (name) DO UPDATE SET previous = o.front_end, front_end = excluded.front_end, "
         "generation = o.generation + 1 RETURNING generation, previous) "
         "SELECT generation, previous, CASE WHEN previous IS NOT NULL AND previous <> $2 THEN "
         "pg_notify('sondrel_online', previous || '|' || generation || '|' || $1) END FROM claimed"},
        {"release_online", "DELETE FROM online WHERE name = $1 AND front_end = $2 AND generation = $3::bigint"},
        {"online_at", "SELECT name, generation FROM online WHERE front_end = $1"},
        {"login_failures",
         "SELECT failures, extract(epoch from now() - last)::bigint FROM login_failures "
         "WHERE account = $1 AND last > now() - interval '15 minutes'"},
        {"note_login_failure",
         "INSERT INTO login_failures AS f (account, failures, last) VALUES ($1, 1, now()) "
         "ON CONFLICT (account) DO UPDATE SET failures = CASE WHEN f.last < now() - interval '15 minutes' "
         "THEN 1 ELSE f.failures + 1 END, last = now()"},
        {"hold_online",
         "WITH held AS (INSERT INTO online (name, front_end, generation) VALUES ($1, $2, $3::bigint) "
         "ON CONFLICT (name) DO NOTHING RETURNING front_end) "
         "SELECT front_end FROM online WHERE name = $1 UNION ALL SELECT front_end FROM held"},
    };
}

}  // namespace

bool PostgresStore::Prepare(const std::string& conninfo, std::string& error) {
    PgConnection db(conninfo, {});
    if (!db.ensure()) {
        error = db.lastError();
        return false;
    }
    auto fail = [&](const std::string& what) {
        error = what + ": " + db.lastError();
        db.execute("ROLLBACK");
        return false;
    };
    // Several front ends may start at once: one of them sets the tables up.
    if (!db.execute("BEGIN") || !db.execute("SELECT pg_advisory_xact_lock(815201)"))
        return fail("cannot lock the schema");
    if (!db.execute("CREATE TABLE IF NOT EXISTS sondrel_schema (version integer NOT NULL)"))
        return fail("cannot make the schema table");
    std::optional<PgResult> v =
        db.query("SELECT coalesce(max(version), 0), current_setting('server_encoding') FROM sondrel_schema");
    if (!v || v->rows() != 1) return fail("cannot read the schema version");
    if (v->text(0, 1) != "SQL_ASCII") {
        error = "the database's encoding is " + v->text(0, 1) +
                "; it must be SQL_ASCII (CREATE DATABASE ... ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' "
                "TEMPLATE template0): the clients' texts are bytes in their own code page";
        db.execute("ROLLBACK");
        return false;
    }
    const long long have = v->integer(0, 0).value_or(0);
    if (have > kVersion) {
        error = "the database was set up by a newer server (schema " + std::to_string(have) + ", this one knows " +
                std::to_string(kVersion) + ")";
        db.execute("ROLLBACK");
        return false;
    }
    for (long long step = have; step < kVersion; ++step)
        if (!db.execute(kUpgrades[step])) return fail("cannot upgrade the schema to " + std::to_string(step + 1));
    if (have < kVersion && (!db.execute("DELETE FROM sondrel_schema") ||
                            !db.execute("INSERT INTO sondrel_schema VALUES (" + std::to_string(kVersion) + ")")))
        return fail("cannot note the schema version");
    if (!db.execute("COMMIT")) return fail("cannot set up the schema");
    return true;
}

bool PostgresStore::ForgetFrontEnd(const std::string& conninfo, const std::string& frontEnd, std::string& error) {
    PgConnection db(conninfo, {{"forget", "DELETE FROM online WHERE front_end = $1"}});
    if (!db.run("forget", {&frontEnd})) {
        error = db.lastError();
        return false;
    }
    return true;
}

PostgresStore::PostgresStore(const std::string& conninfo) : db_(conninfo, Statements()) {}

std::optional<PgResult> PostgresStore::run(const std::string& name, const std::vector<const std::string*>& values) {
    std::optional<PgResult> r = db_.run(name, values);
    if (!r && !db_.reachable()) reached_ = false;
    return r;
}

std::optional<UserRecord> PostgresStore::findOne(const std::string& statement, const std::string& value) {
    std::optional<PgResult> r = run(statement, {&value});
    if (!r || r->rows() == 0 || r->columns() < 5) return std::nullopt;
    return UserRecord{r->text(0, 0), r->text(0, 1), r->text(0, 2), r->text(0, 3), r->text(0, 4)};
}

std::optional<UserRecord> PostgresStore::findUser(const std::string& name) {
    return findOne("find_user", name);
}

std::optional<UserRecord> PostgresStore::findUserByKey(const std::string& key) {
    return findOne("find_user_by_key", key);
}

bool PostgresStore::addUser(const UserRecord& u) {
    std::optional<PgResult> r = run("add_user", {&u.name, &u.email, &u.passwordHash, &u.city, &u.sex});
    return r && r->changed() == 1;
}

void PostgresStore::updateProfile(const UserRecord& u) {
    run("update_profile", {&u.name, &u.email, &u.city, &u.sex});
}

size_t PostgresStore::count(const std::string& statement, const std::vector<const std::string*>& values) {
    std::optional<PgResult> r = run(statement, values);
    if (!r || r->rows() == 0) return 0;
    return static_cast<size_t>(r->integer(0, 0).value_or(0));
}

size_t PostgresStore::userCount() {
    return count("count_users", {});
}

bool PostgresStore::insertRequest(const FileRequest& q) {
    return run("insert_request", {&q.requester, &q.owner, &q.file, &q.size, &q.ftp}).has_value();
}

bool PostgresStore::deleteRequest(const std::string& requester, const std::string& owner, const std::string& file) {
    std::optional<PgResult> r = run("delete_request", {&requester, &owner, &file});
    return r && r->changed() > 0;
}

std::vector<FileRequest> PostgresStore::requests(const std::string& statement, const std::string& key) {
    return rows(statement, {&key});
}

std::vector<FileRequest> PostgresStore::requestsBy(const std::string& requester) {
    return requests("requests_by", requester);
}

std::vector<FileRequest> PostgresStore::requestsFor(const std::string& owner) {
    return requests("requests_for", owner);
}

size_t PostgresStore::countRequestsBy(const std::string& requester) {
    return count("count_requests_by", {&requester});
}

size_t PostgresStore::countRequestsFor(const std::string& owner, const std::string* requester) {
    return requester ? count("count_requests_between", {&owner, requester}) : count("count_requests_for", {&owner});
}

std::vector<FileRequest> PostgresStore::rows(const std::string& statement,
                                             const std::vector<const std::string*>& values) {
    std::vector<FileRequest> list;
    std::optional<PgResult> r = run(statement, values);
    if (!r || r->columns() < 5) return list;
    for (int i = 0; i < r->rows(); ++i)
        list.push_back({r->text(i, 0), r->text(i, 1), r->text(i, 2), r->text(i, 3), r->text(i, 4)});
    return list;
}

std::vector<FileRequest> PostgresStore::travellingRequestsBy(const std::string& requester) {
    return requests("travelling_by", requester);
}

std::vector<FileRequest> PostgresStore::travellingRequestsFor(const std::string& owner) {
    return requests("travelling_for", owner);
}

std::optional<std::string> PostgresStore::travellingOwner(const std::string& file) {
    std::optional<PgResult> r = run("travelling_owner", {&file});
    if (!r || r->rows() == 0) return std::nullopt;
    return r->text(0, 0);
}

bool PostgresStore::ownerFileRequested(const std::string& owner, const std::string& file) {
    std::optional<PgResult> r = run("owner_file_requested", {&owner, &file});
    return r && r->rows() > 0;
}

std::vector<FileRequest> PostgresStore::requestsMadeBefore(int64_t before) {
    const std::string t = std::to_string(before);
    return rows("old_requests", {&t});
}

size_t PostgresStore::removeRequestsMadeBefore(int64_t before) {
    const std::string t = std::to_string(before);
    std::optional<PgResult> r = run("remove_old_requests", {&t});
    return r ? static_cast<size_t>(r->changed()) : 0;
}

std::vector<FileRequest> PostgresStore::requestsWithoutAccounts() {
    return rows("requests_without_accounts", {});
}

size_t PostgresStore::removeRequestsWithoutAccounts() {
    std::optional<PgResult> r = run("remove_requests_without_accounts", {});
    return r ? static_cast<size_t>(r->changed()) : 0;
}

void PostgresStore::rememberLogin(const std::string& name, const std::string& address, int64_t at) {
    const std::string t = std::to_string(at), most = std::to_string(kMaxLoginAddresses);
    if (run("remember_login", {&name, &address, &t})) run("trim_logins", {&name, &most});
}

bool PostgresStore::loggedInFrom(const std::string& name, const std::string& address, int64_t since) {
    const std::string t = std::to_string(since);
    std::optional<PgResult> r = run("logged_in_from", {&name, &address, &t});
    return r && r->rows() > 0;
}

void PostgresStore::forgetLoginsBefore(int64_t before) {
    const std::string t = std::to_string(before);
    run("forget_logins", {&t});
}

void PostgresStore::noteRegistration(const std::string& address, int64_t at) {
    const std::string t = std::to_string(at);
    run("note_registration", {&address, &t});
}

size_t PostgresStore::registrationsFrom(const std::string& address, int64_t since) {
    const std::string t = std::to_string(since);
    return count("count_registrations", {&address, &t});
}

void PostgresStore::forgetRegistrationsBefore(int64_t before) {
    const std::string t = std::to_string(before);
    run("forget_registrations", {&t});
}

uint64_t PostgresStore::storedBytes() {
    return count("stored_bytes", {});
}

std::optional<OnlineClaim> PostgresStore::claimOnline(const std::string& name, const std::string& frontEnd) {
    std::optional<PgResult> r = run("claim_online", {&name, &frontEnd});
    if (!r || r->rows() != 1) return std::nullopt;
    OnlineClaim claim;
    claim.generation = r->integer(0, 0).value_or(0);
    if (!r->isNull(0, 1) && r->text(0, 1) != frontEnd) claim.previous = r->text(0, 1);
    return claim;
}

void PostgresStore::releaseOnline(const std::string& name, const std::string& frontEnd, long long generation) {
    const std::string g = std::to_string(generation);
    run("release_online", {&name, &frontEnd, &g});
}

std::optional<LoginFailures> PostgresStore::loginFailures(const std::string& account) {
    std::optional<PgResult> r = run("login_failures", {&account});
    if (!r || r->rows() == 0) return std::nullopt;
    const auto count = r->integer(0, 0), ago = r->integer(0, 1);
    if (!count || !ago) return std::nullopt;
    return LoginFailures{static_cast<int>(std::min(*count, 1000LL)), std::max(0LL, *ago)};
}

void PostgresStore::noteLoginFailure(const std::string& account) {
    run("note_login_failure", {&account});
}

std::vector<std::string> PostgresStore::confirmOnline(const std::string& frontEnd,
                                                      const std::vector<std::pair<std::string, long long>>& held) {
    std::vector<std::string> lost;
    std::optional<PgResult> rows = run("online_at", {&frontEnd});
    if (!rows) return lost;
    std::set<std::pair<std::string, long long>> mine(held.begin(), held.end());
    for (int i = 0; i < rows->rows(); ++i) {
        const std::pair<std::string, long long> row{rows->text(i, 0), rows->integer(i, 1).value_or(-1)};
        if (!mine.count(row)) releaseOnline(row.first, frontEnd, row.second);
    }
    for (const auto& [name, generation] : held) {
        const std::string g = std::to_string(generation);
        std::optional<PgResult> r = run("hold_online", {&name, &frontEnd, &g});
        if (!r) return {};
        if (r->rows() > 0 && r->text(0, 0) != frontEnd) lost.push_back(name);
    }
    return lost;
}
