#pragma once
// A plain blocking client of the index server's line protocol for the
// tests: lines, server blocks and client blocks, every read with a time
// limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WireClient {
public:
    // Connects to address:port, from `source` when one is given.
    WireClient(const std::string& address, int port, const std::string& source = {});
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(std::string_view bytes);
    // The line followed by a single line feed, as the client sends it.
    void sendLine(std::string_view line) { send(std::string(line) + "\n"); }
    // A client block: "212 U:P:T", the text, "213 Data End".
    void sendBlock(std::string_view content);
    static std::string ClientBlock(std::string_view content);

    // The next line without its line end; nothing when the time is up or the
    // server closed.
    std::optional<std::string> readLine(int timeoutMs = 10000);
    // The content of the next server block (210 ... 211); nothing when the
    // next line is no block header or the block does not check out.
    std::optional<std::string> readBlock(int timeoutMs = 10000);
    // The next answer: a block's content as readBlock gives it, or a line
    // that begins no block (a 402, say) as it stands.
    std::optional<std::string> readAnswer(int timeoutMs = 10000);
    // Whether the server closes the connection within the time (anything
    // still arriving is kept for readAll).
    bool waitForClose(int timeoutMs = 10000);
    bool closedByServer() const { return eof_; }
    // Everything until the server closes (what readLine has not taken).
    std::string readAll(int timeoutMs = 10000);
    void close();

    // Reads the greeting and logs in; the login block's content.
    std::optional<std::string> logIn(const std::string& name, const std::string& password,
                                     const std::string& rest = "Vilnius:1");

private:
    bool fill(int timeoutMs);
    std::optional<std::string> blockAfter(const std::string& header, int timeoutMs);
    int fd_ = -1;
    std::string buffer_;
    bool eof_ = false;
};

// The "230 POST|" line of a shared file as the client writes it.
std::string PostLine(const std::string& ftp, const std::string& user, const std::vector<std::string>& nine);
