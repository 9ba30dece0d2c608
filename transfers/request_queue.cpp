#include "transfers/request_queue.h"

#include "protocol/str_args.h"

namespace {

enum class RequestKind { Other, Insert, Delete };

constexpr const char* kInsertPrefix = "230 REQUEST|INSERT|";
constexpr const char* kDeletePrefix = "230 REQUEST|DELETE|";

RequestKind KindOf(const std::string& line) {
    if (line.rfind(kInsertPrefix, 0) == 0) return RequestKind::Insert;
    if (line.rfind(kDeletePrefix, 0) == 0) return RequestKind::Delete;
    return RequestKind::Other;
}

// What names one request for the index server: requester, owner and file
// (the size and the FTP server may differ between its INSERT and DELETE).
std::string RequestKey(const std::string& line) {
    const StrArgs fields(line, "|");
    if (fields.count < 5) return {};
    return fields.str(2) + "|" + fields.str(3) + "|" + fields.str(4);
}

// The newest queued line of `kind` for `key` (the one sent first), or -1.
int NewestQueued(const std::vector<std::string>& queue, RequestKind kind, const std::string& key) {
    for (int i = static_cast<int>(queue.size()) - 1; i >= 0; --i)
        if (KindOf(queue[i]) == kind && RequestKey(queue[i]) == key) return i;
    return -1;
}

// The oldest queued line of `kind` for `key` (the one sent last), or -1.
int OldestQueued(const std::vector<std::string>& queue, RequestKind kind, const std::string& key) {
    for (size_t i = 0; i < queue.size(); ++i)
        if (KindOf(queue[i]) == kind && RequestKey(queue[i]) == key) return static_cast<int>(i);
    return -1;
}

}  // namespace

void QueueRequestLine(std::vector<std::string>& queue, const std::string& line) {
    const RequestKind kind = KindOf(line);
    const std::string key = kind == RequestKind::Other ? std::string() : RequestKey(line);
    if (key.empty()) {
        queue.push_back(line);
        return;
    }
    if (kind == RequestKind::Delete) {
        const int insert = NewestQueued(queue, RequestKind::Insert, key);
        if (insert >= 0) {
            queue.erase(queue.begin() + insert);
            return;
        }
        queue.push_back(line);
        return;
    }
    // A waiting DELETE cancels an INSERT the server already has; this new
    // one must come after it, or the DELETE would remove it again.
    const int pendingDelete = OldestQueued(queue, RequestKind::Delete, key);
    if (pendingDelete >= 0) {
        queue.insert(queue.begin() + pendingDelete, line);
        return;
    }
    queue.push_back(line);
}
