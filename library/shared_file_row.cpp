// A found file joins the shared-file list.

#include "app/main_form.h"
#include "library/mp3_row.h"
#include "library/offered_names.h"

void TMainForm::AddMp3File(const std::string& fileName, const std::string& folder) {
    if (const std::string why = WhyNotOffered(fileName, folder); !why.empty()) {
        LogDebug("Not offered: " + folder + fileName + " (" + why + ")");
        ++unofferedFiles;
        return;
    }
    std::vector<std::string> lines;
    std::optional<TListItem> row = DescribeMp3File(fileName, folder, lines);
    for (const std::string& line : lines) LogDebug(line);
    if (row) InsertMp3Row(std::move(*row));
}

void TMainForm::MyMp3FilesDblClick() {
    if (MyMp3Files.HasSelection()) listenToMyMp3Click();
}
