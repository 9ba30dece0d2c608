#include "indexd/index/text_terms.h"

#include <algorithm>

void TextTerms::note(uint32_t text, const std::vector<uint32_t>& terms) {
    forget(text);
    if (text >= slots_.size()) slots_.resize(std::max<size_t>(size_t{text} + 1, slots_.size() * 2));
    Slot& slot = slots_[text];
    slot.known = static_cast<uint32_t>(terms.size()) + 1;
    if (terms.size() <= kInSlot) {
        std::copy(terms.begin(), terms.end(), slot.terms);
        return;
    }
    slot.terms[0] = static_cast<uint32_t>(pool_.size());
    pool_.push_back(text);
    pool_.push_back(static_cast<uint32_t>(terms.size()));
    for (uint32_t t : terms) pool_.push_back(t);
}

void TextTerms::forget(uint32_t text) {
    if (text >= slots_.size() || slots_[text].known == 0) return;
    Slot& slot = slots_[text];
    const bool pooled = Pooled(slot);
    if (pooled) forgotten_ += 2 + slot.known - 1;
    slot.known = 0;
    if (pooled) packIfWasteful();
}

void TextTerms::clear() {
    slots_.resize(0);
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
        Slot& slot = slots_[text];
        if (Pooled(slot) && slot.terms[0] == at) {
            slot.terms[0] = static_cast<uint32_t>(kept);
            for (size_t k = 0; k < size; ++k) pool_[kept + k] = pool_[at + k];
            kept += size;
        }
        at += size;
    }
    pool_.resize(kept);
    forgotten_ = 0;
}
