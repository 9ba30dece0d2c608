#pragma once
// The parts of THttpCli that read what a web server sends: the end of the
// header block, the status line and headers, and the address a redirect
// leads to. Pure functions, so that they can be tried on any bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// "http://host[:port]/path" cut into the parts a request needs.
struct THttpTarget {
    std::string host, port, path;
};

// False unless the address is "http://host[:port][/path]" without control
// bytes; the port is 1 to 65535 (default "80"), spaces in the path become
// "%20", and an empty path is "/".
bool ParseHttpUrl(const std::string& url, THttpTarget& target);
// A Location header's value as an absolute address, relative to `base`.
std::string ResolveHttpLocation(const THttpTarget& base, const std::string& location);

// Where the header block ends in the bytes received so far: at the first
// empty line (CR LF or bare LF) found from `searchFrom` on. `end` is the
// block's length with the line end of its last line, `skip` the length of
// the empty line. False while no empty line has come.
bool FindHeaderEnd(const std::string& bytes, size_t searchFrom, size_t& end, size_t& skip);

struct THttpResponseHead {
    int statusCode = 0;
    std::string reasonPhrase;
    std::int64_t contentLength = -1;  // -1 when the server gave none
    std::vector<std::string> lines;   // the header lines after the status line
    std::string location;             // the last Location header's value
};

// Reads a header block: 0, or httperrBadResponse (no "HTTP/1.x NNN" status
// line; nothing is filled in) or httperrBadLength (a Content-Length that is
// not a plain number or disagrees with an earlier one; the status and lines
// are filled in).
int ParseResponseHead(const std::string& block, THttpResponseHead& head);
