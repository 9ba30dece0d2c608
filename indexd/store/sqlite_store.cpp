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
    return make(findUser_, "SELECT name, email, password_hash, city, sex FROM users WHERE name = ?1") &&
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
           make(
               requestsBy_,
               "SELECT requester, owner, file, size, ftp FROM requests WHERE requester = ?1 ORDER BY created, rowid") &&
           make(requestsFor_,
                "SELECT requester, owner, file, size, ftp FROM requests WHERE owner = ?1 ORDER BY created, rowid") &&
           make(fileRequested_, "SELECT 1 FROM requests WHERE file = ?1 LIMIT 1");
}

SqliteStore::~SqliteStore() {
    findUser_.reset();
    findUserByKey_.reset();
    addUser_.reset();
    updateProfile_.reset();
    countUsers_.reset();
    insertRequest_.reset();
    deleteRequest_.reset();
    countRequestsFor_.reset();
    countRequestsBy_.reset();
    countRequestsBetween_.reset();
    requestsBy_.reset();
    requestsFor_.reset();
    fileRequested_.reset();
    if (db_) sqlite3_close(db_);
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
    Statement& s = countUsers_->bind({});
    const size_t n = s.step() == SQLITE_ROW ? static_cast<size_t>(s.integer(0)) : 0;
    s.done();
    return n;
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
    Statement& s = statement.bind({&key});
    std::vector<FileRequest> list;
    while (s.step() == SQLITE_ROW) list.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)});
    s.done();
    return list;
}

size_t SqliteStore::countRequestsBy(const std::string& requester) {
    Statement& s = countRequestsBy_->bind({&requester});
    const size_t n = s.step() == SQLITE_ROW ? static_cast<size_t>(s.integer(0)) : 0;
    s.done();
    return n;
}

size_t SqliteStore::countRequestsFor(const std::string& owner, const std::string* requester) {
    Statement& s = requester ? countRequestsBetween_->bind({&owner, requester}) : countRequestsFor_->bind({&owner});
    const size_t n = s.step() == SQLITE_ROW ? static_cast<size_t>(s.integer(0)) : 0;
    s.done();
    return n;
}

std::vector<FileRequest> SqliteStore::requestsBy(const std::string& requester) {
    return requests(*requestsBy_, requester);
}

bool SqliteStore::fileRequested(const std::string& file) {
    Statement& s = fileRequested_->bind({&file});
    const bool found = s.step() == SQLITE_ROW;
    s.done();
    return found;
}

std::vector<FileRequest> SqliteStore::requestsFor(const std::string& owner) {
    return requests(*requestsFor_, owner);
}

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
    return SqliteStore::Open(path, error);
}
