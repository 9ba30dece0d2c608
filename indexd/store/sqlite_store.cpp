#include "indexd/store/sqlite_store.h"

#include <sqlite3.h>

class SqliteStore::Statement {
public:
    Statement(sqlite3* db, const char* sql, std::string& error) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) error = sqlite3_errmsg(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    bool ok() const { return stmt_ != nullptr; }

    // Binds the values in order (from 1) after clearing the last run.
    Statement& bind(std::initializer_list<const std::string*> values) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        int i = 1;
        for (const std::string* v : values)
            sqlite3_bind_text(stmt_, i++, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A whole number at `index` (from 1), after bind().
    Statement& with(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    void done() { sqlite3_reset(stmt_); }
    std::string error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS users (
    name TEXT PRIMARY KEY NOT NULL,
    email TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    city TEXT NOT NULL,
    sex TEXT NOT NULL,
    created INTEGER NOT NULL DEFAULT (strftime('%s', 'now'))
);
CREATE TABLE IF NOT EXISTS requests (
    requester TEXT NOT NULL,
    owner TEXT NOT NULL,
    file TEXT NOT NULL,
    size TEXT NOT NULL,
    ftp TEXT NOT NULL,
    created INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),
    PRIMARY KEY (requester, owner, file)
);
CREATE INDEX IF NOT EXISTS requests_by_owner ON requests (owner);
CREATE INDEX IF NOT EXISTS requests_by_file ON requests (file, created);
CREATE INDEX IF NOT EXISTS requests_by_age ON requests (created);
CREATE TABLE IF NOT EXISTS login_addresses (
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    last_login INTEGER NOT NULL,
    PRIMARY KEY (name, address)
);
CREATE INDEX IF NOT EXISTS login_addresses_by_age ON login_addresses (last_login);
CREATE TABLE IF NOT EXISTS registrations (
    address TEXT NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS registrations_by_address ON registrations (address, at);
CREATE INDEX IF NOT EXISTS users_by_key ON users (upper(trim(name, ' ' || char(9))));
)sql";

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string& error) {
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    if (sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 2000);
    char* message = nullptr;
    if (sqlite3_exec(store->db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot set up " + path + ": " + (message ? message : "?");
        sqlite3_free(message);
        return nullptr;
    }
    if (!store->prepare(error)) return nullptr;
    return store;
}

bool SqliteStore::prepare(std::string& error) {
    auto make = [&](std::unique_ptr<Statement>& s, const char* sql) {
        s = std::make_unique<Statement>(db_, sql, error);
        return s->ok();
    };
    // The oldest open request naming a file decides whose file of that name travels.
#define SONDREL_TRAVELLING                                                                                      \
    " AND r.owner = (SELECT o.owner FROM requests o WHERE o.file = r.file ORDER BY o.created, o.rowid LIMIT 1)" \
    " ORDER BY r.created, r.rowid"
    const bool ok =
        make(findUser_, "SELECT name, email, password_hash, city, sex FROM users WHERE name = ?1") &&
        make(findUserByKey_,
             "SELECT name, email, password_hash, city, sex FROM users "
             "WHERE upper(trim(name, ' ' || char(9))) = ?1 ORDER BY rowid LIMIT 1") &&
        make(addUser_,
             "INSERT OR IGNORE INTO users (name, email, password_hash, city, sex) VALUES (?1, ?2, ?3, ?4, ?5)") &&
        make(updateProfile_, "UPDATE users SET email = ?2, city = ?3, sex = ?4 WHERE name = ?1") &&
        make(countUsers_, "SELECT count(*) FROM users") &&
        make(insertRequest_,
             "INSERT INTO requests (requester, owner, file, size, ftp) VALUES (?1, ?2, ?3, ?4, ?5) "
             "ON CONFLICT (requester, owner, file) DO UPDATE SET size = excluded.size, ftp = excluded.ftp") &&
        make(countRequestsBy_, "SELECT count(*) FROM requests WHERE requester = ?1") &&
        make(countRequestsFor_, "SELECT count(*) FROM requests WHERE owner = ?1") &&
        make(countRequestsBetween_, "SELECT count(*) FROM requests WHERE owner = ?1 AND requester = ?2") &&
        make(deleteRequest_, "DELETE FROM requests WHERE requester = ?1 AND owner = ?2 AND file = ?3") &&
        make(requestsBy_,
             "SELECT requester, owner, file, size, ftp FROM requests WHERE requester = ?1 ORDER BY created, rowid") &&
        make(requestsFor_,
             "SELECT requester, owner, file, size, ftp FROM requests WHERE owner = ?1 ORDER BY created, rowid") &&
        make(travellingBy_,
             "SELECT r.requester, r.owner, r.file, r.size, r.ftp FROM requests r WHERE r.requester = "
             "?1" SONDREL_TRAVELLING) &&
        make(travellingFor_,
             "SELECT r.requester, r.owner, r.file, r.size, r.ftp FROM requests r WHERE r.owner = "
             "?1" SONDREL_TRAVELLING) &&
        make(travellingOwner_, "SELECT owner FROM requests WHERE file = ?1 ORDER BY created, rowid LIMIT 1") &&
        make(ownerFileRequested_, "SELECT 1 FROM requests WHERE owner = ?1 AND file = ?2 LIMIT 1") &&
        make(oldRequests_, "SELECT requester, owner, file, size, ftp FROM requests WHERE created < ?1") &&
        make(removeOldRequests_, "DELETE FROM requests WHERE created < ?1") &&
        make(requestsWithoutAccounts_,
             "SELECT requester, owner, file, size, ftp FROM requests WHERE requester NOT IN (SELECT name FROM users) "
             "OR owner NOT IN (SELECT name FROM users)") &&
        make(removeRequestsWithoutAccounts_,
             "DELETE FROM requests WHERE requester NOT IN (SELECT name FROM users) "
             "OR owner NOT IN (SELECT name FROM users)") &&
        make(rememberLogin_,
             "INSERT INTO login_addresses (name, address, last_login) VALUES (?1, ?2, ?3) "
             "ON CONFLICT (name, address) DO UPDATE SET last_login = excluded.last_login") &&
        make(trimLogins_,
             "DELETE FROM login_addresses WHERE name = ?1 AND address NOT IN "
             "(SELECT address FROM login_addresses WHERE name = ?1 ORDER BY last_login DESC LIMIT ?2)") &&
        make(loggedInFrom_, "SELECT 1 FROM login_addresses WHERE name = ?1 AND address = ?2 AND last_login >= ?3") &&
        make(forgetLogins_, "DELETE FROM login_addresses WHERE last_login < ?1") &&
        make(noteRegistration_, "INSERT INTO registrations (address, at) VALUES (?1, ?2)") &&
        make(countRegistrations_, "SELECT count(*) FROM registrations WHERE address = ?1 AND at >= ?2") &&
        make(forgetRegistrations_, "DELETE FROM registrations WHERE at < ?1") &&
        make(pagesInUse_,
             "SELECT (SELECT page_count FROM pragma_page_count()) - (SELECT freelist_count FROM "
             "pragma_freelist_count()), (SELECT page_size FROM pragma_page_size())");
#undef SONDREL_TRAVELLING
    return ok;
}

SqliteStore::~SqliteStore() {
    // Every statement goes before the database.
    for (auto* s : {&findUser_,
                    &findUserByKey_,
                    &addUser_,
                    &updateProfile_,
                    &countUsers_,
                    &insertRequest_,
                    &deleteRequest_,
                    &requestsBy_,
                    &requestsFor_,
                    &countRequestsFor_,
                    &countRequestsBetween_,
                    &countRequestsBy_,
                    &rememberLogin_,
                    &trimLogins_,
                    &loggedInFrom_,
                    &forgetLogins_,
                    &noteRegistration_,
                    &countRegistrations_,
                    &forgetRegistrations_,
                    &travellingBy_,
                    &travellingFor_,
                    &travellingOwner_,
                    &ownerFileRequested_,
                    &oldRequests_,
                    &removeOldRequests_,
                    &requestsWithoutAccounts_,
                    &removeRequestsWithoutAccounts_,
                    &pagesInUse_})
        s->reset();
    if (db_) sqlite3_close(db_);
}

size_t SqliteStore::count(Statement& s) {
    const size_t n = s.step() == SQLITE_ROW ? static_cast<size_t>(s.integer(0)) : 0;
    s.done();
    return n;
}

bool SqliteStore::run(Statement& s) {
    const int rc = s.step();
    if (rc != SQLITE_DONE) lastError_ = s.error();
    s.done();
    return rc == SQLITE_DONE;
}

std::optional<UserRecord> SqliteStore::findUser(const std::string& name) {
    return findOne(*findUser_, name);
}

std::optional<UserRecord> SqliteStore::findUserByKey(const std::string& key) {
    return findOne(*findUserByKey_, key);
}

std::optional<UserRecord> SqliteStore::findOne(Statement& statement, const std::string& value) {
    Statement& s = statement.bind({&value});
    std::optional<UserRecord> user;
    if (s.step() == SQLITE_ROW) user = UserRecord{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)};
    s.done();
    return user;
}

bool SqliteStore::addUser(const UserRecord& u) {
    Statement& s = addUser_->bind({&u.name, &u.email, &u.passwordHash, &u.city, &u.sex});
    const int rc = s.step();
    if (rc != SQLITE_DONE) lastError_ = s.error();
    s.done();
    return rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

void SqliteStore::updateProfile(const UserRecord& u) {
    Statement& s = updateProfile_->bind({&u.name, &u.email, &u.city, &u.sex});
    if (s.step() != SQLITE_DONE) lastError_ = s.error();
    s.done();
}

size_t SqliteStore::userCount() {
    return count(countUsers_->bind({}));
}

bool SqliteStore::insertRequest(const FileRequest& r) {
    Statement& s = insertRequest_->bind({&r.requester, &r.owner, &r.file, &r.size, &r.ftp});
    const int rc = s.step();
    if (rc != SQLITE_DONE) lastError_ = s.error();
    s.done();
    return rc == SQLITE_DONE;
}

bool SqliteStore::deleteRequest(const std::string& requester, const std::string& owner, const std::string& file) {
    Statement& s = deleteRequest_->bind({&requester, &owner, &file});
    const int rc = s.step();
    if (rc != SQLITE_DONE) lastError_ = s.error();
    s.done();
    return rc == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

std::vector<FileRequest> SqliteStore::requests(Statement& statement, const std::string& key) {
    return rows(statement.bind({&key}));
}

std::vector<FileRequest> SqliteStore::rows(Statement& s) {
    std::vector<FileRequest> list;
    while (s.step() == SQLITE_ROW) list.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)});
    s.done();
    return list;
}

size_t SqliteStore::countRequestsBy(const std::string& requester) {
    return count(countRequestsBy_->bind({&requester}));
}

size_t SqliteStore::countRequestsFor(const std::string& owner, const std::string* requester) {
    return count(requester ? countRequestsBetween_->bind({&owner, requester}) : countRequestsFor_->bind({&owner}));
}

std::vector<FileRequest> SqliteStore::requestsBy(const std::string& requester) {
    return requests(*requestsBy_, requester);
}

std::vector<FileRequest> SqliteStore::requestsFor(const std::string& owner) {
    return requests(*requestsFor_, owner);
}

std::vector<FileRequest> SqliteStore::travellingRequestsBy(const std::string& requester) {
    return requests(*travellingBy_, requester);
}

std::vector<FileRequest> SqliteStore::travellingRequestsFor(const std::string& owner) {
    return requests(*travellingFor_, owner);
}

std::optional<std::string> SqliteStore::travellingOwner(const std::string& file) {
    Statement& s = travellingOwner_->bind({&file});
    std::optional<std::string> owner;
    if (s.step() == SQLITE_ROW) owner = s.text(0);
    s.done();
    return owner;
}

bool SqliteStore::ownerFileRequested(const std::string& owner, const std::string& file) {
    return count(ownerFileRequested_->bind({&owner, &file})) > 0;
}

std::vector<FileRequest> SqliteStore::requestsMadeBefore(int64_t before) {
    return rows(oldRequests_->bind({}).with(1, before));
}

size_t SqliteStore::removeRequestsMadeBefore(int64_t before) {
    return run(removeOldRequests_->bind({}).with(1, before)) ? static_cast<size_t>(sqlite3_changes(db_)) : 0;
}

std::vector<FileRequest> SqliteStore::requestsWithoutAccounts() {
    return rows(requestsWithoutAccounts_->bind({}));
}

size_t SqliteStore::removeRequestsWithoutAccounts() {
    return run(removeRequestsWithoutAccounts_->bind({})) ? static_cast<size_t>(sqlite3_changes(db_)) : 0;
}

void SqliteStore::rememberLogin(const std::string& name, const std::string& address, int64_t at) {
    if (run(rememberLogin_->bind({&name, &address}).with(3, at)))
        run(trimLogins_->bind({&name}).with(2, static_cast<int64_t>(kMaxLoginAddresses)));
}

bool SqliteStore::loggedInFrom(const std::string& name, const std::string& address, int64_t since) {
    Statement& s = loggedInFrom_->bind({&name, &address}).with(3, since);
    const bool found = s.step() == SQLITE_ROW;
    s.done();
    return found;
}

void SqliteStore::forgetLoginsBefore(int64_t before) {
    run(forgetLogins_->bind({}).with(1, before));
}

void SqliteStore::noteRegistration(const std::string& address, int64_t at) {
    run(noteRegistration_->bind({&address}).with(2, at));
}

size_t SqliteStore::registrationsFrom(const std::string& address, int64_t since) {
    return count(countRegistrations_->bind({&address}).with(2, since));
}

void SqliteStore::forgetRegistrationsBefore(int64_t before) {
    run(forgetRegistrations_->bind({}).with(1, before));
}

uint64_t SqliteStore::storedBytes() {
    Statement& s = pagesInUse_->bind({});
    uint64_t bytes = 0;
    if (s.step() == SQLITE_ROW) bytes = static_cast<uint64_t>(s.integer(0)) * static_cast<uint64_t>(s.integer(1));
    s.done();
    return bytes;
}

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
    return SqliteStore::Open(path, error);
}
