#include "wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "protocol/str_args.h"
#include "protocol/block_codec.h"

WireClient::WireClient(const std::string& address, int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (!source.empty()) {
        ::inet_pton(AF_INET, source.c_str(), &sa.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) close();
    }
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) close();
}

WireClient::~WireClient() {
    close();
}

void WireClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void WireClient::send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string WireClient::ClientBlock(std::string_view content) {
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    return "212 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
           std::to_string(text.size()) + "\n" + text + "213 Data End\n";
}

void WireClient::sendBlock(std::string_view content) {
    send(ClientBlock(content));
}

bool WireClient::fill(int timeoutMs) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> WireClient::readLine(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(static_cast<int>(left.count()))) return std::nullopt;
    }
}

std::optional<std::string> WireClient::readBlock(int timeoutMs) {
    std::optional<std::string> header = readLine(timeoutMs);
    if (!header || header->rfind("210 ", 0) != 0) return std::nullopt;
    return blockAfter(*header, timeoutMs);
}

std::optional<std::string> WireClient::readAnswer(int timeoutMs) {
    std::optional<std::string> line = readLine(timeoutMs);
    if (!line || line->rfind("210 ", 0) != 0) return line;
    return blockAfter(*line, timeoutMs);
}

std::optional<std::string> WireClient::blockAfter(const std::string& header, int timeoutMs) {
    const StrArgs sizes(header.substr(4), ":");
    const size_t u = std::stoul(sizes.str(0)), p = std::stoul(sizes.str(1)), t = std::stoul(sizes.str(2));
    std::string text;
    for (;;) {
        std::optional<std::string> line = readLine(timeoutMs);
        if (!line) return std::nullopt;
        if (text.size() >= t && line->rfind("211", 0) == 0) break;
        text += *line + "\r\n";
    }
    if (text.size() != t) return std::nullopt;
    const auto packed = DecodeText(text);
    if (!packed || packed->size() != p) return std::nullopt;
    auto content = UnpackBlock(*packed, u);
    if (!content || content->size() != u) return std::nullopt;
    return content;
}

bool WireClient::waitForClose(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!eof_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        fill(static_cast<int>(left.count()));
    }
    return true;
}

std::string WireClient::readAll(int timeoutMs) {
    waitForClose(timeoutMs);
    std::string all;
    all.swap(buffer_);
    return all;
}

std::optional<std::string> WireClient::logIn(const std::string& name, const std::string& password,
                                             const std::string& rest) {
    const std::optional<std::string> greeting = readLine();
    if (!greeting || greeting->rfind("201 ", 0) != 0) return std::nullopt;
    sendLine("230 USERDATA " + name + ":" + name + "@example.org:" + password + ":" + rest);
    return readBlock();
}

std::string PostLine(const std::string& ftp, const std::string& user, const std::vector<std::string>& nine) {
    std::string line = "230 POST|" + ftp + "|" + user + "|";
    for (const std::string& v : nine) line += (v.empty() ? std::string("NULL") : v) + "|";
    return line;
}
