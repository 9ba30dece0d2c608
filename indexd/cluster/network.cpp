#include "indexd/cluster/network.h"

#include <algorithm>

#include "indexd/cluster/link_handler.h"
#include "indexd/index/search_query.h"
#include "indexd/net/event_loop.h"

Network::Network(FrontEnd self, EventLoop& loop, const Catalogue& catalogue, ServerLog log, RepeatedLog& repeated)
    : self_(std::move(self)), loop_(loop), catalogue_(catalogue), log_(std::move(log)), repeated_(repeated) {}

// The loop, and with it every link, goes before the network.
Network::~Network() = default;

std::unique_ptr<ConnectionHandler> Network::accept(Connection& connection) {
    auto link = std::make_unique<LinkHandler>(connection, *this, "");
    all_.insert(link.get());
    return link;
}

void Network::setLive(std::vector<FrontEnd> live) {
    std::map<std::string, FrontEnd> now;
    for (FrontEnd& f : live) {
        if (f.id == self_.id) continue;
        if (!live_.count(f.id)) log_("network: front end " + f.id + " (" + f.name + ", " + f.city + ") is live");
        now.emplace(f.id, std::move(f));
    }
    for (const auto& [id, f] : live_)
        if (!now.count(id)) log_("network: front end " + id + " is gone (its lease ended)");
    live_ = std::move(now);
    // Links to front ends that are gone are cut.
    std::vector<LinkHandler*> cut;
    for (LinkHandler* link : all_) {
        const std::string& id = link->ready() ? link->frontEnd() : link->expected();
        if (!id.empty() && !live_.count(id)) cut.push_back(link);
    }
    for (LinkHandler* link : cut) link->close();
    // Of two front ends, the one whose name sorts first makes the link.
    for (const auto& [id, f] : live_)
        if (self_.id < id) dial(f);
}

void Network::dial(const FrontEnd& f) {
    if (links_.count(f.id)) return;
    for (LinkHandler* link : all_)
        if (link->expected() == f.id) return;  // on its way
    const auto now = std::chrono::steady_clock::now();
    auto last = dialed_.find(f.id);
    if (last != dialed_.end() && now - last->second < kRedialAfter) return;
    dialed_[f.id] = now;
    std::string error;
    const bool started = loop_.connect(
        f.linkHost, f.linkPort, self_.linkHost, self_.linkPort,
        [this, id = f.id](Connection& c) -> std::unique_ptr<ConnectionHandler> {
            auto link = std::make_unique<LinkHandler>(c, *this, id);
            all_.insert(link.get());
            return link;
        },
        error);
    if (!started) repeated_.note("dial " + f.id, "network: cannot link to " + f.id + ": " + error);
}

bool Network::admit(LinkHandler& link, const std::string& frontEnd, const std::string& peer) {
    auto f = live_.find(frontEnd);
    if (f == live_.end() || f->second.linkHost != peer || frontEnd == self_.id) return false;
    auto old = links_.find(frontEnd);
    if (old != links_.end() && old->second != &link) old->second->close();
    links_[frontEnd] = &link;
    log_("network: linked with " + frontEnd);
    return true;
}

void Network::linkClosed(LinkHandler& link) {
    all_.erase(&link);
    if (!link.ready()) return;
    auto it = links_.find(link.frontEnd());
    if (it == links_.end() || it->second != &link) return;
    links_.erase(it);
    log_("network: the link with " + link.frontEnd() + " is gone");
    // A front end whose link broke is left out of the searches waiting on it.
    std::vector<unsigned long long> ready;
    for (auto& [search, p] : pending_)
        if (p.waitingFor.erase(link.frontEnd())) ready.push_back(search);
    for (unsigned long long search : ready) settle(search);
    dialed_.erase(link.frontEnd());
}

void Network::takenElsewhere(const std::string& name, long long generation) {
    const auto now = std::chrono::steady_clock::now();
    // A claim is answered within moments; older word is of no use.
    for (auto it = taken_.begin(); it != taken_.end();)
        it = now - it->second.at > std::chrono::seconds(30) ? taken_.erase(it) : std::next(it);
    Taken& t = taken_[name];
    t.generation = std::max(t.generation, generation);
    t.at = now;
}

bool Network::takenSince(const std::string& name, long long generation) const {
    auto it = taken_.find(name);
    return it != taken_.end() && it->second.generation > generation;
}

std::vector<FrontEnd> Network::live() const {
    std::vector<FrontEnd> list{self_};
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, f] : live_)
        if (f.leaseUntil > now) list.push_back(f);
    return list;
}

size_t Network::usersInNetwork(size_t ownUsers) const {
    size_t total = ownUsers;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [id, f] : live_)
        if (f.leaseUntil > now) total += f.users;
    return total;
}

std::vector<KeyedResult> Network::localResults(const SearchQuery& query) const {
    std::vector<KeyedResult> results;
    for (const Catalogue::Hit& hit : catalogue_.search(query)) results.push_back(KeyedOf(hit));
    return results;
}

void Network::search(const std::string& host, const std::string& line, const SearchQuery& query,
                     std::function<void(std::string, double)> done) {
    const unsigned long long id = nextSearch_++;
    Pending& p = pending_[id];
    p.count = query.count;
    p.done = std::move(done);
    for (const auto& [frontEnd, link] : links_) {
        link->ask(id, host, line);
        p.waitingFor.insert(frontEnd);
    }
    if (!p.waitingFor.empty()) loop_.at(std::chrono::steady_clock::now() + kDeadline, [this, id] { deadline(id); });
    auto results = std::make_shared<std::vector<KeyedResult>>();
    onSearchWorker(
        host,
        [this, results, query] {
            *results = localResults(query);
            return std::string();
        },
        [this, id, results](std::string, double ms) {
            auto it = pending_.find(id);
            if (it == pending_.end()) return;
            it->second.lists.push_back(std::move(*results));
            it->second.localDone = true;
            it->second.ms = ms;
            settle(id);
        });
}

void Network::answerSearch(LinkHandler& link, unsigned long long search, const std::string& host,
                           const std::string& line) {
    std::optional<SearchQuery> query = SearchQuery::Parse(line);
    if (!query) {
        repeated_.note("link query " + link.frontEnd(), "network: " + link.frontEnd() + " asked no search");
        link.send("A " + std::to_string(search) + " 0\n");
        return;
    }
    onSearchWorker(
        host,
        [this, search, q = std::move(*query)] {
            const std::vector<KeyedResult> results = localResults(q);
            std::string out = "A " + std::to_string(search) + " " + std::to_string(results.size()) + "\n";
            for (const KeyedResult& r : results) out += LinkLine(r) + "\n";
            return out;
        },
        [this, linkId = link.id()](std::string answer, double) {
            // The link may have gone while the search ran.
            if (LinkHandler* l = linkById(linkId)) l->send(answer);
        });
}

LinkHandler* Network::linkById(uint64_t id) const {
    for (LinkHandler* link : all_)
        if (link->id() == id) return link;
    return nullptr;
}

void Network::answered(LinkHandler& link, unsigned long long search, std::vector<KeyedResult> results) {
    auto it = pending_.find(search);
    // An answer after its deadline (or to a search never asked) is dropped.
    if (it == pending_.end() || !it->second.waitingFor.erase(link.frontEnd())) return;
    if (results.size() > it->second.count) results.resize(it->second.count);
    it->second.lists.push_back(std::move(results));
    settle(search);
}

void Network::deadline(unsigned long long search) {
    auto it = pending_.find(search);
    if (it == pending_.end()) return;
    for (const std::string& late : it->second.waitingFor)
        repeated_.note("late " + late, "network: " + late + " did not answer a search within " +
                                           std::to_string(kDeadline.count()) + " ms; left out of that answer");
    it->second.waitingFor.clear();
    settle(search);
}

void Network::settle(unsigned long long search) {
    auto it = pending_.find(search);
    if (it == pending_.end() || !it->second.localDone || !it->second.waitingFor.empty()) return;
    Pending p = std::move(it->second);
    pending_.erase(it);
    p.done(ResultText(MergeResults(std::move(p.lists), p.count)), p.ms);
}
