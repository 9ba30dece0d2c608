#include "indexd/text_terms.h"

#include <algorithm>

void TextTerms::note(uint32_t text, const std::vector<uint32_t>& terms) {
    forget(text);
    if (text >= at_.size()) at_.resize(std::max<size_t>(size_t{text} + 1, at_.size() * 2));
    at_[text] = static_cast<uint32_t>(pool_.size()) + 1;
    pool_.push_back(text);
    pool_.push_back(static_cast<uint32_t>(terms.size()));
    for (uint32_t t : terms) pool_.push_back(t);
}

void TextTerms::forget(uint32_t text) {
    if (text >= at_.size() || at_[text] == 0) return;
    forgotten_ += 2 + pool_[at_[text]];
    at_[text] = 0;
    packIfWasteful();
}

void TextTerms::clear() {
    at_.resize(0);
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
        if (at_[text] == at + 1) {
            at_[text] = static_cast<uint32_t>(kept) + 1;
            for (size_t k = 0; k < size; ++k) pool_[kept + k] = pool_[at + k];
            kept += size;
        }
        at += size;
    }
    pool_.resize(kept);
    forgotten_ = 0;
}
