#include "library/id3v1.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/files.h"

void CleanTagText(char* text, int width) {
    for (int i = 0; i < width; ++i) {
        if (text[i] == '\r' || text[i] == '\n' || text[i] == '\t') text[i] = ' ';
    }
    // Only spaces count as padding: a zero byte ends the trim, so spaces
    // standing before zero padding are kept.
    for (int i = width - 1; i >= 0 && text[i] == ' '; --i) text[i] = '\0';
}

namespace {

// A fixed-width field as text: cleaned, then cut at its first zero byte.
std::string FieldText(const char* tag, int offset, int width) {
    char field[32];
    std::memcpy(field, tag + offset, width);
    CleanTagText(field, width);
    return std::string(field, ::strnlen(field, width));
}

bool IsTagMarker(const char* bytes) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(bytes[0]) == 't' && lower(bytes[1]) == 'a' && lower(bytes[2]) == 'g';
}

}  // namespace

void ID3v1::Read(const std::string& path) {
    // Shared reading, so a file some player holds still shows its tag. Only
    // the descriptor is needed: the size and the one block come from fstat and
    // pread, no stream buffer is ever filled.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        errorText = "Unable to open file " + path;
        return;
    }
    ReadTag(fd);
    ::close(fd);
}

void ID3v1::Read(const std::string& path, int fd) {
    if (fd < 0) {
        Read(path);
        return;
    }
    ReadTag(fd);
}

void ID3v1::ReadTag(int fd) {
    char tag[kReadSize];
    bool haveBlock = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        fileSize = static_cast<std::int64_t>(st.st_size);
        haveBlock = st.st_size >= kTagSize &&
                    ::pread(fd, tag, kReadSize, st.st_size - kTagSize) == static_cast<ssize_t>(kReadSize);
    }
    if (!haveBlock) {
        errorText.assign("Unable to read data from file");
        return;
    }
    // The marker is text like the fields: it ends at a zero byte.
    marker.assign(tag, ::strnlen(tag, 3));
    if (!IsTagMarker(tag)) {
        errorText = "No valid TAG found. Read " + marker;
        return;
    }
    title = FieldText(tag, 3, 30);
    artist = FieldText(tag, 33, 30);
    album = FieldText(tag, 63, 30);
    year = FieldText(tag, 93, 4);
    comment = FieldText(tag, 97, 28);
    valid = true;
}
