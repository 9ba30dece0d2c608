// A web server's response in pieces, read as THttpCli reads it: the header
// block up to its empty line (within its bound), the status line and
// headers, and the address of a redirect.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "net/http_client.h"
#include "net/http_response.h"
#include "support/fuzz_support.h"

namespace {

void CheckTarget(const THttpTarget& target) {
    if (target.host.empty() || target.path.empty() || target.path[0] != '/') std::abort();
    if (target.path.find(' ') != std::string::npos) std::abort();
    const int port = std::stoi(target.port);
    if (port < 1 || port > 65535 || std::to_string(port) != target.port) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    THttpTarget base;
    if (!ParseHttpUrl("http://127.0.0.1/pelkor/servlist.txt", base)) std::abort();

    std::string header;
    for (const std::string& piece : CutIntoPieces(input, THttpCli::kBufferSize - 1)) {
        const size_t searchFrom = header.size() > 2 ? header.size() - 2 : 0;
        header += piece;
        size_t end = std::string::npos, skip = 0;
        if (!FindHeaderEnd(header, searchFrom, end, skip)) {
            if (header.size() > THttpCli::kMaxHeaderBytes) return 0;
            continue;
        }
        if (end + skip > header.size() || header[end - 1] != '\n') std::abort();
        if (end > THttpCli::kMaxHeaderBytes) return 0;

        THttpResponseHead head;
        const int error = ParseResponseHead(header.substr(0, end), head);
        if (error == httperrBadResponse) return 0;
        if (error != 0 && error != httperrBadLength) std::abort();
        if (head.statusCode < 0 || head.statusCode > 999) std::abort();
        if (error == 0 && head.contentLength < -1) std::abort();
        if (!head.location.empty()) {
            THttpTarget next;
            if (ParseHttpUrl(ResolveHttpLocation(base, head.location), next)) CheckTarget(next);
        }
        return 0;
    }
    return 0;
}
