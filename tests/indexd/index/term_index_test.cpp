// A word is found in every term that holds it, wherever it stands and
// however long the term, and in no other: not in terms that have all its
// trigrams but not in a row.

#include "indexd/index/term_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The files whose terms hold the word, as the index finds them.
std::set<uint32_t> FilesWith(const TermIndex& index, const std::string& word) {
    std::vector<uint32_t> terms;
    EXPECT_TRUE(index.termsContaining(word, terms, SIZE_MAX));
    std::set<uint32_t> files;
    for (uint32_t t : terms) files.insert(index.files(t).begin(), index.files(t).end());
    return files;
}

TEST(TermIndex, AWordIsFoundWhereverItStandsInATermAndOnlyWhereItIsWhole) {
    for (const std::string word : {"remix", "love", "žalva"}) {
        // Every length up to past two blocks of sixteen, the word at every place.
        std::vector<std::string> texts;
        for (size_t length = word.size(); length <= 40; ++length)
            for (size_t at = 0; at + word.size() <= length; ++at)
                texts.push_back(std::string(at, 'q') + word + std::string(length - at - word.size(), 'z'));
        // All the word's trigrams, but never the word itself.
        const std::string head = word.substr(0, word.size() - 1), tail = word.substr(1);
        for (size_t gap = 0; gap < 34; ++gap) texts.push_back(head + std::string(gap, 'q') + tail);
        texts.push_back(word.substr(0, 3) + "q" + word.substr(word.size() - 3));
        texts.push_back(std::string(word.rbegin(), word.rend()));

        TermIndex index;
        std::set<uint32_t> holding;
        for (uint32_t file = 0; file < texts.size(); ++file) {
            index.add({{file, 0, 0, texts[file]}}, {});
            if (texts[file].find(word) != std::string::npos) holding.insert(file);
        }
        EXPECT_EQ(FilesWith(index, word), holding) << word;
    }
}

}  // namespace

namespace {

// A text is split at every space, tab and underscore, wherever one stands in
// a long text: the terms of each text are exactly its runs between them.
TEST(TermIndex, ALongTextIsSplitAtEveryBreakWhereverItStands) {
    std::vector<std::string> runs;
    std::string text;
    const char breaks[] = {' ', '_', '\t'};
    for (int i = 0; i < 40; ++i) {
        runs.push_back(std::string(1 + i % 7, static_cast<char>('a' + i % 26)) + std::to_string(i));
        text += runs.back();
        text += std::string(1 + i % 3, breaks[i % 3]);  // one, two or three alike
    }
    TermIndex index;
    std::vector<uint32_t> terms;
    index.termsOf(text, terms);
    ASSERT_EQ(terms.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        std::vector<uint32_t> alone;
        index.termsOf(runs[i], alone);
        EXPECT_EQ(alone, std::vector<uint32_t>{terms[i]}) << runs[i];  // the very term, not a new one
    }
}

}  // namespace
