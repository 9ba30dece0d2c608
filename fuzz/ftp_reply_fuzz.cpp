// The FTP server's control connection: replies cut anywhere, multi-line
// replies, and the numbers of every reply read as a PASV answer.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "net/ftp_reply.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TFtpReplyParser parser;
    for (const std::string& piece : CutIntoPieces(input, 4096)) {
        const bool ok = parser.Feed(piece.data(), piece.size());
        if (ok == parser.Failed()) std::abort();
        TFtpReply reply;
        while (parser.Next(reply)) {
            if (reply.code < 100 || reply.code > 599 || reply.text.size() > TFtpReplyParser::kMaxReply) std::abort();
            if (FtpReplyCode(reply.text) != reply.code) std::abort();
            int port = -1;
            if (ParsePasvPort(reply.text, port) && (port < 1 || port > 65535)) std::abort();
        }
        if (!ok) break;
    }
    return 0;
}
