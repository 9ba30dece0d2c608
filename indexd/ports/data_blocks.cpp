#include "indexd/ports/data_blocks.h"

#include "protocol/str_args.h"
#include "indexd/core/wire_text.h"
#include "protocol/block_codec.h"

std::string ServerBlock(std::string_view content) {
    const std::string packed = PackBlock(content);
    const std::string text = EncodeText(packed);
    std::string wire = "210 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
                       std::to_string(text.size()) + "\r\n";
    wire += text;
    wire += "211 Data End\r\n";
    return wire;
}

bool ClientBlockReader::begin(std::string_view argument) {
    *this = ClientBlockReader();
    const StrArgs sizes(argument, ":");
    const auto u = ParseDecimal(sizes.str(0)), p = ParseDecimal(sizes.str(1)), t = ParseDecimal(sizes.str(2));
    if (sizes.count < 3 || !u || !p || !t) {
        fault_ = "block header without three sizes: " + std::string(argument.substr(0, 64));
        return false;
    }
    if (*u > kMaxUnpacked || *t > kMaxText || *p > *t) {
        fault_ = "block sizes out of bounds: " + std::string(argument.substr(0, 64));
        return false;
    }
    accepted_ = true;
    unpacked_ = *u;
    packed_ = *p;
    textSize_ = *t;
    return true;
}

void ClientBlockReader::refuse(std::string fault) {
    *this = ClientBlockReader();
    fault_ = std::move(fault);
}

ClientBlockReader::Step ClientBlockReader::addLine(std::string_view line) {
    // Until the announced text is in, every line is text; a refused block
    // ends at the first end line whatever it announced.
    const bool textDue = accepted_ && textReceived_ < textSize_;
    if (!textDue && line.substr(0, 4) == "213 ") return Step::Done;
    if (!textDue && line == "213") return Step::Done;
    textReceived_ += line.size() + 2;
    if (accepted_ && textReceived_ <= textSize_) {
        text_.append(line);
        text_.append("\r\n");
    }
    return Step::Text;
}

std::optional<std::string> ClientBlockReader::content() {
    if (!accepted_) return std::nullopt;
    if (textReceived_ != textSize_) {
        fault_ =
            "block text of " + std::to_string(textReceived_) + " characters, announced " + std::to_string(textSize_);
        return std::nullopt;
    }
    const auto packed = DecodeText(text_);
    if (!packed || packed->size() != packed_) {
        fault_ = "block's packed size does not match its header";
        return std::nullopt;
    }
    auto content = UnpackBlock(*packed, unpacked_);
    if (!content || content->size() != unpacked_) {
        fault_ = "block's unpacked size does not match its header";
        return std::nullopt;
    }
    return content;
}
