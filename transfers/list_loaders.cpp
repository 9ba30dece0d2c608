// The download and upload lists the index server sends at login and on
// every upload-list refresh, loaded into the two engines.

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/str_args.h"
#include "transfers/download_pool.h"
#include "transfers/transfer_row.h"
#include "transfers/upload_pool.h"

namespace {

constexpr int kListFields = 4;          // host, file, size, user; more are ignored
constexpr int kSharedFileColumn = 6;    // "Bylos pavadinimas" of MyMp3Files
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

}  // namespace

void TMainForm::LoadDownloadList() {
    LogDebug("Loading download list");
    std::FILE* file = std::fopen(Path("Temp/downll.dat").c_str(), "rb");
    if (!file) {
        LogDebug("Unable to locate download list file");
        downloadLabel.setText("Priimamu bylu sarasas atstatytas");
        return;
    }
    const std::vector<std::string> lines = ReadLines(file);
    std::fclose(file);
    ForEachListEntry(lines,
                     [this](const StrArgs& f) { downloadPool->AddDownload(f.str(0), f.str(1), f.str(2), f.str(3)); });
    downloadLabel.setText("Priimamu bylu sarasas atstatytas");
}

void TMainForm::LoadUploadList() {
    LogDebug("Loading download list");
    std::FILE* file = std::fopen(Path("Temp/upll.dat").c_str(), "rb");
    if (!file) {
        LogDebug("Unable to locate upload list file");
        downloadLabel.setText("Priimamu bylu sarasas atstatytas");
        return;
    }
    const std::vector<std::string> lines = ReadLines(file);
    std::fclose(file);
    ForEachListEntry(lines, [this](const StrArgs& f) {
        const std::string fileName = f.str(1), user = f.str(3);
        for (const TListItem& row : UploadListView.Items())
            if (row.subItem(kColumnUser) == user && row.subItem(kColumnFile) == fileName) {
                LogDebug("Upload request failed. File already on upload list");
                return;
            }
        // Shared files never hold a double quote: the list names one where the file has an apostrophe.
        std::string shared = fileName;
        for (char& c : shared)
            if (c == '"') c = '\'';
        std::string folder;
        for (const TListItem& row : MyMp3Files.Items())
            if (row.subItem(kSharedFileColumn) == shared) {
                folder = row.subItem(kSharedFolderColumn);
                break;
            }
        if (folder.empty()) {
            LogDebug("Upload request failed. Unable to locate file directory");
            return;
        }
        uploadPool->AddUpload(f.str(0), fileName, f.str(2), folder, user);
    });
    downloadLabel.setText("Priimamu bylu sarasas atstatytas");
}
