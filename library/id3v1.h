#pragma once
// Reads the fixed 128-byte ID3v1 tag at the end of an MP3 file.

#include <cstdint>
#include <string>

#include "library/tag_fields.h"

// Carriage returns, line feeds and tabs among the first `width` bytes become
// spaces; then trailing spaces become zero bytes. Works in place.
void CleanTagText(char* text, int width);

class ID3v1 : public TagFields {
public:
    static constexpr int kTagSize = 128;
    // The track number and genre bytes at the end are never looked at.
    static constexpr int kReadSize = 126;

    // Fills the fields from the file's tag; `valid` and `errorText` tell how
    // it went. One reader per file.
    void Read(const std::string& path);
    // The same through `fd`, the file already open for reading, which stays
    // open; with -1 the file is opened here as above.
    void Read(const std::string& path, int fd);

private:
    void ReadTag(int fd);
};
