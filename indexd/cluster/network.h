#pragma once
// The front end's side of the network, on the event loop: the live front
// ends (from the agent's reading of the lease table), one link to each of
// the others, and the searches that are out on them. A search is asked of
// every linked front end at once and answered from what has come within
// the deadline, merged with this front end's own results; one that does
// not answer in time is left out of that answer, and the log says so.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "indexd/catalogue/catalogue.h"
#include "indexd/cluster/front_end.h"
#include "indexd/cluster/keyed_results.h"
#include "indexd/core/repeated_log.h"
#include "indexd/core/server_log.h"

class EventLoop;
class LinkHandler;
class Connection;
class ConnectionHandler;
struct SearchQuery;

class Network {
public:
    static constexpr auto kDeadline = std::chrono::milliseconds(300);
    static constexpr auto kRedialAfter = std::chrono::seconds(1);

    Network(FrontEnd self, EventLoop& loop, const Catalogue& catalogue, ServerLog log, RepeatedLog& repeated);
    ~Network();

    const FrontEnd& self() const { return self_; }
    // The lease table as read now: links to new front ends are made, those
    // to front ends that are gone are cut.
    void setLive(std::vector<FrontEnd> live);
    // The live front ends, this one first (also while the database is away:
    // each for as long as its last lease lasts).
    std::vector<FrontEnd> live() const;
    size_t usersInNetwork(size_t ownUsers) const;

    // Searches this front end's catalogue and asks every linked front end;
    // `done` gets the merged result text and this front end's time for it.
    void search(const std::string& host, const std::string& line, const SearchQuery& query,
                std::function<void(std::string text, double ms)> done);

    // Runs a search job where the catalogue is read (the search worker),
    // and its answer on the loop; set by whoever puts the server together.
    using SearchJob = std::function<std::string()>;
    using SearchDone = std::function<void(std::string answer, double ms)>;
    std::function<void(const std::string& host, SearchJob job, SearchDone done)> onSearchWorker;

    // For the link port's listener.
    std::unique_ptr<ConnectionHandler> accept(Connection& connection);

    // Word that a login elsewhere took a name: kept a while, for a login
    // here whose own claim was answered after it (the name is the newer one's).
    void takenElsewhere(const std::string& name, long long generation);
    bool takenSince(const std::string& name, long long generation) const;

    // From the links.
    bool admit(LinkHandler& link, const std::string& frontEnd, const std::string& peer);
    void linkClosed(LinkHandler& link);
    void answerSearch(LinkHandler& link, unsigned long long search, const std::string& host, const std::string& line);
    void answered(LinkHandler& link, unsigned long long search, std::vector<KeyedResult> results);
    void log(const std::string& line) { log_(line); }

    // The network's chat: a message goes to the database, and comes back
    // to every front end's chat room from there. False: not taken now.
    std::function<bool(const std::string& nick, const std::string& text)> postChat;

private:
    struct Pending {
        size_t count;
        std::vector<std::vector<KeyedResult>> lists;
        std::set<std::string> waitingFor;
        bool localDone = false;
        double ms = 0;
        std::function<void(std::string, double)> done;
    };
    void dial(const FrontEnd& f);
    // Answers the search once its own results are in and every other front
    // end answered, or left out (its link broke, or the deadline passed).
    void settle(unsigned long long search);
    void deadline(unsigned long long search);
    std::vector<KeyedResult> localResults(const SearchQuery& query) const;
    LinkHandler* linkById(uint64_t id) const;

    FrontEnd self_;
    EventLoop& loop_;
    const Catalogue& catalogue_;
    ServerLog log_;
    RepeatedLog& repeated_;
    std::map<std::string, FrontEnd> live_;
    std::map<std::string, LinkHandler*> links_;  // ready ones, by front end
    std::set<LinkHandler*> all_;                 // every open link, ready or not
    std::map<std::string, std::chrono::steady_clock::time_point> dialed_;
    std::map<unsigned long long, Pending> pending_;
    unsigned long long nextSearch_ = 1;
    struct Taken {
        long long generation;
        std::chrono::steady_clock::time_point at;
    };
    std::map<std::string, Taken> taken_;
};
