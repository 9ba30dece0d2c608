#pragma once
// The block codec: LZRW1 packing with its 4-byte flag header, and the
// uuencode-like text that carries packed bytes over the line protocol.
//
// Packed format: byte 0 is the flag (0 compressed, 1 stored), bytes 1-3 are
// reserved zeros. A compressed body is groups of a 16-bit control word (low
// byte first, read from bit 0 up: 0 literal byte, 1 copy item) and up to 16
// items. A copy item b0 b1 repeats (b0 & 0x0F) + 1 bytes from
// (b0 & 0xF0) * 16 + b1 bytes back.
//
// Everything that reads outside bytes takes the capacity of its output and
// reports a fault instead of reading or writing past a buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class CodecError {
    None,
    TooShort,       // packed data shorter than its 4-byte header
    Truncated,      // a control word or copy item cut off by the end of the data
    BadOffset,      // a copy item reaching before the start of the output
    PastCapacity,   // the output would not fit its buffer
    ShortTextLine,  // a text line with fewer characters than its length character announces
    OutputFailed,   // the receiver of unpacked pieces refused one
};

struct CodecResult {
    size_t length = 0;  // bytes written (on a fault: those written before it)
    CodecError error = CodecError::None;
    bool ok() const { return error == CodecError::None; }
};

// One line of text for a fault, for logs and the command-line tool.
const char* CodecErrorText(CodecError error);

// ---- Raw forms over caller buffers ----

// PackBlock's destination must hold this many bytes: the packer only checks
// its limit between passes, so it may run a little past length before it
// falls back to storing.
constexpr size_t PackedCapacity(size_t length) {
    return length + 256;
}
size_t PackBlock(const uint8_t* source, size_t length, uint8_t* destination);
// The same bytes handed to sink piece by piece as they are made, through a
// window of about a quarter of the input (a stored block: its header, then
// the source itself). The packed length, or nothing when sink refused a piece.
std::optional<size_t> PackBlockTo(const uint8_t* source, size_t length,
                                  const std::function<bool(const uint8_t*, size_t)>& sink);

// The most a packed block of this length can unpack to: a copy item of two
// bytes gives at most 16.
constexpr size_t UnpackedCapacity(size_t packedLength) {
    return packedLength < 4 ? 0 : 8 * (packedLength - 4);
}
// The content of a stored block where it stands in the packed bytes, or null
// for a compressed one (or one too short for its header).
const uint8_t* StoredContent(const uint8_t* source, size_t packedLength);
// Writes at most capacity bytes; bytes past the result's length may be
// overwritten as scratch.
CodecResult UnpackBlock(const uint8_t* source, size_t packedLength, uint8_t* destination, size_t capacity);
// Unpacks in one pass through a small window, handing the output to sink
// piece by piece as it is made (a sink returning false stops it with
// OutputFailed). On a fault, the pieces before it have been handed on;
// the result's length counts what was.
CodecResult UnpackBlockTo(const uint8_t* source, size_t packedLength,
                          const std::function<bool(const uint8_t*, size_t)>& sink);
// What UnpackBlock would produce, found without writing anything.
CodecResult UnpackedSize(const uint8_t* source, size_t packedLength);

// Text length for n packed bytes: lines of 45 bytes, each 1 + 4 * groups + 2.
size_t EncodedTextLength(size_t n);
// The destination must hold EncodedTextLength(length) + 1 bytes (the text is
// followed by a NUL). Returns the text length.
size_t EncodeText(char* destination, const uint8_t* source, size_t length);

// Writes at most capacity bytes (past the result's length as scratch, as
// UnpackBlock does). Decoding never needs more bytes than the text has
// characters.
CodecResult DecodeText(std::string_view text, uint8_t* destination, size_t capacity);

// ---- Convenient forms ----

std::string PackBlock(std::string_view content);
// Nothing when the packed data is damaged or unpacks to more than maxSize.
std::optional<std::string> UnpackBlock(std::string_view packed, size_t maxSize = SIZE_MAX);
std::string EncodeText(std::string_view packed);
std::optional<std::string> DecodeText(std::string_view text);
