#pragma once
// The full ID3v2 reader: an ID3v2.2, 2.3 or 2.4 tag parsed by its header and
// frame sizes, the whole tag (within bounds), every text encoding; and the
// file's real bit rate from its first MPEG audio frame. Chosen by the setting
// SONDREL_TAGS=full in place of the faithful reader (id3v2.h).

#include <optional>
#include <string>

#include "library/tag_fields.h"

class FullId3v2 : public TagFields {
public:
    // A wanted frame larger than this is read only this far.
    static constexpr int kMaxFrameRead = 64 * 1024;
    // An unsynchronised ID3v2.3 tag must be read through to reach its later
    // frames; past this many bytes of it the walk stops.
    static constexpr int kMaxUnsyncedRead = 16 * 1024 * 1024;
    // A tag of more frames than this is damaged or hostile.
    static constexpr int kMaxFrames = 4096;

    // `marker` is "ID3" when the file begins with an ID3v2 tag.
    // After a read: the tag's version (2, 3 or 4; 0 without a tag).
    int version = 0;
    // The bit rate in kbit/s of the audio, none when no MPEG audio frame
    // was found after the tag.
    std::optional<int> bitRate;
    // What was wrong with a tag that was read as far as it could be; empty
    // for a sound tag.
    std::string damage;
    // How many bytes of the file the read took (big frames are passed over
    // unread).
    std::int64_t bytesRead = 0;

    // Fills the fields; `valid` when the file begins with an ID3v2 tag that
    // could be parsed. `fd` is the file opened exclusively by the caller, who
    // keeps it; with -1 it is opened here the same way.
    void Read(const std::string& path, int fd = -1);

private:
    void ReadOpen(int fd);
};
