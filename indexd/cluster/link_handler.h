#pragma once
// One link between two front ends, over which each asks the other its
// searches. The lines:
//   LINK id              first, from each side: who it is
//   Q n host line        search n of the client at `host`: its "230 SEARCH|" line
//   A n count            the answer to search n: `count` result lines follow,
//                        each "artist|song|" (folded) and the result line
// A link that says anything else is cut, with a line in the log.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/cluster/keyed_results.h"
#include "indexd/net/event_loop.h"
#include "indexd/net/line_buffer.h"

class Network;

class LinkHandler : public ConnectionHandler {
public:
    // `expected`: the front end an outgoing link was made to (empty: incoming).
    LinkHandler(Connection& connection, Network& network, std::string expected);
    ~LinkHandler() override;

    void onInput(std::string_view bytes) override;
    void onClosed() override;
    void onTick(Clock::time_point now) override;
    size_t bufferedBytes() const override { return lines_.buffered(); }

    // The other front end, once it said who it is.
    const std::string& frontEnd() const { return frontEnd_; }
    const std::string& expected() const { return expected_; }
    bool ready() const { return !frontEnd_.empty(); }
    void ask(unsigned long long search, const std::string& host, const std::string& line);
    void send(const std::string& text) { connection_.send(text); }
    const std::string& peer() const { return connection_.peer(); }
    void close();
    uint64_t id() const { return connection_.id(); }

private:
    void take(const std::string& line);
    void fault(const std::string& why);

    Connection& connection_;
    Network& network_;
    std::string expected_;
    // A result line carries two collation keys as hex beside the values.
    LineBuffer lines_{1u << 20};
    std::string frontEnd_;
    // An answer being read: its search, the lines still to come, and those come.
    struct Answer {
        unsigned long long search;
        size_t left;
        std::vector<KeyedResult> results;
    };
    std::optional<Answer> answer_;
    Clock::time_point opened_ = Clock::now();
};
