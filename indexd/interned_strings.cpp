#include "indexd/interned_strings.h"

#include "indexd/wire_text.h"
#include "text/case_fold.h"

uint32_t InternedStrings::acquire(std::string_view raw) {
    const uint64_t hash = HashBytes(raw);
    uint32_t id = index_.find(hash, [&](uint32_t e) { return entries_[e].raw == raw; });
    if (id == IdHashSet::kNone) {
        if (free_.empty()) {
            id = static_cast<uint32_t>(entries_.size());
            entries_.emplace_back();
        } else {
            id = free_.back();
            free_.pop_back();
        }
        Entry& e = entries_[id];
        e.raw.assign(raw);
        if (searchable_) {
            e.folded = FoldCase(raw);
            e.first = FoldedFirstChar(raw);
        } else if (const auto n = ParseDecimal(raw)) {
            e.number = *n;
        }
        index_.insert(hash, id, [&](uint32_t other) { return HashBytes(entries_[other].raw); });
    }
    ++entries_[id].refs;
    return id;
}

void InternedStrings::release(uint32_t id) {
    Entry& e = entries_[id];
    if (--e.refs > 0) return;
    index_.erase(HashBytes(e.raw), id, [&](uint32_t other) { return HashBytes(entries_[other].raw); });
    std::string().swap(e.raw);
    std::string().swap(e.folded);
    e.number = kNoNumber;
    e.first = 0;
    free_.push_back(id);
}
