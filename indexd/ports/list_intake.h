#pragma once
// A shared-file batch into the catalogue within the user's memory share:
// a file listed already gives its room back as it is renewed; while memory
// is short, a user within its fair share gets room from those holding the
// most (their newest files go); what still does not fit is not taken. Runs
// while no search does (SearchWorker::change).

#include <cstddef>
#include <string>
#include <vector>

#include "indexd/index/shared_file.h"

struct ServerState;

struct ListIntake {
    size_t offered = 0;  // files in the batch
    size_t fitting = 0;  // within the memory share
    size_t taken = 0;    // in the catalogue now (the per-user limit may take fewer)
};

// `first`: a login's first batch, which replaces the list; `host`: the
// address the user is logged in from.
ListIntake TakeBatch(ServerState& state, const std::string& user, const std::string& host,
                     std::vector<SharedFile> files, bool first);
