#pragma once
// The web listener: the server index file and the chat page with its two
// small endpoints. One request per connection, answered and closed.

#include <string>
#include <string_view>

#include "indexd/net/event_loop.h"

struct ServerState;

struct HttpResponse {
    int status = 200;
    std::string type = "text/plain; charset=utf-8";
    std::string body;
};

class HttpHandler : public ConnectionHandler {
public:
    static constexpr size_t kMaxHead = 8192;
    static constexpr size_t kMaxBody = 8192;
    // A request's head must arrive within kHeadLimit, the whole request
    // and its answer within kTimeLimit: a silent connection costs little,
    // but it must not keep its slot.
    static constexpr auto kHeadLimit = std::chrono::seconds(5);
    static constexpr auto kTimeLimit = std::chrono::seconds(15);

    HttpHandler(Connection& connection, ServerState& state) : connection_(connection), state_(state) {}

    void onInput(std::string_view bytes) override;
    void onTick(Clock::time_point now) override;
    size_t bufferedBytes() const override { return received_.size(); }

    // method "GET" or "POST", target with its query, the body of a POST;
    // peer: the asker's address (chat posts are limited per address).
    static HttpResponse Respond(ServerState& state, const std::string& method, const std::string& target,
                                const std::string& body, const std::string& peer);
    // The server index file: name, city and address lines of this server,
    // then of every other server it was told of.
    static std::string ServerIndex(const ServerState& state);

private:
    void send(const HttpResponse& response);

    Connection& connection_;
    ServerState& state_;
    std::string received_;
    Clock::time_point started_ = Clock::now();
    bool headDone_ = false;
    bool answered_ = false;
};

// The chat page for one nick.
std::string ChatPage(std::string_view nick);
