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

bool ChatRoom::post(const std::string& nick, const std::string& text) {
    std::string n = Clean(nick, kMaxNick), t = Clean(text, kMaxText);
    if (n.empty() || t.empty()) return false;
    messages_.push_back({next_++, std::move(n), std::move(t), std::time(nullptr)});
    while (messages_.size() > kHistory) messages_.pop_front();
    return true;
}

std::vector<ChatMessage> ChatRoom::since(uint64_t after) const {
    std::vector<ChatMessage> list;
    for (const ChatMessage& m : messages_)
        if (m.id > after) list.push_back(m);
    return list;
}
