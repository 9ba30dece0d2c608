// Clients of the index server's session and search ports for the
// benchmarks: what the server sends cut into replies (lines, and blocks
// taken whole), a blocking client on top of it, and a client's batch. Any
// failure aborts, so a figure is never taken from a broken exchange.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/str_args.h"
#include "protocol/block_codec.h"

// The loopback address a benchmark's client number `from` connects from:
// one address each, as users come from hosts of their own (127.1.x.y).
inline std::string SourceAddress(size_t from) {
    return "127.1." + std::to_string(from / 250) + "." + std::to_string(1 + from % 250);
}

// One reply of the server: a line, or a block ("210 U:P:T", T bytes of
// text, "211 ...") with its text.
struct WireReply {
    std::string line;  // the line, or the block's header
    std::string text;  // a block's text, as sent
    bool block() const { return line.rfind("210 ", 0) == 0; }
    // What the block says, unpacked (for the short answers: logins,
    // batches, requests); aborts when it cannot be read.
    std::string content() const {
        const std::optional<std::string> packed = DecodeText(text);
        const std::optional<std::string> plain = packed ? UnpackBlock(*packed) : std::nullopt;
        if (!plain) std::abort();
        return *plain;
    }
    // The unpacked size the block's header announces.
    size_t announced() const { return std::stoul(StrArgs(line.substr(4), ":").str(0)); }
};

// Cuts bytes as they arrive into whole replies.
class WireReplyReader {
public:
    void append(const char* bytes, size_t n) { buffer_.append(bytes, n); }

    std::optional<WireReply> next() {
        const size_t end = buffer_.find('\n', start_);
        if (end == std::string::npos) return std::nullopt;
        WireReply r;
        r.line = Line(start_, end);
        size_t after = end + 1;
        if (r.block()) {
            const StrArgs sizes(r.line.substr(4), ":");
            if (sizes.count < 3) std::abort();
            const size_t textEnd = after + std::stoul(sizes.str(2));
            const size_t close = textEnd <= buffer_.size() ? buffer_.find('\n', textEnd) : std::string::npos;
            if (close == std::string::npos) return std::nullopt;
            if (buffer_.compare(textEnd, 3, "211") != 0) std::abort();
            r.text = buffer_.substr(after, textEnd - after);
            after = close + 1;
        }
        start_ = after;
        if (start_ == buffer_.size() || start_ > (1u << 16)) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
        return r;
    }

private:
    std::string Line(size_t from, size_t end) const {
        if (end > from && buffer_[end - 1] == '\r') --end;
        return buffer_.substr(from, end - from);
    }

    std::string buffer_;
    size_t start_ = 0;
};

// Opens a TCP connection to address:port from SourceAddress(from) when
// `from` is given; the socket, or -1 when the connection failed.
inline int ConnectTo(const char* address, int port, long from = -1, int flags = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
    if (fd < 0) {
        std::perror("socket");
        std::abort();
    }
    if (from >= 0) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, SourceAddress(static_cast<size_t>(from)).c_str(), &source.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) std::abort();
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &sa.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class IndexWireClient {
public:
    // From SourceAddress(from) when `from` is given.
    IndexWireClient(const char* address, int port, long from = -1) : fd_(ConnectTo(address, port, from)) {}
    IndexWireClient(const IndexWireClient&) = delete;
    IndexWireClient& operator=(const IndexWireClient&) = delete;
    ~IndexWireClient() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool connected() const { return fd_ >= 0; }

    void send(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) std::abort();
            sent += static_cast<size_t>(n);
        }
    }

    WireReply reply() {
        for (;;) {
            if (std::optional<WireReply> r = replies_.next()) return std::move(*r);
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) std::abort();
            replies_.append(chunk, static_cast<size_t>(n));
        }
    }

    // The next reply, which must be a line.
    std::string line() {
        WireReply r = reply();
        if (r.block()) std::abort();
        return r.line;
    }

    // Reads one server block through, not decoded (the server's cost is
    // what is measured); the number of bytes it announced.
    size_t block() {
        const WireReply r = reply();
        if (!r.block()) std::abort();
        return r.announced();
    }

    // One block, unpacked.
    std::string answer() {
        const WireReply r = reply();
        if (!r.block()) std::abort();
        return r.content();
    }

private:
    int fd_;
    WireReplyReader replies_;
};

// A client's batch as the session port takes it: "212 sizes", the text, "213".
inline std::string ClientBlock(const std::string& content) {
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    return "212 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
           std::to_string(text.size()) + "\n" + text + "213 Data End\n";
}

// Resident memory of a process ("self" for this one), in KiB; "VmHWM:" for
// its peak.
inline long RssKiB(const std::string& pid = "self", const std::string& field = "VmRSS:") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
