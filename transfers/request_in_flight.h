#pragma once
// The request line that went to the index server and has no answer yet. It
// stays the client's until that answer arrives: a session that closes first
// (a busy server, a broken connection) hands it back, and it is the next line
// sent once a session is idle again.
//
// A handed-back line waits here, not on the queue, because the server may
// already have recorded it: a DELETE queued for the same request must not
// cancel it there (the record would stay open) but go after it, and it
// does, since the queue only ever holds lines made later, which the
// queue's own rules order among themselves.

#include <optional>
#include <string>
#include <vector>

class TRequestInFlight {
public:
    // A line is waiting to be sent: a handed-back one, or one in `queue`.
    bool HasLineToSend(const std::vector<std::string>& queue) const;
    // The next line to send, which is from now on awaiting its answer: the
    // handed-back one, else the newest of `queue` (taken off it). Only when
    // HasLineToSend and nothing is awaited.
    std::string TakeNext(std::vector<std::string>& queue);
    // Its answer has arrived: the line is done with.
    void Answered();
    // The session closed: a line still awaiting its answer is handed back.
    void SessionClosed();

    bool Awaiting() const { return line_.has_value() && !handedBack_; }

private:
    std::optional<std::string> line_;
    bool handedBack_ = false;
};
