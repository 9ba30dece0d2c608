#pragma once
// The front end's own thread for what the network shares beyond the store:
// its lease in the table of live front ends (renewed every 2 s, valid for
// 6 s) and the list of the others, the word that a name of ours was taken
// over elsewhere (LISTEN), and the network's chat. It has a connection of
// its own, and whatever it learns goes to the event loop through `post`.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "indexd/chat/chat_room.h"
#include "indexd/cluster/front_end.h"

class NetworkAgent {
public:
    static constexpr auto kRenewEvery = std::chrono::seconds(2);
    static constexpr int kLeaseSeconds = 6;
    static constexpr size_t kMaxChatWaiting = 100;

    using Post = std::function<void(std::function<void()>)>;
    // Each runs on the loop's thread.
    struct Events {
        std::function<void(std::vector<FrontEnd>)> live;
        std::function<void(const std::string& name, long long generation)> takenElsewhere;
        // Connected again after the database was away (or for the first time).
        std::function<void()> reconnected;
        std::function<void(bool away, const std::string& why)> databaseAway;
        std::function<void(std::vector<ChatMessage>)> chat;
        std::function<void(const std::string& line)> log;
    };

    NetworkAgent(std::string conninfo, FrontEnd self, Post post, Events events);
    ~NetworkAgent();
    NetworkAgent(const NetworkAgent&) = delete;
    NetworkAgent& operator=(const NetworkAgent&) = delete;

    void start();
    // From the loop: this front end's users online, for its lease row.
    void setUsers(size_t users) { users_ = users; }
    // A chat message for the network; false when too many wait already.
    bool postChat(const std::string& nick, const std::string& text);

private:
    void run();
    bool setUp(class PgConnection& db);
    bool renew(PgConnection& db);
    bool readChat(PgConnection& db);
    bool sendChat(PgConnection& db);
    bool takeNotifications(PgConnection& db);
    void wait(std::chrono::milliseconds most);

    std::string conninfo_;
    FrontEnd self_;
    Post post_;
    Events events_;
    std::atomic<size_t> users_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::string>> chatOut_;
    long long lastChat_ = -1;
    std::thread thread_;
};
