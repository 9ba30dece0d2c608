#pragma once
// Receives one packed data block framed by a 210 header and a 211 end line,
// as the session and the search connection read them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class BlockReceiver {
public:
    using Log = std::function<void(const std::string&)>;
    explicit BlockReceiver(Log log);

    // The most text one block may announce; a header beyond it is refused
    // before anything is allocated.
    static constexpr int kMaxTextSize = 64 << 20;
    // Nor may it unpack to more: no answer the client asks for comes near.
    static constexpr int kMaxUnpackedSize = 64 << 20;
    // The most of one line that is stored (longer lines are counted whole;
    // the decoder never reads that far into a line).
    static constexpr size_t kMaxStoredLine = 253;

    // The 210 line's argument "U:P:T": starts a block (or starts over).
    void begin(const std::string& argument);
    // One text line of the block, without its line end.
    void addLine(std::string_view line);
    // The 211 line: the unpacked data, or nothing after a failed check (its
    // debug line has then been written).
    std::optional<std::string> finish();
    // Drops a block in progress (a connection that ended mid-block).
    void reset();

    bool active() const { return active_; }
    // Active and still short of its announced text: every line is block text.
    bool awaitingText() const { return active_ && textReceived < textSize; }

    int unpackedSize = 0;
    int packedSize = 0;
    int textSize = 0;
    int textReceived = 0;

private:
    void badHeader();
    void drop();

    Log log_;
    bool active_ = false;
    // The stored lines, each with its line end; grows as the text arrives.
    std::string text_;
};
