// Placeholder until the block codec lands.
#include "session/block_receiver.h"

BlockReceiver::BlockReceiver(Log log) : log_(std::move(log)) {}
void BlockReceiver::begin(const std::string&) {}
void BlockReceiver::addLine(std::string_view) {}
std::optional<std::string> BlockReceiver::finish() { return std::nullopt; }
void BlockReceiver::reset() { active_ = false; }
