// The archive of the shared-file list (Temp/mymp3.dat): written at the end of
// every scan, read at start-up instead of scanning again.

#include <strings.h>

#include <algorithm>

#include "app/main_form.h"
#include "protocol/str_args.h"
#include "library/list_files.h"
#include "platform/files.h"
#include "profile/person.h"

namespace {

constexpr const char* kArchiveFile = "Temp/mymp3.dat";

// "NULL" stands for an empty value, in any letter case.
bool IsNull(const char* field) {
    return ::strcasecmp(field, "NULL") == 0;
}

}  // namespace

void TMainForm::SaveMp3Archive() {
    archiveList.clear();
    archiveList.reserve(MyMp3Files.Count());
    for (const TListItem& item : MyMp3Files.Items()) archiveList.push_back(ArchiveLine(item));
    WriteListFile(Path(kArchiveFile), archiveList);
}

void TMainForm::Mp3RefreshTimerTimer() {
    Mp3RefreshTimer.stop();
    if (person && person->name.empty()) UserButtonClick();
    if (!SearchMyMp3Button.Enabled()) {
        LogDebug("Already generating mp3 list. will try again");
        Mp3RefreshTimer.start();
        return;
    }
    if (MyMp3Files.Count() > 0) return;
    LogDebug("Trying to load mp3 files from archive");

    const std::string archive = Path(kArchiveFile);
    if (!FileExists(archive)) {
        LogDebug("No mp3 files archive was found - trying to generate the list");
        StartMp3Scan();
        return;
    }
    ReadListFile(archive, queueList);
    // The list is empty here, so adding the rows one by one, each sorted into
    // place when its artist is set, comes to one stable sort of every row up
    // to the last one with an artist; rows after it stay appended unsorted.
    std::vector<TListItem> rows;
    rows.reserve(queueList.size());
    size_t sortedPart = 0;
    for (const std::string& line : queueList) {
        const StrArgs fields(line, "|");
        if (fields.count < 10) continue;
        TListItem item;
        item.subItems.reserve(8);
        for (int i = 2; i <= 9; ++i) item.subItems.emplace_back(IsNull(fields.field(i)) ? "" : fields.field(i));
        if (!IsNull(fields.field(1))) {
            item.caption = fields.field(1);
            sortedPart = rows.size() + 1;
        }
        rows.push_back(std::move(item));
    }
    std::stable_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(sortedPart),
                     [this](const TListItem& a, const TListItem& b) { return MyMp3FilesCompare(a, b) < 0; });
    for (TListItem& item : rows) MyMp3Files.Add(std::move(item));
    myMp3Unsorted = sortedPart < rows.size();
    // Only a buffer here: the rows hold the list now.
    queueList.clear();
    queueList.shrink_to_fit();
    FindLabel.setText(FillArgs(Tr("Viso siulomu bylu: %1"), {std::to_string(MyMp3Files.Count())}));
}
