// Packed bytes as a block carries them, unpacked; and any content packed and
// unpacked again.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "session/block_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t capacity = input.ConsumeIntegralInRange<size_t>(0, 1 << 16);
    const std::string packed = input.ConsumeRemainingBytesAsString();
    const auto* source = reinterpret_cast<const uint8_t*>(packed.data());

    const CodecResult measured = UnpackedSize(source, packed.size());
    std::vector<uint8_t> out(capacity);
    const CodecResult result = UnpackBlock(source, packed.size(), out.data(), out.size());
    if (result.length > capacity) std::abort();
    // Measuring and unpacking agree wherever the output fits.
    if (measured.ok() && measured.length <= capacity && (!result.ok() || result.length != measured.length))
        std::abort();
    if (measured.ok() && measured.length > capacity && result.error != CodecError::PastCapacity) std::abort();
    if (!measured.ok() && result.ok()) std::abort();

    // Packing is lossless for any content.
    const std::string repacked = PackBlock(packed);
    const std::optional<std::string> back = UnpackBlock(repacked);
    if (!back || *back != packed) std::abort();
    if (EncodedTextLength(repacked.size()) != EncodeText(repacked).size()) std::abort();
    if (DecodeText(EncodeText(repacked)) != repacked) std::abort();
    return 0;
}
