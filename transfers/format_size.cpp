#include "transfers/format_size.h"

std::string FormatSize(std::int64_t count, bool withFraction) {
    if (count >= 0 && count < 1024) return std::to_string(count);
    const std::int64_t k = count / 1024;
    std::string text = std::to_string(k);
    if (withFraction) {
        // Hundredths of a kilobyte, cut off rather than rounded.
        const auto f =
            static_cast<std::int64_t>((static_cast<double>(count) / 1024.0 - static_cast<double>(k)) * 100.0);
        text += ".";
        if (f < 10) text += "0";
        text += std::to_string(f);
    }
    return text + " KB";
}
