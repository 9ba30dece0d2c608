#pragma once
// What outlives a restart: the registered users (with a salted slow hash of
// each password, never the password) and the open file requests. One
// interface, two back ends: a SQLite file for a single server, PostgreSQL
// for a network of them; nothing above this knows which. Every statement is
// prepared once and takes its values bound.

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct UserRecord {
    std::string name, email, passwordHash, city, sex;
};

struct FileRequest {
    std::string requester, owner, file, size, ftp;
};

class Store {
public:
    // The SQLite back end: opens or creates the file; nothing and a reason when it cannot.
    static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
    virtual ~Store() = default;

    virtual std::optional<UserRecord> findUser(const std::string& name) = 0;
    // The user whose name, less surrounding blanks and with a..z folded to A..Z,
    // is `key` (the oldest, where older files hold several).
    virtual std::optional<UserRecord> findUserByKey(const std::string& key) = 0;
    // False when the name is taken (or the write failed).
    virtual bool addUser(const UserRecord& user) = 0;
    // The profile fields a login brings; the password hash stays.
    virtual void updateProfile(const UserRecord& user) = 0;
    virtual size_t userCount() = 0;

    // A second request for the same requester, owner and file replaces the first.
    virtual bool insertRequest(const FileRequest& request) = 0;
    // True when there was such a request.
    virtual bool deleteRequest(const std::string& requester, const std::string& owner, const std::string& file) = 0;
    virtual std::vector<FileRequest> requestsBy(const std::string& requester) = 0;
    virtual std::vector<FileRequest> requestsFor(const std::string& owner) = 0;
    virtual size_t countRequestsBy(const std::string& requester) = 0;
    // Open requests aimed at the owner, all or those of one requester.
    virtual size_t countRequestsFor(const std::string& owner, const std::string* requester = nullptr) = 0;
    // Whether any open request, of anyone, names this file.
    virtual bool fileRequested(const std::string& file) = 0;

    // Whether the last call reached the data (false: the database is away,
    // and what it answered means nothing).
    virtual bool reachable() const { return true; }
    virtual const std::string& lastError() const = 0;
};
