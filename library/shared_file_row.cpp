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
    NoRowCause cause = NoRowCause::Other;
    std::optional<TListItem> row = DescribeMp3File(fileName, folder, lines, nullptr, &cause);
    for (const std::string& line : lines) LogDebug(line);
    if (row) {
        InsertMp3Row(std::move(*row));
    } else if (cause == NoRowCause::Name) {
        ++unofferedFiles;  // no usable tag, and the name does not say it either
    }
}

void TMainForm::MyMp3FilesDblClick() {
    if (MyMp3Files.HasSelection()) listenToMyMp3Click();
}
