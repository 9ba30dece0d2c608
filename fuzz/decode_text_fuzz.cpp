// The text of a block as the server sends it, decoded to packed bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "protocol/block_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // A capacity below the text length too: the receiver's buffer is sized
    // from the text, a caller may give less.
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, size);
    const std::string text = input.ConsumeRemainingBytesAsString();

    std::vector<uint8_t> out(capacity);
    const CodecResult result = DecodeText(text, out.data(), out.size());
    if (result.length > capacity) std::abort();

    const std::optional<std::string> whole = DecodeText(text);
    if (whole && whole->size() > text.size()) std::abort();
    // With room for everything, the raw form says what the convenient one does.
    std::vector<uint8_t> room(text.size());
    const CodecResult full = DecodeText(text, room.data(), room.size());
    if (full.ok() != whole.has_value()) std::abort();
    if (whole && std::string(room.begin(), room.begin() + full.length) != *whole) std::abort();
    return 0;
}
