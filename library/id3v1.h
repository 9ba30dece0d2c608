#pragma once
// Reads the fixed 128-byte ID3v1 tag at the end of an MP3 file.

#include <cstdint>
#include <string>

// Carriage returns, line feeds and tabs among the first `width` bytes become
// spaces; then trailing spaces become zero bytes. Works in place.
void CleanTagText(char* text, int width);

class ID3v1 {
public:
    static constexpr int kTagSize = 128;
    // The track number and genre bytes at the end are never looked at.
    static constexpr int kReadSize = 126;

    std::string marker;
    std::string title;
    std::string artist;
    std::string year;
    std::string album;
    std::string comment;
    std::string errorText;
    std::int32_t fileSize = 0;
    bool valid = false;

    // Fills the fields from the file's tag; `valid` and `errorText` tell how
    // it went. One reader per file.
    void Read(const std::string& path);
    // The same through `fd`, the file already open for reading, which stays
    // open; with -1 the file is opened here as above.
    void Read(const std::string& path, int fd);

private:
    void ReadTag(int fd);
};
