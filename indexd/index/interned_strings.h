#pragma once
// The values of the shared files, each distinct one stored once and counted:
// many users share the same artists, albums, songs, years and hosts. A
// searchable value also keeps its folded first character (text/search_fold.h)
// and the byte pairs of its folded text (byte_pair_signature.h); the folded
// text itself is made when asked for (kept, at millions of distinct titles
// it was some forty bytes a file, while a search folds only the texts of the
// files it checks that may hold its words, once each), and, once asked for (artists and songs, not
// albums), its alphabetical key (text/alphabetical_order.h) and its form:
// the values of one key have one form, and those of keys shorter than
// kShortKey bytes share one, since their order tells them apart by those
// bytes alone (a form is a slot and a hash slot: at millions of distinct
// titles tens of bytes a file). A number value keeps what it reads
// as. The texts lie one after another in blocks of their own (no allocation
// of each), packed again once
// half their bytes are those of values no longer used. An entry names its
// texts by 32-bit places in those blocks, so that it is 32 bytes: two to a
// cache line, and never across two.
//
// A value that is not searched and reads as a plain number below 2^31 - 1,
// written as the number is written (no leading zero), is not stored at all:
// its id is the number with the top bit set. File sizes, bit rates and years
// nearly always are; sizes are nearly all different, and each would cost a
// probe, an entry and a text of its own.

#include <cstdint>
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
        char32_t first;  // folded first character, searchable values only
        uint32_t form;   // searchable values only, once ordered; else kNoForm
    };
    static constexpr uint32_t kNoForm = UINT32_MAX;
    // The form of every key shorter than this.
    static constexpr size_t kShortKey = 16;
    static constexpr uint32_t kShortKeyForm = UINT32_MAX - 1;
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
        if (id != IdHashSet::kNone) AskCache(&stored_[id]);
        return id;
    }
    void prefetchText(uint32_t likely) const {
        if (likely == IdHashSet::kNone) return;
        const Stored& e = stored_[likely];
        AskCache(raw(e).data());
        if (searchable_ && e.form != kNoForm) AskCache(BytesAt(blocks_, e.keyAt));
    }
    void release(uint32_t id);

    // A searchable value's place in the alphabetical order: its key and its
    // form, found the first time they are asked for.
    struct Order {
        const char* key;  // to a zero byte (its first bytes are read most: no length is taken)
        uint32_t form;
    };
    Order ordered(uint32_t id);
    // The key of a value ordered before.
    std::string_view key(uint32_t id) const { return key(stored_[id]); }

    // A stored value (not one held as its number).
    Entry operator[](uint32_t id) const {
        const Stored& e = stored_[id];
        return {raw(e), searchable_ ? kNoNumber : e.number, e.refs, searchable_ ? static_cast<char32_t>(e.first) : 0,
                searchable_ ? e.form : 0};
    }
    // A searchable value's folded text: the text itself when folding
    // changes nothing, else folded into `room`.
    std::string_view folded(uint32_t id, std::string& room) const;
    // The byte pairs of a searchable value's folded text (byte_pair_signature.h).
    uint64_t pairs(uint32_t id) const { return stored_[id].pairs; }
    // Any value's text, and what it reads as.
    std::string text(uint32_t id) const {
        return IsNumber(id) ? std::to_string(id & ~kNumberId) : std::string(raw(stored_[id]));
    }
    uint64_t number(uint32_t id) const {
        return IsNumber(id) ? id & ~kNumberId : searchable_ ? kNoNumber : stored_[id].number;
    }
    size_t distinct() const { return index_.size(); }
    // Every id of a stored value is below this.
    size_t idBound() const { return stored_.size(); }

private:
    // An entry: its texts by their places in the blocks (kept); a value
    // that is not searched keeps what it reads as where a searched one
    // keeps whether folding changes its text.
    struct alignas(32) Stored {
        uint32_t rawAt, rawLength, refs;
        uint32_t form;  // searchable values only, once ordered
        union {
            uint64_t pairs;   // searchable values: of the folded text
            uint64_t number;  // the others
        };
        uint32_t first : 31;         // searchable values only
        uint32_t foldsToItself : 1;  // searchable values: folding changes nothing
        uint32_t keyAt;              // the alphabetical key and a zero byte after it, once ordered
    };
    static_assert(sizeof(Stored) == 32);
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
    std::string_view key(const Stored& e) const { return BytesAt(blocks_, e.keyAt); }  // (to the zero byte)
    // Keeps the bytes; where they are kept.
    uint32_t keep(std::string_view bytes);
    void packIfWasteful();
    // The form of a value just given its key (taking a reference to it), and letting it go.
    uint32_t acquireForm(uint32_t id);
    void releaseForm(uint32_t id);

    bool searchable_;
    MappedTable<Stored> stored_;
    std::vector<uint32_t> free_;
    IdHashSet index_;
    struct Form {
        uint32_t refs;
        uint32_t finder;  // the value through which new ones find it; kNone once that went
    };
    std::vector<Form> forms_;
    std::vector<uint32_t> freeForms_;
    IdHashSet formIndex_;  // by the key's hash: the forms' finders
    std::string keyScratch_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    uint32_t at_ = 0;  // the free bytes of the last block
    size_t left_ = 0;
    size_t kept_ = 0, garbage_ = 0;  // bytes of texts, and of those no longer used
};
