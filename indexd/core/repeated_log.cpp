#include "indexd/core/repeated_log.h"

void RepeatedLog::note(const std::string& kind, const std::string& line, Clock::time_point now) {
    if (noted_.size() > 1024)
        for (auto it = noted_.begin(); it != noted_.end();)
            it = now - it->second.first >= kInterval && it->second.second == 0 ? noted_.erase(it) : std::next(it);
    auto& [last, suppressed] = noted_[kind];
    if (last != Clock::time_point() && now - last < kInterval) {
        ++suppressed;
        return;
    }
    log_(suppressed ? line + " (and " + std::to_string(suppressed) + " more like it)" : line);
    last = now;
    suppressed = 0;
}
