#include "tools/codec_commands.h"

#include <cstdio>

#include "protocol/block_codec.h"
#include "tools/standard_io.h"

namespace {

int Written(bool ok) {
    if (ok) return 0;
    std::fprintf(stderr, "sondrel-tool: cannot write standard output\n");
    return 1;
}

int Fail(const char* command, const char* why) {
    std::fprintf(stderr, "sondrel-tool %s: %s\n", command, why);
    return 1;
}

int Fail(const char* command, CodecError error) {
    return Fail(command, CodecErrorText(error));
}

int Pack(int, char**) {
    const StandardInput in;
    if (!in.ok()) return Fail("pack", "cannot read standard input");
    // The output goes out in pieces as it is made; stored content straight
    // from the input.
    const auto n = PackBlockTo(in.data(), in.size(), [](const uint8_t* piece, size_t size) {
        return WriteStandardOutput(nullptr, 0, piece, size);
    });
    return Written(n.has_value());
}

int Unpack(int, char**) {
    const StandardInput in;
    if (!in.ok()) return Fail("unpack", "cannot read standard input");
    // One pass; the output goes out a piece at a time as it is made (stored
    // content in one piece, straight from the input).
    const CodecResult r = UnpackBlockTo(
        in.data(), in.size(), [](const uint8_t* piece, size_t n) { return WriteStandardOutput(nullptr, 0, piece, n); });
    if (r.error == CodecError::OutputFailed) return Written(false);
    if (!r.ok()) return Fail("unpack", r.error);
    return 0;
}

int Encode(int, char**) {
    const StandardInput in;
    if (!in.ok()) return Fail("encode", "cannot read standard input");
    const OutputBuffer out(EncodedTextLength(in.size()) + 1);
    if (!out.data()) return Fail("encode", "out of memory");
    const size_t n = EncodeText(reinterpret_cast<char*>(out.data()), in.data(), in.size());
    return Written(WriteStandardOutput(nullptr, 0, out.data(), n));
}

int Decode(int, char**) {
    const StandardInput in;
    if (!in.ok()) return Fail("decode", "cannot read standard input");
    // Decoding never yields more bytes than the text has characters.
    const OutputBuffer out(in.size());
    if (!out.data()) return Fail("decode", "out of memory");
    const CodecResult r = DecodeText({reinterpret_cast<const char*>(in.data()), in.size()}, out.data(), in.size());
    if (!r.ok()) return Fail("decode", r.error);
    return Written(WriteStandardOutput(nullptr, 0, out.data(), r.length));
}

}  // namespace

ToolCommand PackCommand() {
    return {"pack", "pack standard input (LZRW1 with its flag header)", Pack};
}
ToolCommand UnpackCommand() {
    return {"unpack", "unpack standard input", Unpack};
}
ToolCommand EncodeCommand() {
    return {"encode", "turn packed bytes into block text lines", Encode};
}
ToolCommand DecodeCommand() {
    return {"decode", "turn block text lines back into packed bytes", Decode};
}
