#include "indexd/chat/chat_room.h"

namespace {

std::string Clean(const std::string& text, size_t max) {
    std::string clean;
    for (unsigned char c : text) {
        if (clean.size() >= max) break;
        clean += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
    const size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool ChatRoom::Tidy(const std::string& nick, const std::string& text, std::string& tidyNick, std::string& tidyText) {
    tidyNick = Clean(nick, kMaxNick);
    tidyText = Clean(text, kMaxText);
    return !tidyNick.empty() && !tidyText.empty();
}

bool ChatRoom::post(const std::string& nick, const std::string& text) {
    std::string n, t;
    if (!Tidy(nick, text, n, t)) return false;
    messages_.push_back({next_++, std::move(n), std::move(t), std::time(nullptr)});
    while (messages_.size() > kHistory) messages_.pop_front();
    return true;
}

void ChatRoom::take(ChatMessage message) {
    if (message.id < next_) return;
    std::string n, t;
    if (!Tidy(message.nick, message.text, n, t)) return;
    next_ = message.id + 1;
    messages_.push_back({message.id, std::move(n), std::move(t), message.time});
    while (messages_.size() > kHistory) messages_.pop_front();
}

std::vector<ChatMessage> ChatRoom::since(uint64_t after) const {
    std::vector<ChatMessage> list;
    for (const ChatMessage& m : messages_)
        if (m.id > after) list.push_back(m);
    return list;
}
