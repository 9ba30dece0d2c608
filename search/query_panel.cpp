// The query panel of "Online MP3 Biblioteka" and the SEARCH line it sends on
// the search connection.

#include <cstdio>

#include "app/main_form.h"
#include "platform/files.h"
#include "profile/person.h"

namespace {

constexpr const char* kNone = "NONE";
constexpr const char* kQuality[] = {"NONE", "96", "128", "192", "386"};

// A letter box sends its character, or NONE at "< pasirinkite >".
std::string LetterField(const TComboBox& box) {
    return box.ItemIndex() > 0 ? box.Text() : kNone;
}

}  // namespace

// A press while the request is armed neither restarts nor doubles it.
void TMainForm::ArmFindTimer() {
    if (!FindTimer.isActive()) FindTimer.start();
}

void TMainForm::searchButtonClick() {
    searchButton.setEnabled(false);
    statusLabel.setText(Tr("Vykdome paieska..."));
    ArmFindTimer();
}

void TMainForm::searchBoxKeyDown(int key) {
    if (key == 13) searchButtonClick();
}

void TMainForm::Mp3ByUserButtonClick() {
    if (!foundMp3List.HasSelection()) return;
    searchButton.setEnabled(false);
    statusLabel.setText(Tr("Vykdome paieska..."));
    searchUserName = foundMp3List.Item(foundMp3List.Selected()).caption;
    ArmFindTimer();
}

void TMainForm::CleanupQueryButtonClick() {
    searchBox.setText("");
    for (TComboBox* box : {&artistBox, &songBox, &albumBox, &qualityBox, &sizeBox}) box->setItemIndex(0);
    resultBox.setItemIndex(2);
}

void TMainForm::FindTimerTimer() {
    FindTimer.stop();
    const bool userSearch = !searchUserName.empty();
    std::string line = "230 SEARCH|";
    auto field = [&line](const std::string& value) { line += value + "|"; };
    field(searchBox.Text().empty() ? kNone : searchBox.Text());
    field(LetterField(artistBox));
    field(LetterField(songBox));
    field(LetterField(albumBox));
    const int quality = qualityBox.ItemIndex();
    field(quality > 0 && quality < 5 ? kQuality[quality] : kNone);
    const int size = sizeBox.ItemIndex();
    field(size > 0 ? std::to_string(size) : kNone);
    field(userSearch ? "200" : resultBox.Text());
    field(userSearch ? searchUserName : kNone);
    field(person->name);

    // No earlier result may be shown for this query.
    const std::string results = Path("Temp/search.res");
    if (FileExists(results)) std::remove(results.c_str());
    if (SendSearchLine(line)) searchAnswer.Sent();
    searchUserName.clear();
}

bool TMainForm::SendSearchLine(const std::string& line) {
    if (SearchClient.State() != wsConnected) return false;
    return SearchClient.SendStr(line + "\n") > 0;
}

void TMainForm::SearchClientSessionClosed(TWSocket*, int) {
    // The session ends with its search connection.
    MyClient.Close();
}

void TMainForm::SearchClientError(TWSocket*) {
    LogDebug("There was an error connecting to Search server");
}

void TMainForm::SearchClientSocksError(TWSocket*, int, const std::string& message) {
    LogDebug("There was an error connecting to server. Socks error: " + message);
}

void TMainForm::SearchClientBgException(TWSocket*, const std::exception& e, bool&) {
    LogDebug(std::string("Search Socket exception:") + e.what());
}
