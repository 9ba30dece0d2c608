// The codec benches' sample data: English-like text and random bytes from a
// small fixed generator, so every run measures the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace codec_sample {

struct Lcg {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Words drawn with a skew toward the common ones, in sentences, with an
// occasional line end: it packs to about the size real prose does.
inline std::string EnglishLike(size_t size) {
    static const char* const words[] = {
        "the",   "of",    "and",   "to",      "a",      "in",     "is",     "it",     "you",      "that",    "he",
        "was",   "for",   "on",    "are",     "with",   "as",     "his",    "they",   "be",       "at",      "one",
        "have",  "this",  "from",  "or",      "had",    "by",     "word",   "but",    "what",     "some",    "we",
        "can",   "out",   "other", "were",    "all",    "there",  "when",   "up",     "use",      "your",    "how",
        "said",  "an",    "each",  "she",     "which",  "do",     "their",  "time",   "if",       "will",    "way",
        "about", "many",  "then",  "them",    "write",  "would",  "like",   "so",     "these",    "her",     "long",
        "make",  "thing", "see",   "him",     "two",    "has",    "look",   "more",   "day",      "could",   "go",
        "come",  "did",   "sound", "no",      "most",   "people", "my",     "over",   "know",     "water",   "than",
        "call",  "first", "who",   "may",     "down",   "side",   "been",   "now",    "find",     "any",     "new",
        "work",  "part",  "take",  "get",     "place",  "made",   "live",   "where",  "after",    "back",    "little",
        "only",  "round", "man",   "year",    "came",   "show",   "every",  "good",   "me",       "give",    "our",
        "under", "name",  "very",  "through", "just",   "form",   "music",  "song",   "album",    "artist",  "river",
        "night", "light", "house", "morning", "summer", "garden", "letter", "window", "mountain", "question"};
    constexpr size_t kWords = sizeof words / sizeof words[0];
    Lcg rng{42};
    std::string text;
    text.reserve(size + 64);
    bool sentenceStart = true;
    while (text.size() < size) {
        const uint32_t r = rng.next();
        const size_t index = (static_cast<uint64_t>(r % kWords) * (r % kWords)) / kWords;
        std::string word = words[index];
        if (sentenceStart) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        text += word;
        const uint32_t p = rng.next() % 100;
        sentenceStart = p < 7;
        text += p < 7 ? ". " : p < 12 ? ", " : p < 13 ? ".\r\n" : " ";
    }
    text.resize(size);
    return text;
}

inline std::string RandomBytes(size_t size) {
    Lcg rng{7};
    std::string data(size, '\0');
    for (char& c : data) c = static_cast<char>(rng.next() >> 8);
    return data;
}

}  // namespace codec_sample
