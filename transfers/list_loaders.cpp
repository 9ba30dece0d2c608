// The download and upload lists the index server sends at login and on
// every upload-list refresh, loaded into the two engines.

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "protocol/str_args.h"
#include "transfers/download_pool.h"
#include "transfers/transfer_names.h"
#include "transfers/transfer_row.h"
#include "transfers/upload_pool.h"
#include "transfers/upload_withdrawal.h"

namespace {

constexpr int kListFields = 4;          // host, file, size, user; more are ignored
constexpr int kSharedSizeColumn = 4;    // "Dydis" of MyMp3Files
constexpr int kSharedFileColumn = 6;    // "Bylos pavadinimas"
constexpr int kSharedFolderColumn = 7;  // "Bylos kelias"

// The file's lines; a line ends at CR LF, LF or CR.
std::vector<std::string> ReadLines(std::FILE* file) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (c == '\r') {
                const int next = std::fgetc(file);
                if (next != '\n' && next != EOF) std::ungetc(next, file);
            }
        } else {
            line += static_cast<char>(c);
            open = true;
        }
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

// Every line up to the first with fewer than four fields (an empty one, or
// one that lost a field to "::"): that one ends the list.
template <class Entry>
void ForEachListEntry(const std::vector<std::string>& lines, Entry entry) {
    for (const std::string& line : lines) {
        StrArgs fields(line, ":");
        if (fields.count < kListFields) return;
        entry(fields);
    }
}

// The shared file a request names: the same name and, unless `size` is
// empty, the same size (albums all hold a "Track01.mp3"). A name with double
// quotes also finds the shared file with apostrophes in their place, the form
// in which such a name is stored where quotes are not allowed.
const TListItem* FindSharedFile(const TListView& shared, const std::string& fileName, const std::string& size) {
    const std::optional<std::int64_t> wanted = ParseSize(size);
    const auto matches = [&](const TListItem& row, const std::string& name) {
        return row.subItem(kSharedFileColumn) == name &&
               (size.empty() || (wanted && ParseSize(row.subItem(kSharedSizeColumn)) == wanted));
    };
    for (const TListItem& row : shared.Items())
        if (matches(row, fileName)) return &row;
    if (fileName.find('"') == std::string::npos) return nullptr;
    const std::string apostrophes = RemoteName(fileName);
    for (const TListItem& row : shared.Items())
        if (matches(row, apostrophes)) return &row;
    return nullptr;
}

// Every request of an upload list, or nothing when a line cut it short
// (the requests after that line are unknown).
std::optional<std::vector<ListedUpload>> WholeUploadList(const std::vector<std::string>& lines) {
    std::vector<ListedUpload> listed;
    for (size_t i = 0; i < lines.size(); ++i) {
        StrArgs fields(lines[i], ":");
        if (fields.count < kListFields) {
            for (size_t j = i; j < lines.size(); ++j)
                if (!lines[j].empty()) return std::nullopt;
            break;
        }
        listed.push_back({fields.str(3), fields.str(1), fields.str(2)});
    }
    return listed;
}

}  // namespace

void TMainForm::LoadDownloadList() {
    LogDebug("Loading download list");
    std::FILE* file = std::fopen(Path("Temp/downll.dat").c_str(), "rb");
    if (!file) {
        LogDebug("Unable to locate download list file");
        downloadLabel.setText(Tr("Priimamu bylu sarasas atstatytas"));
        return;
    }
    const std::vector<std::string> lines = ReadLines(file);
    std::fclose(file);
    ForEachListEntry(lines,
                     [this](const StrArgs& f) { downloadPool->AddDownload(f.str(0), f.str(1), f.str(2), f.str(3)); });
    downloadLabel.setText(Tr("Priimamu bylu sarasas atstatytas"));
}

void TMainForm::LoadUploadList() {
    LogDebug("Loading download list");
    std::FILE* file = std::fopen(Path("Temp/upll.dat").c_str(), "rb");
    if (!file) {
        LogDebug("Unable to locate upload list file");
        downloadLabel.setText(Tr("Priimamu bylu sarasas atstatytas"));
        return;
    }
    const std::vector<std::string> lines = ReadLines(file);
    std::fclose(file);
    // The rows of uploads ended by the last list have been seen long enough.
    RemoveWithdrawnRows(UploadListView);
    ForEachListEntry(lines, [this](const StrArgs& f) {
        const std::string fileName = f.str(1), user = f.str(3);
        for (const TListItem& row : UploadListView.Items())
            if (row.subItem(kColumnUser) == user && row.subItem(kColumnFile) == fileName) {
                LogDebug("Upload request failed. File already on upload list");
                return;
            }
        const std::string size = f.str(2);
        const TListItem* shared = FindSharedFile(MyMp3Files, fileName, size);
        if (!shared) {
            if (FindSharedFile(MyMp3Files, fileName, {}))
                LogDebug("Upload request failed. No shared file " + fileName + " of " + size + " bytes");
            else
                LogDebug("Upload request failed. Unable to locate file directory");
            return;
        }
        const std::string folder = shared->subItem(kSharedFolderColumn);
        const std::string localName = shared->subItem(kSharedFileColumn);
        if (folder.empty()) {
            LogDebug("Upload request failed. Unable to locate file directory");
            return;
        }
        // A file that changed since the scan is not the file the requester
        // asked for; sending it would end in another file under this name.
        struct stat info {};
        if (::stat((folder + localName).c_str(), &info) == 0 && ParseSize(size) != std::int64_t{info.st_size}) {
            LogDebug("Upload request failed. " + folder + localName + " has changed since the scan (" +
                     std::to_string(info.st_size) + " bytes, " + size + " requested)");
            return;
        }
        uploadPool->AddUpload(f.str(0), fileName, size, folder, user, localName);
    });
    // Only a list read to its end tells which requests are gone.
    if (const std::optional<std::vector<ListedUpload>> listed = WholeUploadList(lines))
        EndWithdrawnUploads(*uploadPool, UploadListView, *listed);
    downloadLabel.setText(Tr("Priimamu bylu sarasas atstatytas"));
}
