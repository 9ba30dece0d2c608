#pragma once
// Search results as they travel between front ends: each result line with
// what orders it (the artist's and the song's alphabetical keys, then owner
// and file name, as the catalogue orders its answer), so that the answers of
// several front ends merge into the one answer a single server would give.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/index/shared_file.h"

struct KeyedResult {
    std::string artist, song;  // alphabetical keys (text/alphabetical_order.h) as hex digits
    std::string user, file;
    std::string line;  // "host|user|artist|song|album|year|quality|size|comment|file|", no line end
};

bool ResultBefore(const KeyedResult& a, const KeyedResult& b);
KeyedResult KeyedOf(const SearchHit& hit);
// "artist|song|" followed by the result line, and back; nothing when the
// text is no such line.
std::string LinkLine(const KeyedResult& result);
std::optional<KeyedResult> ParseLinkLine(std::string_view line);
// The first `count` of several lists that are each in result order.
std::vector<KeyedResult> MergeResults(std::vector<std::vector<KeyedResult>> lists, size_t count);
// What the client gets: the lines, each ended by CR LF.
std::string ResultText(const std::vector<KeyedResult>& results);
