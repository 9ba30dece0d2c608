// What the client says on the session connection: single lines, the
// keep-alive, and a file sent as a client block.

#include <fstream>
#include <iterator>

#include "app/main_form.h"
#include "session/outgoing_block.h"

bool TMainForm::SendLine(const std::string& text) {
    if (MyClient.State() != wsConnected) return false;
    return MyClient.SendStr(text + "\n") > 0;
}

void TMainForm::BannerRefreshTimer() {
    if (requestState != rsIdle) return;
    requestState = rsBanner;
    SendLine("230 HELLO");
}

void TMainForm::SendFileBlock(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    const OutgoingBlock block = MakeClientBlock(content);
    SendLine(block.header);
    if (MyClient.State() == wsConnected) MyClient.SendStr(block.text);
    SendLine(block.end);
}
