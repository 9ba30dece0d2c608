#pragma once
// What outlives a restart: the registered users (with a salted slow hash of
// each password, never the password) and the open file requests. One SQLite
// file; every statement is prepared once and takes its values bound.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct UserRecord {
    std::string name, email, passwordHash, city, sex;
};

struct FileRequest {
    std::string requester, owner, file, size, ftp;
};

class Store {
public:
    // Opens or creates the file; nothing and a reason when it cannot.
    static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::optional<UserRecord> findUser(const std::string& name);
    // The user whose name, less surrounding blanks and with a..z folded to A..Z,
    // is `key` (the oldest, where older files hold several).
    std::optional<UserRecord> findUserByKey(const std::string& key);
    // False when the name is taken (or the write failed).
    bool addUser(const UserRecord& user);
    // The profile fields a login brings; the password hash stays.
    void updateProfile(const UserRecord& user);
    size_t userCount();

    // A second request for the same requester, owner and file replaces the first.
    bool insertRequest(const FileRequest& request);
    // True when there was such a request.
    bool deleteRequest(const std::string& requester, const std::string& owner, const std::string& file);
    std::vector<FileRequest> requestsBy(const std::string& requester);
    std::vector<FileRequest> requestsFor(const std::string& owner);
    size_t countRequestsBy(const std::string& requester);
    // Open requests aimed at the owner, all or those of one requester.
    size_t countRequestsFor(const std::string& owner, const std::string* requester = nullptr);
    // Whether any open request, of anyone, names this file.
    bool fileRequested(const std::string& file);

    const std::string& lastError() const { return lastError_; }

private:
    class Statement;
    Store() = default;
    bool prepare(std::string& error);
    std::vector<FileRequest> requests(Statement& statement, const std::string& key);
    std::optional<UserRecord> findOne(Statement& statement, const std::string& value);

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> findUser_, findUserByKey_, addUser_, updateProfile_, countUsers_, insertRequest_,
        deleteRequest_, requestsBy_, requestsFor_, countRequestsFor_, countRequestsBetween_, countRequestsBy_,
        fileRequested_;
    std::string lastError_;
};
