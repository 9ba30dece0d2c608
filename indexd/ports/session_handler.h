#pragma once
// One client's session connection: greeting, login, version, FTP server
// list, download and upload lists, banner, shared-file batches and file
// requests. One answer per request, in order.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/net/event_loop.h"
#include "indexd/net/line_buffer.h"
#include "indexd/ports/data_blocks.h"
#include "indexd/store/store.h"

struct OnlineClaim;
class Store;
struct ListIntake;
struct ServerState;
struct SharedFile;
struct UserRecord;

class SessionHandler : public ConnectionHandler {
public:
    SessionHandler(Connection& connection, ServerState& state);
    ~SessionHandler() override;

    void onInput(std::string_view bytes) override;
    void onTick(Clock::time_point now) override;
    void onClosed() override;
    bool hasBacklog() const override { return backlog_; }
    void onResume() override { processLines(); }
    size_t bufferedBytes() const override;

    const std::string& user() const { return user_; }
    long long generation() const { return generation_; }
    // Another connection logged in with this user's name: this one is told
    // so and ends.
    void takenOver();
    // Not logged in and silent: a newcomer from `by` takes its slot; this
    // one is put off (the client comes back).
    void displace(const std::string& by);

    // Fields of a "230 USERDATA" argument: name, e-mail, password, city, sex.
    static std::optional<UserRecord> ParseUserData(std::string_view argument, std::string& password);
    // Why a name cannot be a user's (empty when it can).
    static std::string NameFault(const std::string& name);
    // Names that differ only in letter case or surrounding blanks are one name.
    static std::string NameKey(std::string_view name);

private:
    struct Command;
    static const Command kCommands[];

    void processLines();
    void handle(const std::string& line);
    void reply(const std::string& line);
    void answer(std::string_view content);

    void userData(std::string_view argument);
    void version(std::string_view);
    void serverList(std::string_view);
    void downloadList(std::string_view);
    void uploadList(std::string_view);
    void fetchList(bool upload);
    void answerList(const std::vector<FileRequest>& requests, bool upload);
    void hello(std::string_view);
    void request(std::string_view line);
    // A request the store cannot take now: 402, and the client comes back.
    void putOff(const std::string& what, const std::string& why);
    void blockHeader(std::string_view argument);
    void blockEnd();
    void posted(const ListIntake& intake, size_t skipped);

    struct PendingLogin;
    void tryLogin(Clock::time_point now);
    // knownHost: the name logged in from this connection's address before.
    void checkPassword(std::optional<UserRecord> known, bool knownHost, Clock::time_point now);
    void refuseLogin(const std::string& reason);
    // A login that cannot be checked now: the client is to come back later.
    // (The name is a copy: it may be the pending login's, which ends here.)
    void comeBackLater(std::string name, const std::string& why);
    // A check started for the address that the workers would not take: it
    // is not counted against the address, and the client comes back later.
    void checkNotTaken(const std::string& host, const std::string& key, const std::string& name);
    void passwordChecked(bool ok, const UserRecord& profile);
    void registered(bool ok, const UserRecord& profile, const std::string& password, const std::string& hash);
    void verifyRegistered(const UserRecord& profile, const std::string& password,
                          const std::optional<UserRecord>& known);
    void completeLogin(const UserRecord& profile);
    void enterOnline(const UserRecord& profile, const OnlineClaim& claim);
    // Runs work(store) where the store is (maybe another thread), then
    // done(reachable, result) here; no line is taken meanwhile.
    template <typename Work, typename Done>
    void waitForStore(Work work, Done done);
    bool waiting() const { return awaitingPassword_ || awaitingCatalogue_ || storeCalls_ > 0; }
    void logOut();
    // Whether this connection, not logged in, has a login under way (it
    // keeps its slot then).
    void loginUnderWay(bool underWay);

    Connection& connection_;
    ServerState& state_;
    LineBuffer lines_;
    std::optional<ClientBlockReader> block_;
    std::string user_;  // set once logged in
    bool firstBatch_ = true;
    bool awaitingPassword_ = false;
    // A batch waits for the catalogue (no search may run while it changes).
    bool awaitingCatalogue_ = false;
    bool backlog_ = false;
    int storeCalls_ = 0;      // store calls under way
    bool inProcess_ = false;  // processLines() is running
    long long generation_ = 0;
    // The download and upload lists as last answered from the store.
    std::vector<FileRequest> lastLists_[2];  // of this session's hold on its name in the network
    // A login waiting for its turn (failed guesses slow the next ones).
    std::unique_ptr<PendingLogin> pending_;
    Clock::time_point pendingUntil_;
    // Since when this connection has been without a login, and when it last
    // sent a whole line.
    Clock::time_point notLoggedInSince_ = Clock::now(), lastLine_ = notLoggedInSince_;
    // Password results may come back after the connection is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
