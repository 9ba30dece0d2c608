#include "indexd/index/gram_terms.h"

#include <algorithm>

void GramTerms::makeRoom(size_t n) {
    if (n > words_.capacity()) words_.reserve(n + n / 8 + 2);
}

void GramTerms::append(uint32_t term) {
    const size_t words = size_t{term} / 32 + 1;  // that a bitmap up to it takes
    if (bits_ && words > size_t{size_} + 1) toIds();
    ++size_;
    if (bits_) {
        if (words > words_.size()) {
            makeRoom(words);
            words_.resize(words);
        }
        words_[term / 32] |= uint32_t(1) << (term % 32);
        return;
    }
    makeRoom(size_);
    words_.push_back(term);
    if (words * 4 < size_) toBits();
}

void GramTerms::insert(uint32_t term) {
    if (bits_) {
        if (held(term)) return;
        if (term / 32 >= words_.size()) return append(term);
        words_[term / 32] |= uint32_t(1) << (term % 32);
        ++size_;
        return;
    }
    const auto at = static_cast<size_t>(std::lower_bound(words_.begin(), words_.end(), term) - words_.begin());
    if (at == words_.size()) return append(term);
    if (words_[at] == term) return;
    makeRoom(size_t{size_} + 1);
    words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(at), term);
    ++size_;
}

void GramTerms::toBits() {
    std::vector<uint32_t> bits;
    const size_t words = size_t{words_.back()} / 32 + 1;
    bits.reserve(words + words / 8 + 2);
    bits.resize(words);
    for (uint32_t t : words_) bits[t / 32] |= uint32_t(1) << (t % 32);
    words_.swap(bits);
    bits_ = true;
}

void GramTerms::toIds() {
    std::vector<uint32_t> ids;
    ids.reserve(size_ + size_ / 8 + 2);
    copyTo(ids);
    words_.swap(ids);
    bits_ = false;
}

void GramTerms::copyTo(std::vector<uint32_t>& terms) const {
    if (!bits_) {
        terms.assign(words_.begin(), words_.end());
        return;
    }
    terms.clear();
    terms.reserve(size_);
    for (size_t w = 0; w < words_.size(); ++w)
        for (uint32_t word = words_[w]; word; word &= word - 1)
            terms.push_back(static_cast<uint32_t>(w * 32 + static_cast<size_t>(__builtin_ctz(word))));
}

void GramTerms::keepHeld(std::vector<uint32_t>& terms) const {
    if (bits_) {
        std::erase_if(terms, [this](uint32_t t) { return !held(t); });
        return;
    }
    // Each found from where the last one was, the rest cut once this list ends.
    size_t kept = 0;
    auto from = words_.begin();
    for (uint32_t t : terms) {
        from = std::lower_bound(from, words_.end(), t);
        if (from == words_.end()) break;
        if (*from == t) terms[kept++] = t;
    }
    terms.resize(kept);
}
