#include "transfers/request_in_flight.h"

bool TRequestInFlight::HasLineToSend(const std::vector<std::string>& queue) const {
    return (line_ && handedBack_) || !queue.empty();
}

std::string TRequestInFlight::TakeNext(std::vector<std::string>& queue) {
    if (!(line_ && handedBack_)) {
        line_ = queue.back();  // newest first
        queue.pop_back();
    }
    handedBack_ = false;
    return *line_;
}

void TRequestInFlight::Answered() {
    if (Awaiting()) line_.reset();  // a handed-back line still waits for its turn
}

void TRequestInFlight::SessionClosed() {
    if (line_) handedBack_ = true;
}
