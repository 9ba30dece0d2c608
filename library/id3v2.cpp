#include "library/id3v2.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "library/id3v1.h"
#include "platform/files.h"
#include "platform/log_file.h"

namespace {

constexpr char kTraceFile[] = "id3v2.txt";
constexpr char kOpening[] = "opening file";
constexpr char kOpened[] = "opened file";
constexpr char kLooking[] = "looking for tags";

// A text ends at the next frame whose identifier is one of these.
constexpr char kStopList[][5] = {"TENC", "TCOP", "TOPE", "TCOM", "COMM", "TYER", "TPE1", "TALB",
                                 "TIT2", "TIT3", "TRCK", "TCON", "TMED", "TLEN", "TFLT", "TBPM",
                                 "GEOB", "UFID", "TSIZ", "TPE2", "FID2", "PCNT", "TSSE"};
constexpr int kStopCount = sizeof(kStopList) / sizeof(kStopList[0]);
static_assert(kStopCount == 23);

// Frame texts start after the identifier, four size bytes, two flag bytes and
// the encoding byte; at most this many positions are looked at.
constexpr int kTextOffset = 11;
constexpr int kTextSpan = 50;

constexpr unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Four characters, letter case folded, as one number: a window holding a zero
// byte never equals a four-letter identifier, whose bytes are all non-zero.
constexpr std::uint32_t Pack(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    return std::uint32_t(Lower(a)) | std::uint32_t(Lower(b)) << 8 | std::uint32_t(Lower(c)) << 16 |
           std::uint32_t(Lower(d)) << 24;
}

constexpr std::uint32_t PackId(const char* id) {
    return Pack(static_cast<unsigned char>(id[0]), static_cast<unsigned char>(id[1]), static_cast<unsigned char>(id[2]),
                static_cast<unsigned char>(id[3]));
}

struct StopSet {
    std::uint32_t ids[kStopCount];
    constexpr StopSet() : ids() {
        for (int i = 0; i < kStopCount; ++i) ids[i] = PackId(kStopList[i]);
    }
};
constexpr StopSet kStops;

bool IsStopId(std::uint32_t window) {
    for (std::uint32_t id : kStops.ids) {
        if (id == window) return true;
    }
    return false;
}

// Every frame identifier of the ID3v2.3 and ID3v2.4 standards. Written in
// capitals, as taggers write them, one also ends a text, so that the next
// frame's header never travels in a value; compared exactly, so a word of a
// text in another letter case is not cut.
constexpr char kStandardIds[][5] = {
    "AENC", "APIC", "ASPI", "COMM", "COMR", "ENCR", "EQU2", "EQUA", "ETCO", "GEOB", "GRID", "IPLS", "LINK", "MCDI",
    "MLLT", "OWNE", "PCNT", "POPM", "POSS", "PRIV", "RBUF", "RVA2", "RVAD", "RVRB", "SEEK", "SIGN", "SYLT", "SYTC",
    "TALB", "TBPM", "TCOM", "TCON", "TCOP", "TDAT", "TDEN", "TDLY", "TDOR", "TDRC", "TDRL", "TDTG", "TENC", "TEXT",
    "TFLT", "TIME", "TIPL", "TIT1", "TIT2", "TIT3", "TKEY", "TLAN", "TLEN", "TMCL", "TMED", "TMOO", "TOAL", "TOFN",
    "TOLY", "TOPE", "TORY", "TOWN", "TPE1", "TPE2", "TPE3", "TPE4", "TPOS", "TPRO", "TPUB", "TRCK", "TRDA", "TRSN",
    "TRSO", "TSIZ", "TSOA", "TSOP", "TSOT", "TSRC", "TSSE", "TSST", "TXXX", "TYER", "UFID", "USER", "USLT", "WCOM",
    "WCOP", "WOAF", "WOAR", "WOAS", "WORS", "WPAY", "WPUB", "WXXX"};
constexpr int kStandardCount = sizeof(kStandardIds) / sizeof(kStandardIds[0]);
static_assert(kStandardCount == 92);

const void* Bytes(const char (&id)[5]) {
    return id;
}
const void* Bytes(const unsigned char* window) {
    return window;
}

bool IsStandardIdInCapitals(const unsigned char* window) {
    // Every such identifier begins with a capital letter; most bytes of a
    // text do not. The list is in byte order, so a few comparisons tell.
    if (window[0] < 'A' || window[0] > 'Z') return false;
    return std::binary_search(std::begin(kStandardIds), std::end(kStandardIds), window,
                              [](const auto& a, const auto& b) { return std::memcmp(Bytes(a), Bytes(b), 4) < 0; });
}

// Bytes below a space, but for the line breaks and tabs that CleanTagText
// turns into spaces, are dropped as zero bytes are.
bool IsDroppedControl(unsigned char c) {
    return c < ' ' && c != '\r' && c != '\n' && c != '\t';
}

// The four-character window over the head: its first character is kept when
// the byte under it is zero, so "T\0IT2" reads as "TIT2" one byte on.
struct Window {
    unsigned char c[4] = {0, 0, 0, 0};
    void MoveTo(const unsigned char* head, int at) {
        if (head[at] != 0) c[0] = head[at];
        c[1] = head[at + 1];
        c[2] = head[at + 2];
        c[3] = head[at + 3];
    }
    std::uint32_t Packed() const { return Pack(c[0], c[1], c[2], c[3]); }
    // The window read as text ending at its first zero byte, compared with
    // `id` without regard to case.
    bool Equals(const char* id, size_t idLength) const {
        size_t length = 0;
        while (length < 4 && c[length] != 0) ++length;
        if (length != idLength) return false;
        for (size_t i = 0; i < length; ++i) {
            if (Lower(c[i]) != Lower(static_cast<unsigned char>(id[i]))) return false;
        }
        return true;
    }
};

// The head with its letters folded to lower case, made once so that each of
// the frame searches compares bytes as they stand.
void FoldHead(const unsigned char* head, unsigned char* folded) {
    for (int i = 0; i < ID3v2::kHeadSize; ++i) folded[i] = Lower(head[i]);
}

// Where `frameId` first stands in the head, or -1.
int FindFrame(const unsigned char* head, const unsigned char* folded, const char* frameId) {
    const size_t idLength = std::strlen(frameId);
    if (idLength == 4) {
        // The window's first character is the last non-zero byte so far.
        const std::uint32_t wanted = PackId(frameId);
        const unsigned char wantedFirst = static_cast<unsigned char>(wanted & 0xff);
        const std::uint32_t wantedRest = wanted >> 8;
        unsigned char first = 0;
        for (int p = 0; p < ID3v2::kWindowCount; ++p) {
            if (folded[p] != 0) first = folded[p];
            const std::uint32_t rest =
                std::uint32_t(folded[p + 1]) | std::uint32_t(folded[p + 2]) << 8 | std::uint32_t(folded[p + 3]) << 16;
            if (rest == wantedRest && first == wantedFirst) return p;
        }
        return -1;
    }
    Window window;
    for (int p = 0; p < ID3v2::kWindowCount; ++p) {
        window.MoveTo(head, p);
        if (window.Equals(frameId, idLength)) return p;
    }
    return -1;
}

bool IsYearFrame(const char* frameId) {
    return std::strlen(frameId) == 4 && PackId(frameId) == PackId("TYER");
}

// The trace is kept bounded like the other logs.
void AppendToTrace(const char* bytes, size_t length) {
    AppendToLogFile(kTraceFile, bytes, length);
}

}  // namespace

void ID3v2::Id3v2Log(const std::string& text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    AppendToTrace(line.data(), line.size());
}

void ID3v2::Trace(const char* text, size_t length) {
    if (batching_) {
        trace_.append(text, length).push_back('\n');
    } else {
        Id3v2Log(std::string(text, length));
    }
}

int ID3v2::ReadFileHead(const std::string& path, unsigned char* head, int count) {
    return ReadHead(path, -1, head, count);
}

int ID3v2::ReadHead(const std::string& path, int fd, unsigned char* head, int count) {
    Trace(kOpening, sizeof(kOpening) - 1);
    Trace(path.data(), path.size());
    const bool ownOpen = fd < 0;
    if (ownOpen) fd = OpenExclusive(path);
    if (fd < 0) return 0;
    Trace(kOpened, sizeof(kOpened) - 1);
    fileSize = FileSizeOf(fd);
    // pread: a descriptor handed in may have been read elsewhere already.
    int got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, head + got, static_cast<size_t>(count - got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<int>(n);
    }
    if (ownOpen) CloseExclusive(fd);
    return got;
}

std::string ID3v2::FindFrameText(const unsigned char* head, const char* frameId) {
    unsigned char folded[kHeadSize];
    FoldHead(head, folded);
    return FrameText(head, folded, frameId);
}

std::string ID3v2::FrameText(const unsigned char* head, const unsigned char* folded, const char* frameId) {
    Trace(kLooking, sizeof(kLooking) - 1);
    const int p = FindFrame(head, folded, frameId);
    if (p < 0) return std::string();

    const bool yearFrame = IsYearFrame(frameId);
    char text[kTextSpan];
    int length = 0;
    Window window;
    for (int q = p + kTextOffset; q < p + kTextSpan;) {
        if (q + 3 >= kHeadSize) break;
        window.MoveTo(head, q);
        if (head[q] == 255) break;
        if (IsStopId(window.Packed())) break;
        if (IsStandardIdInCapitals(window.c)) break;
        // The language code of a comment in English is skipped; any other
        // language code becomes part of the text.
        if (head[q] == 'e' && head[q + 1] == 'n' && head[q + 2] == 'g') {
            q += 3;
            continue;
        }
        if (head[q] != 0 && !IsDroppedControl(head[q])) {
            text[length++] = static_cast<char>(head[q]);
            if (length == 4 && yearFrame) break;
        }
        ++q;
    }
    CleanTagText(text, length);
    return std::string(text, ::strnlen(text, static_cast<size_t>(length)));
}

void ID3v2::Read(const std::string& path) {
    Read(path, -1);
}

void ID3v2::Read(const std::string& path, int fd) {
    batching_ = true;
    trace_.reserve(path.size() + 128);

    unsigned char head[kHeadSize];
    const int got = ReadHead(path, fd, head, kHeadSize);
    if (got < kHeadSize) {
        errorText.assign("Unable to read data from file");
    } else {
        valid = Lower(head[0]) == 'i' && Lower(head[1]) == 'd' && head[2] == '3';
        if (!valid) {
            errorText = "No valid TAG found. Read " + marker;
        } else {
            unsigned char folded[kHeadSize];
            FoldHead(head, folded);
            title = FrameText(head, folded, "TIT2");
            artist = FrameText(head, folded, "TPE1");
            album = FrameText(head, folded, "TALB");
            year = FrameText(head, folded, "TYER");
            comment = FrameText(head, folded, "COMM");
        }
    }

    batching_ = false;
    AppendToTrace(trace_.data(), trace_.size());
    trace_.clear();
}
