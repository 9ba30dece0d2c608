// A finished data block on the session connection, handled by the request it
// answers.

#include <cstdio>

#include "app/main_form.h"
#include "platform/dialogs.h"
#include "platform/random.h"
#include "platform/saved_file.h"
#include "protocol/str_args.h"

namespace {

constexpr size_t kMaxBanner = 1023;

// The block's text as the files and labels take it: up to its first NUL.
std::string TextOf(const std::string& data) {
    return data.substr(0, data.find('\0'));
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The server's list as it sent it, saved whole. A list that cannot be saved
// is not loaded: the file still holds an older answer, whose requests may be
// gone.
bool SaveListAnswer(TMainForm& form, const char* file, const std::string& text) {
    std::string why;
    if (SavedFile::Save(form.Path(file), text, why)) return true;
    form.LogDebug("The list the server sent was not saved (" + why + "); " + file + " keeps the last one");
    return false;
}

}  // namespace

void TMainForm::HandleSessionBlock(const std::string& block) {
    const std::string data = TextOf(block);
    switch (requestState) {
        case rsBanner: {  // the text less its two closing characters
            std::string banner = data.size() >= 2 ? data.substr(0, data.size() - 2) : std::string();
            if (banner.size() > kMaxBanner) banner.resize(kMaxBanner);
            StatusBar1.setPanel(1, banner);
            requestState = rsIdle;
            break;
        }
        case rsListPost:
            HandleListPostBlock(data);
            break;
        case rsLogin:
            if (StartsWith(data, "USER OK")) {
                requestState = rsVersion;
                SendLine("250 VERSION");
            } else {
                AbandonServer(Tr("User login failed!"),
                              Tr("Slaptazodis siam vartotojo vardui neteisingas.\nJei jus esate naujas vartotojas, "
                                 "pasirinkite kita vartotojo varda."));
            }
            break;
        case rsServerList:
            HandleServerListBlock(data);
            break;
        case rsFileRequest:  // the answer's content does not matter
            requestState = rsIdle;
            requestInFlight.Answered();
            SendMp3Request.start();
            downloadLabel.setText(Tr("mp3 request is succesfully sent"));
            break;
        case rsDownloadList:
            downloadLabel.setText(Tr("download list received"));
            LogDebug("download list received");
            if (SaveListAnswer(*this, "Temp/downll.dat", data)) LoadDownloadList();
            UploadListRefresh.start();
            requestState = rsBanner;
            SendLine("230 HELLO");
            break;
        case rsUploadList:
            downloadLabel.setText(Tr("upload list received"));
            LogDebug("upload list received");
            if (SaveListAnswer(*this, "Temp/upll.dat", data)) LoadUploadList();
            requestState = rsIdle;
            break;
        default:  // idle or version: nobody asked for it
            break;
    }
}

void TMainForm::HandleListPostBlock(const std::string& data) {
    // A server whose room for this user's list is full takes part of a batch
    // and says how much: the session goes on, and no more batches are sent.
    const int taken = ListBatch::TakenOf(data);
    if (!StartsWith(data, "DATA OK") && taken < 0) {
        AbandonServer(Tr("Error sending mp3 list!"), Tr("There was an error in sending mp3 list to server"));
        return;
    }
    listBatch.accepted(taken);
    const int sent = listBatch.sentRows(MyMp3Files);
    const int total = MyMp3Files.Count();
    if (taken >= 0) {
        LogDebug("The server took only part of the mp3 list: " + data.substr(0, data.find_last_not_of("\r\n") + 1) +
                 "; no more of it is sent in this session");
        FindLabel.setText(FillArgs(Tr("Mp3 sarasas ( %1 / %2 ) nusiustas: serveris daugiau nepriima"),
                                   {std::to_string(sent), std::to_string(total)}));
    } else {
        FindLabel.setText(
            FillArgs(Tr("Mp3 sarasas ( %1 / %2 ) nusiustas."), {std::to_string(sent), std::to_string(total)}));
    }
    requestState = rsIdle;
    if (sent == total || taken >= 0)
        Mp3ListRefresh.stop();
    else
        Mp3ListRefresh.start();
    BannerRefreshTimer();
}

void TMainForm::HandleServerListBlock(const std::string& data) {
    // The list is followed by three characters that are not part of it.
    const std::string list = data.size() >= 3 ? data.substr(0, data.size() - 3) : std::string();
    StrArgs fields(list, ":");
    ftpServerList.clear();
    for (int i = 1; i < fields.count; ++i) ftpServerList.push_back(fields.str(i));
    if (ftpServerList.empty()) {
        AbandonServer(Tr("Server list index failed!"),
                      Tr("Serveris nepalaiko duomenu perdavimo.\nPabandykite prisijungti prie kito serverio."));
        return;
    }
    downloadLabel.setText(Tr("Received server list"));
    // Of several entries the last one is never picked.
    const size_t n = ftpServerList.size();
    const size_t chosen = n == 1 ? 0 : RandomNumber() % (n - 1);
    ftpServer = ftpServerList[chosen];
    LogDebug("Using ftp server: " + ftpServer);
    SetSearchControlsEnabled(true);
    Mp3ListRefresh.start();
    OpenChatPage();
    requestState = rsDownloadList;
    SendLine("230 DOWNLOADLIST");
}
