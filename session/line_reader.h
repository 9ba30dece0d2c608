#pragma once
// Cuts the bytes of one connection to the index server into lines and hands
// each on: reply lines to the connection's reply handler, block text to its
// BlockReceiver. The session and the search connection each own one.

#include <functional>
#include <string>
#include <string_view>

#include "session/block_receiver.h"

class TWSocket;

class LineReader {
public:
    using ReplyHandler = std::function<void(int code, const std::string& argument)>;
    using Log = std::function<void(const std::string&)>;

    // A line may be at most this long; the buffer holds one byte more for the
    // line feed.
    static constexpr size_t kCapacity = 2047;

    LineReader(BlockReceiver& block, ReplyHandler onReply, Log log);

    // Reads what the socket holds (never more than the buffer has room for)
    // and handles every complete line.
    void readFrom(TWSocket& socket);
    // The same for bytes already read.
    void feed(std::string_view bytes);
    // Forgets buffered bytes and any block in progress (a connection ended).
    void reset();

    size_t buffered() const { return buffer_.size(); }

    // A reply line: the first space-separated token is exactly three
    // characters whose leading digits make a positive number; the argument is
    // the second token less spaces, CR and LF.
    static bool ParseReply(std::string_view line, int& code, std::string& argument);

private:
    void handleLines();
    void handleLine(std::string_view line);

    BlockReceiver& block_;
    ReplyHandler onReply_;
    Log log_;
    std::string buffer_;
    bool skippingLongLine_ = false;
    bool handling_ = false;
};
