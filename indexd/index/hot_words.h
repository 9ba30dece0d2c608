#pragma once
// The files of the words searched lately that many files hold, kept as
// bitmaps over file ids: searched again, such a word needs neither its terms
// found again nor all their lists read, only what came since. A term that
// is new since holds only new files; an older term's new files are at the
// end of its list (ids only grow until the index renumbers its files, which
// forgets every word here).
//
// A bitmap is the union of the word's terms' lists, as a search would make
// it: files that are gone stay in it as they stay in the lists, and the
// search passes over them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TermIndex;

class HotWords {
public:
    struct Word {
        std::string text;
        std::vector<uint32_t> terms;  // every term holding the word
        std::vector<uint64_t> bits;   // their files
        size_t files = 0;             // set in bits
        uint32_t termsUpTo = 0;       // terms are known below this id,
        uint32_t filesUpTo = 0;       // their files below this one
        uint64_t used = 0;
    };

    explicit HotWords(size_t slots) : slots_(slots) {}

    // The word's files with room for `fileIds` ids, brought up to date; null
    // when the word is not kept.
    const Word* find(std::string_view word, const TermIndex& terms, uint32_t fileIds);
    // Keeps the files of a word looked up just now (in place of the word
    // least lately used, when every slot is taken).
    void keep(std::string_view word, const std::vector<uint32_t>& wordTerms, std::vector<uint64_t> bits,
              const TermIndex& terms, uint32_t fileIds);
    // The files were renumbered.
    void clear() { words_.clear(); }

private:
    void bringUpToDate(Word& w, const TermIndex& terms, uint32_t fileIds) const;

    size_t slots_;
    std::vector<Word> words_;
    uint64_t clock_ = 0;
};
