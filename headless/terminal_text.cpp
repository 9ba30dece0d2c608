#include "headless/terminal_text.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include "platform/legacy_text.h"

bool IsUtf8Terminal(std::FILE* stream) {
    if (!::isatty(::fileno(stream))) return false;
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

void WriteTerminalLine(std::FILE* stream, const std::string& text) {
    const std::string shown = IsUtf8Terminal(stream) ? LegacyTextToUtf8(text) : text;
    std::fwrite(shown.data(), 1, shown.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
