#pragma once
// A shared file's name as the index holds it. Most rippers name a file by
// its tags, "Artist - Song.mp3": such a name is not kept at all (at a
// million distinct titles its bytes were some forty-five a file), only the
// form it has, and it is made of the file's texts where it is needed.
// Other names are kept, one after another, in their owner's names, each
// with the byte pairs of its folded text (byte_pair_signature.h) in front:
// the search reads those first, and the name itself beside them.
//
// A name takes a form only when it folds as its pieces do, one after
// another (it nearly always does; an artist in one code page and a song in
// another would not): the search then tells from the texts' folded words
// alone whether such a name holds a word (HoldsBeyondTexts).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

struct DerivedNameForm {
    std::string_view suffix;        // after the artist, kBetween and the song
    std::string_view foldedSuffix;  // as the search folds it
};
// Between the artist and the song.
inline constexpr std::string_view kBetween = " - ";
inline constexpr std::array<DerivedNameForm, 2> kDerivedNameForms = {{{".mp3", ".mp3"}, {".MP3", ".mp3"}}};

// A name as its pieces, one after another: the kept bytes, or a form's
// artist, kBetween, song and suffix. The pieces are good while the texts
// they come from are.
class FileName {
public:
    explicit FileName(std::string_view kept) : pieces_{kept}, count_(1) {}
    FileName(std::string_view artist, std::string_view song, std::string_view suffix)
        : pieces_{artist, kBetween, song, suffix}, count_(4) {}

    size_t size() const {
        size_t n = 0;
        for (size_t i = 0; i < count_; ++i) n += pieces_[i].size();
        return n;
    }
    bool operator==(std::string_view bytes) const {
        if (bytes.size() != size()) return false;
        for (size_t i = 0; i < count_; ++i) {
            if (bytes.substr(0, pieces_[i].size()) != pieces_[i]) return false;
            bytes.remove_prefix(pieces_[i].size());
        }
        return true;
    }
    // As the bytes of the names compare.
    friend bool operator<(const FileName& a, const FileName& b) { return Compare(a, b) < 0; }
    void appendTo(std::string& out) const {
        for (size_t i = 0; i < count_; ++i) out += pieces_[i];
    }
    std::string str() const {
        std::string s;
        s.reserve(size());
        appendTo(s);
        return s;
    }

private:
    static int Compare(const FileName& a, const FileName& b) {
        size_t i = 0, j = 0;  // the pieces
        std::string_view x = a.pieces_[0], y = b.pieces_[0];
        for (;;) {
            while (x.empty() && ++i < a.count_) x = a.pieces_[i];
            while (y.empty() && ++j < b.count_) y = b.pieces_[j];
            if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
            const size_t n = std::min(x.size(), y.size());
            if (const int c = std::memcmp(x.data(), y.data(), n)) return c;
            x.remove_prefix(n);
            y.remove_prefix(n);
        }
    }

    std::array<std::string_view, 4> pieces_;
    size_t count_;
};

// The form a name reads as, byte for byte, for these artist and song texts
// (an index into kDerivedNameForms), if any.
inline std::optional<size_t> DerivedForm(std::string_view name, std::string_view artist, std::string_view song) {
    for (size_t form = 0; form < kDerivedNameForms.size(); ++form)
        if (FileName(artist, song, kDerivedNameForms[form].suffix) == name) return form;
    return std::nullopt;
}

// Whether a word that neither folded text holds is in a name of the form
// (folded as its pieces are): only across a seam or in the pieces between
// the texts. A word without a space or a dot lies within one piece, since
// those end the texts' pieces in the name; one with them needs the name.
inline std::optional<bool> HoldsBeyondTexts(std::string_view word, const DerivedNameForm& form) {
    static_assert(kBetween.front() == ' ' && kBetween.back() == ' ');
    if (word.find_first_of(" .") != std::string_view::npos) return std::nullopt;
    static_assert(kDerivedNameForms[0].foldedSuffix.front() == '.' && kDerivedNameForms[1].foldedSuffix.front() == '.');
    return kBetween.find(word) != std::string_view::npos || form.foldedSuffix.find(word) != std::string_view::npos;
}

// A kept name in its owner's names: the byte pairs of its folded text
// (eight bytes), its length (seven bits a byte, the last byte's top bit
// clear), its bytes.
inline void AppendKeptName(std::string& names, std::string_view name, uint64_t pairs) {
    char bytes[8];
    std::memcpy(bytes, &pairs, 8);
    names.append(bytes, 8);
    size_t length = name.size();
    for (; length >= 0x80; length >>= 7) names += static_cast<char>(0x80 | (length & 0x7F));
    names += static_cast<char>(length);
    names += name;
}
inline size_t KeptNameBytes(std::string_view name) {
    size_t n = 8 + 1 + name.size();
    for (size_t length = name.size(); length >= 0x80; length >>= 7) ++n;
    return n;
}
struct KeptName {
    uint64_t pairs;
    std::string_view name;
    size_t bytes;  // in all, pairs and length too
};
inline KeptName KeptNameAt(std::string_view names, size_t at) {
    KeptName k;
    std::memcpy(&k.pairs, names.data() + at, 8);
    size_t p = at + 8, length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(names[p++]);
        length |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    k.name = names.substr(p, length);
    k.bytes = p + length - at;
    return k;
}
