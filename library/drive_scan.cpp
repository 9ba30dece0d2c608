// The scan of the fixed drives: one drive letter per tick of NextDriveSearch,
// A to Z; a fixed drive holds the walk until its whole tree is listed.

#include "app/main_form.h"
#include "library/fs_node.h"
#include "library/offered_names.h"
#include "platform/drives.h"

namespace {
constexpr int kIconShown = 16;
constexpr int kIconHidden = 0;
}  // namespace

void TMainForm::SearchMyMp3ButtonClick() {
    StartMp3Scan();
}

void TMainForm::StartMp3Scan() {
    if (!SearchMyMp3Button.Enabled()) return;  // a scan is running
    MyMp3Files.Clear();
    myMp3Unsorted = false;
    unofferedFiles = 0;
    SearchMyMp3Button.setEnabled(false);
    FindLabel.setText(Tr("Generating directory tree..."));
    scanDrive = 0;
    SearchImage.setHeight(kIconShown);
    BoxImage.setHeight(kIconHidden);
    NextDriveSearch.start();
}

void TMainForm::NextDriveSearchTimer() {
    NextDriveSearch.stop();
    if (scanRoot) {
        if (!scanRoot->done) {
            NextDriveSearch.start();
            return;
        }
        scanRoot.reset();
        if (scanDrive == 'Z') {
            FinishMp3Scan();
            return;
        }
    }
    LogDebug("checking next drive");
    scanDrive = scanDrive == 0 ? 'A' : static_cast<char>(scanDrive + 1);
    const std::string drive = std::string(1, scanDrive) + ":";
    const std::string folder = FixedDriveRoot(scanDrive);
    if (!folder.empty()) {
        LogDebug("checking drive " + drive);
        scanRoot = std::make_unique<FsNode>(this, drive, folder);
        scanRoot->StartScan();
        NextDriveSearch.start();
        return;
    }
    if (scanDrive == 'Z')
        FinishMp3Scan();
    else
        NextDriveSearch.start();
}

void TMainForm::FinishMp3Scan() {
    FindLabel.setText(SharedCountText(MyMp3Files.Count(), unofferedFiles));
    BoxImage.setHeight(kIconShown);
    SearchImage.setHeight(kIconHidden);
    SearchMyMp3Button.setEnabled(true);
    MyMp3Files.setAllImageIndexes(0);  // the whole list is offered again
    listBatch.giveBack(MyMp3Files);    // a batch not answered yet counts for nothing now
    SaveMp3Archive();
    Mp3ListRefresh.start();
}
