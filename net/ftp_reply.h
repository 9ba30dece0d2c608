#pragma once
// Splits the bytes of an FTP control connection into replies. A reply is one
// line "ddd text", or several lines from "ddd-..." up to the line that starts
// with the same code and a space. Bytes may arrive cut anywhere, so partial
// lines are kept until their line end comes.

#include <cstddef>
#include <deque>
#include <string>

struct TFtpReply {
    int code = 0;      // 100 to 599
    std::string text;  // every line of the reply joined by "\r\n", without the final line end
};

class TFtpReplyParser {
public:
    // Bounds that keep a hostile server from growing memory without end.
    static constexpr size_t kMaxLine = 8192;
    static constexpr size_t kMaxReply = 65536;

    // Takes arrived bytes. Returns false once the stream is not an FTP reply
    // stream (a line without a code, a line or reply past the bounds); the
    // parser then stays failed until Reset().
    bool Feed(const char* data, size_t size);
    // Moves the oldest complete reply into `reply`; false when none is ready.
    bool Next(TFtpReply& reply);
    bool Failed() const { return failed_; }
    void Reset();

private:
    void TakeLine(const std::string& line);

    std::string partial_;
    TFtpReply current_;
    bool inMultiLine_ = false;
    bool failed_ = false;
    std::deque<TFtpReply> ready_;
};

// The reply code of a line, or 0 when it does not start with three digits
// whose first is 1 to 5.
int FtpReplyCode(const std::string& line);

// The data port of a reply to PASV, "227 Entering Passive Mode
// (h1,h2,h3,h4,p1,p2)": p1 * 256 + p2. False unless six numbers of 0 to 255
// are there and the port is not 0. The four address numbers are checked but
// not returned: the data connection goes where the control connection goes.
bool ParsePasvPort(const std::string& reply, int& port);
