#include "headless/command_stream.h"

namespace {
constexpr size_t kMaxLine = 8192;
constexpr size_t kMaxBacklog = 64;
}  // namespace

struct TCommandStream::State : std::enable_shared_from_this<State> {
    Runner run;
    ConsoleReply sink;
    std::string partial;
    std::deque<std::string> lines;
    bool answering = false;

    void next() {
        while (!answering && !lines.empty()) {
            const std::string line = std::move(lines.front());
            lines.pop_front();
            answering = true;
            // The answer may come after this stream is gone: it then goes nowhere.
            std::weak_ptr<State> self = weak_from_this();
            auto finished = std::make_shared<bool>(false);
            ConsoleReply reply{[self](const std::string& s) {
                                   if (auto st = self.lock()) st->sink.out(s);
                               },
                               [self](const std::string& s) {
                                   if (auto st = self.lock()) st->sink.err(s);
                               },
                               [self, finished] {
                                   if (*finished) return;
                                   *finished = true;
                                   auto st = self.lock();
                                   if (!st) return;
                                   st->sink.done();
                                   st->answering = false;
                                   st->next();
                               }};
            run(line, reply);
        }
    }
};

TCommandStream::TCommandStream(Runner run, ConsoleReply sink) : state_(std::make_shared<State>()) {
    state_->run = std::move(run);
    state_->sink = std::move(sink);
}

TCommandStream::~TCommandStream() = default;

bool TCommandStream::feed(const char* data, size_t size) {
    State& s = *state_;
    s.partial.append(data, size);
    size_t nl;
    while ((nl = s.partial.find('\n')) != std::string::npos) {
        if (nl > kMaxLine || s.lines.size() >= kMaxBacklog) return false;
        s.lines.push_back(s.partial.substr(0, nl));
        s.partial.erase(0, nl + 1);
    }
    if (s.partial.size() > kMaxLine) return false;
    auto keep = state_;  // a command may end the source that fed it
    keep->next();
    return true;
}

void TCommandStream::finish() {
    if (state_->partial.empty()) return;
    state_->lines.push_back(std::move(state_->partial));
    state_->partial.clear();
    auto keep = state_;
    keep->next();
}

bool TCommandStream::busy() const {
    return state_->answering || !state_->lines.empty();
}
