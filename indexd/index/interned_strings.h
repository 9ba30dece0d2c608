#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps the byte pairs of its folded text
// (byte_pair_signature.h) and, in nine bits, its folded first character
// (nearly all are below U+01FF; the others are found from the text when a
// search by first letters asks); the folded text itself is made when asked
// for (kept, at millions of distinct titles it was some forty bytes a file,
// while a search folds only the texts of the files it checks that may hold
// its words, once each). Once asked for (artists and songs, not
// albums), it keeps its alphabetical key (text/alphabetical_order.h) and
// its form, by which the order knows two values alike without reading
// their keys: the first value alike that was ordered and is still held,
// found in a table of the forms by their keys, which its values then keep
// held (or its own id, where none is). So two values ordered have one form
// exactly when they are alike: the texts typed in capitals, in small
// letters or in another code page share one. (Forms found only as a value's
// title left the order reading both keys of alike texts typed before their
// title came, some thousand times in a batch of a thousand usual files; the
// table is some twenty bytes a file at a million distinct titles.) A
// number value keeps what it reads as.
//
// The texts lie one after another in blocks of their own (no allocation of
// each), packed again once half their bytes are those of values no longer
// used; a value's key lies right after its text (and its twin's id, if it
// has one: the form of another value), so that an entry names all by one
// 32-bit place in those blocks and is 20 bytes (at millions of distinct
// titles each byte of it is two a file). An artist's or a song's text is
// ordered as soon as it is taken, its key then following it in the block.
//
// A value that is not searched and reads as a plain number below 2^31 - 1,
// written as the number is written (no leading zero), is not stored at all:
// its id is the number with the top bit set. File sizes, bit rates and years
// nearly always are; sizes are nearly all different, and each would cost a
// probe, an entry and a text of its own.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/index/ask_cache.h"
#include "indexd/index/id_hash_set.h"
#include "indexd/memory/mapped_table.h"

class InternedStrings {
public:
    // A stored value as read (its texts are good until a value is let go:
    // the blocks may be packed then).
    struct Entry {
        std::string_view raw;
        uint64_t number;
        uint32_t refs;
    };
    static constexpr uint64_t kNoNumber = UINT64_MAX;
    static constexpr uint32_t kNumberId = uint32_t(1) << 31;
    static bool IsNumber(uint32_t id) { return (id & kNumberId) && id != IdHashSet::kNone; }  // (no number is kNone)
    // The id of a value held as its number (above), if it is one.
    static std::optional<uint32_t> NumberId(std::string_view raw);

    explicit InternedStrings(bool searchable) : searchable_(searchable) {}

    // The id of the value, stored now if it is new; each call takes a reference.
    uint32_t acquire(std::string_view raw);
    // The same with the value's hash (HashBytes) at hand.
    uint32_t acquire(std::string_view raw, uint64_t hash);
    // One more reference to a value held.
    uint32_t again(uint32_t id) {
        if (!IsNumber(id)) ++stored_[id].refs;
        return id;
    }

    // A caller taking many values asks the cache for each one in three
    // steps, a few values apart: the hash slot where its probe begins, then
    // the entry the slot likely names, then that entry's text (and its key,
    // when it has one); taking the value then finds all of it at hand.
    void prefetchSlot(uint64_t hash) const { index_.prefetch(hash); }
    // (prefetchEntry gives the entry it asked for, which prefetchText takes.)
    uint32_t prefetchEntry(uint64_t hash) const {
        const uint32_t id = index_.likely(hash);
        if (id != IdHashSet::kNone) askForEntry(id);
        return id;
    }
    void prefetchText(uint32_t likely) const {
        if (likely == IdHashSet::kNone) return;
        const Stored& e = stored_[likely];
        AskCache(raw(e).data());
        if (e.hasKey) AskCache(BytesAt(blocks_, KeyAt(e)));
    }
    // Asks the cache for a stored value's entry (which may lie across two lines).
    void askForEntry(uint32_t id) const {
        const char* entry = reinterpret_cast<const char*>(&stored_[id]);
        AskCache(entry);
        AskCache(entry + sizeof(Stored) - 1);
    }
    // Lets a reference go; each value no longer held is told to gone(id):
    // the value, and the form it held a reference to.
    template <class Gone>
    void release(uint32_t id, Gone&& gone) {
        for (uint32_t next = id; next != IdHashSet::kNone;) {
            const uint32_t at = next;
            if (!letGo(at, next)) return;
            gone(at);
        }
    }
    void release(uint32_t id) {
        release(id, [](uint32_t) {});
    }

    // A searchable value's place in the alphabetical order, found the first
    // time it is asked for: values of one form have one key (values of two
    // forms may too: then their keys tell).
    struct Order {
        const char* key;  // to a zero byte (its first bytes are read most: no length is taken)
        uint32_t form;
    };
    Order ordered(uint32_t id);
    // The key of a value ordered before (to its zero byte: two are compared by strcmp).
    const char* key(uint32_t id) const { return BytesAt(blocks_, KeyAt(stored_[id])); }

    // A stored value (not one held as its number).
    Entry operator[](uint32_t id) const {
        const Stored& e = stored_[id];
        return {raw(e), searchable_ ? kNoNumber : Wide(e), e.refs};
    }
    // A searchable value's folded first character (text/search_fold.h).
    char32_t firstChar(uint32_t id) const {
        const Stored& e = stored_[id];
        return e.first != kFarFirst ? static_cast<char32_t>(e.first) : farFirstChar(e);
    }
    // A searchable value's folded text: the text itself when folding
    // changes nothing, else folded into `room`.
    std::string_view folded(uint32_t id, std::string& room) const;
    // The byte pairs of a searchable value's folded text (byte_pair_signature.h).
    uint64_t pairs(uint32_t id) const { return Wide(stored_[id]); }
    // Any value's text, and what it reads as.
    std::string text(uint32_t id) const {
        return IsNumber(id) ? std::to_string(id & ~kNumberId) : std::string(raw(stored_[id]));
    }
    uint64_t number(uint32_t id) const {
        return IsNumber(id) ? id & ~kNumberId : searchable_ ? kNoNumber : Wide(stored_[id]);
    }
    size_t distinct() const { return index_.size(); }

private:
    // An entry: its texts by their place in the blocks (kept); a value
    // that is not searched keeps what it reads as where a searched one
    // keeps the byte pairs of its folded text, in two halves (no entry
    // aligned to eight bytes). (Three to 60 bytes, so one in four lies
    // across two cache lines, both of which the batch asks for: entries of
    // 24 and of 32 bytes, two to a line, took it as long.)
    struct Stored {
        uint32_t rawAt;
        uint32_t rawLength : 20;     // (no line of a session or a link to a server is as long)
        uint32_t foldsToItself : 1;  // searchable values: folding changes nothing
        uint32_t hasKey : 1;         // ordered: the alphabetical key and a zero byte follow the text
        uint32_t hasTwin : 1;        // its form is another value's, whose id lies between the text and the key
        uint32_t first : 9;          // searchable values: the folded first character, or kFarFirst
        uint32_t refs;               // (a form's: also one for each value of it that it is not)
        uint32_t low, high;          // the byte pairs (searchable values) or the number (the others)
    };
    static_assert(sizeof(Stored) == 20);
    static constexpr uint32_t kFarFirst = (1u << 9) - 1;  // a first character at or past this
    static uint64_t Wide(const Stored& e) { return uint64_t{e.high} << 32 | e.low; }
    static void SetWide(Stored& e, uint64_t value) {
        e.low = static_cast<uint32_t>(value);
        e.high = static_cast<uint32_t>(value >> 32);
    }
    static uint32_t KeyAt(const Stored& e) {
        return e.rawAt + e.rawLength + (e.hasTwin ? uint32_t{sizeof(uint32_t)} : 0);
    }
    // Where a text is kept: the block (from the 18th bit on) and the place in it.
    static constexpr unsigned kBlockBits = 18;
    // (An empty text is kept nowhere.)
    static char* BytesAt(const std::vector<std::unique_ptr<char[]>>& blocks, uint32_t at) {
        return blocks[at >> kBlockBits].get() + (at & ((1u << kBlockBits) - 1));
    }
    static std::string_view TextAt(const std::vector<std::unique_ptr<char[]>>& blocks, uint32_t at, uint32_t length) {
        return length ? std::string_view(BytesAt(blocks, at), length) : std::string_view();
    }
    std::string_view raw(const Stored& e) const { return TextAt(blocks_, e.rawAt, e.rawLength); }
    std::string_view key(const Stored& e) const { return BytesAt(blocks_, KeyAt(e)); }  // (to the zero byte)
    uint32_t formOf(const Stored& e, uint32_t id) const {
        if (!e.hasTwin) return id;
        uint32_t twin;
        std::memcpy(&twin, BytesAt(blocks_, e.rawAt + e.rawLength), sizeof twin);
        return twin;
    }
    char32_t farFirstChar(const Stored& e) const;
    // Gives a value its key, and its form.
    void order(uint32_t id);
    // Takes a reference away; whether that was the last (the form it held then in next, else kNone).
    bool letGo(uint32_t id, uint32_t& next);
    // Keeps the bytes; where they are kept.
    static bool OwnBlock(size_t bytes);  // whether they have a block of their own
    uint32_t keep(std::string_view bytes);
    void packIfWasteful();

    bool searchable_;
    MappedTable<Stored> stored_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
    IdHashSet forms_;  // the values ordered that are forms, by their keys
    std::string keyScratch_, joinScratch_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t at_ = 0;  // the free bytes of the last block
    size_t left_ = 0;
    size_t kept_ = 0, garbage_ = 0;  // bytes of texts, and of those no longer used
};
