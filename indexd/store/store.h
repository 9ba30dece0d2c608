#pragma once
// What outlives a restart: the registered users (with a salted slow hash of
// each password, never the password), the addresses each name logged in
// from, recent registrations per address, and the open file requests. One
// interface, two back ends: a SQLite file for a single server, PostgreSQL
// for a network of them; nothing above this knows which. Every statement is
// prepared once and takes its values bound. Times are seconds since 1970
// (UTC).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct UserRecord {
    std::string name, email, passwordHash, city, sex;
};

struct FileRequest {
    std::string requester, owner, file, size, ftp;
};

// Who holds a name online in a network of servers.
struct OnlineClaim {
    long long generation = 0;  // counts the logins of the name; the newest holds it
    std::string previous;      // the front end that held it before (empty: none or this one)
};

// Failed password checks of an account that the servers sharing a store noted.
struct LoginFailures {
    int count = 0;
    long long secondsAgo = 0;  // since the last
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

    // The addresses a name logged in from, the newest kMaxLoginAddresses of them.
    static constexpr size_t kMaxLoginAddresses = 64;
    virtual void rememberLogin(const std::string& name, const std::string& address, int64_t at) = 0;
    // Whether the name logged in from the address at `since` or later.
    virtual bool loggedInFrom(const std::string& name, const std::string& address, int64_t since) = 0;
    virtual void forgetLoginsBefore(int64_t before) = 0;

    // New accounts by the address that made them (kept to count the recent ones).
    virtual void noteRegistration(const std::string& address, int64_t at) = 0;
    virtual size_t registrationsFrom(const std::string& address, int64_t since) = 0;
    virtual void forgetRegistrationsBefore(int64_t before) = 0;

    // A second request for the same requester, owner and file replaces the first.
    virtual bool insertRequest(const FileRequest& request) = 0;
    // True when there was such a request.
    virtual bool deleteRequest(const std::string& requester, const std::string& owner, const std::string& file) = 0;
    // Every open request of a requester / aimed at an owner, oldest first.
    virtual std::vector<FileRequest> requestsBy(const std::string& requester) = 0;
    virtual std::vector<FileRequest> requestsFor(const std::string& owner) = 0;
    // The FTP folder holds one file of a name: of the requests naming a file,
    // only those aimed at the owner of the oldest one travel (are listed);
    // the others wait until that owner's requests for it are gone. Oldest first.
    virtual std::vector<FileRequest> travellingRequestsBy(const std::string& requester) = 0;
    virtual std::vector<FileRequest> travellingRequestsFor(const std::string& owner) = 0;
    // The owner whose file of this name travels now; nothing when none is requested.
    virtual std::optional<std::string> travellingOwner(const std::string& file) = 0;
    // Whether an open request names this owner's file of this name.
    virtual bool ownerFileRequested(const std::string& owner, const std::string& file) = 0;
    // The requests made before `before`, and those whose requester or owner
    // has no account any more; their removal, how many went.
    virtual std::vector<FileRequest> requestsMadeBefore(int64_t before) = 0;
    virtual size_t removeRequestsMadeBefore(int64_t before) = 0;
    virtual std::vector<FileRequest> requestsWithoutAccounts() = 0;
    virtual size_t removeRequestsWithoutAccounts() = 0;
    // Bytes the database holds (its pages in use).
    virtual uint64_t storedBytes() = 0;
    virtual size_t countRequestsBy(const std::string& requester) = 0;
    // Open requests aimed at the owner, all or those of one requester.
    virtual size_t countRequestsFor(const std::string& owner, const std::string* requester = nullptr) = 0;

    // A name online once in a network of servers: this front end holds it
    // from now on, and the one that held it before is told to let it go. A
    // server on its own keeps who is online in memory only.
    virtual std::optional<OnlineClaim> claimOnline(const std::string& name, const std::string& frontEnd) {
        (void)name;
        (void)frontEnd;
        return OnlineClaim{};
    }
    virtual void releaseOnline(const std::string& name, const std::string& frontEnd, long long generation) {
        (void)name;
        (void)frontEnd;
        (void)generation;
    }
    // After the database was away: holds again the names this front end
    // has online (name, generation) where nobody took them meanwhile, lets
    // go of rows it no longer has, and gives the names held elsewhere now.
    virtual std::vector<std::string> confirmOnline(const std::string& frontEnd,
                                                   const std::vector<std::pair<std::string, long long>>& held) {
        (void)frontEnd;
        (void)held;
        return {};
    }

    // The failed password checks of an account (its folded name) noted by
    // every server sharing the store, within the login throttle's memory (15
    // minutes), so that guesses spread over a network's front ends are
    // slowed as on one. A server alone has them in its throttle already.
    virtual std::optional<LoginFailures> loginFailures(const std::string& account) {
        (void)account;
        return std::nullopt;
    }
    virtual void noteLoginFailure(const std::string& account) { (void)account; }

    // A worker starts a call of several statements: reachable() then says
    // whether every one of them reached the data (false: the database was
    // away, and what they answered means nothing).
    virtual void beginCall() {}
    virtual bool reachable() const { return true; }
    virtual const std::string& lastError() const = 0;
};
