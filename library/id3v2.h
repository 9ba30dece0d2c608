#pragma once
// Takes title, artist, album, year and comment from an ID3v2 tag at the start
// of an MP3 file, by searching frame identifiers in the file's first 512 bytes.
// Every read leaves a trace in "id3v2.txt" in the current directory.

#include <cstdint>
#include <string>

#include "library/tag_fields.h"

class ID3v2 : public TagFields {
public:
    static constexpr int kHeadSize = 512;
    // Positions of the head where a four-character window fits.
    static constexpr int kWindowCount = kHeadSize - 3;

    // `marker` stays empty.

    // Fills the fields from the file's head; `valid` and `errorText` tell how
    // it went. One reader per file.
    void Read(const std::string& path);
    // The same through `fd`, the file already opened exclusively by the
    // caller, which keeps it open; with -1 the file is opened here as above.
    // The trace is the same either way.
    void Read(const std::string& path, int fd);
    // Fills `head` with up to `count` bytes of the file, opened exclusively;
    // returns how many (0 when it cannot be opened). Sets `fileSize`.
    int ReadFileHead(const std::string& path, unsigned char* head, int count);
    // The text after the first occurrence of `frameId` in the 512-byte head,
    // up to the next known frame identifier; empty when absent.
    std::string FindFrameText(const unsigned char* head, const char* frameId);
    // Appends `text` and a line end to "id3v2.txt"; dropped when the file
    // cannot be opened.
    static void Id3v2Log(const std::string& text);

private:
    // ReadFileHead through `fd` when it is open, else through an exclusive
    // open of its own.
    int ReadHead(const std::string& path, int fd, unsigned char* head, int count);
    // FindFrameText given also the head with its letters folded to lower
    // case, made once for all frames.
    std::string FrameText(const unsigned char* head, const unsigned char* folded, const char* frameId);
    // While Read runs, trace lines gather here and go to "id3v2.txt" in one
    // append, so a read opens the trace file once instead of once per line.
    void Trace(const char* text, size_t length);
    bool batching_ = false;
    std::string trace_;
};
