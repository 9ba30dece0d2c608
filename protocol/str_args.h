#pragma once
// Cuts one line into fields at any of the given separator characters. A run of
// separators counts as one, so empty fields vanish; at most 2500 fields are
// taken and the rest of the text is not split.

#include <string>
#include <string_view>
#include <vector>

class StrArgs {
public:
    static constexpr int kMaxFields = 2500;

    StrArgs(std::string_view text, std::string_view separators);

    int count = 0;
    // The i-th field from 0, or nullptr when i is not below count.
    const char* field(int i) const { return i >= 0 && i < count ? copy_.data() + starts_[i] : nullptr; }
    // The same as text, empty when missing.
    std::string str(int i) const { return i >= 0 && i < count ? std::string(field(i)) : std::string(); }

private:
    std::string copy_;
    std::vector<size_t> starts_;
};
