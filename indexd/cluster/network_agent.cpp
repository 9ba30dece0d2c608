#include "indexd/cluster/network_agent.h"

#include <libpq-fe.h>
#include <poll.h>

#include "indexd/core/wire_text.h"
#include "indexd/store/pg_connection.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<PgConnection::Statement> Statements() {
    return {
        {"renew_lease",
         "INSERT INTO front_ends (id, name, city, address, link, users, lease_until) "
         "VALUES ($1, $2, $3, $4, $5, $6::integer, now() + make_interval(secs => $7::integer)) "
         "ON CONFLICT (id) DO UPDATE SET name = excluded.name, city = excluded.city, address = excluded.address, "
         "link = excluded.link, users = excluded.users, lease_until = excluded.lease_until"},
        {"live_front_ends",
         "SELECT id, name, city, address, link, users, "
         "(extract(epoch from lease_until - now()) * 1000)::bigint FROM front_ends "
         "WHERE lease_until > now() ORDER BY id"},
        {"end_lease", "DELETE FROM front_ends WHERE id = $1"},
        {"forget_online", "DELETE FROM online WHERE front_end = $1"},
        {"forget_old_leases", "DELETE FROM front_ends WHERE lease_until < now() - interval '1 day'"},
        {"forget_old_failures", "DELETE FROM login_failures WHERE last < now() - interval '15 minutes'"},
        {"chat_since",
         "SELECT id, nick, text, extract(epoch from posted)::bigint FROM chat WHERE id > $1::bigint "
         "ORDER BY id LIMIT 200"},
        {"chat_start", "SELECT coalesce(max(id), 0) FROM chat"},
        {"post_chat",
         "WITH m AS (INSERT INTO chat (nick, text) VALUES ($1, $2) RETURNING id) "
         "SELECT id, pg_notify('sondrel_chat', '') FROM m"},
        {"prune_chat", "DELETE FROM chat WHERE id <= (SELECT max(id) FROM chat) - 1000"},
    };
}

// "host:port" of a link; false when it is none.
bool SplitLink(const std::string& link, std::string& host, int& port) {
    const size_t colon = link.rfind(':');
    if (colon == std::string::npos) return false;
    const auto p = ParseDecimal(link.substr(colon + 1));
    if (!p || *p == 0 || *p > 65535) return false;
    host = link.substr(0, colon);
    port = static_cast<int>(*p);
    return !host.empty();
}

}  // namespace

NetworkAgent::NetworkAgent(std::string conninfo, FrontEnd self, Post post, Events events)
    : conninfo_(std::move(conninfo)), self_(std::move(self)), post_(std::move(post)), events_(std::move(events)) {}

NetworkAgent::~NetworkAgent() {
    stopping_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NetworkAgent::start() {
    thread_ = std::thread([this] { run(); });
}

bool NetworkAgent::postChat(const std::string& nick, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (chatOut_.size() >= kMaxChatWaiting) return false;
        chatOut_.emplace_back(nick, text);
    }
    wake_.notify_all();
    return true;
}

void NetworkAgent::wait(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, most, [this] { return stopping_.load() || !chatOut_.empty(); });
}

void NetworkAgent::run() {
    PgConnection db(conninfo_, Statements());
    long long seen = 0;  // the connection whose LISTENs are in place
    bool away = false;
    auto nextRenew = Clock::now(), nextPrune = Clock::now();
    auto lastRenewed = Clock::now();
    while (!stopping_) {
        if (!db.ensure() || (db.connections() != seen && !setUp(db))) {
            if (!away && Clock::now() - lastRenewed >= kRenewEvery) {
                away = true;
                post_([this, why = db.lastError()] { events_.databaseAway(true, why); });
            }
            wait(std::chrono::milliseconds(100));
            continue;
        }
        if (db.connections() != seen) {
            seen = db.connections();
            nextRenew = Clock::now();
            post_([this] { events_.reconnected(); });
        }
        const auto now = Clock::now();
        bool ok = true;
        if (now >= nextRenew) {
            ok = renew(db);
            if (ok) {
                lastRenewed = now;
                nextRenew = now + kRenewEvery;
                if (away) {
                    away = false;
                    post_([this] { events_.databaseAway(false, ""); });
                }
            }
        }
        if (ok && now >= nextPrune) {
            db.run("prune_chat", {});
            db.run("forget_old_leases", {});
            db.run("forget_old_failures", {});
            nextPrune = now + std::chrono::minutes(1);
        }
        ok = ok && sendChat(db) && takeNotifications(db);
        if (!ok) continue;
        // Notifications wake this at once; chat posts and the next renewal within 50 ms.
        pollfd p{db.socket(), POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    db.run("end_lease", {&self_.id});
    db.run("forget_online", {&self_.id});
}

bool NetworkAgent::setUp(PgConnection& db) {
    if (!db.execute("LISTEN sondrel_online") || !db.execute("LISTEN sondrel_chat")) return false;
    if (lastChat_ < 0) {
        std::optional<PgResult> r = db.run("chat_start", {});
        if (!r || r->rows() != 1) return false;
        lastChat_ = std::max(0LL, r->integer(0, 0).value_or(0) - static_cast<long long>(ChatRoom::kHistory));
    }
    return readChat(db);
}

bool NetworkAgent::renew(PgConnection& db) {
    const std::string users = std::to_string(users_.load()), seconds = std::to_string(kLeaseSeconds);
    const std::string link = self_.linkHost + ":" + std::to_string(self_.linkPort);
    if (!db.run("renew_lease", {&self_.id, &self_.name, &self_.city, &self_.address, &link, &users, &seconds}))
        return false;
    // A lease's end is counted from before the question went: never later
    // than the database has it.
    const auto now = Clock::now();
    std::optional<PgResult> r = db.run("live_front_ends", {});
    if (!r) return false;
    std::vector<FrontEnd> live;
    for (int i = 0; i < r->rows(); ++i) {
        FrontEnd f;
        f.id = r->text(i, 0);
        f.name = r->text(i, 1);
        f.city = r->text(i, 2);
        f.address = r->text(i, 3);
        const auto users = r->integer(i, 5);
        const auto left = r->integer(i, 6);
        if (!SplitLink(r->text(i, 4), f.linkHost, f.linkPort) || !users || !left || f.id.empty() ||
            HasControlBytes(f.name + f.city + f.address)) {
            post_(
                [this, id = f.id] { events_.log("network: a front end's lease row is unreadable (\"" + id + "\")"); });
            continue;
        }
        f.users = static_cast<size_t>(std::max(0LL, *users));
        f.leaseUntil = now + std::chrono::milliseconds(std::max(0LL, *left));
        live.push_back(std::move(f));
    }
    post_([this, live = std::move(live)]() mutable { events_.live(std::move(live)); });
    return true;
}

bool NetworkAgent::readChat(PgConnection& db) {
    for (;;) {
        const std::string after = std::to_string(lastChat_);
        std::optional<PgResult> r = db.run("chat_since", {&after});
        if (!r) return false;
        std::vector<ChatMessage> messages;
        for (int i = 0; i < r->rows(); ++i) {
            const auto id = r->integer(i, 0);
            const auto at = r->integer(i, 3);
            if (!id || *id <= lastChat_) continue;
            lastChat_ = *id;
            messages.push_back(
                {static_cast<uint64_t>(*id), r->text(i, 1), r->text(i, 2), static_cast<std::time_t>(at.value_or(0))});
        }
        if (!messages.empty())
            post_([this, messages = std::move(messages)]() mutable { events_.chat(std::move(messages)); });
        if (r->rows() < 200) return true;
    }
}

bool NetworkAgent::sendChat(PgConnection& db) {
    for (;;) {
        std::pair<std::string, std::string> message;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (chatOut_.empty()) return true;
            message = chatOut_.front();
        }
        if (!db.run("post_chat", {&message.first, &message.second})) {
            if (!db.reachable()) return false;  // kept for when the database is back
            post_([this, why = db.lastError()] { events_.log("chat: a message was not stored: " + why); });
        }
        std::lock_guard<std::mutex> lock(mutex_);
        chatOut_.pop_front();
    }
}

bool NetworkAgent::takeNotifications(PgConnection& db) {
    if (!PQconsumeInput(db.raw())) {
        db.drop();
        return false;
    }
    bool chat = false;
    while (PGnotify* n = PQnotifies(db.raw())) {
        const std::string channel = n->relname ? n->relname : "";
        const std::string payload = n->extra ? n->extra : "";
        PQfreemem(n);
        if (channel == "sondrel_chat") {
            chat = true;
            continue;
        }
        // "front end|generation|name": a login elsewhere took the name.
        const size_t a = payload.find('|');
        const size_t b = a == std::string::npos ? a : payload.find('|', a + 1);
        const auto generation = b == std::string::npos ? std::nullopt : ParseDecimal(payload.substr(a + 1, b - a - 1));
        if (channel != "sondrel_online" || !generation) {
            post_([this, channel] { events_.log("network: an unreadable notification on " + channel); });
            continue;
        }
        if (payload.compare(0, a, self_.id) != 0 || a != self_.id.size()) continue;
        post_([this, name = payload.substr(b + 1), g = static_cast<long long>(*generation)] {
            events_.takenElsewhere(name, g);
        });
    }
    return !chat || readChat(db);
}
