#pragma once
// The files that the users online share, held in memory: a user's list lives
// only while the user is logged in, and each login sends it again. The
// catalogue is the indexed one (file_index.h); plain_catalogue.h keeps the
// plain scan it answers like.

#include <optional>
#include <string_view>

#include "indexd/index/file_index.h"
#include "indexd/index/shared_file.h"

// One "230 POST|ftp|user|artist|song|album|year|quality|size|comment|file|folder|"
// line of a shared-file batch; nothing when it is no such line.
std::optional<SharedFile> ParsePostLine(std::string_view line);

class Catalogue : public FileIndex {
public:
    using Hit = SearchHit;
};
