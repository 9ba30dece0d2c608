#pragma once
// The store in PostgreSQL, shared by the front ends of a network: accounts,
// open requests and who is online where. One object per connection (one
// per worker thread); every statement prepared, its values bound. The
// tables are made and brought up to date by Prepare().

#include "indexd/store/pg_connection.h"
#include "indexd/store/store.h"

class PostgresStore : public Store {
public:
    // Before the first connection of a start: makes or upgrades the tables,
    // and checks that the database keeps bytes as they come. False and a
    // reason when the database cannot serve.
    static bool Prepare(const std::string& conninfo, std::string& error);
    // A front end that starts has nobody online yet: its old rows go.
    static bool ForgetFrontEnd(const std::string& conninfo, const std::string& frontEnd, std::string& error);

    explicit PostgresStore(const std::string& conninfo);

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

    std::optional<OnlineClaim> claimOnline(const std::string& name, const std::string& frontEnd) override;
    void releaseOnline(const std::string& name, const std::string& frontEnd, long long generation) override;
    std::vector<std::string> confirmOnline(const std::string& frontEnd,
                                           const std::vector<std::pair<std::string, long long>>& held) override;

    std::optional<LoginFailures> loginFailures(const std::string& account) override;
    void noteLoginFailure(const std::string& account) override;

    void beginCall() override { reached_ = true; }
    bool reachable() const override { return reached_; }
    const std::string& lastError() const override { return db_.lastError(); }

private:
    std::optional<PgResult> run(const std::string& name, const std::vector<const std::string*>& values);
    std::optional<UserRecord> findOne(const std::string& statement, const std::string& value);
    std::vector<FileRequest> requests(const std::string& statement, const std::string& key);
    size_t count(const std::string& statement, const std::vector<const std::string*>& values);
    std::vector<FileRequest> rows(const std::string& statement, const std::vector<const std::string*>& values);

    PgConnection db_;
    bool reached_ = true;
};
