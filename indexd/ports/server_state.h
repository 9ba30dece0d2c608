#pragma once
// What every connection handler of one server shares: the settings, the log,
// the store, the files online, the password workers, the chat, who is
// logged in from where, and the limits that keep any one client from taking
// more than its share.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "indexd/catalogue/catalogue.h"
#include "indexd/chat/chat_room.h"
#include "indexd/core/repeated_log.h"
#include "indexd/core/server_config.h"
#include "indexd/core/server_log.h"
#include "indexd/limits/host_budget.h"
#include "indexd/limits/known_addresses.h"
#include "indexd/limits/list_budget.h"
#include "indexd/limits/login_slots.h"
#include "indexd/limits/login_throttle.h"
#include "indexd/limits/server_limits.h"
#include "indexd/limits/store_growth.h"
#include "indexd/ports/search_worker.h"
#include "indexd/store/open_requests.h"

class PasswordWorker;
class SessionHandler;
class StoreCalls;
class Network;

struct ServerState {
    // Of the memory budget, what the shared-file lists may take; the rest is for buffers.
    static size_t ListMemory(const ServerConfig& c) { return (c.memoryMiB << 20) / 4 * 3; }
    static size_t BufferMemory(const ServerConfig& c) { return (c.memoryMiB << 20) / 4; }
    // One user's list, and the lists of the users logged in from one address.
    static constexpr size_t kListPerUser = 16u << 20;
    static constexpr size_t kListPerHost = 64u << 20;
    // Server time for the searches of one address: ms per second, and the
    // most it may take at once (so another client waits at most that long).
    static constexpr double kSearchMsPerSecond = 100, kSearchMsBurst = 20;
    // Chat posts of one address: per second, and the burst.
    static constexpr double kChatPostsPerSecond = 0.2, kChatPostsBurst = 5;

    ServerState(const ServerConfig& c, ServerLog l, StoreCalls& s, PasswordWorker& p)
        : config(c),
          log(std::move(l)),
          repeated(log),
          store(s),
          passwords(p),
          ftpServers(c.ftpList()),
          limits(FitConnectionLimits(c, 1u << 20)),
          lists(ListMemory(c), kListPerUser, kListPerHost),
          loginSlots(LoginSlots::For(c.maxUsers)),
          growth(c.databaseBudget, c.registrationsPerHour),
          requests(c.ftpRoot, c.requestLifetime) {}

    const ServerConfig& config;
    ServerLog log;
    RepeatedLog repeated;  // for lines that a crowd of clients makes at once
    StoreCalls& store;
    // In a network of servers: this front end's name in it, and the network
    // (links to the other front ends, the live ones); empty and null alone.
    std::string frontEnd;
    Network* network = nullptr;
    PasswordWorker& passwords;
    const std::vector<std::string> ftpServers;
    ConnectionLimits limits;
    Catalogue catalogue;
    // Answers the searches; every change to the catalogue goes through its
    // change() (search_worker.h).
    SearchWorker searches;
    ChatRoom chat;
    LoginThrottle logins;
    ListBudget lists;
    HostBudget searchTime{kSearchMsPerSecond, kSearchMsBurst};
    HostBudget chatPosts{kChatPostsPerSecond, kChatPostsBurst};

    std::map<std::string, SessionHandler*> online;  // logged-in sessions by user name
    // Session connections not logged in, by connection id, and their part of the slots.
    LoginSlots loginSlots;
    StoreGrowth growth;
    OpenRequests requests;
    std::unordered_map<uint64_t, SessionHandler*> notLoggedIn;
    // What one address has here: sessions logged in, search connections.
    // A search connection keeps a pointer to its address's entry (the
    // entries of an unordered_map stay put), so the look at its time
    // limits once a second does not search a table.
    struct Presence {
        int sessions = 0, searches = 0;
    };
    std::unordered_map<std::string, Presence> presence;
    Presence& presenceOf(const std::string& host) { return presence[host]; }
    // Drops the entry of an address once nothing of it is here.
    void forgetIfAbsent(const std::string& host) {
        auto it = presence.find(host);
        if (it != presence.end() && it->second.sessions <= 0 && it->second.searches <= 0) presence.erase(it);
    }
    size_t sessionConnections = 0, searchConnections = 0;

    size_t usersOnline() const { return online.size(); }
    // The users, and the connections beyond them that may still be logging in.
    size_t connectionLimit() const { return config.maxUsers + loginSlots.limit(); }
    // Only the FTP servers this server hands out are ever named to a
    // client: anything else becomes the first of them.
    const std::string& ftpFor(std::string_view wanted) const {
        for (const std::string& ftp : ftpServers)
            if (ftp == wanted) return ftp;
        return ftpServers.front();
    }
};
