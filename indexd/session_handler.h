#pragma once
// One client's session connection: greeting, login, version, FTP server
// list, download and upload lists, banner, shared-file batches and file
// requests. One answer per request, in order.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "indexd/data_blocks.h"
#include "indexd/event_loop.h"
#include "indexd/line_buffer.h"

struct ServerState;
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

    const std::string& user() const { return user_; }
    // Another connection logged in with this user's name: this one ends.
    void takenOver();

    // Fields of a "230 USERDATA" argument: name, e-mail, password, city, sex.
    static std::optional<UserRecord> ParseUserData(std::string_view argument, std::string& password);
    // Why a name cannot be a user's (empty when it can).
    static std::string NameFault(const std::string& name);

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
    void hello(std::string_view);
    void request(std::string_view line);
    void blockHeader(std::string_view argument);
    void blockEnd();

    void passwordChecked(bool ok, const UserRecord& profile);
    void registered(bool ok, const UserRecord& profile, const std::string& password, const std::string& hash);
    void completeLogin(const UserRecord& profile);
    void logOut();

    Connection& connection_;
    ServerState& state_;
    LineBuffer lines_;
    std::optional<ClientBlockReader> block_;
    std::string user_;  // set once logged in
    bool firstBatch_ = true;
    bool awaitingPassword_ = false;
    bool backlog_ = false;
    // Password results may come back after the connection is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
