#include "session/line_reader.h"

#include <cstdlib>
#include <cstring>

#include "net/tw_socket.h"
#include "protocol/str_args.h"

LineReader::LineReader(BlockReceiver& block, ReplyHandler onReply, Log log)
    : block_(block), onReply_(std::move(onReply)), log_(std::move(log)) {
    buffer_.reserve(kCapacity);
}

bool LineReader::ParseReply(std::string_view line, int& code, std::string& argument) {
    StrArgs args(line, " ");
    if (args.count < 1 || std::strlen(args.field(0)) != 3) return false;
    code = std::atoi(args.field(0));
    if (code <= 0) return false;
    argument.clear();
    for (const char* p = args.field(1); p && *p; ++p)
        if (*p != ' ' && *p != '\r' && *p != '\n') argument += *p;
    return true;
}

void LineReader::readFrom(TWSocket& socket) {
    char chunk[kCapacity];
    const int room = static_cast<int>(kCapacity - buffer_.size());
    const int n = socket.Receive(chunk, room);
    if (n < 0) return;
    feed(std::string_view(chunk, static_cast<size_t>(n)));
}

void LineReader::feed(std::string_view bytes) {
    while (skippingLongLine_ && !bytes.empty()) {
        const size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) return;
        bytes.remove_prefix(lf + 1);
        skippingLongLine_ = false;
    }
    buffer_.append(bytes);
    // A handler may run a nested event loop (a message box) that reads more
    // bytes; the outer loop below picks them up in order.
    if (handling_) return;
    handling_ = true;
    handleLines();
    handling_ = false;
}

void LineReader::handleLines() {
    size_t lf;
    while (!buffer_.empty() && (lf = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        handleLine(line);
    }
    if (buffer_.size() >= kCapacity) {
        // No line is this long; keeping it would leave no room to read and
        // stall the connection. Drop it up to its line feed and go on.
        log_("Line too long received, dropped: " + std::to_string(buffer_.size()) + " bytes");
        buffer_.clear();
        skippingLongLine_ = true;
    }
}

void LineReader::handleLine(std::string_view line) {
    if (!block_.awaitingText()) {
        int code = 0;
        std::string argument;
        if (ParseReply(line, code, argument)) {
            onReply_(code, argument);
            return;
        }
    }
    if (block_.active()) block_.addLine(line);
}

void LineReader::reset() {
    buffer_.clear();
    skippingLongLine_ = false;
    block_.reset();
}
