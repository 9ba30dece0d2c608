#include "indexd/search_handler.h"

#include "indexd/data_blocks.h"
#include "indexd/search_query.h"
#include "indexd/server_state.h"
#include "indexd/wire_text.h"

SearchHandler::SearchHandler(Connection& connection, ServerState& state) : connection_(connection), state_(state) {
    ++state_.searchConnections;
}

void SearchHandler::onClosed() {
    --state_.searchConnections;
}

std::string SearchHandler::Results(const ServerState& state, const SearchQuery& query) {
    std::string text;
    for (const Catalogue::Hit& hit : state.catalogue.search(query)) {
        const SharedFile& f = *hit.file;
        for (const std::string* value :
             {&f.host, hit.user, &f.artist, &f.song, &f.album, &f.year, &f.quality, &f.size, &f.comment, &f.file}) {
            text += ToPlaceholder(WithoutSeparators(*value, "|"));
            text += '|';
        }
        text += "\r\n";
    }
    return text;
}

namespace {
// Searches taken from one client per turn of the loop.
constexpr int kSearchesPerTurn = 2;
}  // namespace

void SearchHandler::onInput(std::string_view bytes) {
    lines_.append(bytes);
    processLines();
}

void SearchHandler::processLines() {
    backlog_ = false;
    for (int taken = 0;; ++taken) {
        if (taken == kSearchesPerTurn) {
            backlog_ = true;
            return;
        }
        std::optional<std::string> line = lines_.next();
        if (!line) break;
        std::optional<SearchQuery> query = SearchQuery::Parse(*line);
        if (!query) {
            state_.log("search " + std::to_string(connection_.id()) + ": ignoring a line that is no search");
            continue;
        }
        connection_.send(ServerBlock(Results(state_, *query)));
    }
    if (lines_.overflowed()) {
        state_.log("search " + std::to_string(connection_.id()) + ": line too long; closing");
        connection_.send("405 Line too long\r\n");
        connection_.closeAfterSending();
    }
}

void SearchHandler::onTick(Clock::time_point now) {
    // A search connection is quiet between searches; it times out only
    // when no session from its host is logged in.
    if (now - connection_.lastInput() < state_.config.idleLimit) return;
    if (state_.hostsLoggedIn.count(connection_.peer())) return;
    connection_.send("401 Request timed out\r\n");
    connection_.closeAfterSending();
}
