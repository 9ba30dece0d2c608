#pragma once
// Takes title, artist, album, year and comment from an ID3v2 tag at the start
// of an MP3 file, by searching frame identifiers in the file's first 512 bytes.
// Every read leaves a trace in "id3v2.txt" in the current directory.

#include <cstdint>
#include <string>

class ID3v2 {
public:
    static constexpr int kHeadSize = 512;

    std::string marker;  // stays empty
    std::string title;
    std::string artist;
    std::string year;
    std::string album;
    std::string comment;
    std::string errorText;
    std::int32_t fileSize = 0;
    bool valid = false;

    void Read(const std::string& path);
    // Fills `head` with up to `count` bytes of the file; returns how many.
    int ReadFileHead(const std::string& path, unsigned char* head, int count);
    std::string FindFrameText(const unsigned char* head, const char* frameId);
    static void Id3v2Log(const std::string& text);
};
