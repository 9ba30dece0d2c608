#include "net/ftp_reply.h"

#include <algorithm>
#include <cstring>

int FtpReplyCode(const std::string& line) {
    if (line.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return 0;
    if (line[0] < '1' || line[0] > '5') return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool TFtpReplyParser::Feed(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
        const size_t piece = end ? static_cast<size_t>(end - data) : size;
        if (partial_.size() + piece > kMaxLine) {
            failed_ = true;
            break;
        }
        partial_.append(data, piece);
        if (!end) break;
        data += piece + 1;
        size -= piece + 1;
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        TakeLine(partial_);
        partial_.clear();
    }
    return !failed_;
}

void TFtpReplyParser::TakeLine(const std::string& line) {
    if (!inMultiLine_) {
        const int code = FtpReplyCode(line);
        if (code == 0 || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            failed_ = true;
            return;
        }
        current_.code = code;
        current_.text = line;
        if (line.size() > 3 && line[3] == '-') {
            inMultiLine_ = true;
            return;
        }
    } else {
        if (current_.text.size() + 2 + line.size() > kMaxReply) {
            failed_ = true;
            return;
        }
        current_.text += "\r\n";
        current_.text += line;
        // Only the same code followed by a space (or nothing) ends the reply;
        // lines in between may hold anything, other codes included.
        const bool last = FtpReplyCode(line) == current_.code && (line.size() == 3 || line[3] == ' ');
        if (!last) return;
        inMultiLine_ = false;
    }
    ready_.push_back(std::move(current_));
    current_ = TFtpReply{};
}

bool TFtpReplyParser::Next(TFtpReply& reply) {
    if (ready_.empty()) return false;
    reply = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

void TFtpReplyParser::Reset() {
    partial_.clear();
    current_ = TFtpReply{};
    inMultiLine_ = false;
    failed_ = false;
    ready_.clear();
}

bool ParsePasvPort(const std::string& reply, int& port) {
    // The numbers follow "(" when there is one, else the first digit after the code.
    size_t at = reply.find('(');
    at = at == std::string::npos ? reply.find_first_of("0123456789", std::min<size_t>(reply.size(), 4)) : at + 1;
    if (at == std::string::npos) return false;
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        while (at < reply.size() && reply[at] == ' ') ++at;
        int value = 0, digits = 0;
        while (at < reply.size() && reply[at] >= '0' && reply[at] <= '9' && digits < 4) {
            value = value * 10 + (reply[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        numbers[i] = value;
        while (at < reply.size() && reply[at] == ' ') ++at;
        if (i < 5) {
            if (at >= reply.size() || reply[at] != ',') return false;
            ++at;
        }
    }
    port = numbers[4] * 256 + numbers[5];
    return port != 0;
}
