#include "indexd/ports/search_handler.h"

#include <algorithm>

#include "indexd/cluster/network.h"
#include "indexd/core/wire_text.h"
#include "indexd/index/search_query.h"
#include "indexd/ports/data_blocks.h"
#include "indexd/ports/server_state.h"

SearchHandler::SearchHandler(Connection& connection, ServerState& state)
    : connection_(connection), state_(state), presence_(state.presenceOf(connection.peer())) {
    ++state_.searchConnections;
    ++presence_.searches;
}

void SearchHandler::onClosed() {
    --state_.searchConnections;
    --presence_.searches;
    state_.forgetIfAbsent(connection_.peer());
}

std::string SearchHandler::Results(const ServerState& state, const SearchQuery& query) {
    std::string text;
    for (const Catalogue::Hit& hit : state.catalogue.search(query)) {
        const SharedFile& f = hit.file;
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
    const bool wasDeferred = deferred_;
    deferred_ = false;
    if (searching_) return;  // the next line when the answer is back
    const std::string& host = connection_.peer();
    for (int taken = 0;; ++taken) {
        if (taken == kSearchesPerTurn || connection_.outputBacklogged()) {
            backlog_ = true;
            return;
        }
        if (lines_.buffered() == 0) break;
        auto now = Clock::now();
        // One address's searches take at most their share of the worker's
        // time; past it they wait, and everybody else's go on.
        if (!state_.searchTime.available(host, now)) {
            deferred_ = true;
            if (!wasDeferred)
                state_.log("search " + std::to_string(connection_.id()) + ": " + host +
                           " is over its share of search time; its searches wait");
            return;
        }
        std::optional<std::string> line = lines_.next();
        if (!line) break;
        lastLine_ = now;
        std::optional<SearchQuery> query = SearchQuery::Parse(*line);
        if (!query) {
            state_.log("search " + std::to_string(connection_.id()) + ": ignoring a line that is no search");
            continue;
        }
        searching_ = true;
        std::weak_ptr<bool> alive = alive_;
        if (state_.network) {
            // In a network every live front end answers too (network.h).
            state_.network->search(host, *line, *query, [this, alive](std::string text, double ms) {
                if (!alive.expired()) answered(ServerBlock(text), ms);
            });
            return;
        }
        state_.searches.submit(
            host, [state = &state_, q = std::move(*query)] { return ServerBlock(Results(*state, q)); },
            [this, alive](std::string block, double ms) {
                if (!alive.expired()) answered(std::move(block), ms);
            });
        return;
    }
    if (lines_.overflowed()) {
        state_.log("search " + std::to_string(connection_.id()) + ": line too long; closing");
        connection_.send("405 Line too long\r\n");
        connection_.closeAfterSending();
    }
}

void SearchHandler::answered(std::string block, double ms) {
    searching_ = false;
    const auto now = Clock::now();
    state_.searchTime.spend(connection_.peer(), ms, now);
    lastLine_ = now;
    if (connection_.closing()) return;
    connection_.send(block.empty() ? ServerBlock("") : block);
    processLines();
}

void SearchHandler::onTick(Clock::time_point now) {
    if (searching_) return;
    if (deferred_) {
        processLines();
        return;
    }
    // A search connection is quiet between searches, and the client ends
    // its session when it closes: while its address has as many sessions
    // logged in as search connections, it stays. Past that (or with no
    // session at all) it must send a whole search line now and then.
    if (presence_.sessions > 0 && presence_.searches <= presence_.sessions) return;
    const auto limit =
        presence_.sessions <= 0 ? std::min(state_.config.loginLimit, state_.config.idleLimit) : state_.config.idleLimit;
    if (now - lastLine_ < limit) return;
    state_.log("search " + std::to_string(connection_.id()) + " from " + connection_.peer() + ": idle too long");
    connection_.send("401 Request timed out\r\n");
    connection_.closeAfterSending();
}
