#pragma once
// A client-to-server block made from the bytes of a file: what SendFileBlock
// sends, in order.

#include <string>
#include <string_view>

struct OutgoingBlock {
    std::string header;                // "212 U:P:T", sent as a line
    std::string text;                  // the T characters, sent raw
    std::string end = "213 Data End";  // sent as a line
};

OutgoingBlock MakeClientBlock(std::string_view content);
