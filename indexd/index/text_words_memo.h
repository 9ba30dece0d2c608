#pragma once
// Which of a search's words each text holds, once found, for the texts of
// several files (an artist's, a common song's): those are met again and
// again while the files are checked, a text of one file once. A table of
// each check's own (text ids and the words, a bit each), open addressing
// at most half full, made as the check goes: a check meets far fewer texts
// than the index holds, where a table by every text id took four bytes a
// text, some ten bytes a file at a million distinct titles, for good.

#include <cstdint>
#include <vector>

class TextWordsMemo {
public:
    // The words the text holds, when found before.
    bool find(uint32_t text, uint8_t& words) const {
        if (slots_.empty()) return false;
        for (size_t i = home(text);; i = (i + 1) & mask_) {
            const uint64_t slot = slots_[i];
            if (slot == 0) return false;
            if (slot >> 8 == uint64_t{text} + 1) {
                words = static_cast<uint8_t>(slot);
                return true;
            }
        }
    }
    void note(uint32_t text, uint8_t words) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(text);
        while (slots_[i] != 0) i = (i + 1) & mask_;
        slots_[i] = (uint64_t{text} + 1) << 8 | words;
        ++size_;
    }

private:
    size_t home(uint32_t text) const { return (uint64_t{text} * 0x9E3779B97F4A7C15ull >> 32) & mask_; }
    void grow() {
        std::vector<uint64_t> old(slots_.empty() ? 1024 : slots_.size() * 2, 0);
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (uint64_t slot : old) {
            if (slot == 0) continue;
            size_t i = home(static_cast<uint32_t>((slot >> 8) - 1));
            while (slots_[i] != 0) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<uint64_t> slots_;  // (text id + 1) << 8 | words; 0 where empty
    size_t size_ = 0;
    size_t mask_ = 0;
};
