// Any file's contents read by the full ID3v2 reader, with its bit rate.

#include <cstdlib>

#include "library/frame_text.h"
#include "library/full_id3v2.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzPath("Downloaded/full.mp3");
    WriteFuzzFile(path, {reinterpret_cast<const char*>(data), size});
    FullId3v2 tag;
    tag.Read(path);
    if (tag.fileSize != static_cast<std::int64_t>(size)) std::abort();
    for (const std::string* text : {&tag.title, &tag.artist, &tag.album, &tag.year, &tag.comment}) {
        if (text->size() > kMaxFieldBytes) std::abort();
        for (char c : *text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
    if (tag.year.size() > 4) std::abort();
    if (tag.bitRate && (*tag.bitRate <= 0 || *tag.bitRate > 100000)) std::abort();
    // A read never takes more than the file's bounded pieces.
    if (tag.bytesRead > static_cast<std::int64_t>(size) + FullId3v2::kMaxUnsyncedRead) std::abort();
    return 0;
}
