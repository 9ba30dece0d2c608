#include "transfers/partial_file.h"

#include <cstdio>

namespace {

// Owner names are short; a long one keeps its start and a hash of the whole.
constexpr size_t kOwnerPartLimit = 96;

bool Plain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

std::uint64_t Fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

std::string PartialFolderName(const std::string& owner, std::int64_t size) {
    std::string folder;
    for (const unsigned char c : owner) {
        if (Plain(c)) {
            folder += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            folder += escaped;
        }
    }
    if (folder.size() > kOwnerPartLimit) {
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(owner)));
        folder = folder.substr(0, kOwnerPartLimit) + hash;
    }
    return folder + "-" + std::to_string(size);
}

std::string NumberedName(const std::string& name, int n) {
    if (n <= 1) return name;
    // "song.mp3" -> "song (2).mp3"; a name without an extension (or only a
    // leading dot) takes the number at its end.
    const size_t dot = name.rfind('.');
    const size_t stem = (dot == std::string::npos || dot == 0) ? name.size() : dot;
    return name.substr(0, stem) + " (" + std::to_string(n) + ")" + name.substr(stem);
}
