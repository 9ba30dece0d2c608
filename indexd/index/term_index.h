#pragma once
// Which files contain which terms. A term is a run of folded text between
// breaks (spaces, tabs, underscores) in an artist, song, album or file name.
// A search word never holds a space or a tab, so a file matches a word
// without an underscore exactly when one of its terms contains the word: the
// terms containing a word are found through the trigrams of the vocabulary,
// and their files are the file lists of those terms, ascending by file id.
// The vocabulary's bigrams serve words of two bytes (one Lithuanian letter,
// "ir"), its bytes words of one (a rare sign finds its few terms), and the
// bigrams a term's ends make with the underscores it has stood beside serve
// a letter beside one (a term that ended in "x" before an underscore is
// among those of "x_").
//
// Underscores break terms because names such as "artist_-_song_title.mp3"
// would otherwise each be a term of their own: a vocabulary five times the
// size, and tens of thousands of terms for a common word. A word that holds
// one is found through its pieces.
//
// Files are only ever appended (ids grow); a file that is gone stays in its
// lists until the owner renumbers the files (compact), so readers skip ids
// that are no longer alive. The lists of files, and those of terms by
// gram, take the smallest of three forms as they grow (file_list.h).

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "indexd/index/file_list.h"
#include "indexd/index/gram_terms.h"
#include "indexd/index/id_hash_set.h"
#include "indexd/memory/large_pages.h"

class TermIndex {
public:
    // The ids of the terms of a folded text, appended to `terms` (a term
    // that is new is made, with no file yet).
    void termsOf(std::string_view folded, std::vector<uint32_t>& terms);

    // A file whose terms are known (termsOf) but for those of one folded
    // text, still to be split: its name, which is seldom another file's.
    struct FileTerms {
        uint32_t file;
        uint32_t knownFrom, knownTo;  // in the batch's known terms
        std::string_view unsplit;
    };
    // Appends files to the lists of their terms: ids in rising order, above
    // those of files added before.
    void add(const std::vector<FileTerms>& files, const std::vector<uint32_t>& known);

    // Whether a byte ends a term (never a byte of a longer UTF-8 letter).
    static bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '_'; }
    static bool HoldsBreak(std::string_view word) { return std::any_of(word.begin(), word.end(), IsBreak); }
    // What a word is found by: the word itself when it holds no underscore;
    // else its runs without one, a run of one byte with the underscore after
    // it (or before it, at the end), the longest first, at most kMostPieces.
    static std::vector<std::string_view> Pieces(std::string_view word);
    static constexpr size_t kMostPieces = 3;

    // The terms containing the word (which holds no break), or false when
    // they are not worth finding here: a word whose rarest trigram is in more
    // than mostTerms terms (its byte or bigram in more than four times as
    // many, for a word of one or two bytes, which needs no check), which many
    // files contain.
    bool termsContaining(std::string_view word, std::vector<uint32_t>& terms, size_t mostTerms) const;
    // How many terms have the word's rarest trigram (byte or bigram, for a
    // word of one or two bytes): at once, a bound of how common the word may
    // be; SIZE_MAX for no word.
    size_t rarestGramTerms(std::string_view word) const;
    const FileList& files(uint32_t term) const { return files_[term]; }
    // Whether the term's text holds the word.
    bool holds(uint32_t term, std::string_view word) const;
    // An upper bound of the files that contain the word; SIZE_MAX when unknown.
    size_t estimate(const std::vector<uint32_t>& terms) const;
    // Sets the bits of the terms' files (the bitmap has room for every id).
    void markFiles(const std::vector<uint32_t>& terms, std::vector<uint64_t>& bits) const;

    // Renumbers the files: newId[old] is the new id, or UINT32_MAX for a file
    // that is gone. Terms left with no file are dropped once they are half
    // of all terms (until then a text that comes again finds its term); true
    // when they were, and so the terms have new ids.
    bool compact(const std::vector<uint32_t>& newId);

    size_t termCount() const { return files_.size(); }
    size_t postingCount() const { return postings_; }

private:
    static uint32_t Trigram(const char* p);
    static uint32_t Bigram(const char* p);
    static uint32_t Byte(char c);
    std::string_view text(uint32_t term) const {
        return std::string_view(texts_).substr(textAt_[term], textAt_[term + 1] - textAt_[term]);
    }
    uint32_t termId(std::string_view text, uint64_t hash);
    // Calls each(term, edges) for the terms of a folded text, in order, with
    // the underscores beside each (kUnderscoreBefore, kUnderscoreAfter).
    template <class Each>
    static void EachTerm(std::string_view text, Each&& each);
    // The term lists of the word's grams (its byte or bigram, for a word of
    // one or two bytes; else its trigrams), rarest first; false when a gram
    // is in no term.
    bool gramLists(std::string_view word, std::vector<const GramTerms*>& lists) const;
    void indexTrigrams(uint32_t term);
    // Notes that the term stood beside an underscore (kUnderscoreBefore, kUnderscoreAfter).
    void noteEdges(uint32_t term, uint8_t edges);
    static constexpr uint8_t kUnderscoreBefore = 1, kUnderscoreAfter = 2;

    // The texts of the terms one after another (term t is textAt_[t] to
    // textAt_[t + 1]), so that checking many terms reads one array in order.
    std::string texts_;
    std::vector<uint32_t, IndexTablePages<uint32_t>> textAt_{0};
    std::vector<uint8_t> edges_;  // of each term: the underscores it has stood beside
    std::vector<FileList, IndexTablePages<FileList>> files_;
    IdHashSet byText_;
    std::unordered_map<uint32_t, GramTerms> trigrams_;  // trigram, bigram or byte -> terms with it
    size_t postings_ = 0;
};
