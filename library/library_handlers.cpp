// Placeholder handlers of the music library until it lands.
#include "app/main_form.h"
#include "library/fs_node.h"

FsNode::~FsNode() = default;

void TMainForm::SearchMyMp3ButtonClick() {}
void TMainForm::StartMp3Scan() {}
void TMainForm::NextDriveSearchTimer() {}
void TMainForm::AddMp3File(const std::string&, const std::string&) {}
void TMainForm::SaveMp3Archive() {}
void TMainForm::Mp3RefreshTimerTimer() { Mp3RefreshTimer.stop(); }
void TMainForm::Mp3ListRefreshTimer() { Mp3ListRefresh.stop(); }
void TMainForm::PrepareMp3Queue() {}
void TMainForm::SendMp3TimerTimer() { SendMp3Timer.stop(); }
void TMainForm::MyMp3FilesColumnClick(int) {}
int TMainForm::MyMp3FilesCompare(const TListItem&, const TListItem&) const { return 0; }
void TMainForm::MyMp3FilesDblClick() {}
