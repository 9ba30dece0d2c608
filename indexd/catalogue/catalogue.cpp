#include "indexd/catalogue/catalogue.h"

#include "protocol/str_args.h"
#include "indexd/core/wire_text.h"

namespace {

constexpr size_t kMaxValue = 1024;  // as the client builds its values

std::string Value(const std::string& raw) {
    return FromPlaceholder(WithoutSeparators(std::string_view(raw).substr(0, kMaxValue), "|"));
}

}  // namespace

std::optional<SharedFile> ParsePostLine(std::string_view line) {
    const StrArgs f(line, "|");
    if (f.count < 11 || f.str(0) != "230 POST") return std::nullopt;
    // The FTP server is written even when empty, which makes its field
    // vanish; the user name is always there. With 11 fields it is the FTP
    // server that is missing.
    const int start = f.count == 11 ? 2 : 3;
    SharedFile file;
    file.host = start == 3 ? f.str(1) : std::string();
    file.artist = Value(f.str(start));
    file.song = Value(f.str(start + 1));
    file.album = Value(f.str(start + 2));
    file.year = Value(f.str(start + 3));
    file.quality = Value(f.str(start + 4));
    file.size = Value(f.str(start + 5));
    // A "|" inside a comment makes more fields; the file name and the folder
    // are always the last two.
    std::vector<std::string> comment;
    for (int i = start + 6; i < f.count - 2; ++i) comment.push_back(f.str(i));
    file.comment = Value(Join(comment, 0, comment.size(), "/"));
    file.file = Value(f.str(f.count - 2));
    if (file.file.empty() || HasControlBytes(file.file)) return std::nullopt;
    file.sizeBytes = ParseDecimal(file.size);
    file.bitRate = ParseDecimal(file.quality);
    return file;
}
