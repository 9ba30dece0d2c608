#pragma once
// Receives one packed data block framed by a 210 header and a 211 end line,
// as the session and the search connection read them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BlockReceiver {
public:
    using Log = std::function<void(const std::string&)>;
    explicit BlockReceiver(Log log);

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
    Log log_;
    bool active_ = false;
    std::vector<char> text_;
};
