#include "indexd/ports/session_handler.h"

#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <type_traits>

#include "indexd/auth/password_worker.h"
#include "indexd/cluster/network.h"
#include "indexd/core/wire_text.h"
#include "indexd/limits/fair_list.h"
#include "indexd/ports/list_intake.h"
#include "indexd/ports/server_state.h"
#include "indexd/store/store.h"
#include "indexd/store/store_calls.h"
#include "protocol/str_args.h"

namespace {

constexpr size_t kMaxName = 64;
constexpr size_t kMaxProfileField = 256;
// What is kept of the profile's other fields: an e-mail address, a city of
// the client's list, "1" or "0".
constexpr size_t kKeptEmail = 128, kKeptCity = 64, kKeptSex = 8;
// Bytes a client may push while its password is being checked.
constexpr size_t kMaxHeldInput = 64 * 1024;
constexpr size_t kMaxRequestsPerUser = 1000;
// Requests from one requester to one owner (each requester has its own
// room, whatever the others ask of the owner), and the longest file name a
// request may name (as long as file systems allow).
constexpr size_t kMaxRequestsPerPair = 500;
constexpr size_t kMaxRequestedName = 255;
// A download or upload list answer holds at most this much; the oldest
// requests come first, so what is cut are the newest.
constexpr size_t kMaxListAnswer = 512 * 1024;
// Lines taken from one client per turn of the loop.
constexpr int kLinesPerTurn = 16;
// What a session taken over by a login elsewhere is told: the client shows
// the word after the code and does not come back.
constexpr const char* kTakenOver = "404 Prisijungta-kitur (this name logged in from another computer)";

// What a log line shows of a client's line: its start, printable.
std::string Shown(std::string_view line) {
    std::string shown = WithoutSeparators(line.substr(0, 80), "");
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return shown;
}

// A failed check counts in every server sharing the store (a network's).
void NoteFailure(ServerState& state, const std::string& key) {
    state.store.run([key](Store& s) { s.noteLoginFailure(key); }, [](bool) {});
}

}  // namespace

struct SessionHandler::PendingLogin {
    UserRecord profile;
    std::string password;
    std::string key;
    ~PendingLogin() { sodium_memzero(password.data(), password.size()); }
};

struct SessionHandler::Command {
    std::string_view text;
    bool exact;       // the whole line, or its start with an argument after it
    bool needsLogin;  // refused before a login (every such command is answered by a block)
    void (SessionHandler::*run)(std::string_view rest);
};

const SessionHandler::Command SessionHandler::kCommands[] = {
    {"230 USERDATA ", false, false, &SessionHandler::userData},
    {"250 VERSION", true, true, &SessionHandler::version},
    {"230 SERVERLIST", true, true, &SessionHandler::serverList},
    {"230 DOWNLOADLIST", true, true, &SessionHandler::downloadList},
    {"230 UPLOADLIST", true, true, &SessionHandler::uploadList},
    {"230 HELLO", true, true, &SessionHandler::hello},
    {"230 REQUEST|", false, true, &SessionHandler::request},
    // Before a login a block is read and thrown away (see blockHeader).
    {"212 ", false, false, &SessionHandler::blockHeader},
};

SessionHandler::SessionHandler(Connection& connection, ServerState& state) : connection_(connection), state_(state) {
    ++state_.sessionConnections;
    state_.loginSlots.enter(connection_.id(), connection_.peer(), Clock::now());
    state_.notLoggedIn[connection_.id()] = this;
    reply("201 Welcome to the Sondrel index server");
}

SessionHandler::~SessionHandler() {
    *alive_ = false;
}

void SessionHandler::onClosed() {
    logOut();
    --state_.sessionConnections;
    state_.loginSlots.leave(connection_.id());
    state_.notLoggedIn.erase(connection_.id());
}

void SessionHandler::displace(const std::string& by) {
    state_.repeated.note("displaced", "session " + std::to_string(connection_.id()) + " from " + connection_.peer() +
                                          ": silent without a login; its slot goes to " + by);
    state_.loginSlots.leave(connection_.id());
    state_.notLoggedIn.erase(connection_.id());
    reply("402 Server is busy");
    connection_.closeAfterSending();
}

void SessionHandler::loginUnderWay(bool underWay) {
    if (user_.empty()) state_.loginSlots.loginSent(connection_.id(), underWay);
}

size_t SessionHandler::bufferedBytes() const {
    return lines_.buffered() + (block_ ? block_->held() : 0);
}

void SessionHandler::takenOver() {
    state_.log("session " + std::to_string(connection_.id()) + ": " + user_ +
               " logged in elsewhere; telling this one (" + connection_.peer() + ") and closing it");
    logOut();
    reply(kTakenOver);
    connection_.closeAfterSending();
}

void SessionHandler::onInput(std::string_view bytes) {
    lines_.append(bytes);
    processLines();
}

template <typename Work, typename Done>
void SessionHandler::waitForStore(Work work, Done done) {
    using Result = std::invoke_result_t<Work, Store&>;
    ++storeCalls_;
    std::weak_ptr<bool> alive = alive_;
    state_.store.ask<Result>(std::move(work), [this, alive, done = std::move(done)](bool reachable, Result& result) {
        if (alive.expired()) return;
        --storeCalls_;
        done(reachable, result);
        // An answer that came later: the lines held meanwhile go on.
        if (!inProcess_ && !waiting() && !connection_.closing()) processLines();
    });
}

void SessionHandler::processLines() {
    backlog_ = false;
    const bool outer = !inProcess_;
    inProcess_ = true;
    struct Leave {
        bool& flag;
        bool outer;
        ~Leave() {
            if (outer) flag = false;
        }
    } leave{inProcess_, outer};
    for (int taken = 0; !connection_.closing(); ++taken) {
        if (waiting()) {
            // Nothing is answered before the login's (or batch's) answer; a
            // client that keeps talking meanwhile is not a client of ours.
            if (lines_.buffered() > kMaxHeldInput) connection_.closeNow();
            return;
        }
        if (taken == kLinesPerTurn || connection_.outputBacklogged()) {
            backlog_ = true;
            return;
        }
        std::optional<std::string> line = lines_.next();
        if (!line) break;
        lastLine_ = Clock::now();
        handle(*line);
    }
    if (lines_.overflowed() && !connection_.closing()) {
        state_.log("session " + std::to_string(connection_.id()) + ": line too long; closing");
        reply("405 Line too long");
        connection_.closeAfterSending();
    }
}

void SessionHandler::onTick(Clock::time_point now) {
    if (pending_ && storeCalls_ == 0 && now >= pendingUntil_) {
        tryLogin(now);
        if (!waiting()) processLines();
        return;
    }
    // Bytes alone do not count: a client that trickles a byte now and then
    // without ever finishing a line is as good as silent.
    const char* why = nullptr;
    if (user_.empty() && now - notLoggedInSince_ >= state_.config.loginLimit)
        why = ": no login in time";
    else if (now - lastLine_ >= state_.config.idleLimit)
        why = ": idle too long";
    if (!why || (waiting() && !pending_)) return;
    state_.log("session " + std::to_string(connection_.id()) + (user_.empty() ? "" : " (" + user_ + ")") + " from " +
               connection_.peer() + why);
    reply("401 Request timed out");
    connection_.closeAfterSending();
}

void SessionHandler::reply(const std::string& line) {
    connection_.send(line + "\r\n");
}

void SessionHandler::answer(std::string_view content) {
    connection_.send(ServerBlock(content));
}

void SessionHandler::handle(const std::string& line) {
    if (block_) {
        if (block_->addLine(line) == ClientBlockReader::Step::Done) blockEnd();
        return;
    }
    for (const Command& c : kCommands) {
        const bool hit = c.exact ? line == c.text : line.compare(0, c.text.size(), c.text) == 0;
        if (!hit) continue;
        if (c.needsLogin && user_.empty()) {
            answer("NOT LOGGED IN");
            return;
        }
        (this->*c.run)(c.exact ? std::string_view() : std::string_view(line).substr(c.text.size()));
        return;
    }
    // Unknown lines get no answer: 405 would make a client give this server
    // up for good over one line it did not need to send.
    state_.log("session " + std::to_string(connection_.id()) + ": ignoring \"" + Shown(line) + "\"");
}

std::optional<UserRecord> SessionHandler::ParseUserData(std::string_view argument, std::string& password) {
    // name:email:password:city:sex, nothing escaped: a ":" can only be told
    // apart in the password, so the fields around it are taken from both ends.
    const std::vector<std::string> f = SplitKeepingEmpty(argument, ':');
    if (f.size() < 5) return std::nullopt;
    UserRecord u;
    u.name = f[0];
    u.email = f[1];
    u.city = f[f.size() - 2];
    u.sex = f[f.size() - 1];
    password = Join(f, 2, f.size() - 2, ":");
    for (const std::string* v : {&u.email, &u.city, &u.sex})
        if (v->size() > kMaxProfileField || HasControlBytes(*v)) return std::nullopt;
    if (password.size() > kMaxProfileField) return std::nullopt;
    u.email.resize(std::min(u.email.size(), kKeptEmail));
    u.city.resize(std::min(u.city.size(), kKeptCity));
    u.sex.resize(std::min(u.sex.size(), kKeptSex));
    return u;
}

std::string SessionHandler::NameKey(std::string_view name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return FoldAscii(name.substr(first, name.find_last_not_of(" \t") - first + 1));
}

std::string SessionHandler::NameFault(const std::string& name) {
    if (name.empty()) return "empty name";
    if (name.size() > kMaxName) return "name too long";
    // The name goes into "|" and ":" separated lines, where "NULL" means empty.
    if (HasControlBytes(name) || ContainsAny(name, "|:")) return "name with separators";
    if (EqualsNoCase(name, "NULL") || name == "NONE") return "reserved name";
    return {};
}

void SessionHandler::userData(std::string_view argument) {
    std::string password;
    std::optional<UserRecord> profile = ParseUserData(argument, password);
    const std::string fault = profile ? NameFault(profile->name) : "bad profile";
    if (!fault.empty()) {
        state_.log("session " + std::to_string(connection_.id()) + ": login refused: " + fault);
        answer("USER DENIED " + fault);
        return;
    }
    logOut();  // a second login on one connection starts over
    pending_ = std::make_unique<PendingLogin>();
    pending_->profile = std::move(*profile);
    pending_->password = std::move(password);
    sodium_memzero(password.data(), password.size());
    pending_->key = NameKey(pending_->profile.name);
    awaitingPassword_ = true;
    loginUnderWay(true);
    tryLogin(Clock::now());
}

void SessionHandler::refuseLogin(const std::string& reason) {
    pending_.reset();
    awaitingPassword_ = false;
    loginUnderWay(false);
    answer("USER DENIED " + reason);
}

// Not a refusal: the client takes any login answer but "USER OK" for a wrong
// password and gives up on the server, which an always-on node does for
// good. 402, as when the server is full, closes the session and the client
// comes back in a while (ten seconds).
void SessionHandler::comeBackLater(std::string name, const std::string& why) {
    pending_.reset();
    awaitingPassword_ = false;
    state_.repeated.note("put off",
                         "session " + std::to_string(connection_.id()) + ": login for " + name + " put off: " + why);
    reply("402 Server is busy");
    connection_.closeAfterSending();
}

void SessionHandler::checkNotTaken(const std::string& host, const std::string& key, const std::string& name) {
    state_.logins.finished(host, key, LoginThrottle::Outcome::NoCheck, Clock::now());
    comeBackLater(name, "every password check is taken");
}

void SessionHandler::tryLogin(Clock::time_point now) {
    (void)now;
    struct Known {
        std::optional<UserRecord> user, alike;
        std::optional<LoginFailures> failures;  // noted by the other servers of a network too
        bool knownHost = false;                 // the name logged in from this address before
        std::string noNewAccount;
    };
    const std::string name = pending_->profile.name, key = pending_->key, host = connection_.peer();
    waitForStore(
        [name, key, host, growth = &state_.growth, wallClock = int64_t(std::time(nullptr))](Store& s) {
            Known k;
            k.user = s.findUser(name);
            // A look-alike of a registered name is that name, taken.
            if (!k.user) k.alike = s.findUserByKey(key);
            if (k.user) {
                k.failures = s.loginFailures(key);
                k.knownHost = KnownAddresses::Known(s, k.user->name, host, wallClock);
            } else if (!k.alike) {
                k.noNewAccount = growth->registrationPutOff(s, host, wallClock);
            }
            return k;
        },
        [this](bool reachable, Known& k) {
            if (!pending_) return;
            if (!reachable) {
                const std::string name = pending_->profile.name;  // comeBackLater drops the pending login
                comeBackLater(name, "the database is away");
                return;
            }
            if (k.alike) {
                state_.log("session " + std::to_string(connection_.id()) + ": login refused: \"" +
                           pending_->profile.name + "\" is taken as \"" + k.alike->name + "\"");
                refuseLogin("name taken");
                return;
            }
            if (!k.noNewAccount.empty()) {
                comeBackLater(pending_->profile.name, "no new account now: " + k.noNewAccount);
                return;
            }
            const auto now = Clock::now();
            if (k.failures)
                state_.logins.heardFailures(pending_->key, k.failures->count,
                                            now - std::chrono::seconds(k.failures->secondsAgo));
            checkPassword(std::move(k.user), k.knownHost, now);
        });
}

void SessionHandler::checkPassword(std::optional<UserRecord> known, bool knownHost, Clock::time_point now) {
    const std::string& host = connection_.peer();
    const std::string& name = pending_->profile.name;
    const Clock::time_point at = state_.logins.allowedAt(host, pending_->key, knownHost, now);
    if (at == Clock::time_point::max()) {
        comeBackLater(name, "too many failed logins from " + host + " or for the name");
        return;
    }
    if (at > now || !state_.logins.startCheck(host)) {
        pendingUntil_ = at;  // the next tick looks again
        return;
    }
    std::unique_ptr<PendingLogin> login = std::move(pending_);
    std::weak_ptr<bool> alive = alive_;
    // The throttle learns every result, also of a client that left before it came.
    using Outcome = LoginThrottle::Outcome;
    auto learn = [state = &state_, host, key = login->key](Outcome outcome) {
        state->logins.finished(host, key, outcome, Clock::now());
        if (outcome == Outcome::Failed) NoteFailure(*state, key);
    };
    bool queued;
    if (known) {
        queued = state_.passwords.verify(std::move(login->password), known->passwordHash,
                                         [this, alive, learn, profile = login->profile](bool ok, const std::string&) {
                                             learn(ok ? Outcome::Matched : Outcome::Failed);
                                             if (!alive.expired()) passwordChecked(ok, profile);
                                         });
    } else {
        std::string kept = login->password;  // for a check instead, should the name be taken meanwhile
        queued = state_.passwords.hash(std::move(login->password),
                                       [this, alive, learn, profile = login->profile, kept = std::move(kept)](
                                           bool ok, const std::string& hash) mutable {
                                           learn(Outcome::NoCheck);
                                           if (!alive.expired()) registered(ok, profile, kept, hash);
                                           sodium_memzero(kept.data(), kept.size());
                                       });
    }
    if (!queued) checkNotTaken(host, login->key, name);
}

void SessionHandler::registered(bool ok, const UserRecord& profile, const std::string& password,
                                const std::string& hash) {
    if (!ok) {
        comeBackLater(profile.name, "the password could not be hashed");
        return;
    }
    UserRecord user = profile;
    user.passwordHash = hash;
    struct Outcome {
        bool taken = false, added = false;
        std::optional<UserRecord> known;
    };
    awaitingPassword_ = true;
    waitForStore(
        [user, host = connection_.peer(), growth = &state_.growth](Store& s) {
            Outcome o;
            if (auto alike = s.findUserByKey(NameKey(user.name)); alike && alike->name != user.name) {
                o.taken = true;
                return o;
            }
            o.added = s.addUser(user);
            if (o.added) growth->registered(s, host, std::time(nullptr));
            // Someone registered the name meanwhile: this login needs that password.
            if (!o.added) o.known = s.findUser(user.name);
            return o;
        },
        [this, user, profile, password](bool reachable, Outcome& o) {
            if (!reachable) {
                comeBackLater(profile.name, "the database is away");
                return;
            }
            if (o.taken) {
                awaitingPassword_ = false;
                loginUnderWay(false);
                answer("USER DENIED name taken");
                return;
            }
            if (o.added) {
                state_.log("registered " + user.name + " from " + connection_.peer());
                completeLogin(profile);
                return;
            }
            verifyRegistered(profile, password, o.known);
        });
}

void SessionHandler::verifyRegistered(const UserRecord& profile, const std::string& password,
                                      const std::optional<UserRecord>& known) {
    if (!known) {
        comeBackLater(profile.name, "the new user could not be stored");
        return;
    }
    if (!state_.logins.startCheck(connection_.peer())) {
        comeBackLater(profile.name, "its address has checks running");
        return;
    }
    const std::string host = connection_.peer(), key = NameKey(profile.name);
    std::weak_ptr<bool> alive = alive_;
    const bool queued = state_.passwords.verify(
        password, known->passwordHash, [this, alive, state = &state_, host, key, profile](bool ok, const std::string&) {
            state->logins.finished(host, key, ok ? LoginThrottle::Outcome::Matched : LoginThrottle::Outcome::Failed,
                                   Clock::now());
            if (!ok) NoteFailure(*state, key);
            if (!alive.expired()) passwordChecked(ok, profile);
        });
    if (!queued) checkNotTaken(host, key, profile.name);
}

void SessionHandler::passwordChecked(bool ok, const UserRecord& profile) {
    if (ok) {
        completeLogin(profile);
    } else {
        awaitingPassword_ = false;
        state_.log("session " + std::to_string(connection_.id()) + ": wrong password for " + profile.name);
        loginUnderWay(false);
        answer("USER DENIED wrong password");
    }
    if (!awaitingPassword_) processLines();
}

void SessionHandler::completeLogin(const UserRecord& profile) {
    awaitingPassword_ = true;
    if (state_.online.find(profile.name) == state_.online.end() && state_.usersOnline() >= state_.config.maxUsers) {
        awaitingPassword_ = false;
        state_.log("session " + std::to_string(connection_.id()) + ": full, refusing " + profile.name);
        reply("402 Server is full");
        connection_.closeAfterSending();
        return;
    }
    // The name is taken from wherever it is online in the network before
    // this session has it; the profile the login brings is kept.
    waitForStore(
        [profile, frontEnd = state_.frontEnd, host = connection_.peer()](Store& s) {
            std::optional<OnlineClaim> claim = s.claimOnline(profile.name, frontEnd);
            if (claim) {
                s.updateProfile(profile);
                KnownAddresses::LoggedIn(s, profile.name, host, std::time(nullptr));
            }
            return claim;
        },
        [this, profile](bool reachable, std::optional<OnlineClaim>& claim) {
            if (!reachable || !claim) {
                comeBackLater(profile.name, "the database is away");
                return;
            }
            awaitingPassword_ = false;
            enterOnline(profile, *claim);
        });
}

void SessionHandler::enterOnline(const UserRecord& profile, const OnlineClaim& claim) {
    if (state_.network && state_.network->takenSince(profile.name, claim.generation)) {
        // A login elsewhere took the name after this one claimed it, and its
        // word came first: this login is the older one, taken over.
        state_.log("session " + std::to_string(connection_.id()) + ": " + profile.name +
                   " logged in elsewhere meanwhile; telling this one (" + connection_.peer() + ") and closing it");
        reply(kTakenOver);
        connection_.closeAfterSending();
        return;
    }
    auto other = state_.online.find(profile.name);
    if (other == state_.online.end() && state_.usersOnline() >= state_.config.maxUsers) {
        state_.store.run([name = profile.name, frontEnd = state_.frontEnd,
                          g = claim.generation](Store& s) { s.releaseOnline(name, frontEnd, g); },
                         [](bool) {});
        state_.log("session " + std::to_string(connection_.id()) + ": full, refusing " + profile.name);
        reply("402 Server is full");
        connection_.closeAfterSending();
        return;
    }
    if (other != state_.online.end()) other->second->takenOver();
    user_ = profile.name;
    generation_ = claim.generation;
    firstBatch_ = true;
    state_.loginSlots.leave(connection_.id());
    state_.notLoggedIn.erase(connection_.id());
    state_.online[user_] = this;
    ++state_.presenceOf(connection_.peer()).sessions;
    state_.searches.change([state = &state_, user = user_, host = connection_.peer()] {
        state->catalogue.logIn(user);
        state->lists.restart(user, host);
    });
    state_.log("session " + std::to_string(connection_.id()) + ": " + user_ + " logged in from " + connection_.peer() +
               (claim.previous.empty() ? "" : " (taken over from " + claim.previous + ")") + " (" +
               std::to_string(state_.usersOnline()) + " online)");
    answer("USER OK");
}

void SessionHandler::logOut() {
    if (user_.empty()) return;
    auto it = state_.online.find(user_);
    if (it != state_.online.end() && it->second == this) {
        state_.online.erase(it);
        state_.searches.change([state = &state_, user = user_] {
            state->catalogue.logOut(user);
            state->lists.loggedOut(user);
        });
        if (!state_.frontEnd.empty())
            state_.store.run([name = user_, frontEnd = state_.frontEnd,
                              g = generation_](Store& s) { s.releaseOnline(name, frontEnd, g); },
                             [](bool) {});
    }
    --state_.presenceOf(connection_.peer()).sessions;
    state_.forgetIfAbsent(connection_.peer());
    state_.log("session " + std::to_string(connection_.id()) + ": " + user_ + " logged out");
    user_.clear();
    notLoggedInSince_ = Clock::now();
    // Not logged in again (a second login on the connection, or its end).
    state_.loginSlots.enter(connection_.id(), connection_.peer(), notLoggedInSince_);
    state_.notLoggedIn[connection_.id()] = this;
}

void SessionHandler::version(std::string_view) {
    reply("203 011");
}

void SessionHandler::serverList(std::string_view) {
    // The client drops the last three characters and never picks the last
    // of two or more servers, so with several the first comes again at the
    // end and every real one can be picked.
    std::vector<std::string> list = state_.ftpServers;
    if (list.size() >= 2) list.push_back(list.front());
    answer("FTP:" + Join(list, 0, list.size(), ":") + ":\r\n");
}

void SessionHandler::downloadList(std::string_view) {
    fetchList(false);
}

void SessionHandler::uploadList(std::string_view) {
    fetchList(true);
}

void SessionHandler::fetchList(bool upload) {
    // Only the requests whose files travel now are named to either side (one
    // owner's file of a name at a time in the FTP folder); requesters take
    // turns in an upload list.
    waitForStore(
        [user = user_, upload](Store& s) {
            return upload ? TakingTurns(s.travellingRequestsFor(user)) : s.travellingRequestsBy(user);
        },
        [this, upload](bool reachable, std::vector<FileRequest>& requests) {
            // The session goes on while the database is away, with
            // the list it had last: an upload under way whose request
            // left the list would end.
            std::vector<FileRequest>& last = lastLists_[upload ? 1 : 0];
            if (!reachable) {
                state_.repeated.note("list away", "session " + std::to_string(connection_.id()) + ": " +
                                                      (upload ? "upload" : "download") + " list of " + user_ +
                                                      " answered as last time: the database is away");
                answerList(last, upload);
                return;
            }
            last = requests;
            answerList(requests, upload);
        });
}

void SessionHandler::answerList(const std::vector<FileRequest>& requests, bool upload) {
    std::string list;
    size_t listed = 0;
    for (const FileRequest& r : requests) {
        std::string line = r.ftp + ":" + r.file + ":" + r.size + ":" + (upload ? r.requester : r.owner) + "\r\n";
        if (list.size() + line.size() > kMaxListAnswer) break;
        list += line;
        ++listed;
    }
    if (listed < requests.size())
        state_.log("session " + std::to_string(connection_.id()) + ": " + (upload ? "upload" : "download") +
                   " list of " + user_ + " cut to " + std::to_string(listed) + " of " +
                   std::to_string(requests.size()) + " requests");
    answer(list);
}

void SessionHandler::hello(std::string_view) {
    // The client drops the last two characters. In a network the count is
    // the network's.
    const size_t users = state_.network ? state_.network->usersInNetwork(state_.usersOnline()) : state_.usersOnline();
    answer(state_.config.name.substr(0, 200) + ": prisijungusiu vartotoju " + std::to_string(users) + "\r\n");
}

void SessionHandler::request(std::string_view rest) {
    // INSERT|requester|owner|file|size|ftp|
    const StrArgs f(rest, "|");
    const std::string kind = f.str(0);
    FileRequest r{f.str(1), f.str(2), f.str(3), f.str(4), f.str(5)};
    std::string fault;
    if (f.count != 6 || (kind != "INSERT" && kind != "DELETE"))
        fault = "bad request line";
    else if (r.requester != user_)
        fault = "requests are made in one's own name";
    else if (!NameFault(r.owner).empty())
        fault = "bad owner";
    else if (ContainsAny(r.file, ":") || HasControlBytes(r.file))
        fault = "file name unfit for the lists";
    else if (r.file.size() > kMaxRequestedName)
        fault = "file name too long";
    else if (!ParseDecimal(r.size))
        fault = "bad size";
    if (!fault.empty()) {
        state_.log("session " + std::to_string(connection_.id()) + ": request refused: " + fault + ": \"" +
                   Shown(rest) + "\"");
        answer("REQUEST DENIED " + fault);
        return;
    }
    if (kind == "DELETE") {
        struct Deleted {
            bool existed = false;
            std::vector<std::string> log;
        };
        waitForStore(
            [r, requests = &state_.requests](Store& s) {
                Deleted d;
                d.existed = requests->fulfil(s, r.requester, r.owner, r.file, d.log);
                return d;
            },
            [this, r](bool reachable, Deleted& d) {
                if (!reachable) {
                    putOff("request", "the database is away");
                    return;
                }
                state_.log(user_ + (d.existed ? " fulfilled " : " deleted no open request for ") + r.file + " of " +
                           r.owner);
                for (const std::string& line : d.log) state_.log(line);
                answer("REQUEST OK");
            });
        return;
    }
    // Only a file that its owner shares now, by name and size, can be asked
    // for: anything else would wait for an upload that never comes. (An
    // owner on another front end of a network has its list there: such a
    // request is taken as it comes.)
    const bool elsewhere = !state_.frontEnd.empty() && !state_.online.count(r.owner);
    const std::optional<SharedFile> shared = state_.catalogue.find(r.owner, r.file);
    if (!elsewhere && (!shared || shared->sizeBytes != ParseDecimal(r.size))) {
        state_.repeated.note("request refused", user_ + "'s request for " + Shown(r.file) + " of " + r.owner +
                                                    " refused: " + (shared ? "another size" : "not shared now"));
        answer(shared ? "REQUEST DENIED the owner's file has another size" : "REQUEST DENIED no such file online");
        return;
    }
    // The owner uploads where the request says and the requester fetches
    // where the search result said: the host given with the result wins.
    r.ftp = shared ? shared->host : state_.ftpFor(r.ftp);
    enum class Stored { Ok, TooManyOwn, TooManyForOwner, PutOff, Failed };
    struct Insert {
        Stored stored = Stored::Failed;
        std::string error;
    };
    waitForStore(
        [r, growth = &state_.growth](Store& s) {
            Insert i;
            if (s.countRequestsBy(r.requester) >= kMaxRequestsPerUser)
                i.stored = Stored::TooManyOwn;
            else if (s.countRequestsFor(r.owner, &r.requester) >= kMaxRequestsPerPair)
                i.stored = Stored::TooManyForOwner;
            else if (i.error = growth->requestPutOff(s); !i.error.empty())
                i.stored = Stored::PutOff;
            else if (s.insertRequest(r))
                i.stored = Stored::Ok;
            else
                i.error = s.lastError();
            return i;
        },
        [this, r](bool reachable, Insert& i) {
            if (!reachable) {
                putOff("request", "the database is away");
                return;
            }
            switch (i.stored) {
                case Stored::TooManyOwn:
                    answer("REQUEST DENIED too many open requests");
                    return;
                case Stored::TooManyForOwner:
                    state_.log(user_ + "'s request for " + r.file + " refused: " + user_ +
                               " has too many open requests to " + r.owner);
                    answer("REQUEST DENIED too many open requests to this owner");
                    return;
                case Stored::PutOff:
                    state_.repeated.note("request put off",
                                         user_ + "'s request for " + Shown(r.file) + " put off: " + i.error);
                    answer("REQUEST DENIED the server cannot take requests now, try later");
                    return;
                case Stored::Failed:
                    state_.log("request not stored: " + i.error);
                    answer("REQUEST DENIED server error");
                    return;
                case Stored::Ok:
                    state_.log(user_ + " requests " + r.file + " of " + r.owner + " through " + r.ftp);
                    answer("REQUEST OK");
                    return;
            }
        });
}

// A request that the database cannot take now: the client closes, comes
// back in ten seconds and asks again once logged in.
void SessionHandler::putOff(const std::string& what, const std::string& why) {
    state_.repeated.note("put off " + what, "session " + std::to_string(connection_.id()) + " (" + user_ +
                                                "): " + what + " put off: " + why);
    reply("402 Server is busy");
    connection_.closeAfterSending();
}

void SessionHandler::blockHeader(std::string_view argument) {
    block_.emplace();
    if (user_.empty()) {
        // Nothing is kept for a client that has not logged in: the block is
        // counted through to its end and refused.
        block_->refuse("not logged in");
        return;
    }
    if (!block_->begin(argument)) state_.log("session " + std::to_string(connection_.id()) + ": " + block_->fault());
}

void SessionHandler::blockEnd() {
    std::optional<std::string> content = block_->content();
    const std::string fault = block_->fault();
    block_.reset();
    if (!content) {
        state_.log("session " + std::to_string(connection_.id()) + ": batch refused: " + fault);
        answer("DATA ERROR " + fault);
        return;
    }
    if (user_.empty()) {
        answer("DATA ERROR not logged in");
        return;
    }
    std::vector<SharedFile> files;
    size_t skipped = 0;
    for (const std::string& raw : SplitKeepingEmpty(*content, '\n')) {
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::optional<SharedFile> file = ParsePostLine(line);
        if (!file) {
            ++skipped;
            continue;
        }
        file->host = state_.ftpFor(file->host);
        files.push_back(std::move(*file));
    }
    // The catalogue changes once no search runs; the answer waits for it.
    awaitingCatalogue_ = true;
    std::weak_ptr<bool> alive = alive_;
    state_.searches.change([this, alive, state = &state_, user = user_, host = connection_.peer(),
                            files = std::move(files), first = firstBatch_, skipped]() mutable {
        const ListIntake intake = TakeBatch(*state, user, host, std::move(files), first);
        if (!alive.expired()) posted(intake, skipped);
    });
    firstBatch_ = false;
}

void SessionHandler::posted(const ListIntake& r, size_t skipped) {
    awaitingCatalogue_ = false;
    state_.log(
        user_ + " shares " + std::to_string(r.taken) + " more files" +
        (skipped ? " (" + std::to_string(skipped) + " lines unreadable)" : "") +
        (r.fitting < r.offered ? " (over the memory share: " + std::to_string(r.offered - r.fitting) + ")" : "") +
        (r.taken < r.fitting ? " (over the limit: " + std::to_string(r.fitting - r.taken) + ")" : ""));
    // "DATA OK" says the files were taken: one that was not is answered so.
    if (r.taken == r.offered) {
        answer("DATA OK");
    } else {
        const std::string why = r.fitting < r.offered ? "list memory full"
                                                      : "at most " + std::to_string(kMaxFilesPerUser) + " files a user";
        answer("DATA ERROR " + why + ": " + std::to_string(r.taken) + " of " + std::to_string(r.offered) +
               " files taken");
    }
    processLines();
}
