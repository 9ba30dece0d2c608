// Placeholder handlers of the search until it lands.
#include "app/main_form.h"

void TMainForm::searchButtonClick() {}
void TMainForm::searchBoxKeyDown(int) {}
void TMainForm::Mp3ByUserButtonClick() {}
void TMainForm::CleanupQueryButtonClick() {}
void TMainForm::FindTimerTimer() { FindTimer.stop(); }
bool TMainForm::SendSearchLine(const std::string&) { return false; }
void TMainForm::SearchClientDataAvailable(TWSocket*, int) {}
void TMainForm::SearchClientSessionClosed(TWSocket*, int) {}
void TMainForm::SearchClientError(TWSocket*) {}
void TMainForm::SearchClientSocksError(TWSocket*, int, const std::string&) {}
void TMainForm::SearchClientBgException(TWSocket*, const std::exception&, bool&) {}
void TMainForm::HandleSearchReply(int, const std::string&) {}
void TMainForm::LoadSearchResults() {}
void TMainForm::foundMp3ListColumnClick(int) {}
int TMainForm::foundMp3ListCompare(const TListItem&, const TListItem&) const { return 0; }
void TMainForm::foundMp3ListDblClick() {}
