#include "library/full_id3v2.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "library/file_window.h"
#include "library/frame_text.h"
#include "library/mpeg_audio.h"
#include "platform/files.h"

namespace {

constexpr std::int64_t kTagHeader = 10;
constexpr char kLongerThanTheFile[] = "the tag is longer than the file";

unsigned Byte(std::string_view b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
std::uint32_t SyncSafe(std::string_view b, std::size_t at) {
    return Byte(b, at) << 21 | Byte(b, at + 1) << 14 | Byte(b, at + 2) << 7 | Byte(b, at + 3);
}
bool IsSyncSafe(std::string_view b, std::size_t at) {
    return ((Byte(b, at) | Byte(b, at + 1) | Byte(b, at + 2) | Byte(b, at + 3)) & 0x80) == 0;
}
std::uint32_t Plain32(std::string_view b, std::size_t at) {
    return Byte(b, at) << 24 | Byte(b, at + 1) << 16 | Byte(b, at + 2) << 8 | Byte(b, at + 3);
}
std::uint32_t Plain24(std::string_view b, std::size_t at) {
    return Byte(b, at) << 16 | Byte(b, at + 1) << 8 | Byte(b, at + 2);
}

bool IsIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsFrameId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), IsIdChar);
}

// 0xFF 0x00 back to 0xFF.
std::string Resynchronised(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (Byte(bytes, i) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
    }
    return out;
}

// The tag after its header as a sequence of bytes. Stretches skipped are
// passed over unread, but for a tag unsynchronised as a whole (ID3v2.2 and
// 2.3), whose frame sizes count the bytes after resynchronisation: that one
// is read through, in blocks, within a bound.
class TagStream {
public:
    TagStream(FileWindow& file, std::int64_t start, std::int64_t end, bool unsynced)
        : file_(file), pos_(start), end_(end), unsynced_(unsynced) {}

    std::int64_t position() const { return pos_; }
    // What is left of the tag, counted in stored bytes.
    std::int64_t left() const { return end_ - pos_; }
    bool overBudget() const { return unsynced_ && readThrough_ > FullId3v2::kMaxUnsyncedRead; }

    // Exactly `n` bytes, or false at the end of the tag.
    bool Read(std::size_t n, std::string& out) {
        out.clear();
        if (!unsynced_) {
            if (static_cast<std::int64_t>(n) > left()) return false;
            out.assign(file_.At(pos_, n));
            pos_ += static_cast<std::int64_t>(out.size());
            return out.size() == n;
        }
        return Pull(n, &out) == n;
    }
    // Passes `n` bytes; false when the tag ends first.
    bool Skip(std::int64_t n) {
        if (!unsynced_) {
            if (n > left()) {
                pos_ = end_;
                return false;
            }
            pos_ += n;
            return true;
        }
        return Pull(static_cast<std::size_t>(n), nullptr) == static_cast<std::size_t>(n);
    }
    // Stored bytes at `offset` past the position, for a look ahead where the
    // stream is not unsynchronised.
    std::string_view Peek(std::int64_t offset, std::size_t n) {
        if (pos_ + offset >= end_) return {};
        return file_.At(pos_ + offset, std::min<std::size_t>(n, static_cast<std::size_t>(end_ - pos_ - offset)));
    }

private:
    // Resynchronised bytes into `out` (or dropped), up to `n`; how many.
    std::size_t Pull(std::size_t n, std::string* out) {
        std::size_t got = 0;
        while (got < n && pos_ < end_ && !overBudget()) {
            const std::string_view block =
                file_.At(pos_, static_cast<std::size_t>(std::min<std::int64_t>(8192, end_ - pos_)));
            if (block.empty()) break;
            std::size_t i = 0;
            for (; i < block.size() && got < n; ++i) {
                const unsigned char c = static_cast<unsigned char>(block[i]);
                if (afterFF_ && c == 0) {
                    afterFF_ = false;
                    continue;
                }
                afterFF_ = c == 0xFF;
                if (out) *out += static_cast<char>(c);
                ++got;
            }
            pos_ += static_cast<std::int64_t>(i);
            readThrough_ += static_cast<std::int64_t>(i);
        }
        return got;
    }

    FileWindow& file_;
    std::int64_t pos_;
    std::int64_t end_;
    bool unsynced_;
    bool afterFF_ = false;
    std::int64_t readThrough_ = 0;
};

enum class Field { None, Title, Artist, Album, Year, ReleaseYear, OriginalYear, Comment };

Field WantedFrame(std::string_view id) {
    struct Entry {
        const char* id;
        Field field;
    };
    static constexpr Entry kWanted[] = {{"TIT2", Field::Title},
                                        {"TPE1", Field::Artist},
                                        {"TALB", Field::Album},
                                        {"TYER", Field::Year},
                                        {"TDRC", Field::Year},
                                        {"TDRL", Field::ReleaseYear},
                                        {"TDOR", Field::OriginalYear},
                                        {"TORY", Field::OriginalYear},
                                        {"COMM", Field::Comment},
                                        // ID3v2.2
                                        {"TT2", Field::Title},
                                        {"TP1", Field::Artist},
                                        {"TAL", Field::Album},
                                        {"TYE", Field::Year},
                                        {"TOR", Field::OriginalYear},
                                        {"COM", Field::Comment}};
    for (const Entry& e : kWanted)
        if (id == e.id) return e.field;
    return Field::None;
}

// The year of a year or time stamp frame ("1999", "2004-05-06T12:00"): its
// leading digits, at most four.
std::string YearOf(const std::string& text) {
    std::size_t digits = 0;
    while (digits < 4 && digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return text.substr(0, digits);
}

// What the frames gave, before the choice among them.
struct Found {
    std::string title, artist, album, year, releaseYear, originalYear;
    std::string comment;
    bool commentFinal = false;  // one without a description was found

    void Take(Field field, std::string_view body) {
        if (body.empty() || Byte(body, 0) > 3) return;  // an encoding no standard names
        const TextEncoding encoding = static_cast<TextEncoding>(body[0]);
        const std::string_view text = body.substr(1);
        switch (field) {
            case Field::Title:
                SetOnce(title, JoinedValues(encoding, text));
                break;
            case Field::Artist:
                SetOnce(artist, JoinedValues(encoding, text));
                break;
            case Field::Album:
                SetOnce(album, JoinedValues(encoding, text));
                break;
            case Field::Year:
                SetOnce(year, YearOf(JoinedValues(encoding, text)));
                break;
            case Field::ReleaseYear:
                SetOnce(releaseYear, YearOf(JoinedValues(encoding, text)));
                break;
            case Field::OriginalYear:
                SetOnce(originalYear, YearOf(JoinedValues(encoding, text)));
                break;
            case Field::Comment:
                TakeComment(encoding, text);
                break;
            case Field::None:
                break;
        }
    }
    // The language, a description, then the text. The comment without a
    // description is the user's; one described is taken only when there is
    // no other, and never the data iTunes keeps in comments ("iTunNORM" ...).
    void TakeComment(TextEncoding encoding, std::string_view text) {
        if (commentFinal || text.size() < 3) return;
        const TextValue description = TakeValue(encoding, text.substr(3));
        const std::string value = CleanFrameText(TakeValue(encoding, description.rest).text);
        const std::string about = CleanFrameText(description.text);
        if (about.empty()) {
            if (!value.empty()) {
                comment = value;
                commentFinal = true;
            }
        } else if (comment.empty() && about.compare(0, 4, "iTun") != 0) {
            comment = value;
        }
    }
    static void SetOnce(std::string& field, std::string value) {
        if (field.empty()) field = std::move(value);
    }
};

// Whether a frame of `size` stored bytes that starts at the position fits:
// the next frame's identifier, padding or the tag's end follows it.
bool NextFrameFits(TagStream& stream, std::int64_t size, std::size_t idLength) {
    if (size == stream.left()) return true;
    if (size > stream.left()) return false;
    const std::string_view next = stream.Peek(size, idLength);
    return next.size() == idLength && (next[0] == 0 || IsFrameId(next));
}

}  // namespace

void FullId3v2::Read(const std::string& path, int fd) {
    const bool ownOpen = fd < 0;
    if (ownOpen) fd = OpenExclusive(path);
    if (fd < 0) {
        errorText = "Unable to read data from file";
        return;
    }
    ReadOpen(fd);
    if (ownOpen) CloseExclusive(fd);
}

void FullId3v2::ReadOpen(int fd) {
    fileSize = FileSizeOf(fd);
    FileWindow file(fd, fileSize);
    std::int64_t audioEnd = fileSize;
    if (fileSize >= 128 && file.At(fileSize - 128, 3) == "TAG") audioEnd = fileSize - 128;

    std::int64_t audioStart = 0;
    const std::string header(file.At(0, kTagHeader));
    if (header.size() < kTagHeader || header.compare(0, 3, "ID3") != 0) {
        errorText = "No valid TAG found. Read " + marker;
    } else if (Byte(header, 3) < 2 || Byte(header, 3) > 4 || Byte(header, 4) == 0xFF || !IsSyncSafe(header, 6)) {
        errorText = "Unsupported ID3v2 version " + std::to_string(Byte(header, 3));
    } else {
        marker = "ID3";
        version = static_cast<int>(Byte(header, 3));
        const unsigned flags = Byte(header, 5);
        const std::int64_t tagEnd = kTagHeader + SyncSafe(header, 6);
        audioStart = tagEnd + (version == 4 && (flags & 0x10) ? kTagHeader : 0);
        if (version == 2 && (flags & 0x40)) {
            errorText = "Compressed ID3v2.2 tag";  // a scheme that was never defined
        } else {
            valid = true;
            if (tagEnd > fileSize) damage = kLongerThanTheFile;
            Found found;
            const bool tagUnsynced = (flags & 0x80) != 0;
            TagStream stream(file, kTagHeader, std::min(tagEnd, fileSize), tagUnsynced && version < 4);
            std::string bytes;
            if (version >= 3 && (flags & 0x40)) {
                // The extended header: its size counts itself in ID3v2.4 only.
                if (!stream.Read(4, bytes)) {
                    damage = "the extended header is cut off";
                } else {
                    const std::int64_t rest = version == 4 ? std::int64_t(SyncSafe(bytes, 0)) - 4 : Plain32(bytes, 0);
                    if (rest < 0 || !stream.Skip(rest)) damage = "the extended header is longer than the tag";
                }
            }
            const std::size_t idLength = version == 2 ? 3 : 4;
            const std::size_t headerLength = version == 2 ? 6 : 10;
            int frames = 0;
            bool broken = !damage.empty() && damage != kLongerThanTheFile;
            while (!broken && stream.Read(headerLength, bytes)) {
                if (bytes[0] == 0) break;  // padding
                const std::string id = bytes.substr(0, idLength);
                if (!IsFrameId(id)) {
                    damage =
                        "no frame identifier at byte " + std::to_string(stream.position() - std::int64_t(headerLength));
                    break;
                }
                if (++frames > kMaxFrames) {
                    damage = "more than " + std::to_string(kMaxFrames) + " frames";
                    break;
                }
                std::int64_t size = version == 2   ? Plain24(bytes, 3)
                                    : version == 3 ? Plain32(bytes, 4)
                                                   : SyncSafe(bytes, 4);
                if (version == 4 && (!IsSyncSafe(bytes, 4) || (!NextFrameFits(stream, size, idLength) &&
                                                               NextFrameFits(stream, Plain32(bytes, 4), idLength)))) {
                    size = Plain32(bytes, 4);  // iTunes wrote plain sizes in ID3v2.4 tags
                }
                const unsigned format = version == 2 ? 0 : Byte(bytes, 9);
                const Field field = WantedFrame(id);
                const bool packed = version == 3 ? (format & 0xC0) != 0 : version == 4 && (format & 0x0C) != 0;
                if (field == Field::None || packed) {
                    if (!stream.Skip(size)) {
                        damage = "frame " + id + " runs past the end of the tag";
                        broken = true;
                    }
                    continue;
                }
                const std::int64_t take = std::min<std::int64_t>(size, kMaxFrameRead);
                std::string body;
                const bool whole = stream.Read(static_cast<std::size_t>(take), body) && stream.Skip(size - take);
                if (!whole) {
                    damage = "frame " + id + " runs past the end of the tag";
                    broken = true;
                }
                if (version == 3 && (format & 0x20)) body.erase(0, 1);  // the group
                if (version == 4) {
                    if (format & 0x40) body.erase(0, 1);                                      // the group
                    if (format & 0x01) body.erase(0, std::min<std::size_t>(4, body.size()));  // the data length
                    if ((format & 0x02) || tagUnsynced) body = Resynchronised(body);
                }
                if (whole) found.Take(field, body);
            }
            if (stream.overBudget()) damage = "unsynchronised tag past " + std::to_string(kMaxUnsyncedRead) + " bytes";
            title = std::move(found.title);
            artist = std::move(found.artist);
            album = std::move(found.album);
            year = !found.year.empty()          ? found.year
                   : !found.releaseYear.empty() ? found.releaseYear
                                                : found.originalYear;
            comment = std::move(found.comment);
        }
    }
    bitRate = MeasureBitRate(file, audioStart, audioEnd);
    bytesRead = file.bytesRead();
}
