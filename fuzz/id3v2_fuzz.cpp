// Any file's contents read for an ID3v2 tag.

#include <cstdlib>

#include "library/id3v2.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzPath("Downloaded/song.mp3");
    WriteFuzzFile(path, {reinterpret_cast<const char*>(data), size});
    ID3v2 tag;
    {
        const InProgramFolder here;
        tag.Read(path);
    }
    ClearFuzzLogs();
    if (tag.fileSize != static_cast<std::int64_t>(size)) std::abort();
    // A frame's text is read from at most 50 bytes of the head.
    for (const std::string* text : {&tag.title, &tag.artist, &tag.album, &tag.comment})
        if (text->size() > 50) std::abort();
    if (tag.year.size() > 4) std::abort();
    if (tag.valid && size < static_cast<size_t>(ID3v2::kHeadSize)) std::abort();
    return 0;
}
