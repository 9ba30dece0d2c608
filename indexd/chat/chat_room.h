#pragma once
// The chat's messages: the newest few hundred, each with a number that the
// page polls from.

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

struct ChatMessage {
    uint64_t id;
    std::string nick, text;
    std::time_t time;
};

class ChatRoom {
public:
    static constexpr size_t kHistory = 200;
    static constexpr size_t kMaxNick = 32;
    static constexpr size_t kMaxText = 500;

    // Cuts the nick and text to their limits and drops control bytes; false
    // (nothing posted) when either is then empty.
    bool post(const std::string& nick, const std::string& text);
    // The same cut and cleaning alone; false when either is then empty.
    static bool Tidy(const std::string& nick, const std::string& text, std::string& tidyNick, std::string& tidyText);
    // A message numbered elsewhere (a network's chat): kept when it is newer
    // than the newest here.
    void take(ChatMessage message);
    // The messages numbered above `after`, oldest first.
    std::vector<ChatMessage> since(uint64_t after) const;
    uint64_t lastId() const { return next_ - 1; }

private:
    std::deque<ChatMessage> messages_;
    uint64_t next_ = 1;
};
