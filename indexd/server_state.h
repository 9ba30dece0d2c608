#pragma once
// What every connection handler of one server shares: the settings, the log,
// the store, the files online, the password workers, the chat, and who is
// logged in from where.

#include <map>
#include <string>
#include <string_view>

#include "indexd/catalogue.h"
#include "indexd/chat_room.h"
#include "indexd/server_config.h"
#include "indexd/server_log.h"

class PasswordWorker;
class SessionHandler;
class Store;

struct ServerState {
    ServerState(const ServerConfig& c, ServerLog l, Store& s, PasswordWorker& p)
        : config(c), log(std::move(l)), store(s), passwords(p), ftpServers(c.ftpList()) {}

    const ServerConfig& config;
    ServerLog log;
    Store& store;
    PasswordWorker& passwords;
    const std::vector<std::string> ftpServers;
    Catalogue catalogue;
    ChatRoom chat;

    std::map<std::string, SessionHandler*> online;  // logged-in sessions by user name
    std::map<std::string, int> hostsLoggedIn;       // peer address -> logged-in sessions from it
    size_t sessionConnections = 0, searchConnections = 0;

    size_t usersOnline() const { return online.size(); }
    // Connections beyond the user limit that may still be logging in.
    size_t connectionLimit() const { return config.maxUsers + 32; }
    // Only the FTP servers this server hands out are ever named to a
    // client: anything else becomes the first of them.
    const std::string& ftpFor(std::string_view wanted) const {
        for (const std::string& ftp : ftpServers)
            if (ftp == wanted) return ftp;
        return ftpServers.front();
    }
};
