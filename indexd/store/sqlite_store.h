#pragma once
// The store in one SQLite file, for a server on its own.

#include "indexd/store/store.h"

struct sqlite3;

class SqliteStore : public Store {
public:
    static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<UserRecord> findUser(const std::string& name) override;
    std::optional<UserRecord> findUserByKey(const std::string& key) override;
    bool addUser(const UserRecord& user) override;
    void updateProfile(const UserRecord& user) override;
    size_t userCount() override;

    bool insertRequest(const FileRequest& request) override;
    bool deleteRequest(const std::string& requester, const std::string& owner, const std::string& file) override;
    std::vector<FileRequest> requestsBy(const std::string& requester) override;
    std::vector<FileRequest> requestsFor(const std::string& owner) override;
    size_t countRequestsBy(const std::string& requester) override;
    size_t countRequestsFor(const std::string& owner, const std::string* requester = nullptr) override;
    void rememberLogin(const std::string& name, const std::string& address, int64_t at) override;
    bool loggedInFrom(const std::string& name, const std::string& address, int64_t since) override;
    void forgetLoginsBefore(int64_t before) override;
    void noteRegistration(const std::string& address, int64_t at) override;
    size_t registrationsFrom(const std::string& address, int64_t since) override;
    void forgetRegistrationsBefore(int64_t before) override;
    std::vector<FileRequest> travellingRequestsBy(const std::string& requester) override;
    std::vector<FileRequest> travellingRequestsFor(const std::string& owner) override;
    std::optional<std::string> travellingOwner(const std::string& file) override;
    bool ownerFileRequested(const std::string& owner, const std::string& file) override;
    std::vector<FileRequest> requestsMadeBefore(int64_t before) override;
    size_t removeRequestsMadeBefore(int64_t before) override;
    std::vector<FileRequest> requestsWithoutAccounts() override;
    size_t removeRequestsWithoutAccounts() override;
    uint64_t storedBytes() override;

    const std::string& lastError() const override { return lastError_; }

private:
    class Statement;
    SqliteStore() = default;
    bool prepare(std::string& error);
    std::vector<FileRequest> requests(Statement& statement, const std::string& key);
    std::vector<FileRequest> rows(Statement& statement);
    size_t count(Statement& statement);
    bool run(Statement& statement);
    std::optional<UserRecord> findOne(Statement& statement, const std::string& value);

    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> findUser_, findUserByKey_, addUser_, updateProfile_, countUsers_, insertRequest_,
        deleteRequest_, requestsBy_, requestsFor_, countRequestsFor_, countRequestsBetween_, countRequestsBy_,
        rememberLogin_, trimLogins_, loggedInFrom_, forgetLogins_, noteRegistration_, countRegistrations_,
        forgetRegistrations_, travellingBy_, travellingFor_, travellingOwner_, ownerFileRequested_, oldRequests_,
        removeOldRequests_, requestsWithoutAccounts_, removeRequestsWithoutAccounts_, pagesInUse_;
    std::string lastError_;
};
