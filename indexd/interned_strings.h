#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps its case-folded form and its folded first
// character; a number value keeps what it reads as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/id_hash_set.h"
#include "indexd/large_pages.h"

class InternedStrings {
public:
    struct Entry {
        std::string raw;
        std::string folded;  // searchable values only
        uint64_t number = kNoNumber;
        uint32_t refs = 0;
        char32_t first = 0;  // folded first character, searchable values only
    };
    static constexpr uint64_t kNoNumber = UINT64_MAX;

    explicit InternedStrings(bool searchable) : searchable_(searchable) {}

    // The id of the value, stored now if it is new; each call takes a reference.
    uint32_t acquire(std::string_view raw);
    void release(uint32_t id);

    const Entry& operator[](uint32_t id) const { return entries_[id]; }
    size_t distinct() const { return index_.size(); }

private:
    bool searchable_;
    std::vector<Entry, LargePages<Entry>> entries_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
};
