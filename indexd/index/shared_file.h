#pragma once
// One shared file as a batch line gives it, and one search result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct SharedFile {
    std::string host;  // the FTP server the file travels through
    std::string artist, song, album, year, quality, size, comment, file;
    std::optional<uint64_t> sizeBytes;
    std::optional<uint64_t> bitRate;
};

struct SearchHit {
    const std::string* user;  // valid until the catalogue next changes
    SharedFile file;
};

// More than this many files of one user are not taken.
constexpr size_t kMaxFilesPerUser = 20000;
