#include "profile/options_file.h"

#include <cstdio>

#include "platform/files.h"
#include "protocol/str_args.h"

namespace {
constexpr size_t kLineLimit = 255;
}

std::string ReadDownloadDir(const std::string& optionsPath) {
    std::string folder;
    std::FILE* f = std::fopen(optionsPath.c_str(), "r");
    if (!f) return folder;
    std::string line;
    while (ReadTextLine(f, line, kLineLimit)) {
        if (line.empty()) continue;
        StrArgs args(line, ";");
        if (args.count >= 2 && std::string(args.field(0)) == "DOWNLOADDIR") folder = args.field(1);
    }
    std::fclose(f);
    return folder;
}
