#include "indexd/index/text_terms.h"

#include <algorithm>

const TextTerms::Slot* TextTerms::slotOf(uint32_t text) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Home(text);; i = (i + 1) & mask) {
        if (slots_[i].text == text) return &slots_[i];
        if (slots_[i].text == kNoText) return nullptr;
    }
}

void TextTerms::note(uint32_t text, const std::vector<uint32_t>& terms) {
    forget(text);
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    const size_t mask = slots_.size() - 1;
    size_t i = Home(text);
    while (slots_[i].text != kNoText) i = (i + 1) & mask;
    Slot& slot = slots_[i];
    slot.text = text;
    ++used_;
    if (terms.size() <= kInSlot) {
        std::fill(std::copy(terms.begin(), terms.end(), slot.terms), slot.terms + kInSlot, kNoTerm);
        return;
    }
    slot.terms[0] = static_cast<uint32_t>(pool_.size()) | kPooled;
    pool_.push_back(text);
    pool_.push_back(static_cast<uint32_t>(terms.size()));
    for (uint32_t t : terms) pool_.push_back(t);
}

void TextTerms::grow() {
    // Twice the slots (a thousand at first), each text moved to its place in them.
    std::vector<Slot, IndexTablePages<Slot>> old(std::max<size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(slots_.size()));
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.text == kNoText) continue;
        size_t i = Home(slot.text);
        while (slots_[i].text != kNoText) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void TextTerms::forget(uint32_t text) {
    Slot* slot = slotOf(text);
    if (!slot) return;
    const bool pooled = Pooled(*slot);
    if (pooled) forgotten_ += 2 + pool_[(slot->terms[0] & ~kPooled) + 1];
    erase(static_cast<size_t>(slot - slots_.data()));
    if (pooled) packIfWasteful();
}

void TextTerms::erase(size_t at) {
    // The slots after it up to an empty one are shifted back where that
    // leaves each reachable from its home, so no probe meets a gap.
    const size_t mask = slots_.size() - 1;
    size_t gap = at;
    for (size_t i = (at + 1) & mask; slots_[i].text != kNoText; i = (i + 1) & mask) {
        const size_t home = Home(slots_[i].text);
        // Whether home lies cyclically in (gap, i]: then the slot stays.
        const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (stays) continue;
        slots_[gap] = slots_[i];
        gap = i;
    }
    slots_[gap] = Slot{};
    --used_;
}

void TextTerms::clear() {
    decltype(slots_)().swap(slots_);
    shift_ = 64;
    used_ = 0;
    pool_.resize(0);
    forgotten_ = 0;
}

void TextTerms::packIfWasteful() {
    if (forgotten_ < 4096 || forgotten_ * 2 < pool_.size()) return;
    // The entries in the order they were noted, each still known one moved
    // down over those forgotten: in place, since none moves up.
    size_t kept = 0;
    for (size_t at = 0; at < pool_.size();) {
        const uint32_t text = pool_[at];
        const size_t size = 2 + pool_[at + 1];
        Slot* slot = slotOf(text);
        if (slot && Pooled(*slot) && (slot->terms[0] & ~kPooled) == at) {
            slot->terms[0] = static_cast<uint32_t>(kept) | kPooled;
            for (size_t k = 0; k < size; ++k) pool_[kept + k] = pool_[at + k];
            kept += size;
        }
        at += size;
    }
    pool_.resize(kept);
    forgotten_ = 0;
}
