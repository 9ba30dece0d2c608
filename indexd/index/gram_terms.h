#pragma once
// The terms that hold one trigram, bigram or byte of the vocabulary, held as
// a term's files are (file_list.h): their ids ascending, packed two bytes an
// id once they are some dozens, or a bitmap over the ids up to the highest
// once they are more than an eighth of those. A byte, and the commonest
// bigrams, are in a good share of all terms, and most trigrams in hundreds
// or thousands of them: at four bytes an id the lists were some forty bytes
// a file, at a million distinct titles. Not a bitmap from a smaller share
// on: a search copies the rarest list of a word, and reading ids out of a
// sparse bitmap costs more than copying them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "indexd/index/file_list.h"

class GramTerms {
public:
    size_t size() const { return terms_.size(); }

    // Adds a term above every one held.
    void append(uint32_t term) { terms_.append(term); }
    // Adds a term wherever it belongs (nothing, when it is held).
    void insert(uint32_t term) { terms_.insert(term); }

    // The terms, ascending.
    void copyTo(std::vector<uint32_t>& terms) const {
        terms.clear();
        terms_.appendTo(terms);
    }
    // Keeps those of `terms` (ascending) that are held here.
    void keepHeld(std::vector<uint32_t>& terms) const { terms_.keepHeld(terms); }

private:
    FileList terms_;
};
