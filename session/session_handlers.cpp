// Placeholder handlers of the session until it lands.
#include "app/main_form.h"

void TMainForm::ConnectTimerTimer() { ConnectTimer.stop(); }
void TMainForm::ConnectButtonClick() {}
void TMainForm::DisconnectButtonClick() {}
void TMainForm::BannerRefreshTimer() {}
void TMainForm::ButtonTimerTimer() {}
void TMainForm::MyClientSessionConnected(TWSocket*, int) {}
void TMainForm::MyClientDataAvailable(TWSocket*, int) {}
void TMainForm::MyClientSessionClosed(TWSocket*, int) {}
void TMainForm::MyClientError(TWSocket*) {}
void TMainForm::MyClientSocksError(TWSocket*, int, const std::string&) {}
void TMainForm::MyClientBgException(TWSocket*, const std::exception&, bool&) {}
void TMainForm::HandleReply(int, const std::string&) {}
bool TMainForm::SendLine(const std::string&) { return false; }
void TMainForm::SendFileBlock(const std::string&) {}
void TMainForm::SetSearchControlsEnabled(bool) {}
