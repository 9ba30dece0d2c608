#include "net/http_response.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "net/http_client.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && StartsWithNoCase(a, b);
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool HasControlBytes(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Content-Length: decimal digits only, small enough for 64 bits.
bool ParseLength(const std::string& text, std::int64_t& value) {
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

bool ParseHttpUrl(const std::string& url, THttpTarget& target) {
    if (!StartsWithNoCase(url, "http://") || HasControlBytes(url)) return false;
    std::string rest = url.substr(7);
    if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
    const size_t hostEnd = rest.find_first_of(":/?");
    target.host = rest.substr(0, hostEnd);
    if (target.host.empty() || target.host.find_first_of("@ ") != std::string::npos) return false;
    target.port = "80";
    size_t pos = hostEnd == std::string::npos ? rest.size() : hostEnd;
    if (pos < rest.size() && rest[pos] == ':') {
        const size_t portEnd = rest.find_first_of("/?", pos + 1);
        target.port = rest.substr(pos + 1, portEnd == std::string::npos ? std::string::npos : portEnd - pos - 1);
        if (target.port.empty() || target.port.size() > 5 ||
            !std::all_of(target.port.begin(), target.port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int port = std::stoi(target.port);
        if (port < 1 || port > 65535) return false;
        target.port = std::to_string(port);
        pos = portEnd == std::string::npos ? rest.size() : portEnd;
    }
    target.path = rest.substr(pos);
    if (target.path.empty() || target.path[0] == '?') target.path.insert(0, "/");
    // Spaces would split the request line.
    for (size_t i = 0; (i = target.path.find(' ', i)) != std::string::npos;) target.path.replace(i, 1, "%20");
    return true;
}

std::string ResolveHttpLocation(const THttpTarget& base, const std::string& location) {
    const std::string origin = "http://" + base.host + ":" + base.port;
    if (location.find("://") != std::string::npos) return location;
    if (location.compare(0, 2, "//") == 0) return "http:" + location;
    if (!location.empty() && location[0] == '/') return origin + location;
    std::string folder = base.path.substr(0, base.path.find('?'));
    folder.erase(folder.rfind('/') + 1);
    return origin + folder + location;
}

bool FindHeaderEnd(const std::string& bytes, size_t searchFrom, size_t& end, size_t& skip) {
    for (size_t i = bytes.find('\n', searchFrom); i != std::string::npos; i = bytes.find('\n', i + 1)) {
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            end = i + 1, skip = 1;
            return true;
        }
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n') {
            end = i + 1, skip = 2;
            return true;
        }
    }
    return false;
}

int ParseResponseHead(const std::string& block, THttpResponseHead& head) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < block.size();) {
        size_t nl = block.find('\n', start);
        if (nl == std::string::npos) nl = block.size();
        std::string line = block.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = nl + 1;
    }
    const std::string status = lines.empty() ? std::string() : lines[0];
    const bool versionOk = StartsWithNoCase(status, "HTTP/1.0 ") || StartsWithNoCase(status, "HTTP/1.1 ");
    if (!versionOk || status.size() < 12 || !std::isdigit(static_cast<unsigned char>(status[9])) ||
        !std::isdigit(static_cast<unsigned char>(status[10])) ||
        !std::isdigit(static_cast<unsigned char>(status[11])) || (status.size() > 12 && status[12] != ' '))
        return httperrBadResponse;
    head.statusCode = std::stoi(status.substr(9, 3));
    head.reasonPhrase = status.size() > 13 ? status.substr(13) : std::string();
    head.contentLength = -1;
    head.location.clear();
    head.lines.assign(lines.begin() + 1, lines.end());
    for (const std::string& line : head.lines) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            std::int64_t length = 0;
            if (!ParseLength(value, length) || (head.contentLength >= 0 && length != head.contentLength))
                return httperrBadLength;
            head.contentLength = length;
        } else if (EqualsNoCase(name, "Location")) {
            head.location = value;
        }
    }
    return 0;
}
