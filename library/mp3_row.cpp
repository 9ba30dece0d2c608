#include "library/mp3_row.h"

#include "library/full_id3v2.h"
#include "protocol/str_args.h"
#include "library/id3v1.h"
#include "library/id3v2.h"
#include "library/tag_reader_choice.h"
#include "platform/files.h"

namespace {

// A file opened exclusively for the life of the object; fd() is -1 when the
// open failed.
class ExclusiveFile {
public:
    explicit ExclusiveFile(const std::string& path) : fd_(OpenExclusive(path)) {}
    ~ExclusiveFile() { CloseExclusive(fd_); }
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Caption last: the list places a row when its artist is set.
TListItem RowFromTag(const TagFields& tag, const std::string& quality, const std::string& name,
                     const std::string& folder) {
    TListItem item;
    item.subItems = {tag.title, tag.album, tag.year, quality, std::to_string(tag.fileSize), tag.comment, name, folder};
    item.caption = tag.artist;
    return item;
}

// The size of a file that must be open exclusively: through the descriptor
// already held, else through an open of its own; none when it cannot be opened.
std::optional<std::int64_t> ExclusiveSize(const ExclusiveFile& held, const std::string& path) {
    if (held.fd() >= 0) return FileSizeOf(held.fd());
    const ExclusiveFile file(path);
    if (file.fd() < 0) return std::nullopt;
    return FileSizeOf(file.fd());
}

bool Describes(const TagFields& tag) {
    return tag.valid && !tag.artist.empty() && !tag.title.empty();
}

}  // namespace

std::optional<TListItem> DescribeMp3File(const std::string& name, const std::string& folder,
                                         std::vector<std::string>& debugLines, std::string* whyNot, NoRowCause* cause) {
    if (cause) *cause = NoRowCause::Other;
    debugLines.push_back("Checking: " + folder + name);
    const StrArgs tokens(name, "-");
    const std::string path = folder + name;
    // The readers refuse these too, when one is put in the file's place later.
    if (IsOtherThanRegularFile(path)) {
        debugLines.push_back("skipped: " + name + " is not a regular file");
        if (whyNot) *whyNot = "not a regular file (a link, a pipe, a device or a folder)";
        return std::nullopt;
    }
    // One exclusive open serves both tags and the size. When another program
    // holds the file, each reader opens it as it would alone: ID3v1 shares
    // it, ID3v2 and the size need it exclusively and fail.
    const ExclusiveFile file(path);
    ID3v1 v1;
    v1.Read(path, file.fd());
    std::string quality = kMp3Quality;
    if (ChosenTagReader() == TagReaderChoice::Full) {
        FullId3v2 v2;
        v2.Read(path, file.fd());
        if (v2.bitRate) quality = std::to_string(*v2.bitRate);
        if (!v2.damage.empty()) debugLines.push_back("Damaged ID3v2 tag in " + path + ": " + v2.damage);
        if (Describes(v2)) {
            debugLines.push_back("Addding Id3v2: " + name);
            return RowFromTag(v2, quality, name, folder);
        }
    } else {
        ID3v2 v2;
        v2.Read(path, file.fd());
        if (Describes(v2)) {
            debugLines.push_back("Addding Id3v2: " + name);
            return RowFromTag(v2, quality, name, folder);
        }
    }
    if (Describes(v1)) {
        debugLines.push_back("Addding Id3v1: " + name);
        return RowFromTag(v1, quality, name, folder);
    }
    if (tokens.count < 2) {
        debugLines.push_back("file " + name + " doesn`t have valid name");
        if (whyNot) *whyNot = "no usable tag, and the name is not \"artist - song\"";
        if (cause) *cause = NoRowCause::Name;
        return std::nullopt;
    }

    debugLines.push_back("Adding simple mp3 " + name);
    const std::optional<std::int64_t> fileSize = ExclusiveSize(file, path);
    if (!fileSize) {
        if (whyNot) *whyNot = "the file cannot be opened for exclusive reading";
        return std::nullopt;
    }
    const std::int64_t size = *fileSize;

    const std::string token1 = tokens.str(1);
    std::string song = token1.size() >= 5 ? token1 : name;
    if (song.size() <= 4) {
        debugLines.push_back("skipped: " + name);
        if (whyNot) *whyNot = "the song part of the name is too short";
        if (cause) *cause = NoRowCause::Name;
        return std::nullopt;
    }
    // The last four characters are the extension of a two-part name.
    song.resize(song.size() - 4);
    song.erase(0, song.find_first_not_of(' '));

    TListItem item;
    item.subItems = {song, "",   "",    quality, std::to_string(static_cast<std::uint64_t>(size < 0 ? 0 : size)),
                     "",   name, folder};
    item.caption = tokens.str(0);  // as it is: "Artist - Song.mp3" keeps "Artist "
    return item;
}
