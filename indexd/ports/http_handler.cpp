#include "indexd/ports/http_handler.h"

#include "indexd/cluster/network.h"
#include "indexd/core/wire_text.h"
#include "indexd/ports/server_state.h"
#include "indexd/ports/text_escape.h"

namespace {

const char* StatusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

HttpResponse Plain(int status, std::string body) {
    return {status, "text/plain; charset=utf-8", std::move(body)};
}

std::string MessagesJson(const ChatRoom& chat, uint64_t after) {
    std::string json = "{\"last\":" + std::to_string(chat.lastId()) + ",\"messages\":[";
    bool first = true;
    for (const ChatMessage& m : chat.since(after)) {
        if (!first) json += ',';
        first = false;
        std::tm local{};
        localtime_r(&m.time, &local);
        char stamp[16];
        std::strftime(stamp, sizeof stamp, "%H:%M", &local);
        json += "{\"id\":" + std::to_string(m.id) + ",\"time\":" + JsonString(stamp) +
                ",\"nick\":" + JsonString(m.nick) + ",\"text\":" + JsonString(m.text) + "}";
    }
    return json + "]}";
}

// The value of a header, its name compared without regard to case.
std::string Header(std::string_view head, std::string_view name) {
    size_t pos = head.find("\r\n");
    while (pos != std::string_view::npos && pos + 2 < head.size()) {
        const size_t start = pos + 2;
        const size_t end = head.find("\r\n", start);
        const std::string_view line = head.substr(start, end == std::string_view::npos ? head.npos : end - start);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && EqualsNoCase(line.substr(0, colon), name)) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return std::string(value);
        }
        pos = end;
    }
    return {};
}

}  // namespace

std::string HttpHandler::ServerIndex(const ServerState& state) {
    std::string index;
    if (state.network)
        for (const FrontEnd& f : state.network->live()) index += f.name + "\n" + f.city + "\n" + f.address + "\n";
    else
        index = state.config.name + "\n" + state.config.city + "\n" + state.config.advertised() + "\n";
    for (const PeerServer& p : state.config.peers) index += p.name + "\n" + p.city + "\n" + p.address + "\n";
    return index;
}

HttpResponse HttpHandler::Respond(ServerState& state, const std::string& method, const std::string& target,
                                  const std::string& body, const std::string& peer) {
    const size_t q = target.find('?');
    const std::string path = target.substr(0, q);
    const std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    if (method != "GET" && method != "POST") return Plain(405, "GET or POST\n");

    if (path == "/pelkor/servlist.txt") return Plain(200, ServerIndex(state));
    if (path == "/kelmo/index-js.html" || path == "/kelmo/" || path == "/kelmo")
        return {200, "text/html; charset=utf-8", ChatPage(FormValue(query, "nick"))};
    if (path == "/kelmo/messages") {
        const uint64_t after = ParseDecimal(FormValue(query, "after")).value_or(0);
        return {200, "application/json; charset=utf-8", MessagesJson(state.chat, after)};
    }
    if (path == "/kelmo/send") {
        const std::string& form = method == "POST" ? body : query;
        // Anyone may post under any nick; what one address may not do is
        // flood the history away.
        const auto now = Clock::now();
        if (!state.chatPosts.covers(peer, 1, now)) return Plain(429, "too many messages, wait a little\n");
        state.chatPosts.spend(peer, 1, now);
        if (!state.chatPosts.covers(peer, 1, now)) state.log("chat: " + peer + " posts too fast; it waits a little");
        std::string nick, text;
        if (!ChatRoom::Tidy(FormValue(form, "nick"), FormValue(form, "text"), nick, text))
            return Plain(400, "a message needs a nick and a text\n");
        // In a network the message goes to every front end's room by way
        // of the database; the page sees it with its next poll.
        if (state.network ? !state.network->postChat(nick, text) : !state.chat.post(nick, text))
            return Plain(503, "the chat is busy, try again in a moment\n");
        return {200, "application/json; charset=utf-8", "{\"last\":" + std::to_string(state.chat.lastId()) + "}"};
    }
    return Plain(404, "not here\n");
}

void HttpHandler::onInput(std::string_view bytes) {
    if (answered_) return;
    received_.append(bytes);
    const size_t headEnd = received_.find("\r\n\r\n");
    // The limit holds however the head comes: in pieces or all at once.
    if ((headEnd == std::string::npos && received_.size() > kMaxHead) ||
        (headEnd != std::string::npos && headEnd + 4 > kMaxHead)) {
        state_.repeated.note("web head", "web " + std::to_string(connection_.id()) + " from " + connection_.peer() +
                                             ": request head over " + std::to_string(kMaxHead) + " bytes; refused");
        send(Plain(413, "request head too long\n"));
        return;
    }
    if (headEnd == std::string::npos) return;
    headDone_ = true;
    const std::string head = received_.substr(0, headEnd);
    const size_t sp1 = head.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : head.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) {
        send(Plain(400, "bad request line\n"));
        return;
    }
    const std::string method = head.substr(0, sp1);
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string body;
    if (const std::string length = Header(head, "Content-Length"); !length.empty()) {
        const auto n = ParseDecimal(length);
        if (!n || *n > kMaxBody) {
            send(Plain(413, "body too long\n"));
            return;
        }
        if (received_.size() - headEnd - 4 < *n) return;  // the rest is on its way
        body = received_.substr(headEnd + 4, *n);
    }
    send(Respond(state_, method, target, body, connection_.peer()));
}

void HttpHandler::onTick(Clock::time_point now) {
    const bool late = answered_ ? now - started_ > kTimeLimit : now - started_ > (headDone_ ? kTimeLimit : kHeadLimit);
    if (!late) return;
    state_.repeated.note("web slow", "web " + std::to_string(connection_.id()) + " from " + connection_.peer() +
                                         (headDone_ ? ": request not complete in time" : ": no request head in time") +
                                         "; closing");
    if (!answered_) {
        answered_ = true;
        connection_.send("HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        connection_.closeAfterSending();
    } else {
        connection_.closeNow();
    }
}

void HttpHandler::send(const HttpResponse& r) {
    answered_ = true;
    std::string wire = "HTTP/1.1 " + std::to_string(r.status) + " " + StatusText(r.status) + "\r\n";
    wire += "Content-Type: " + r.type + "\r\n";
    wire += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    wire += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    wire += r.body;
    connection_.send(wire);
    connection_.closeAfterSending();
}
