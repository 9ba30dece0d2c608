// Packed bytes as a block carries them, unpacked; and any content packed and
// unpacked again.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <vector>

#include "protocol/block_codec.h"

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
    // Unpacking piece by piece finds the same faults at the same places, and
    // the same bytes where the whole fits.
    std::string pieces;
    const CodecResult streamed = UnpackBlockTo(source, packed.size(), [&](const uint8_t* p, size_t n) {
        pieces.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    if (streamed.error != measured.error || streamed.length != measured.length || pieces.size() != streamed.length)
        std::abort();
    if (result.ok() && pieces.compare(0, std::string::npos, reinterpret_cast<const char*>(out.data()), result.length))
        std::abort();

    // Packing is lossless for any content.
    const std::string repacked = PackBlock(packed);
    std::string repackedPieces;
    const auto repackedLength = PackBlockTo(source, packed.size(), [&](const uint8_t* p, size_t n) {
        repackedPieces.append(reinterpret_cast<const char*>(p), n);
        return true;
    });
    if (repackedLength != repacked.size() || repackedPieces != repacked) std::abort();
    const std::optional<std::string> back = UnpackBlock(repacked);
    if (!back || *back != packed) std::abort();
    if (EncodedTextLength(repacked.size()) != EncodeText(repacked).size()) std::abort();
    if (DecodeText(EncodeText(repacked)) != repacked) std::abort();
    return 0;
}
