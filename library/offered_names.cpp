#include "library/offered_names.h"

#include "platform/user_text.h"

namespace {

const char* LineBreaking(const std::string& text, const std::string& forbidden) {
    const size_t at = text.find_first_of(forbidden);
    if (at == std::string::npos) return nullptr;
    switch (text[at]) {
        case '\r':
            return "carriage return";
        case '\n':
            return "line feed";
        case '|':
            return "\"|\"";
        default:
            return "\":\"";
    }
}

}  // namespace

std::string WhyNotOffered(const std::string& name, const std::string& folder) {
    if (const char* what = LineBreaking(name, "\r\n|:")) return std::string("the name holds a ") + what;
    if (const char* what = LineBreaking(folder, "\r\n|")) return std::string("the folder holds a ") + what;
    return {};
}

std::string SharedCountText(int offered, int leftOut) {
    std::string text = FillArgs(Translate("TMainForm", "Viso siulomu bylu: %1"), {std::to_string(offered)});
    if (leftOut > 0) text += FillArgs(Translate("TMainForm", "; nesiulomos del vardo: %1"), {std::to_string(leftOut)});
    return text;
}
