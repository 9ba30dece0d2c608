#pragma once
// An owner's upload list with every requester taking turns: each one's
// first request, then each one's second, and so on (each requester's own
// oldest first, requesters in the order of their oldest request). However
// many requests one requester makes, the others' come early in the list,
// within what an answer may hold and what the owner's client uploads first.

#include <vector>

#include "indexd/store/store.h"

std::vector<FileRequest> TakingTurns(const std::vector<FileRequest>& oldestFirst);
