#include "indexd/index/file_index.h"

#include <algorithm>
#include <cstring>

#include "indexd/index/byte_pair_signature.h"
#include "text/search_fold.h"

namespace {

// Eight bytes of a text from `from` on (zeros past its end), as a number
// that orders as they do.
uint64_t BytesKey(std::string_view text, size_t from) {
    uint64_t key = 0;
    for (size_t i = from; i < from + 8; ++i)
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    return key;
}

}  // namespace

FileIndex::FileIndex(size_t compactAfter, SearchTuning tuning)
    : order_(OrderBefore{this}, OrderKeyOf{this}, OrderTouch{this}),
      compactAfter_(compactAfter),
      tuning_(tuning),
      hot_(tuning.hotWords) {}

FileIndex::TextKey FileIndex::KeyOfText(const char* key) {
    // Only as far as the first sixteen bytes: the key's length is not needed.
    size_t length = 0;
    while (length < 16 && key[length]) ++length;
    const std::string_view first(key, length);
    return {BytesKey(first, 0), BytesKey(first, 8)};
}

bool FileIndex::beforeAlike(const File& x, const File& y) const {
    if (!x.artistKey.knownAlike(x.artistForm, y.artistForm))
        if (int c = std::strcmp(texts_.key(x.artist), texts_.key(y.artist))) return c < 0;
    if (x.songKey != y.songKey) return x.songKey < y.songKey;
    if (!x.songKey.knownAlike(x.songForm, y.songForm))
        if (int c = std::strcmp(texts_.key(x.song), texts_.key(y.song))) return c < 0;
    if (x.owner != y.owner) {
        if (userKeys_[x.owner] != userKeys_[y.owner]) return userKeys_[x.owner] < userKeys_[y.owner];
        return shelves_[x.owner]->user < shelves_[y.owner]->user;
    }
    return name(x) < name(y);
}

void FileIndex::logIn(const std::string& user) {
    if (users_.count(user)) return;
    uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<uint32_t>(shelves_.size());
        shelves_.emplace_back();
        userKeys_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    shelves_[slot] = std::make_unique<Shelf>();
    shelves_[slot]->user = user;
    userKeys_[slot] = BytesKey(user, 0);
    users_.emplace(user, slot);
}

void FileIndex::logOut(const std::string& user) {
    auto it = users_.find(user);
    if (it == users_.end()) return;
    dropFiles(*shelves_[it->second]);
    shelves_[it->second].reset();
    freeSlots_.push_back(it->second);
    users_.erase(it);
    compactIfWasteful();
}

uint32_t FileIndex::add(uint32_t slot, const SharedFile& file, const uint64_t* hashes, const uint32_t* numbers,
                        const SharedFile* previous) {
    Shelf& shelf = *shelves_[slot];
    const auto id = static_cast<uint32_t>(files_.size());
    // A value the same as the file's before (the host always; in a folder's
    // files the artist, album and year) is taken again by its id, unprobed,
    // and so is a set of values the same as its.
    const bool followsIt = previous && files_[id - 1].owner != kGone;
    const File* before = followsIt ? &files_[id - 1] : nullptr;
    const FileValues* valuesBefore = followsIt ? &fileValues_[id - 1] : nullptr;
    const ValueSets::Set* setBefore = followsIt ? &valueSets_[valuesBefore->set] : nullptr;
    auto take = [&](InternedStrings& strings, size_t k, std::string SharedFile::*field, const auto* record, auto held) {
        if (InternedStrings::IsNumber(numbers[k])) return numbers[k];
        const std::string& value = file.*field;
        return record && previous->*field == value ? strings.again(record->*held) : strings.acquire(value, hashes[k]);
    };
    files_.prefetchAppend(kAppendAhead);
    fileValues_.prefetchAppend(kAppendAhead);
    File f;
    f.owner = slot;
    // Each ordered as it is taken, so that a new one's key follows its text (interned_strings.h).
    f.artist = take(texts_, 0, &SharedFile::artist, before, &File::artist);
    const InternedStrings::Order artist = texts_.ordered(f.artist);
    f.song = take(texts_, 1, &SharedFile::song, before, &File::song);
    const InternedStrings::Order song = texts_.ordered(f.song);
    f.album = take(texts_, 2, &SharedFile::album, before, &File::album);
    ValueSets::Set set;
    set.host = take(values_, 3, &SharedFile::host, setBefore, &ValueSets::Set::host);
    set.year = take(values_, 4, &SharedFile::year, setBefore, &ValueSets::Set::year);
    set.quality = take(values_, 5, &SharedFile::quality, setBefore, &ValueSets::Set::quality);
    set.comment = take(values_, 7, &SharedFile::comment, setBefore, &ValueSets::Set::comment);
    FileValues v;
    v.size = take(values_, 6, &SharedFile::size, valuesBefore, &FileValues::size);
    v.set = setBefore && *setBefore == set ? valueSets_.again(valuesBefore->set) : valueSets_.acquire(set);
    f.artistKey = KeyOfText(artist.key);
    f.songKey = KeyOfText(song.key);
    f.artistForm = artist.form;
    f.songForm = song.form;
    thread_local std::string foldedName;
    FoldForSearchInto(file.file, foldedName);
    if (const auto form = formOf(f, file, foldedName)) {
        f.name = kFirstForm + static_cast<uint32_t>(*form);
    } else {
        f.name = static_cast<uint32_t>(shelf.names.size());
        AppendKeptName(shelf.names, file.file, BytePairSignature(foldedName));
    }
    files_.push_back(f);
    fileValues_.push_back(v);
    intake_.foldedNames += foldedName;
    intake_.nameEnds.push_back(intake_.foldedNames.size());
    ++live_;
    return id;
}

std::optional<size_t> FileIndex::formOf(const File& f, const SharedFile& file, std::string_view foldedName) const {
    const std::optional<size_t> form = DerivedForm(file.file, file.artist, file.song);
    if (!form) return std::nullopt;
    thread_local std::string artistRoom, songRoom;
    const FileName folded(texts_.folded(f.artist, artistRoom), texts_.folded(f.song, songRoom),
                          kDerivedNameForms[*form].foldedSuffix);
    if (!(folded == foldedName)) return std::nullopt;
    return form;
}

void FileIndex::remove(uint32_t id, bool placed) {
    if (placed && id < unplacedFrom_) order_.erase(id);
    File& f = files_[id];
    for (uint32_t t : {f.artist, f.song, f.album}) texts_.release(t, [&](uint32_t gone) { textTerms_.forget(gone); });
    const FileValues held = fileValues_[id];
    const ValueSets::Set set = valueSets_[held.set];
    for (uint32_t v : {set.host, set.year, set.quality, set.comment, held.size}) values_.release(v);
    valueSets_.release(held.set);
    if (!IsFormed(f)) shelves_[f.owner]->garbage += kept(f).bytes;
    f.owner = kGone;
    --live_;
    ++gone_;
}

void FileIndex::dropFiles(Shelf& shelf) {
    // Out of the order first, while every record still reads as it did when placed.
    std::vector<uint32_t> placed;
    for (uint32_t id : shelf.files)
        if (id < unplacedFrom_) placed.push_back(id);
    order_.erase(placed);
    for (uint32_t id : shelf.files) remove(id, false);
    shelf.files.clear();
    shelf.files.shrink_to_fit();
    shelf.byName.clear();
    std::string().swap(shelf.names);
    shelf.garbage = 0;
}

void FileIndex::packNames(Shelf& shelf) {
    if (shelf.garbage < 4096 || shelf.garbage * 2 < shelf.names.size()) return;
    std::string packed;
    packed.reserve(shelf.names.size() - shelf.garbage);
    for (uint32_t id : shelf.files) {
        File& f = files_[id];
        if (IsFormed(f)) continue;
        const size_t at = f.name;
        f.name = static_cast<uint32_t>(packed.size());
        packed.append(shelf.names, at, KeptNameAt(shelf.names, at).bytes);
    }
    shelf.names.swap(packed);
    shelf.garbage = 0;
}

void FileIndex::reserveRoom(Shelf& shelf, const std::vector<SharedFile>& files) {
    // Room for the batch, and a quarter more for batches to come: a list
    // doubled as it grows would keep up to half its room unused, at a
    // million files tens of megabytes.
    // (A name that reads as a form is not kept; one that does not fold as
    // its pieces may be, but that is rare: room for it then comes as it grows.)
    size_t nameBytes = shelf.names.size();
    for (const SharedFile& f : files)
        if (!DerivedForm(f.file, f.artist, f.song)) nameBytes += KeptNameBytes(f.file);
    if (nameBytes > shelf.names.capacity()) {
        std::string room;  // (a string asked for more room doubles; a new one is cut to size)
        room.reserve(std::max(nameBytes, shelf.names.size() + shelf.names.size() / 4));
        room = shelf.names;
        shelf.names.swap(room);
    }
    const size_t ids = std::min(shelf.files.size() + files.size(), kMaxFilesPerUser);
    if (ids > shelf.files.capacity()) shelf.files.reserve(std::max(ids, shelf.files.size() + shelf.files.size() / 4));
}

size_t FileIndex::post(const std::string& user, std::vector<SharedFile> files, bool replace) {
    auto it = users_.find(user);
    if (it == users_.end()) return 0;
    const uint32_t slot = it->second;
    Shelf& shelf = *shelves_[slot];
    if (replace) dropFiles(shelf);
    // The new files are placed in the order together, once all are here.
    unplacedFrom_ = static_cast<uint32_t>(files_.size());
    // Every value of the batch is hashed first, so that while one file is
    // taken, the values of those a few files on are already asked of the
    // cache: their hash slots, then their entries, then their texts.
    // Values held as their numbers are neither hashed nor asked for.
    intake_.hashes.resize(files.size() * kHashed);
    intake_.likely.assign(files.size() * kValues, IdHashSet::kNone);  // the first few are never asked ahead
    for (size_t i = 0; i < files.size(); ++i) {
        const SharedFile& f = files[i];
        uint64_t* h = &intake_.hashes[i * kHashed];
        uint32_t* likely = &intake_.likely[i * kValues];
        size_t k = 0;
        for (const std::string* v :
             {&f.artist, &f.song, &f.album, &f.host, &f.year, &f.quality, &f.size, &f.comment, &f.file}) {
            const auto number = k >= 3 && k < kValues ? InternedStrings::NumberId(*v) : std::nullopt;
            if (number) likely[k] = *number;
            h[k++] = number ? 0 : HashBytes(*v);
        }
    }
    auto ask = [&](size_t i, auto&& step) {
        if (i >= files.size()) return;
        const uint64_t* h = &intake_.hashes[i * kHashed];
        uint32_t* likely = &intake_.likely[i * kValues];
        for (size_t k = 0; k < kValues; ++k)
            if (!InternedStrings::IsNumber(likely[k])) step(k < 3 ? texts_ : values_, h[k], likely[k]);
    };
    // And the set of values a file likely has, once its values' entries are
    // asked for: where its probe begins, then the set. (The hashes of the
    // files up to kAhead on, by file; 0: none to ask for.)
    uint64_t setHashes[kAhead + 1] = {};
    auto askSet = [&](size_t i) {
        uint64_t& hash = setHashes[i % (kAhead + 1)];
        hash = 0;
        if (i >= files.size()) return;
        const uint32_t* likely = &intake_.likely[i * kValues];
        const ValueSets::Set set{likely[3], likely[4], likely[5], likely[7]};
        for (uint32_t v : {set.host, set.year, set.quality, set.comment})
            if (v == IdHashSet::kNone) return;  // a value not held yet: so is the set
        hash = ValueSets::HashOf(set);
        valueSets_.prefetchSlot(hash);
    };
    intake_.foldedNames.clear();
    intake_.nameEnds.assign(1, 0);
    shelf.byName.reserve(std::min(shelf.files.size() + files.size(), kMaxFilesPerUser));
    reserveRoom(shelf, files);
    size_t taken = 0;
    const SharedFile* previous = nullptr;  // the file taken last
    for (size_t i = 0; i < files.size(); ++i) {
        ask(i + 3 * kAhead, [](const InternedStrings& s, uint64_t h, uint32_t&) { s.prefetchSlot(h); });
        ask(i + 2 * kAhead, [](const InternedStrings& s, uint64_t h, uint32_t& e) { e = s.prefetchEntry(h); });
        ask(i + kAhead, [](const InternedStrings& s, uint64_t, uint32_t& e) { s.prefetchText(e); });
        askSet(i + kAhead);
        if (const uint64_t next = setHashes[(i + 1) % (kAhead + 1)]) valueSets_.prefetchSet(next);
        const SharedFile& file = files[i];
        const uint64_t* hashes = &intake_.hashes[i * kHashed];
        const uint32_t* numbers = &intake_.likely[i * kValues];
        const uint64_t hash = hashes[8];
        const uint32_t known =
            shelf.byName.find(hash, [&](uint32_t index) { return name(files_[shelf.files[index]]) == file.file; });
        if (known != SmallIdHashSet::kNone) {
            remove(shelf.files[known]);
            shelf.files[known] = add(slot, file, hashes, numbers, previous);
        } else {
            if (shelf.files.size() >= kMaxFilesPerUser) continue;
            shelf.files.push_back(add(slot, file, hashes, numbers, previous));
            shelf.byName.insert(hash, static_cast<uint32_t>(shelf.files.size() - 1));
        }
        previous = &file;
        ++taken;
    }
    addTerms();
    std::vector<uint32_t> added;
    for (uint32_t id = unplacedFrom_; id < files_.size(); ++id)
        if (files_[id].owner != kGone) added.push_back(id);
    order_.insert(std::move(added));
    unplacedFrom_ = UINT32_MAX;
    packNames(shelf);
    compactIfWasteful();
    return taken;
}

size_t FileIndex::dropNewest(const std::string& user, const std::function<bool(const SharedFile&)>& more) {
    auto it = users_.find(user);
    if (it == users_.end()) return 0;
    Shelf& shelf = *shelves_[it->second];
    std::vector<uint32_t> dropped;
    while (dropped.size() < shelf.files.size()) {
        const uint32_t id = shelf.files[shelf.files.size() - 1 - dropped.size()];
        if (!more(materialize(id))) break;
        dropped.push_back(id);
    }
    if (dropped.empty()) return 0;
    // Out of the order first, while every record still reads as it did when placed.
    order_.erase(dropped);
    for (uint32_t id : dropped) {
        const size_t index = shelf.files.size() - 1;
        shelf.byName.erase(HashBytes(name(files_[id]).str()), static_cast<uint32_t>(index));
        remove(id, false);
        shelf.files.pop_back();
    }
    packNames(shelf);
    compactIfWasteful();
    return dropped.size();
}

void FileIndex::addTerms() {
    // The terms of the new files, all together (a file taken twice in the
    // batch is gone the first time: its terms are not needed). The terms
    // of a text of several files are found once; those of the files a few
    // on are asked of the cache in two steps, where they are and then the
    // terms.
    constexpr size_t kAhead = 8;
    intake_.files.clear();
    intake_.known.clear();
    const auto end = static_cast<uint32_t>(files_.size());
    auto ask = [&](uint32_t id, auto&& step) {
        if (id >= end) return;
        const File& f = files_[id];
        for (uint32_t text : {f.artist, f.song, f.album}) step(text);
    };
    for (uint32_t id = unplacedFrom_; id < end; ++id) {
        ask(id + 2 * kAhead, [&](uint32_t text) { textTerms_.prefetchWhere(text); });
        ask(id + kAhead, [&](uint32_t text) { textTerms_.prefetchTerms(text); });
        const File& f = files_[id];
        if (f.owner == kGone) continue;
        const auto from = static_cast<uint32_t>(intake_.known.size());
        for (uint32_t text : {f.artist, f.song, f.album}) {
            uint32_t count = 0;
            if (const uint32_t* terms = textTerms_.find(text, count)) {
                intake_.known.insert(intake_.known.end(), terms, terms + count);
                continue;
            }
            intake_.found.clear();
            terms_.termsOf(texts_.folded(text, intake_.foldedText), intake_.found);
            // (A text of one file would not be asked for again.)
            if (texts_[text].refs > 1) textTerms_.note(text, intake_.found);
            intake_.known.insert(intake_.known.end(), intake_.found.begin(), intake_.found.end());
        }
        const size_t n = id - unplacedFrom_;
        const std::string_view foldedName =
            std::string_view(intake_.foldedNames)
                .substr(intake_.nameEnds[n], intake_.nameEnds[n + 1] - intake_.nameEnds[n]);
        intake_.files.push_back({id, from, static_cast<uint32_t>(intake_.known.size()), foldedName});
    }
    terms_.add(intake_.files, intake_.known);
}

void FileIndex::compactIfWasteful() {
    const bool idsRunOut = files_.size() > (UINT32_MAX / 4) * 3;
    if (!idsRunOut && (gone_ < compactAfter_ || gone_ * 2 < live_)) return;
    // Renumber the files that are here, in their old order, so every list
    // stays ascending; in place (a new id is never above the old one), so
    // that no new table is filled.
    std::vector<uint32_t> newId(files_.size(), UINT32_MAX);
    uint32_t next = 0;
    for (uint32_t id = 0; id < files_.size(); ++id) {
        if (files_[id].owner == kGone) continue;
        newId[id] = next;
        files_[next] = files_[id];
        fileValues_[next] = fileValues_[id];
        ++next;
    }
    files_.resize(next);
    fileValues_.resize(next);
    if (terms_.compact(newId)) textTerms_.clear();  // the terms have new ids
    hot_.clear();
    order_.renumber([&](uint32_t id) { return newId[id]; });
    for (auto& shelf : shelves_)
        if (shelf)
            for (uint32_t& id : shelf->files) id = newId[id];
    gone_ = 0;
}

SharedFile FileIndex::materialize(uint32_t id) const {
    const File& f = files_[id];
    const FileValues& v = fileValues_[id];
    const ValueSets::Set& set = valueSets_[v.set];
    SharedFile s;
    s.host = values_.text(set.host);
    s.artist = texts_[f.artist].raw;
    s.song = texts_[f.song].raw;
    s.album = texts_[f.album].raw;
    s.year = values_.text(set.year);
    s.quality = values_.text(set.quality);
    s.size = values_.text(v.size);
    s.comment = values_.text(set.comment);
    s.file = name(f).str();
    if (const uint64_t n = values_.number(v.size); n != InternedStrings::kNoNumber) s.sizeBytes = n;
    if (const uint64_t n = values_.number(set.quality); n != InternedStrings::kNoNumber) s.bitRate = n;
    return s;
}

std::optional<SharedFile> FileIndex::find(const std::string& user, std::string_view fileName) const {
    auto it = users_.find(user);
    if (it == users_.end()) return std::nullopt;
    const Shelf& shelf = *shelves_[it->second];
    const uint32_t known = shelf.byName.find(
        HashBytes(fileName), [&](uint32_t index) { return name(files_[shelf.files[index]]) == fileName; });
    if (known == SmallIdHashSet::kNone) return std::nullopt;
    return materialize(shelf.files[known]);
}

FileIndex::Sizes FileIndex::sizes() const {
    return {live_, terms_.termCount(), terms_.postingCount(), texts_.distinct(), values_.distinct()};
}
