#pragma once
// The terms that hold one trigram, bigram or byte of the vocabulary: their
// ids ascending, or, once they are more than an eighth of the ids up to the
// highest, a bitmap over those. A byte, and the commonest bigrams, are in a
// good share of all terms: there four bytes an id were most of the lists'
// memory (some thirty bytes a file, at a million distinct titles), and a bit
// an id is a fraction of it. Not from a smaller share on: a search copies
// the rarest list of a word, and reading ids out of a sparse bitmap costs
// more than copying them. A bitmap turns back into ids once it is larger
// (a gram common among the first terms only). Either way the room grows by
// an eighth, not twice: thousands of lists each keeping up to half their
// room unused cost more than their copies.

#include <cstddef>
#include <cstdint>
#include <vector>

class GramTerms {
public:
    size_t size() const { return size_; }

    // Adds a term above every one held.
    void append(uint32_t term);
    // Adds a term wherever it belongs (nothing, when it is held).
    void insert(uint32_t term);

    // The terms, ascending.
    void copyTo(std::vector<uint32_t>& terms) const;
    // Keeps those of `terms` (ascending) that are held here.
    void keepHeld(std::vector<uint32_t>& terms) const;

private:
    bool held(uint32_t term) const { return term / 32 < words_.size() && (words_[term / 32] >> (term % 32) & 1); }
    // Room for n words, an eighth more than that when it grows.
    void makeRoom(size_t n);
    void toBits();
    void toIds();

    std::vector<uint32_t> words_;  // the ids, or the bitmap (a bit a term, 32 to a word)
    uint32_t size_ = 0;
    bool bits_ = false;
};
