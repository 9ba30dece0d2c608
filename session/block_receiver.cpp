#include "session/block_receiver.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <memory>

#include "protocol/block_codec.h"
#include "protocol/str_args.h"

namespace {

// A size field: plain decimal digits within a signed 32-bit number.
bool ParseSize(const char* field, int& value) {
    const std::string_view s(field);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

BlockReceiver::BlockReceiver(Log log) : log_(std::move(log)) {}

void BlockReceiver::begin(const std::string& argument) {
    drop();
    active_ = true;
    const StrArgs args(argument, ":");
    int u = 0, p = 0, t = 0;
    if (args.count < 3 || !ParseSize(args.field(0), u) || !ParseSize(args.field(1), p) || !ParseSize(args.field(2), t))
        return badHeader();
    // Sizes a real block can have: the packed data has its 4-byte header, a
    // text line carries at most 3 bytes for every 4 characters, and a copy
    // item of 2 bytes gives at most 16.
    const int64_t packed = p, text = t, unpacked = u;
    if (packed < 4 || text > kMaxTextSize || unpacked > kMaxUnpackedSize || 4 * packed > 3 * text ||
        unpacked > 8 * (packed - 4))
        return badHeader();
    unpackedSize = u;
    packedSize = p;
    textSize = t;
    textReceived = 0;
}

void BlockReceiver::badHeader() {
    log_("Error receiving data info");
    active_ = false;
    unpackedSize = packedSize = textSize = textReceived = 0;
}

void BlockReceiver::addLine(std::string_view line) {
    if (!active_) return;
    const int64_t received = int64_t{textReceived} + static_cast<int64_t>(line.size()) + 2;
    textReceived = received > INT_MAX ? INT_MAX : static_cast<int>(received);
    // Text beyond the announced size is counted (finish refuses the block)
    // but never stored, so the buffer stays within textSize.
    if (line.size() < 4 || received > textSize) return;
    text_.append(line.substr(0, kMaxStoredLine));
    text_.append("\r\n");
}

std::optional<std::string> BlockReceiver::finish() {
    if (!active_) return std::nullopt;
    active_ = false;
    if (textReceived != textSize) {
        log_("Error receiving data!");
        drop();
        return std::nullopt;
    }

    // Decoding never yields more bytes than the text has characters; the
    // buffer is written before it is read, so it is not cleared first.
    const std::unique_ptr<uint8_t[]> packed(new uint8_t[text_.size() + 1]);
    const CodecResult decoded = DecodeText(text_, packed.get(), text_.size());
    if (!decoded.ok() || decoded.length != static_cast<size_t>(packedSize)) {
        drop();
        log_("CRC Error in received data!. Packed binary sizes don`t match. " + std::to_string(decoded.length) + " : " +
             std::to_string(packedSize));
        return std::nullopt;
    }

    // One pass into room for exactly the announced size (which the header
    // check bounds), in the text's own buffer: resizing it clears only what
    // lies beyond the text.
    std::string data = std::move(text_);
    text_.clear();
    data.resize(static_cast<size_t>(unpackedSize));
    const CodecResult r =
        UnpackBlock(packed.get(), decoded.length, reinterpret_cast<uint8_t*>(data.data()), data.size());
    if (!r.ok() || r.length != data.size()) {
        // Past the room, the whole size is only counted for the message.
        const size_t size =
            r.error == CodecError::PastCapacity ? UnpackedSize(packed.get(), decoded.length).length : r.length;
        log_("CRC Error in received data! Unpacked data sizes don`t match. " + std::to_string(size) + " : " +
             std::to_string(unpackedSize));
        return std::nullopt;
    }
    return data;
}

void BlockReceiver::reset() {
    active_ = false;
    drop();
}

void BlockReceiver::drop() {
    std::string().swap(text_);
}
