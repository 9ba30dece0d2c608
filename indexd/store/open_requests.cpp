#include "indexd/store/open_requests.h"

#include <set>

#include "indexd/store/ftp_folder.h"

std::vector<OpenRequests::Travelling> OpenRequests::TravellingOf(Store& store,
                                                                 const std::vector<FileRequest>& requests) {
    std::vector<Travelling> list;
    std::set<std::string> seen;
    for (const FileRequest& r : requests) {
        if (!seen.insert(r.file).second) continue;
        if (std::optional<std::string> owner = store.travellingOwner(r.file)) list.push_back({r.file, *owner});
    }
    return list;
}

void OpenRequests::clearFolder(Store& store, const std::vector<Travelling>& before, const std::string& why,
                               std::vector<std::string>& log) const {
    if (ftpRoot_.empty()) return;
    for (const Travelling& t : before) {
        if (store.ownerFileRequested(t.owner, t.file)) continue;
        std::string fault;
        if (RemoveFromFtpFolder(ftpRoot_, t.file, fault))
            log.push_back("removed " + t.file + " of " + t.owner + " from the FTP folder: " + why);
        else
            log.push_back("kept " + t.file + " in the FTP folder: " + fault);
    }
}

bool OpenRequests::fulfil(Store& store, const std::string& requester, const std::string& owner, const std::string& file,
                          std::vector<std::string>& log) const {
    const std::vector<Travelling> before = TravellingOf(store, {{requester, owner, file, {}, {}}});
    if (!store.deleteRequest(requester, owner, file)) return false;
    clearFolder(store, before, "no open request names it", log);
    return true;
}

size_t OpenRequests::sweep(Store& store, int64_t now, std::vector<std::string>& log) const {
    size_t ended = 0;
    const int64_t before = now - lifetime_.count();
    if (const std::vector<FileRequest> old = store.requestsMadeBefore(before); !old.empty()) {
        const std::vector<Travelling> travelling = TravellingOf(store, old);
        const size_t n = store.removeRequestsMadeBefore(before);
        const auto days = lifetime_.count() / 86400;
        log.push_back(std::to_string(n) + " requests ended unfulfilled after " +
                      (days && lifetime_.count() % 86400 == 0 ? std::to_string(days) + " days"
                                                              : std::to_string(lifetime_.count()) + " s"));
        clearFolder(store, travelling, "its requests ended", log);
        ended += n;
    }
    if (const std::vector<FileRequest> orphans = store.requestsWithoutAccounts(); !orphans.empty()) {
        const std::vector<Travelling> travelling = TravellingOf(store, orphans);
        const size_t n = store.removeRequestsWithoutAccounts();
        log.push_back(std::to_string(n) + " requests ended: their requester's or owner's account is gone");
        clearFolder(store, travelling, "its requests ended", log);
        ended += n;
    }
    return ended;
}
