#pragma once
// Shared-file lists made up the way a community's tags look: words drawn
// from a vocabulary with a long tail (a few very common, most rare), some
// with Lithuanian letters, artists and songs shared by many users, file
// names in a few habits, letter case as people type it, and the ID3v1 tags
// of some users in Windows-1257 instead of UTF-8. Plain C++, deterministic
// for a seed; the tests and the benchmarks of the index server use it.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "indexd/index/shared_file.h"
#include "text/code_page.h"

class GeneratedCatalogue {
public:
    struct Shape {
        size_t vocabulary;  // distinct words
        size_t artists;
        size_t tracks;  // distinct songs in the community
    };

    GeneratedCatalogue(uint64_t seed, Shape shape) : random_(seed) {
        for (size_t i = 0; i < shape.vocabulary; ++i) words_.push_back(makeWord(i));
        for (size_t i = 0; i < shape.artists; ++i) artists_.push_back(title(1 + pick(3)));
        for (size_t i = 0; i < shape.tracks; ++i) {
            Track t;
            t.artist = zipf(artists_.size());
            t.song = title(1 + pick(4));
            t.album = pick(4) == 0 ? std::string() : title(1 + pick(3));
            t.year = std::to_string(1960 + pick(65));
            static const char* const kRates[] = {"96", "128", "160", "192", "256", "320"};
            t.quality = kRates[pick(6)];
            t.size = std::to_string(500000 + pick(12000000));
            tracks_.push_back(std::move(t));
        }
    }

    // One user's list of `count` files (fewer when the user draws a track twice).
    std::vector<SharedFile> files(size_t count, const std::string& host = "ftp.example") {
        const size_t habit = pick(4);
        const bool codePage = pick(5) == 0;  // this user's tags are Windows-1257
        std::vector<SharedFile> list;
        for (size_t i = 0; i < count; ++i) {
            const Track& t = tracks_[zipf(tracks_.size())];
            SharedFile f;
            f.host = host;
            f.artist = cased(artists_[t.artist]);
            f.song = cased(t.song);
            f.album = t.album;
            f.year = t.year;
            f.quality = pick(20) == 0 ? std::string() : t.quality;
            f.size = t.size;
            f.comment = pick(10) == 0 ? "ripped by " + words_[zipf(words_.size())] : std::string();
            const std::string track = (i % 20 < 9 ? "0" : "") + std::to_string(i % 20 + 1);
            switch (habit) {
                case 0:
                    f.file = artists_[t.artist] + " - " + t.song + ".mp3";
                    break;
                case 1:
                    f.file = track + " - " + t.song + ".mp3";
                    break;
                case 2:
                    f.file = underscored(artists_[t.artist] + " - " + t.song) + ".mp3";
                    break;
                default:
                    f.file = track + " " + t.song + ".MP3";
                    break;
            }
            f.file += i % 7 == 0 ? " (" + std::to_string(i) + ")" : "";
            if (codePage) {
                for (std::string* v : {&f.artist, &f.song, &f.album}) *v = ToWindows1257(*v);
            }
            if (!f.size.empty()) f.sizeBytes = std::stoull(f.size);
            if (!f.quality.empty()) f.bitRate = std::stoull(f.quality);
            list.push_back(std::move(f));
        }
        return list;
    }

    // `count` files of one user's list, no file name twice (a disk holds each name once).
    std::vector<SharedFile> distinctFiles(size_t count, const std::string& host = "ftp.example") {
        std::vector<SharedFile> list;
        std::unordered_set<std::string> names;
        while (list.size() < count)
            for (SharedFile& f : files(count - list.size(), host))
                if (names.insert(f.file).second) list.push_back(std::move(f));
        return list;
    }

    // A word from the vocabulary, common ones more often.
    const std::string& word() { return words_[zipf(words_.size())]; }
    // A word from the rarest half.
    const std::string& rareWord() { return words_[words_.size() / 2 + pick(words_.size() / 2)]; }
    const std::string& artist(size_t rank) const { return artists_[rank]; }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::mt19937_64& random() { return random_; }

    // UTF-8 text as Windows-1257 bytes (every character here has one).
    static std::string ToWindows1257(const std::string& utf8) {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            char32_t c = b;
            size_t n = 1;
            if (b >= 0xC0) {
                n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                c = b & (0x7F >> n);
                for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            }
            i += n;
            if (c < 0x80) {
                out += static_cast<char>(c);
                continue;
            }
            for (int byte = 0x80; byte < 0x100; ++byte)
                if (Windows1257Char(static_cast<unsigned char>(byte)) == c) {
                    out += static_cast<char>(byte);
                    break;
                }
        }
        return out;
    }

private:
    struct Track {
        size_t artist;
        std::string song, album, year, quality, size;
    };

    // A rank from a Zipf-like law: rank 0 most often, a long tail of rare ones.
    size_t zipf(size_t n) {
        const double u = std::uniform_real_distribution<double>(0, 1)(random_);
        const auto r = static_cast<size_t>(std::pow(double(n) + 1, u)) - 1;
        return r < n ? r : n - 1;
    }

    std::string makeWord(size_t rank) {
        static const char* const kCommon[] = {"love",   "the",  "night",      "remix", "live", "meilė", "naktis",
                                              "dainos", "baby", "žalvarinis", "į",     "ir",   "you",   "mix"};
        if (rank < std::size(kCommon)) return kCommon[rank];
        static const char* const kSyllables[] = {"ža", "lva", "ri", "nis", "ka", "mo", "šu", "lė", "tu",  "rą",
                                                 "pe", "ko",  "ų",  "dži", "au", "be", "st", "ro", "čia", "in",
                                                 "gy", "va",  "ma", "ne",  "sa", "ū",  "la", "to", "xe",  "qu"};
        std::string w;
        const size_t syllables = 1 + pick(4);
        for (size_t i = 0; i < syllables; ++i) w += kSyllables[pick(std::size(kSyllables))];
        return w;
    }

    std::string title(size_t wordCount) {
        std::string t;
        for (size_t i = 0; i < wordCount; ++i) {
            if (i) t += ' ';
            t += capitalised(words_[zipf(words_.size())]);
        }
        return t;
    }

    static std::string capitalised(const std::string& w) {
        std::string c = w;
        if (!c.empty() && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
        // Lithuanian capitals at the start: ž -> Ž, š -> Š, č -> Č (the second byte one less).
        if (c.rfind("\xC5\xBE", 0) == 0) c[1] = '\xBD';
        if (c.rfind("\xC5\xA1", 0) == 0) c[1] = '\xA0';
        if (c.rfind("\xC4\x8D", 0) == 0) c[1] = '\x8C';
        return c;
    }

    // Some people type their tags in capitals or in small letters only.
    std::string cased(const std::string& text) {
        const size_t how = pick(10);
        if (how > 1) return text;
        std::string out = text;
        for (size_t i = 0; i < out.size(); ++i) {
            char& c = out[i];
            if (how == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (how == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (how == 0) {  // and the Lithuanian small letters of two bytes to their capitals
            for (size_t i = 0; i + 1 < out.size(); ++i)
                if (out[i] == '\xC5' &&
                    (out[i + 1] == '\xBE' || out[i + 1] == '\xA1' || out[i + 1] == '\xAB' || out[i + 1] == '\xB3'))
                    out[i + 1] = static_cast<char>(out[i + 1] - 1);
        }
        return out;
    }

    static std::string underscored(std::string text) {
        for (char& c : text)
            if (c == ' ') c = '_';
        return text;
    }

    std::mt19937_64 random_;
    std::vector<std::string> words_, artists_;
    std::vector<Track> tracks_;
};
