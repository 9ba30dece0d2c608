#include "indexd/index_server.h"

#include <algorithm>
#include <ctime>

#include "indexd/auth/password_worker.h"
#include "indexd/cluster/network.h"
#include "indexd/cluster/network_agent.h"
#include "indexd/limits/server_limits.h"
#include "indexd/net/event_loop.h"
#include "indexd/net/loop_mailbox.h"
#include "indexd/ports/http_handler.h"
#include "indexd/ports/probe_handler.h"
#include "indexd/ports/search_handler.h"
#include "indexd/ports/server_state.h"
#include "indexd/ports/session_handler.h"
#include "indexd/store/postgres_store.h"
#include "indexd/store/store.h"
#include "indexd/store/store_calls.h"

namespace {
// Connections (worker threads) of a front end to the database.
constexpr int kStoreConnections = 4;
}  // namespace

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
      mailbox_(std::make_unique<LoopMailbox>()),
      loop_(std::make_unique<EventLoop>(log_)) {}

IndexServer::~IndexServer() {
    agent_.reset();  // its last lease ends; nothing more comes from it
    loop_.reset();   // handlers go before the state they point into
    calls_.reset();
    network_.reset();
    state_.reset();
}

void IndexServer::sweep() {
    const int64_t now = std::time(nullptr);
    auto log = std::make_shared<std::vector<std::string>>();
    state_->store.run(
        [now, log, state = state_.get()](Store& s) {
            state->requests.sweep(s, now, *log);
            KnownAddresses::ForgetOld(s, now);
            state->growth.forgetOld(s, now);
        },
        [this, log](bool reachable) {
            for (const std::string& line : *log) log_(line);
            if (!reachable) state_->repeated.note("sweep away", "old requests not swept: the database is away");
        });
}

void IndexServer::startSweeping() {
    // Often enough that a request ends within a quarter of its lifetime past it.
    const auto every = std::clamp<std::chrono::seconds>(config_.requestLifetime / 4, std::chrono::seconds(1),
                                                        std::chrono::seconds(60));
    sweep();
    loop_->at(Clock::now() + every, [this] { startSweeping(); });
}

bool IndexServer::openStore(std::string& error) {
    if (!config_.inNetwork()) {
        store_ = Store::Open(config_.database, error);
        if (!store_) return false;
        calls_ = std::make_unique<InlineStoreCalls>(*store_);
        return true;
    }
    if (!PostgresStore::Prepare(config_.cluster, error) ||
        !PostgresStore::ForgetFrontEnd(config_.cluster, config_.advertised(), error)) {
        error = "cannot use the network's database: " + error;
        return false;
    }
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < kStoreConnections; ++i) stores.push_back(std::make_unique<PostgresStore>(config_.cluster));
    calls_ = std::make_unique<WorkerStoreCalls>(
        std::move(stores), [mailbox = mailbox_.get()](std::function<void()> f) { mailbox->post(std::move(f)); });
    return true;
}

bool IndexServer::joinNetwork(std::string& error) {
    ServerState& state = *state_;
    FrontEnd self;
    self.id = config_.advertised();
    self.name = config_.name;
    self.city = config_.city;
    self.address = config_.advertised();
    self.linkHost = config_.address;
    self.linkPort = config_.linkPort;
    state.frontEnd = self.id;
    network_ = std::make_unique<Network>(self, *loop_, state.catalogue, log_, state.repeated);
    network_->onSearchWorker = [&state](const std::string& host, Network::SearchJob job, Network::SearchDone done) {
        state.searches.submit(host, std::move(job), std::move(done));
    };
    state.network = network_.get();
    const ListenerLimits linkLimits{256, 4, "", "link port"};
    if (!loop_->listen(
            config_.address, config_.linkPort, [network = network_.get()](Connection& c) { return network->accept(c); },
            error, linkLimits))
        return false;
    NetworkAgent::Events events;
    events.live = [this, &state](std::vector<FrontEnd> live) {
        network_->setLive(std::move(live));
        agent_->setUsers(state.usersOnline());
    };
    events.takenElsewhere = [this, &state](const std::string& name, long long generation) {
        network_->takenElsewhere(name, generation);
        auto it = state.online.find(name);
        if (it != state.online.end() && it->second->generation() < generation) it->second->takenOver();
    };
    events.reconnected = [this] { confirmOnline(); };
    events.databaseAway = [this](bool away, const std::string& why) {
        log_(away ? "network: the database is away (" + why + "); logins and requests are put off"
                  : "network: the database is back");
    };
    events.chat = [&state](std::vector<ChatMessage> messages) {
        for (ChatMessage& m : messages) state.chat.take(std::move(m));
    };
    events.log = [this](const std::string& line) { log_(line); };
    agent_ = std::make_unique<NetworkAgent>(
        config_.cluster, self, [mailbox = mailbox_.get()](std::function<void()> f) { mailbox->post(std::move(f)); },
        std::move(events));
    network_->postChat = [agent = agent_.get()](const std::string& nick, const std::string& text) {
        return agent->postChat(nick, text);
    };
    return true;
}

// Once the database is reached again, the names online here are held again
// where nobody took them meanwhile; those taken elsewhere end here.
void IndexServer::confirmOnline() {
    ServerState& state = *state_;
    std::vector<std::pair<std::string, long long>> held;
    for (const auto& [name, session] : state.online) held.emplace_back(name, session->generation());
    auto lost = std::make_shared<std::vector<std::string>>();
    calls_->run([lost, held, frontEnd = state.frontEnd](Store& s) { *lost = s.confirmOnline(frontEnd, held); },
                [this, lost, held](bool reachable) {
                    if (!reachable) return;  // the next reconnection tries again
                    ServerState& st = *state_;
                    for (const std::string& name : *lost) {
                        auto it = st.online.find(name);
                        for (const auto& [n, g] : held)
                            if (n == name && it != st.online.end() && it->second->generation() == g)
                                it->second->takenOver();
                    }
                    if (!held.empty())
                        log_("network: " + std::to_string(held.size() - lost->size()) + " of " +
                             std::to_string(held.size()) + " names online here are held again");
                });
}

bool IndexServer::start(std::string& error) {
    if (!openStore(error)) return false;
    passwords_ =
        std::make_unique<PasswordWorker>(config_.passwordLimits, config_.passwordThreads, config_.passwordQueue);
    state_ = std::make_unique<ServerState>(config_, log_, *calls_, *passwords_);
    ServerState& state = *state_;
    loop_->watch(mailbox_->readyFd(), [this] { mailbox_->deliver(); });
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
    startSweeping();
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
    if (!ok || (config_.inNetwork() && !joinNetwork(error))) return false;
    std::string ftp;
    for (const std::string& f : state.ftpServers) ftp += (ftp.empty() ? "" : ", ") + f;
    log_("listening on " + a + " (session " + std::to_string(config_.sessionPort) + ", search " +
         std::to_string(config_.searchPort) + ", probe " + std::to_string(config_.probePort) +
         (config_.httpPort ? ", web " + std::to_string(config_.httpPort) : std::string()) + "); FTP servers " + ftp +
         (config_.inNetwork() ? "; a front end of a network (link port " + std::to_string(config_.linkPort) + ")"
                              : "; " + std::to_string(store_->userCount()) + " registered users") +
         "; " + std::to_string(descriptors) + " descriptors: " + std::to_string(limits.sessions) + " sessions, " +
         std::to_string(limits.searches) + " searches, " + std::to_string(limits.web) + " web, " +
         std::to_string(limits.probes) + " probes at most, " + std::to_string(config_.connectionsPerHost) +
         " per address");
    return true;
}

void IndexServer::run() {
    if (agent_) agent_->start();
    loop_->run();
}

void IndexServer::stop() {
    loop_->stop();
}
