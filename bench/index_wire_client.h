// A blocking client of the index server's session and search ports for the
// benchmarks: lines out, lines and blocks in. Any failure aborts, so a
// figure is never taken from a broken exchange.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/str_args.h"
#include "session/block_codec.h"

class IndexWireClient {
public:
    // From 127.1.0.x (x = 1 + from % 200) when `from` is given, so that the
    // users come from two hundred addresses as they would from many hosts.
    IndexWireClient(const char* address, int port, int from = -1) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from >= 0) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, ("127.1.0." + std::to_string(1 + from % 200)).c_str(), &source.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) std::abort();
        }
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    IndexWireClient(const IndexWireClient&) = delete;
    IndexWireClient& operator=(const IndexWireClient&) = delete;
    ~IndexWireClient() { ::close(fd_); }

    bool connected() const { return connected_; }

    void send(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) std::abort();
            sent += static_cast<size_t>(n);
        }
    }

    std::string line() {
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string l = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!l.empty() && l.back() == '\r') l.pop_back();
                return l;
            }
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) std::abort();
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Reads one server block through, its lines counted, not decoded (the
    // server's cost is what is measured); the number of bytes it announced.
    size_t block() {
        const std::string header = line();
        if (header.rfind("210 ", 0) != 0) std::abort();
        const StrArgs sizes(header.substr(4), ":");
        size_t text = 0;
        const size_t t = std::stoul(sizes.str(2));
        for (;;) {
            const std::string l = line();
            if (text >= t && l.rfind("211", 0) == 0) return std::stoul(sizes.str(0));
            text += l.size() + 2;
        }
    }

private:
    int fd_;
    bool connected_ = false;
    std::string buffer_;
};

// A client's batch as the session port takes it: "212 sizes", the text, "213".
inline std::string ClientBlock(const std::string& content) {
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    return "212 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
           std::to_string(text.size()) + "\n" + text + "213 Data End\n";
}

// Resident memory of a process ("self" for this one), in KiB.
inline long RssKiB(const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
