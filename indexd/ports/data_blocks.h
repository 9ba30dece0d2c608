#pragma once
// Blocks on the wire. The server sends "210 U:P:T", the packed content as
// text lines (CR LF each) and "211 Data End"; the client sends "212 U:P:T",
// its T characters of text and "213 Data End".

#include <optional>
#include <string>
#include <string_view>

// The wire bytes of one server block holding `content`.
std::string ServerBlock(std::string_view content);

// Collects one client block line by line. Sizes past the caps are refused at
// the header; the text is then counted but not kept, so a client that sends
// a monster block gets its refusal and stays in step.
class ClientBlockReader {
public:
    // A client sends its list in batches of 50 files, a few KiB each at
    // most: room for ten times that.
    static constexpr size_t kMaxUnpacked = 1u << 20;
    static constexpr size_t kMaxText = 2u << 20;

    enum class Step { Text, Done };

    // The "212" line's argument; false when the sizes are missing or absurd
    // (the block is then read and thrown away).
    bool begin(std::string_view argument);
    // Reads the block through to its end without keeping anything; content() then gives nothing.
    void refuse(std::string fault);
    // The text kept so far.
    size_t held() const { return text_.size(); }
    // One line while the block is open: Done when it was the end line.
    Step addLine(std::string_view line);
    // After Done: the content, or nothing when the text did not check out.
    std::optional<std::string> content();
    const std::string& fault() const { return fault_; }

private:
    bool accepted_ = false;
    size_t unpacked_ = 0, packed_ = 0, textSize_ = 0, textReceived_ = 0;
    std::string text_;
    std::string fault_;
};
