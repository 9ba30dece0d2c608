// The splitter of every structured line: separators from the first byte's
// count of bytes, then the line.

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "protocol/str_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t separatorCount = data[0] % 8;
    if (size < 1 + separatorCount) return 0;
    const std::string_view separators(reinterpret_cast<const char*>(data + 1), separatorCount);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + separatorCount), size - 1 - separatorCount);

    const StrArgs args(text, separators);
    if (args.count < 0 || args.count > StrArgs::kMaxFields) std::abort();
    for (int i = 0; i < args.count; ++i) {
        const char* field = args.field(i);
        // No field is empty, and none holds a separator.
        if (!field || !*field) std::abort();
        for (const char* p = field; *p; ++p)
            if (separators.find(*p) != std::string_view::npos) std::abort();
    }
    if (args.field(args.count) || args.field(-1) || !args.str(args.count).empty()) std::abort();
    return 0;
}
