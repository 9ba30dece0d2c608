#pragma once
// The files that the users online share, held compactly and indexed for the
// search: each distinct value once (interned), 32-bit file ids, the terms of
// the searched texts with their files (term_index.h; the terms of a text
// of several files are found once, text_terms.h), and every file in the
// order results are given (artist, song, both as the alphabet has them,
// owner, file name). How a search is answered: file_index_search.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexd/index/file_name.h"
#include "indexd/index/hot_words.h"
#include "indexd/index/id_hash_set.h"
#include "indexd/index/interned_strings.h"
#include "indexd/index/ordered_ids.h"
#include "indexd/index/shared_file.h"
#include "indexd/index/small_id_hash_set.h"
#include "indexd/index/term_index.h"
#include "indexd/index/text_terms.h"
#include "indexd/index/value_sets.h"
#include "indexd/memory/mapped_table.h"

struct SearchQuery;

// The sizes at which a search changes its way (file_index_search.cpp);
// tests make them small to try every way on a small catalogue.
struct FileSearchTuning {
    size_t commonGrams = 8192;        // words whose rarest trigram is in this many terms are common:
    size_t probeSteps = 2048;         // this many files along the order are tried before looking them up
    size_t fewFiles = 2048;           // a word with at most this many files gives them as candidates
    size_t mostTermsToCheck = 50000;  // a word of commoner trigrams is checked on files, not looked up
    size_t fewToWalk = 8192;          // a bitmap of more files is first walked to from the front
    size_t chunksToWalk = 64;         // chunks of the order walked before the candidates are put by chunks
    size_t deferFiles = 65536;        // a further word of more files is checked first,
    size_t postingsPerCheck = 256;    // as long as that costs less than marking its files would
    size_t hotFiles = 131072;         // a word with this many files is kept as a bitmap,
    size_t hotWords = 64;             // up to this many words (hot_words.h)
};

class FileIndex {
public:
    using SearchTuning = FileSearchTuning;

    // Files that are gone are dropped from the lists once there are this
    // many of them and they make up a third of all.
    explicit FileIndex(size_t compactAfter = size_t(1) << 16, SearchTuning tuning = {});
    FileIndex(const FileIndex&) = delete;
    FileIndex& operator=(const FileIndex&) = delete;

    void logIn(const std::string& user);
    void logOut(const std::string& user);
    bool online(const std::string& user) const { return users_.count(user) > 0; }
    size_t usersOnline() const { return users_.size(); }
    size_t fileCount() const { return live_; }

    // The first batch after a login replaces the list, later ones add to it
    // (a file name already listed takes the new values: a rescan sends the
    // whole list again); the number of files taken.
    size_t post(const std::string& user, std::vector<SharedFile> files, bool replace);

    // Drops the user's newest files, one at a time while `more` says so of
    // the next one (the memory a user holding much gives to others); how
    // many went.
    size_t dropNewest(const std::string& user, const std::function<bool(const SharedFile&)>& more);

    std::vector<SearchHit> search(const SearchQuery& query) const;
    std::optional<SharedFile> find(const std::string& user, std::string_view fileName) const;

    struct Sizes {
        size_t files, terms, postings, texts, values;
    };
    Sizes sizes() const;

private:
    static constexpr uint32_t kGone = UINT32_MAX;
    // The first sixteen bytes of a text's alphabetical key
    // (text/alphabetical_order.h), zeros past its end, ordered as the texts
    // are where they differ: texts that differ nearly always do within them
    // (eight were too few for names that begin alike: "the", a long word).
    // A key holds no zero byte, so one shorter than sixteen bytes lies here
    // whole, and its last byte tells: two such that are equal belong to
    // texts alike in the order. Two texts with equal longer ones are alike
    // exactly when their forms (interned_strings.h) are one; texts of two
    // forms are ordered by their whole keys.
    struct TextKey {
        uint64_t high, low;
        bool whole() const { return (low & 0xff) == 0; }
        // Whether texts of these forms, whose keys begin so, are alike in
        // the order without reading their keys.
        bool knownAlike(uint32_t formA, uint32_t formB) const { return formA == formB || whole(); }
        friend bool operator==(const TextKey&, const TextKey&) = default;
        friend bool operator<(const TextKey& a, const TextKey& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        }
    };
    static TextKey KeyOfText(const char* key);  // (to a zero byte)
    // What the order and the text search read of a file, in one cache line
    // (the table is line-aligned): placing a file reads a dozen of them.
    struct alignas(64) File {
        TextKey artistKey;              // of the artist's alphabetical key, for a quick order
        TextKey songKey;                // and of the song's
        uint32_t owner;                 // shelf slot; kGone once the file is gone
        uint32_t artistForm, songForm;  // of the texts' keys (interned_strings.h)
        uint32_t artist, song, album;   // texts_
        uint32_t name;                  // where the owner's names keep it, or kFirstForm + its form (file_name.h)
    };
    static_assert(sizeof(File) == 64);
    // A name of a form is not kept (file_name.h): its record says which
    // form. (The names a shelf keeps are far fewer bytes than this.)
    static constexpr uint32_t kFirstForm = UINT32_MAX - 15;
    static_assert(kDerivedNameForms.size() <= 16);
    static bool IsFormed(const File& f) { return f.name >= kFirstForm; }
    static const DerivedNameForm& FormOf(const File& f) { return kDerivedNameForms[f.name - kFirstForm]; }
    // And the rest of its values, beside it by id: its size, and the set
    // of the values it shares with many (value_sets.h), both of values_.
    struct FileValues {
        uint32_t size, set;
    };
    static_assert(kMaxFilesPerUser <= SmallIdHashSet::kIds, "a shelf's names are found by its indexes");
    struct Shelf {
        std::string user;
        std::vector<uint32_t> files;  // ids
        std::string names;            // the file names that are kept, one after another (file_name.h)
        size_t garbage = 0;           // bytes of names no longer used
        SmallIdHashSet byName;        // indexes into files
    };
    struct Plan;
    struct OrderBefore {
        const FileIndex* index;
        bool operator()(uint32_t a, uint32_t b) const { return index->before(a, b); }
    };
    // What a chunk of the order keeps of its last file: enough to place
    // most files without reading its record (ordered_ids.h).
    struct OrderKey {
        TextKey artistKey, songKey;
        uint64_t ownerKey;
        uint32_t artistForm, songForm;
        friend int KeyOrder(const OrderKey& a, const OrderKey& b) {
            auto by = [](const auto& x, const auto& y) { return x < y ? -1 : 1; };
            if (a.artistKey != b.artistKey) return by(a.artistKey, b.artistKey);
            if (!a.artistKey.knownAlike(a.artistForm, b.artistForm)) return 0;
            if (a.songKey != b.songKey) return by(a.songKey, b.songKey);
            if (!a.songKey.knownAlike(a.songForm, b.songForm)) return 0;
            if (a.ownerKey != b.ownerKey) return by(a.ownerKey, b.ownerKey);
            return 0;
        }
    };
    struct OrderKeyOf {
        const FileIndex* index;
        OrderKey operator()(uint32_t id) const {
            const File& f = index->files_[id];
            return {f.artistKey, f.songKey, index->userKeys_[f.owner], f.artistForm, f.songForm};
        }
    };
    struct OrderTouch {
        const FileIndex* index;
        void operator()(uint32_t id) const { __builtin_prefetch(&index->files_[id]); }
    };
    class Checker;

    FileName name(const File& f) const {
        if (IsFormed(f)) return FileName(texts_[f.artist].raw, texts_[f.song].raw, FormOf(f).suffix);
        return FileName(kept(f).name);
    }
    // A file's kept name (not of a form).
    KeptName kept(const File& f) const { return KeptNameAt(shelves_[f.owner]->names, f.name); }
    // Whether file a comes before file b in the order: mostly told by the
    // keys, here where every placing and sorting step can have it at once.
    bool before(uint32_t a, uint32_t b) const {
        const File& x = files_[a];
        const File& y = files_[b];
        if (x.artistKey != y.artistKey) return x.artistKey < y.artistKey;
        if (x.artistKey.knownAlike(x.artistForm, y.artistForm) && x.songKey != y.songKey) return x.songKey < y.songKey;
        return beforeAlike(x, y);
    }
    // The same for two files whose artists' keys are equal.
    bool beforeAlike(const File& x, const File& y) const;
    std::vector<uint32_t> filesWith(const std::vector<uint32_t>& terms) const;
    std::vector<uint64_t> bitmapOf(const std::vector<uint32_t>& terms) const;
    SharedFile materialize(uint32_t id) const;
    // Takes a file whose values' hashes (kHashed: artist, song, album, host,
    // year, quality, size, comment, file name) are at hand, and the ids of
    // those held as numbers (kValues, where IsNumber); `previous` is the
    // file taken just before it in the batch (the last record), if any.
    uint32_t add(uint32_t slot, const SharedFile& file, const uint64_t* hashes, const uint32_t* numbers,
                 const SharedFile* previous);
    // The form of a file's name (file_name.h), if it has one: read as its
    // texts and folded as their folded texts; f's texts are taken.
    std::optional<size_t> formOf(const File& f, const SharedFile& file, std::string_view foldedName) const;
    void remove(uint32_t id, bool placed = true);
    // The terms of the files taken in a batch, from unplacedFrom_ on.
    void addTerms();
    void dropFiles(Shelf& shelf);
    void reserveRoom(Shelf& shelf, const std::vector<SharedFile>& files);
    void packNames(Shelf& shelf);
    void compactIfWasteful();

    MappedTable<File> files_;
    MappedTable<FileValues> fileValues_;
    std::vector<std::unique_ptr<Shelf>> shelves_;
    std::vector<uint64_t> userKeys_;  // the first bytes of each shelf's user, for a quick order
    std::vector<uint32_t> freeSlots_;
    std::map<std::string, uint32_t> users_;
    InternedStrings texts_{true}, values_{false};
    ValueSets valueSets_;  // of values_
    TermIndex terms_;
    TextTerms textTerms_;  // of texts_
    OrderedIds<OrderBefore, OrderKeyOf, OrderTouch> order_;
    uint32_t unplacedFrom_ = UINT32_MAX;  // files from this id on are not in order_ yet
    size_t live_ = 0, gone_ = 0;
    size_t compactAfter_;
    SearchTuning tuning_;
    mutable HotWords hot_;

    // The scratch of taking a batch, kept so that its room is reused.
    static constexpr size_t kHashed = 9, kValues = 8;  // the values: all but the name
    static constexpr size_t kAhead = 2;                // files between the steps of asking for values ahead
    static constexpr size_t kAppendAhead = 8;          // records asked for ahead of those appended
    struct Intake {
        std::vector<uint64_t> hashes;  // kHashed a file
        std::vector<uint32_t> likely;  // kValues a file: the entries asked of the cache, or the numbers held
        std::string foldedNames;       // of the files added, one after another
        std::vector<size_t> nameEnds;  // where each ends
        std::vector<TermIndex::FileTerms> files;
        std::vector<uint32_t> known;  // the terms of their texts
        std::vector<uint32_t> found;  // of one text, found now
        std::string foldedText;       // of that text
    };
    Intake intake_;
};
