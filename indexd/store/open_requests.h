#pragma once
// The end of open file requests, with the FTP folder they fill. A request
// ends when its requester says it is fulfilled, when it is older than its
// lifetime, or when its requester's or owner's account is gone. The folder
// (when it is on this machine) holds one file of a name, the one of the
// owner whose requests for it travel: once none of that owner's requests
// for it is left, the file is removed, so that the next owner's file of the
// same name starts from nothing and the folder does not keep every song
// that passed through. Holds only its settings: called with the store
// wherever the store is reached (maybe another thread); what is to be
// logged is handed back.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "indexd/store/store.h"

class OpenRequests {
public:
    // `ftpRoot` empty: the folder is elsewhere, and nothing is removed from it.
    OpenRequests(std::string ftpRoot, std::chrono::seconds lifetime)
        : ftpRoot_(std::move(ftpRoot)), lifetime_(lifetime) {}

    // The requester's delete; true when there was such a request.
    bool fulfil(Store& store, const std::string& requester, const std::string& owner, const std::string& file,
                std::vector<std::string>& log) const;
    // Ends the requests past their lifetime and those without accounts, at
    // `now` (seconds since 1970); how many ended.
    size_t sweep(Store& store, int64_t now, std::vector<std::string>& log) const;

private:
    struct Travelling {
        std::string file, owner;
    };
    // Whose file of each name travels now, for the names of these requests.
    static std::vector<Travelling> TravellingOf(Store& store, const std::vector<FileRequest>& requests);
    // Removes the files whose owner has no request for them left.
    void clearFolder(Store& store, const std::vector<Travelling>& before, const std::string& why,
                     std::vector<std::string>& log) const;

    std::string ftpRoot_;
    std::chrono::seconds lifetime_;
};
