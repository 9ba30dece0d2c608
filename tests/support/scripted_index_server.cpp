#include "support/scripted_index_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "protocol/block_codec.h"
#include "support/wait.h"

namespace {

using Port = ScriptedIndexServer::Port;

struct Connection {
    int fd = -1;
    Port port;
    std::string inbound;
    // Between a client block's "212 U:P:T" line and its raw text.
    bool readingBlockText = false;
    size_t blockTextSize = 0;
    size_t blockUnpacked = 0, blockPacked = 0;
    std::string blockText;
};

struct Received {
    std::vector<std::string> lines;
    std::string bytes;
    int connections = 0;
    bool connected = false;
};

struct Action {
    Port port;
    enum Kind { Send, Drop } kind;
    std::string bytes;
};

int ListenOn(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The client reads in its own time; wait for room (the client is
            // never more than a few seconds away from its event loop).
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 10000) <= 0) return;
            continue;
        }
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return out;
}

}  // namespace

struct ScriptedIndexServer::State {
    std::string address;
    mutable std::mutex mutex;
    Script script;
    std::map<Port, Received> received;
    std::vector<std::string> clientBlocks, posts;
    int badClientBlocks = 0;
    std::deque<Action> actions;
    std::map<Port, int> listeners;
    bool listening = true;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::vector<Connection> connections;  // touched by the server thread only

    void run();
    void accept(Port port, int listener);
    void readFrom(Connection& c);
    void handleLine(Connection& c, const std::string& line);
    void finishClientBlock(Connection& c);
    void answerLine(Connection& c, const std::string& line);
    void answerBlock(Connection& c, const std::optional<std::string>& content);
    void runActions();
    void closeConnection(size_t index);
    Connection* latest(Port port);
};

ScriptedIndexServer::ScriptedIndexServer(std::string address, bool withProbe)
    : address_(std::move(address)), state_(std::make_unique<State>()) {
    State& s = *state_;
    s.address = address_;
    std::vector<Port> ports{Session, Search};
    if (withProbe) ports.push_back(Probe);
    for (Port p : ports) {
        const int fd = ListenOn(address_, p);
        if (fd < 0)
            s.listening = false;
        else
            s.listeners[p] = fd;
        s.received[p];
    }
    if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) s.listening = false;
    s.thread = std::thread([&s] { s.run(); });
}

ScriptedIndexServer::~ScriptedIndexServer() {
    State& s = *state_;
    s.stopping = true;
    if (s.wake[1] >= 0) (void)!::write(s.wake[1], "x", 1);
    s.thread.join();
    for (size_t i = s.connections.size(); i-- > 0;) s.closeConnection(i);
    for (auto& [port, fd] : s.listeners) ::close(fd);
    ::close(s.wake[0]);
    ::close(s.wake[1]);
}

bool ScriptedIndexServer::listening() const {
    return state_->listening;
}

void ScriptedIndexServer::configure(const std::function<void(Script&)>& change) {
    std::lock_guard lock(state_->mutex);
    change(state_->script);
}

std::vector<std::string> ScriptedIndexServer::lines(Port port) const {
    std::lock_guard lock(state_->mutex);
    return state_->received[port].lines;
}

std::string ScriptedIndexServer::bytes(Port port) const {
    std::lock_guard lock(state_->mutex);
    return state_->received[port].bytes;
}

bool ScriptedIndexServer::hasLine(Port port, const std::string& regex) const {
    const std::regex pattern(regex);
    for (const std::string& line : lines(port))
        if (std::regex_match(line, pattern)) return true;
    return false;
}

bool ScriptedIndexServer::waitForLine(Port port, const std::string& regex, int timeoutMs) const {
    return WaitUntil([&] { return hasLine(port, regex); }, timeoutMs);
}

std::vector<std::string> ScriptedIndexServer::clientBlocks() const {
    std::lock_guard lock(state_->mutex);
    return state_->clientBlocks;
}

std::vector<std::string> ScriptedIndexServer::posts() const {
    std::lock_guard lock(state_->mutex);
    return state_->posts;
}

int ScriptedIndexServer::badClientBlocks() const {
    std::lock_guard lock(state_->mutex);
    return state_->badClientBlocks;
}

int ScriptedIndexServer::connections(Port port) const {
    std::lock_guard lock(state_->mutex);
    return state_->received[port].connections;
}

bool ScriptedIndexServer::connected(Port port) const {
    std::lock_guard lock(state_->mutex);
    return state_->received[port].connected;
}

bool ScriptedIndexServer::waitForConnections(Port port, int count, int timeoutMs) const {
    return WaitUntil([&] { return connections(port) >= count; }, timeoutMs);
}

void ScriptedIndexServer::clearReceived() {
    std::lock_guard lock(state_->mutex);
    for (auto& [port, r] : state_->received) {
        r.lines.clear();
        r.bytes.clear();
    }
    state_->clientBlocks.clear();
    state_->posts.clear();
    state_->badClientBlocks = 0;
}

void ScriptedIndexServer::send(Port port, std::string bytes) {
    {
        std::lock_guard lock(state_->mutex);
        state_->actions.push_back({port, Action::Send, std::move(bytes)});
    }
    (void)!::write(state_->wake[1], "x", 1);
}

void ScriptedIndexServer::sendLine(Port port, const std::string& line) {
    send(port, line + "\r\n");
}

void ScriptedIndexServer::sendBlock(Port port, std::string_view content) {
    send(port, BlockBytes(content));
}

void ScriptedIndexServer::drop(Port port) {
    {
        std::lock_guard lock(state_->mutex);
        state_->actions.push_back({port, Action::Drop, {}});
    }
    (void)!::write(state_->wake[1], "x", 1);
}

std::string ScriptedIndexServer::BlockBytes(std::string_view content) {
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    return "210 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
           std::to_string(text.size()) + "\r\n" + text + "211 Data End\r\n";
}

// ---- The server thread ----

void ScriptedIndexServer::State::run() {
    while (!stopping) {
        std::vector<pollfd> fds;
        std::vector<std::pair<Port, int>> listenerList(listeners.begin(), listeners.end());
        fds.push_back({wake[0], POLLIN, 0});
        for (auto& [port, fd] : listenerList) fds.push_back({fd, POLLIN, 0});
        for (Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
        if (fds[0].revents) {
            char drain[64];
            while (::read(wake[0], drain, sizeof drain) > 0) {
            }
        }
        if (stopping) break;
        runActions();
        for (size_t i = 0; i < listenerList.size(); ++i)
            if (fds[1 + i].revents & POLLIN) accept(listenerList[i].first, listenerList[i].second);
        // Connections may have gone (dropped) or come meanwhile: match by descriptor.
        for (size_t i = 1 + listenerList.size(); i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            for (size_t k = 0; k < connections.size(); ++k) {
                if (connections[k].fd != fds[i].fd) continue;
                readFrom(connections[k]);
                if (connections[k].fd < 0) closeConnection(k);
                break;
            }
        }
    }
}

void ScriptedIndexServer::State::accept(Port port, int listener) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    std::optional<std::string> greeting;
    std::string probeReply;
    {
        std::lock_guard lock(mutex);
        Received& r = received[port];
        ++r.connections;
        r.connected = true;
        greeting = script.greeting;
        probeReply = script.probeReply;
    }
    if (port == Probe) {
        SendAll(fd, probeReply);
        ::close(fd);
        std::lock_guard lock(mutex);
        received[port].connected = false;
        return;
    }
    Connection c;
    c.fd = fd;
    c.port = port;
    connections.push_back(c);
    if (port == Session && greeting) SendAll(fd, *greeting + "\r\n");
}

void ScriptedIndexServer::State::readFrom(Connection& c) {
    char buf[65536];
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        c.fd = -c.fd - 2;  // marks it for closing; the descriptor is still open
        return;
    }
    {
        std::lock_guard lock(mutex);
        received[c.port].bytes.append(buf, static_cast<size_t>(n));
    }
    c.inbound.append(buf, static_cast<size_t>(n));
    for (;;) {
        if (c.readingBlockText) {
            if (c.inbound.size() < c.blockTextSize) return;
            c.blockText = c.inbound.substr(0, c.blockTextSize);
            c.inbound.erase(0, c.blockTextSize);
            c.readingBlockText = false;
            continue;
        }
        const size_t lf = c.inbound.find('\n');
        if (lf == std::string::npos) return;
        std::string line = c.inbound.substr(0, lf);
        c.inbound.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        handleLine(c, line);
        if (c.fd < 0) return;
    }
}

void ScriptedIndexServer::State::handleLine(Connection& c, const std::string& line) {
    {
        std::lock_guard lock(mutex);
        received[c.port].lines.push_back(line);
    }
    if (c.port == Session && line.rfind("212 ", 0) == 0) {
        // "212 U:P:T": the T characters of text follow raw.
        const std::string sizes = line.substr(4);
        c.blockUnpacked = std::strtoul(sizes.c_str(), nullptr, 10);
        const size_t colon1 = sizes.find(':');
        const size_t colon2 = colon1 == std::string::npos ? colon1 : sizes.find(':', colon1 + 1);
        c.blockPacked = colon1 == std::string::npos ? 0 : std::strtoul(sizes.c_str() + colon1 + 1, nullptr, 10);
        c.blockTextSize = colon2 == std::string::npos ? 0 : std::strtoul(sizes.c_str() + colon2 + 1, nullptr, 10);
        c.blockText.clear();
        c.readingBlockText = true;
        return;
    }
    if (c.port == Session && line.rfind("213", 0) == 0) {
        finishClientBlock(c);
        return;
    }
    answerLine(c, line);
}

void ScriptedIndexServer::State::finishClientBlock(Connection& c) {
    std::optional<std::string> content;
    if (std::optional<std::string> packed = DecodeText(c.blockText); packed && packed->size() == c.blockPacked)
        content = UnpackBlock(*packed);
    std::optional<std::string> answer;
    {
        std::lock_guard lock(mutex);
        if (content && content->size() == c.blockUnpacked) {
            clientBlocks.push_back(*content);
            for (const std::string& l : SplitLines(*content))
                if (l.rfind("230 POST|", 0) == 0) posts.push_back(l);
        } else {
            ++badClientBlocks;
        }
        answer = script.postAnswer;
    }
    answerBlock(c, answer);
}

void ScriptedIndexServer::State::answerLine(Connection& c, const std::string& line) {
    Script s;
    {
        std::lock_guard lock(mutex);
        s = script;
    }
    if (c.port == Search) {
        if (line.rfind("230 SEARCH|", 0) == 0) answerBlock(c, s.searchResult);
        return;
    }
    if (line.rfind("230 USERDATA ", 0) == 0) {
        answerBlock(c, s.loginAnswer);
    } else if (line == "250 VERSION") {
        if (s.version) SendAll(c.fd, "203 " + *s.version + "\r\n");
    } else if (line == "230 SERVERLIST") {
        if (s.serverList && s.serverList->empty()) s.serverList = "FTP:" + address + ":\r\n";
        answerBlock(c, s.serverList);
    } else if (line == "230 DOWNLOADLIST") {
        answerBlock(c, s.downloadList);
    } else if (line == "230 UPLOADLIST") {
        answerBlock(c, s.uploadList);
    } else if (line == "230 HELLO") {
        answerBlock(c, s.banner);
    } else if (line.rfind("230 REQUEST|", 0) == 0) {
        answerBlock(c, s.requestAnswer);
    }
}

void ScriptedIndexServer::State::answerBlock(Connection& c, const std::optional<std::string>& content) {
    if (content) SendAll(c.fd, ScriptedIndexServer::BlockBytes(*content));
}

void ScriptedIndexServer::State::runActions() {
    for (;;) {
        Action a;
        {
            std::lock_guard lock(mutex);
            if (actions.empty()) return;
            a = std::move(actions.front());
            actions.pop_front();
        }
        Connection* c = latest(a.port);
        if (!c) continue;
        if (a.kind == Action::Send) {
            SendAll(c->fd, a.bytes);
        } else {
            for (size_t i = connections.size(); i-- > 0;)
                if (&connections[i] == c) closeConnection(i);
        }
    }
}

Connection* ScriptedIndexServer::State::latest(Port port) {
    for (size_t i = connections.size(); i-- > 0;)
        if (connections[i].port == port && connections[i].fd >= 0) return &connections[i];
    return nullptr;
}

void ScriptedIndexServer::State::closeConnection(size_t index) {
    Connection& c = connections[index];
    const int fd = c.fd >= 0 ? c.fd : -c.fd - 2;
    ::close(fd);
    const Port port = c.port;
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
    std::lock_guard lock(mutex);
    received[port].connected = latest(port) != nullptr;
}
