#pragma once
// One client's search connection: a "230 SEARCH|" line in, a block of
// result lines out. The search itself runs on the search worker
// (search_worker.h); the connection takes its next line once the answer
// is back.

#include <memory>
#include <string>
#include <string_view>

#include "indexd/net/event_loop.h"
#include "indexd/net/line_buffer.h"
#include "indexd/ports/server_state.h"

struct SearchQuery;

class SearchHandler : public ConnectionHandler {
public:
    SearchHandler(Connection& connection, ServerState& state);
    ~SearchHandler() override { *alive_ = false; }

    void onInput(std::string_view bytes) override;
    void onTick(Clock::time_point now) override;
    void onClosed() override;
    bool hasBacklog() const override { return backlog_; }
    void onResume() override { processLines(); }
    size_t bufferedBytes() const override { return lines_.buffered(); }
    bool wantsInput() const override { return !deferred_ && !searching_; }

    // Answers a query from the local index: the result lines
    // "host|user|artist|song|album|year|quality|size|comment|file|", "NULL"
    // for an empty value, each ended by CR LF. Searches share scratch
    // room in the index, so this runs on the search worker only: ask it
    // there with state.searches.submit (as processLines does).
    static std::string Results(const ServerState& state, const SearchQuery& query);

private:
    void processLines();
    void answered(std::string block, double ms);

    Connection& connection_;
    ServerState& state_;
    ServerState::Presence& presence_;  // of this connection's address, kept while it is here
    LineBuffer lines_;
    bool backlog_ = false;
    // This address has used its share of search time; the next tick goes on.
    bool deferred_ = false;
    // A search of this connection is with the worker.
    bool searching_ = false;
    Clock::time_point lastLine_ = Clock::now();
    // Answers may come back after the connection is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
