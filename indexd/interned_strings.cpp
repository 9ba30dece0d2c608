#include "indexd/interned_strings.h"

#include <algorithm>
#include <stdexcept>

#include "indexd/wire_text.h"
#include "text/case_fold.h"

uint32_t InternedStrings::acquire(std::string_view raw) {
    return acquire(raw, HashBytes(raw));
}

std::optional<uint32_t> InternedStrings::NumberId(std::string_view raw) {
    if (raw.empty() || raw.size() > 10 || (raw[0] == '0' && raw.size() > 1)) return std::nullopt;
    uint64_t value = 0;
    for (char c : raw) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value >= kNumberId - 1) return std::nullopt;  // the top id is IdHashSet::kNone
    return static_cast<uint32_t>(value) | kNumberId;
}

uint32_t InternedStrings::acquire(std::string_view raw, uint64_t hash) {
    if (!searchable_)
        if (const auto number = NumberId(raw)) return *number;
    uint32_t id = index_.find(hash, [&](uint32_t e) { return entries_[e].raw == raw; });
    if (id == IdHashSet::kNone) {
        if (free_.empty()) {
            if (entries_.size() >= kNumberId) throw std::length_error("too many values");
            id = static_cast<uint32_t>(entries_.size());
            entries_.push_back(Entry{});
        } else {
            id = free_.back();
            free_.pop_back();
        }
        Entry& e = entries_[id];
        e.raw = keep(raw);
        if (searchable_) {
            const std::string folded = FoldCase(raw);
            e.folded = folded == raw ? e.raw : keep(folded);
            e.first = FoldedFirstChar(raw);
            e.form = acquireForm(id);
        } else if (const auto n = ParseDecimal(raw)) {
            e.number = *n;
        }
        index_.insert(hash, id);
    }
    ++entries_[id].refs;
    return id;
}

void InternedStrings::release(uint32_t id) {
    if (IsNumber(id)) return;
    Entry& e = entries_[id];
    if (--e.refs > 0) return;
    index_.erase(HashBytes(e.raw), id);
    if (searchable_) releaseForm(id);
    garbage_ += e.raw.size() + (e.folded.data() != e.raw.data() ? e.folded.size() : 0);
    e = Entry();
    free_.push_back(id);
    packIfWasteful();
}

uint32_t InternedStrings::acquireForm(uint32_t id) {
    const std::string_view folded = entries_[id].folded;
    const uint64_t hash = HashBytes(folded);
    const uint32_t finder = formIndex_.find(hash, [&](uint32_t e) { return entries_[e].folded == folded; });
    if (finder != IdHashSet::kNone) {
        const uint32_t form = entries_[finder].form;
        ++forms_[form].refs;
        return form;
    }
    uint32_t form;
    if (freeForms_.empty()) {
        form = static_cast<uint32_t>(forms_.size());
        forms_.emplace_back();
    } else {
        form = freeForms_.back();
        freeForms_.pop_back();
    }
    forms_[form] = {1, id};
    formIndex_.insert(hash, id);
    return form;
}

void InternedStrings::releaseForm(uint32_t id) {
    Form& form = forms_[entries_[id].form];
    if (form.finder == id) {
        formIndex_.erase(HashBytes(entries_[id].folded), id);
        form.finder = IdHashSet::kNone;
    }
    if (--form.refs == 0) freeForms_.push_back(entries_[id].form);
}

namespace {
constexpr size_t kBlock = size_t(1) << 18;
}

std::string_view InternedStrings::keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    kept_ += bytes.size();
    char* to;
    if (bytes.size() > kBlock / 4) {  // a long one has a block of its own
        blocks_.emplace_back(new char[bytes.size()]);
        to = blocks_.back().get();
    } else {
        if (left_ < bytes.size()) {
            blocks_.emplace_back(new char[kBlock]);
            at_ = blocks_.back().get();
            left_ = kBlock;
        }
        to = at_;
        at_ += bytes.size();
        left_ -= bytes.size();
    }
    std::copy(bytes.begin(), bytes.end(), to);
    return {to, bytes.size()};
}

void InternedStrings::packIfWasteful() {
    if (garbage_ < kBlock * 4 || garbage_ * 2 < kept_) return;
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(blocks_);
    at_ = nullptr;
    left_ = kept_ = garbage_ = 0;
    for (Entry& e : entries_) {
        if (e.refs == 0) continue;
        const bool same = e.folded.data() == e.raw.data();
        e.raw = keep(e.raw);
        e.folded = same ? e.raw : keep(e.folded);
    }
}
