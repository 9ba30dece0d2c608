#pragma once
// The "230 SEARCH|text|artist|song|album|quality|size|count|user|own|" line
// and what each field asks for:
//   text     words that must each appear, ignoring letter case and marks
//            (text/search_fold.h), in the artist, song, album or file name;
//            "NONE" or blank: any file
//   artist, song, album
//            the first character of that value, ignoring letter case and
//            marks; "NONE": any
//   quality  bit rate at most this many kbit/s; "NONE": any
//   size     file size below this many MB (1 MB = 1048576 bytes); "NONE": any
//   count    at most this many results (at most kMaxResults)
//   user     only this user's files; "NONE": everybody's
//   own      the asker, whose own files are never listed

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SearchQuery {
    static constexpr size_t kMaxResults = 200;
    static constexpr size_t kDefaultResults = 50;
    // What of the text counts: its first words, each cut to a length (a
    // longer word only narrows the search further).
    static constexpr size_t kMaxWords = 8;
    static constexpr size_t kMaxWordLength = 64;

    std::vector<std::string> words;                              // folded, each once, none inside another
    char32_t artistLetter = 0, songLetter = 0, albumLetter = 0;  // folded; 0: any
    std::optional<uint64_t> maxBitRate;
    std::optional<uint64_t> sizeBelow;  // bytes
    size_t count = kDefaultResults;
    std::string user;  // empty: any
    std::string own;

    // Nothing when the line is no SEARCH line.
    static std::optional<SearchQuery> Parse(std::string_view line);
};
