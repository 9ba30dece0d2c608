#include "indexd/cluster/link_handler.h"

#include "indexd/cluster/network.h"
#include "indexd/core/wire_text.h"
#include "indexd/index/search_query.h"

namespace {
// A link must say who it is this soon.
constexpr auto kHelloLimit = std::chrono::seconds(5);
// The longest address a question may name (IPv6 text is 45).
constexpr size_t kMaxHost = 64;
}  // namespace

LinkHandler::LinkHandler(Connection& connection, Network& network, std::string expected)
    : connection_(connection), network_(network), expected_(std::move(expected)) {
    connection_.send("LINK " + network_.self().id + "\n");
}

LinkHandler::~LinkHandler() = default;

void LinkHandler::onClosed() {
    network_.linkClosed(*this);
}

void LinkHandler::close() {
    connection_.closeNow();
}

void LinkHandler::onTick(Clock::time_point now) {
    if (!ready() && now - opened_ > kHelloLimit) fault("said nothing in time");
}

void LinkHandler::ask(unsigned long long search, const std::string& host, const std::string& line) {
    connection_.send("Q " + std::to_string(search) + " " + host + " " + line + "\n");
}

void LinkHandler::fault(const std::string& why) {
    network_.log("link " + std::to_string(connection_.id()) + " from " + connection_.peer() +
                 (frontEnd_.empty() ? "" : " (" + frontEnd_ + ")") + ": " + why + "; cutting it");
    connection_.closeNow();
}

void LinkHandler::onInput(std::string_view bytes) {
    lines_.append(bytes);
    while (!connection_.closing()) {
        std::optional<std::string> line = lines_.next();
        if (!line) break;
        take(*line);
    }
    if (lines_.overflowed() && !connection_.closing()) fault("line too long");
}

void LinkHandler::take(const std::string& line) {
    if (answer_) {
        std::optional<KeyedResult> result = ParseLinkLine(line);
        if (!result) {
            fault("an unreadable result line");
            return;
        }
        answer_->results.push_back(std::move(*result));
        if (--answer_->left == 0) {
            Answer done = std::move(*answer_);
            answer_.reset();
            network_.answered(*this, done.search, std::move(done.results));
        }
        return;
    }
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (!ready()) {
        if (word != "LINK" || rest.empty()) {
            fault("no LINK line first");
            return;
        }
        if (!expected_.empty() && rest != expected_) {
            fault("it is " + rest + ", not " + expected_);
            return;
        }
        if (!network_.admit(*this, rest, connection_.peer())) {
            fault(rest + " is no live front end at this address");
            return;
        }
        frontEnd_ = rest;
        return;
    }
    const size_t second = rest.find(' ');
    const auto search = ParseDecimal(rest.substr(0, second));
    if (!search || second == std::string::npos) {
        fault("a line that is no question or answer");
        return;
    }
    const std::string tail = rest.substr(second + 1);
    if (word == "Q") {
        // The asking client's address: the search takes its turn among
        // that address's, as if it had been asked here.
        const size_t space = tail.find(' ');
        const std::string host = tail.substr(0, space);
        if (space == std::string::npos || host.empty() || host.size() > kMaxHost) {
            fault("a question without the asker's address");
            return;
        }
        network_.answerSearch(*this, *search, host, tail.substr(space + 1));
        return;
    }
    if (word == "A") {
        const auto count = ParseDecimal(tail);
        if (!count || *count > SearchQuery::kMaxResults) {
            fault("an answer of an unreadable size");
            return;
        }
        if (*count == 0) {
            network_.answered(*this, *search, {});
            return;
        }
        answer_ = Answer{*search, static_cast<size_t>(*count), {}};
        return;
    }
    fault("a line that is no question or answer");
}
