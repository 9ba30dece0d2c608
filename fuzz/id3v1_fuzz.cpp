// Any file's contents read for an ID3v1 tag.

#include <cstdlib>

#include "library/id3v1.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzPath("Downloaded/song.mp3");
    WriteFuzzFile(path, {reinterpret_cast<const char*>(data), size});
    ID3v1 tag;
    tag.Read(path);
    if (tag.fileSize != static_cast<std::int64_t>(size)) std::abort();
    if (tag.valid && (size < ID3v1::kTagSize || tag.title.size() > 30 || tag.artist.size() > 30 ||
                      tag.album.size() > 30 || tag.year.size() > 4 || tag.comment.size() > 28))
        std::abort();
    return 0;
}
