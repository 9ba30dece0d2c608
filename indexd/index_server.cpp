#include "indexd/index_server.h"

#include "indexd/auth/password_worker.h"
#include "indexd/limits/server_limits.h"
#include "indexd/net/event_loop.h"
#include "indexd/ports/http_handler.h"
#include "indexd/ports/probe_handler.h"
#include "indexd/ports/search_handler.h"
#include "indexd/ports/server_state.h"
#include "indexd/ports/session_handler.h"
#include "indexd/store/store.h"

namespace {

// A handler that only says the server is full (or busy: the client comes
// back all the same).
class FullHandler : public ConnectionHandler {
public:
    explicit FullHandler(Connection& c, const char* line = "402 Server is full\r\n") {
        c.send(line);
        c.closeAfterSending();
    }
    void onInput(std::string_view) override {}
};

}  // namespace

IndexServer::IndexServer(ServerConfig config, ServerLog log)
    : config_(std::move(config)),
      log_(config_.quiet ? QuietLog() : std::move(log)),
      loop_(std::make_unique<EventLoop>(log_)) {}

IndexServer::~IndexServer() {
    loop_.reset();  // handlers go before the state they point into
    state_.reset();
}

bool IndexServer::start(std::string& error) {
    store_ = Store::Open(config_.database, error);
    if (!store_) return false;
    passwords_ =
        std::make_unique<PasswordWorker>(config_.passwordLimits, config_.passwordThreads, config_.passwordQueue);
    state_ = std::make_unique<ServerState>(config_, log_, *store_, *passwords_);
    ServerState& state = *state_;
    const size_t descriptors = RaiseDescriptorLimit();
    state.limits = FitConnectionLimits(config_, descriptors);
    const ConnectionLimits& limits = state.limits;
    if (!limits.shortfall.empty()) log_(limits.shortfall);
    loop_->setBufferBudget(ServerState::BufferMemory(config_));
    const std::string full = "402 Server is full\r\n";
    const ListenerLimits sessionLimits{limits.sessions, limits.sessionsPerHost, full, "session port"};
    const ListenerLimits searchLimits{limits.searches, limits.searchesPerHost, full, "search port"};
    const ListenerLimits probeLimits{limits.probes, limits.probesPerHost, "", "probe port"};
    const ListenerLimits webLimits{
        limits.web, limits.webPerHost,
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 5\r\nConnection: close\r\n\r\n",
        "web port"};

    loop_->watch(passwords_->readyFd(), [this] { passwords_->deliver(); });
    loop_->watch(state.searches.readyFd(), [&state] { state.searches.deliver(); });
    const std::string& a = config_.address;
    const bool ok =
        loop_->listen(
            a, config_.sessionPort,
            [&state](Connection& c) -> std::unique_ptr<ConnectionHandler> {
                if (state.sessionConnections >= state.connectionLimit() || state.usersOnline() >= state.config.maxUsers)
                    return std::make_unique<FullHandler>(c);
                // The slots for connections not logged in are taken: the
                // newcomer takes one from an address that holds more, or
                // from one silent too long, or comes back later.
                if (state.loginSlots.full()) {
                    const std::optional<uint64_t> displaced = state.loginSlots.displaceFor(c.peer(), Clock::now());
                    auto it = displaced ? state.notLoggedIn.find(*displaced) : state.notLoggedIn.end();
                    if (it == state.notLoggedIn.end()) {
                        state.repeated.note("login slots",
                                            "session port: the " + std::to_string(state.loginSlots.limit()) +
                                                " slots for logins are taken; putting " + c.peer() + " off");
                        return std::make_unique<FullHandler>(c, "402 Server is busy\r\n");
                    }
                    it->second->displace(c.peer());
                }
                return std::make_unique<SessionHandler>(c, state);
            },
            error, sessionLimits) &&
        loop_->listen(
            a, config_.searchPort,
            [&state](Connection& c) -> std::unique_ptr<ConnectionHandler> {
                if (state.searchConnections >= state.connectionLimit()) return std::make_unique<FullHandler>(c);
                return std::make_unique<SearchHandler>(c, state);
            },
            error, searchLimits) &&
        loop_->listen(
            a, config_.probePort, [&state](Connection& c) { return std::make_unique<ProbeHandler>(c, state); }, error,
            probeLimits) &&
        (config_.httpPort == 0 ||
         loop_->listen(
             a, config_.httpPort, [&state](Connection& c) { return std::make_unique<HttpHandler>(c, state); }, error,
             webLimits));
    if (!ok) return false;
    std::string ftp;
    for (const std::string& f : state.ftpServers) ftp += (ftp.empty() ? "" : ", ") + f;
    log_("listening on " + a + " (session " + std::to_string(config_.sessionPort) + ", search " +
         std::to_string(config_.searchPort) + ", probe " + std::to_string(config_.probePort) +
         (config_.httpPort ? ", web " + std::to_string(config_.httpPort) : std::string()) + "); FTP servers " + ftp +
         "; " + std::to_string(store_->userCount()) + " registered users; " + std::to_string(descriptors) +
         " descriptors: " + std::to_string(limits.sessions) + " sessions, " + std::to_string(limits.searches) +
         " searches, " + std::to_string(limits.web) + " web, " + std::to_string(limits.probes) + " probes at most, " +
         std::to_string(config_.connectionsPerHost) + " per address");
    return true;
}

void IndexServer::run() {
    loop_->run();
}

void IndexServer::stop() {
    loop_->stop();
}
