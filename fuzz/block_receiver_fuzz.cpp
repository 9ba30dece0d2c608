// A whole block as a connection delivers it: the 210 header's argument, the
// text lines, then the 211 line.

#include <cstdlib>
#include <string>
#include <string_view>

#include "session/block_receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const size_t headerEnd = rest.find('\n');
    const std::string header(rest.substr(0, headerEnd));
    rest.remove_prefix(headerEnd == std::string_view::npos ? rest.size() : headerEnd + 1);

    BlockReceiver block([](const std::string&) {});
    block.begin(header);
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        block.addLine(line);
    }
    const int announced = block.unpackedSize;
    const bool active = block.active();
    const std::optional<std::string> content = block.finish();
    // A block is only ever what its header announced.
    if (content && (!active || content->size() != static_cast<size_t>(announced))) std::abort();
    return 0;
}
