#pragma once
// The bytes an index server has sent and the socket still holds, in the
// pieces they arrived in. One DataAvailable event hands over what the line
// reader has room for, as the handlers' Receive does.

#include <algorithm>
#include <string>
#include <vector>

#include "session/line_reader.h"

class LineArrivals {
public:
    LineArrivals(LineReader& reader, std::vector<std::string> pieces) : reader_(reader), pieces_(std::move(pieces)) {}

    bool empty() const { return next_ == pieces_.size(); }
    void deliverOne() {
        if (empty()) return;
        const size_t room = LineReader::kCapacity - std::min(reader_.buffered(), LineReader::kCapacity);
        if (room == 0) return;  // the bytes wait in the socket
        std::string& piece = pieces_[next_];
        const std::string taken = piece.substr(0, room);
        piece.erase(0, taken.size());
        if (piece.empty()) ++next_;
        reader_.feed(taken);
    }

private:
    LineReader& reader_;
    std::vector<std::string> pieces_;
    size_t next_ = 0;
};
