#pragma once
// The web addresses the program fetches from: built-in defaults on the
// publisher's web server, each replaceable from the environment (a local
// mirror, a test server).

#include <string>

#include "platform/settings.h"

inline constexpr const char* kDefaultServerIndexUrl = "http://www.sondrel.lt/pelkor/servlist.txt";
inline constexpr const char* kDefaultChatUrl = "http://www.sondrel.lt/kelmo/index-js.html";

// The server index file the server-list dialog downloads.
inline std::string ServerIndexUrl() {
    return Setting("SONDREL_SERVER_INDEX_URL", kDefaultServerIndexUrl);
}
// The chat page, before its "?nick=" query.
inline std::string ChatPageUrl() {
    return Setting("SONDREL_CHAT_URL", kDefaultChatUrl);
}
