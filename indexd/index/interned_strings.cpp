#include "indexd/index/interned_strings.h"

#include <algorithm>
#include <stdexcept>

#include "indexd/core/wire_text.h"
#include "indexd/index/byte_pair_signature.h"
#include "text/alphabetical_order.h"
#include "text/search_fold.h"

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
    uint32_t id = index_.find(hash, [&](uint32_t e) { return this->raw(stored_[e]) == raw; });
    if (id == IdHashSet::kNone) {
        if (raw.size() >= (size_t(1) << 20)) throw std::length_error("value too long");
        if (free_.empty()) {
            if (stored_.size() >= kNumberId) throw std::length_error("too many values");
            id = static_cast<uint32_t>(stored_.size());
            stored_.push_back(Stored{});
        } else {
            id = free_.back();
            free_.pop_back();
        }
        Stored e{};
        e.rawAt = keep(raw);
        e.rawLength = static_cast<uint32_t>(raw.size());
        if (searchable_) {
            FoldForSearchInto(raw, keyScratch_);
            e.foldsToItself = keyScratch_ == raw;
            SetWide(e, BytePairSignature(keyScratch_));
            e.first = std::min<uint32_t>(FoldedFirstChar(raw), kFarFirst);
        } else {
            SetWide(e, ParseDecimal(raw).value_or(kNoNumber));
        }
        stored_[id] = e;
        index_.insert(hash, id);
    }
    ++stored_[id].refs;
    return id;
}

std::string_view InternedStrings::folded(uint32_t id, std::string& room) const {
    const Stored& e = stored_[id];
    if (e.foldsToItself) return raw(e);
    FoldForSearchInto(raw(e), room);
    return room;
}

char32_t InternedStrings::farFirstChar(const Stored& e) const {
    return FoldedFirstChar(raw(e));
}

bool InternedStrings::letGo(uint32_t id, uint32_t& next) {
    next = IdHashSet::kNone;
    if (IsNumber(id)) return false;
    Stored& e = stored_[id];
    if (--e.refs > 0) return false;
    index_.erase(HashBytes(raw(e)), id);
    garbage_ += e.rawLength;
    if (e.hasKey) {
        garbage_ += key(e).size() + 1;
        if (e.hasTwin) {
            next = formOf(e, id);
            garbage_ += sizeof next;
        } else {
            forms_.erase(HashBytes(key(e)), id);
        }
    }
    e = Stored{};
    free_.push_back(id);
    packIfWasteful();
    return true;
}

InternedStrings::Order InternedStrings::ordered(uint32_t id) {
    if (!stored_[id].hasKey) order(id);
    const Stored& e = stored_[id];
    return {BytesAt(blocks_, KeyAt(e)), formOf(e, id)};
}

void InternedStrings::order(uint32_t id) {
    // The form of a value alike in the order that is held, if any; else
    // this one is a form, found by its key from now on.
    AlphabeticalKeyInto(raw(stored_[id]), keyScratch_);
    const uint64_t keyHash = HashBytes(keyScratch_);
    const uint32_t twin = forms_.find(keyHash, [&](uint32_t e) { return key(stored_[e]) == keyScratch_; });
    if (twin != IdHashSet::kNone) {
        ++stored_[twin].refs;
        keyScratch_.insert(0, reinterpret_cast<const char*>(&twin), sizeof twin);
    } else {
        forms_.insert(keyHash, id);
    }
    keyScratch_.push_back('\0');
    // After the text where that is the last kept and the key fits in its
    // block, else with a copy of the text.
    Stored& e = stored_[id];
    const std::string_view raw = this->raw(e);
    if (!raw.empty() && e.rawAt + raw.size() == at_ && keyScratch_.size() <= left_ && !OwnBlock(keyScratch_.size())) {
        keep(keyScratch_);
    } else {
        joinScratch_.assign(raw);
        joinScratch_ += keyScratch_;
        garbage_ += raw.size();
        e.rawAt = keep(joinScratch_);
    }
    e.hasKey = true;
    e.hasTwin = twin != IdHashSet::kNone;
}

namespace {
constexpr size_t kBlock = size_t(1) << 18;
}

bool InternedStrings::OwnBlock(size_t bytes) {
    return bytes > kBlock / 4;
}

uint32_t InternedStrings::keep(std::string_view bytes) {
    static_assert(kBlock == size_t(1) << kBlockBits);
    if (bytes.empty()) return 0;
    kept_ += bytes.size();
    // A long one has a block of its own (at its start); the others share.
    const bool own = OwnBlock(bytes.size());
    if (own || left_ < bytes.size()) {
        if (blocks_.size() >= (size_t(1) << (32 - kBlockBits))) throw std::length_error("too many texts");
        blocks_.emplace_back(new char[own ? bytes.size() : kBlock]);
        const auto first = static_cast<uint32_t>(blocks_.size() - 1) << kBlockBits;
        if (own) {
            std::copy(bytes.begin(), bytes.end(), blocks_.back().get());
            return first;
        }
        at_ = first;
        left_ = kBlock;
    }
    const uint32_t at = at_;
    std::copy(bytes.begin(), bytes.end(), BytesAt(blocks_, at));
    at_ += static_cast<uint32_t>(bytes.size());
    left_ -= bytes.size();
    return at;
}

void InternedStrings::packIfWasteful() {
    if (garbage_ < kBlock * 4 || garbage_ * 2 < kept_) return;
    std::vector<std::unique_ptr<char[]>> old;
    old.swap(blocks_);
    left_ = kept_ = garbage_ = 0;
    for (Stored& e : stored_) {
        if (e.refs == 0) continue;
        // The text, and its twin's id and its key after it.
        size_t length = e.rawLength;
        if (e.hasKey) length = KeyAt(e) - e.rawAt + std::strlen(BytesAt(old, KeyAt(e))) + 1;
        e.rawAt = length ? keep(std::string_view(BytesAt(old, e.rawAt), length)) : 0;
    }
}
