#include "tools/codec_commands.h"

#include <cstdio>
#include <string>

#include "session/block_codec.h"

namespace {

std::string ReadAll(std::FILE* in) {
    std::string data;
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) data.append(chunk, n);
    return data;
}

int WriteAll(const std::string& data) {
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "sondrel-tool: cannot write standard output\n");
        return 1;
    }
    return 0;
}

int Fail(const char* command, CodecError error) {
    std::fprintf(stderr, "sondrel-tool %s: %s\n", command, CodecErrorText(error));
    return 1;
}

int Pack(int, char**) {
    return WriteAll(PackBlock(ReadAll(stdin)));
}

int Unpack(int, char**) {
    const std::string packed = ReadAll(stdin);
    const auto* source = reinterpret_cast<const uint8_t*>(packed.data());
    const CodecResult size = UnpackedSize(source, packed.size());
    if (!size.ok()) return Fail("unpack", size.error);
    std::string data(size.length, '\0');
    const CodecResult r = UnpackBlock(source, packed.size(), reinterpret_cast<uint8_t*>(data.data()), data.size());
    if (!r.ok()) return Fail("unpack", r.error);
    return WriteAll(data);
}

int Encode(int, char**) {
    return WriteAll(EncodeText(ReadAll(stdin)));
}

int Decode(int, char**) {
    const std::string text = ReadAll(stdin);
    std::string packed(text.size(), '\0');
    const CodecResult r = DecodeText(text, reinterpret_cast<uint8_t*>(packed.data()), packed.size());
    if (!r.ok()) return Fail("decode", r.error);
    packed.resize(r.length);
    return WriteAll(packed);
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
