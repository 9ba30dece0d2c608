#include "session/server_list_form.h"

#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "app/addresses.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "platform/saved_file.h"
#include "session/server_index_file.h"

namespace {

const char* const kIndexFetchFailed =
    QT_TRANSLATE_NOOP("TServerListForm",
                      "Negaliu reasti Serveriu indekso internete.\nNeprieinamas pagrindinis serveris arba nera "
                      "Interneto rysio.");
const char* const kIndexFileFailed = QT_TRANSLATE_NOOP("TServerListForm", "Negaliu atidaryti serveriu saraso bylos!");
// The user count of a server whose probe failed (the console front end reads it).
const char* const kProbeFailed = QT_TRANSLATE_NOOP("TServerListForm", "Nedirba");
constexpr int kProbeReadSize = 8128;
constexpr int kAddressColumn = 1, kUsersColumn = 2;

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && qstrnicmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

TServerListForm::TServerListForm(TDialogs& dialogs, std::string folder_, QObject* parent)
    : TForm(parent),
      ServerListView({{Translate("TServerListForm", "Serverio pavadinimas"), 140},
                      {Translate("TServerListForm", "Miestas"), 80},
                      {Translate("TServerListForm", "Adresas"), 150},
                      {Translate("TServerListForm", "Vartotoju serveryje"), 100, TListColumn::Center}}),
      folder(std::move(folder_)),
      dialogs_(dialogs) {
    BitBtn1.setEnabled(false);

    ServerListHttpCli.Agent = "Mozilla/3.0 (compatible; Sondrel by Varnel;)";
    ServerListHttpCli.Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    ServerListHttpCli.NoCache = false;
    ServerListHttpCli.Proxy.clear();
    ServerListHttpCli.ProxyPort = "80";
    ServerListHttpCli.LocalAddr = "0.0.0.0";
    ServerListHttpCli.MultiThreaded = false;
    // A web server that accepts and then says nothing must not hold the dialog.
    ServerListHttpCli.Timeout = 30000;
    ServerListHttpCli.OnDocBegin = [this](THttpCli* s) { ServerListHttpCliDocBegin(s); };
    ServerListHttpCli.OnDocData = [this](THttpCli* s, const char* data, int n) {
        ServerListHttpCliDocData(s, data, n);
    };
    ServerListHttpCli.OnRequestDone = [this](THttpCli* s, THttpRequest r, int e) {
        ServerListHttpCliRequestDone(s, r, e);
    };

    ServerInfoSocket.LineMode = false;
    ServerInfoSocket.Proto = "tcp";
    ServerInfoSocket.SocksLevel = "5";
    ServerInfoSocket.SocksAuthentication = false;
    ServerInfoSocket.SocksServer.clear();
    ServerInfoSocket.OnDataAvailable = [this](TWSocket* s, int e) { ServerInfoSocketDataAvailable(s, e); };
    ServerInfoSocket.OnSessionClosed = [this](TWSocket* s, int e) { ServerInfoSocketSessionClosed(s, e); };
    ServerInfoSocket.OnDnsLookupDone = [this](TWSocket* s, int e) { ServerInfoSocketDnsLookupDone(s, e); };
    ServerInfoSocket.OnError = [this](TWSocket* s) { ServerInfoSocketError(s); };
    ServerInfoSocket.OnBgException = [this](TWSocket* s, const std::exception& e, bool& canClose) {
        ServerInfoSocketBgException(s, e, canClose);
    };
    ServerInfoSocket.OnSocksError = [this](TWSocket* s, int e, const std::string& m) {
        ServerInfoSocketSocksError(s, e, m);
    };

    for (QTimer* t : {&WaitTimer, &DataReadTimer, &ButtonTimer, &ServerInfoTimer}) t->setInterval(100);
    ProbeLimitTimer.setInterval(kProbeTimeLimitMs);
    ProbeLimitTimer.setSingleShot(true);
    connect(&WaitTimer, &QTimer::timeout, this, &TServerListForm::WaitTimerTimer);
    connect(&DataReadTimer, &QTimer::timeout, this, &TServerListForm::DataReadTimerTimer);
    connect(&ButtonTimer, &QTimer::timeout, this, &TServerListForm::ButtonTimerTimer);
    connect(&ServerInfoTimer, &QTimer::timeout, this, &TServerListForm::ServerInfoTimerTimer);
    connect(&ProbeLimitTimer, &QTimer::timeout, this, &TServerListForm::ProbeLimitTimerTimer);
    connect(this, &TForm::closeRequested, this, &TServerListForm::Shutdown);
    WaitTimer.start();
    ButtonTimer.start();
}

TServerListForm::~TServerListForm() = default;

std::string TServerListForm::IndexPath() const {
    return ProgramPath(folder, "Temp/servlist.txt");
}

// ---- Fetching ----

void TServerListForm::WaitTimerTimer() {
    WaitTimer.stop();
    ServerListHttpCli.URL = ServerIndexUrl();
    ServerListHttpCli.GetASync();
}

// The index is saved whole once the fetch has ended well: a fetch that fails
// half way keeps the last list saved, which a node can still log in with.
void TServerListForm::ServerListHttpCliDocBegin(THttpCli*) {
    indexBytes_ = 0;
    indexFile_ = std::make_unique<SavedFile>(IndexPath());
    if (!indexFile_->write("", 0)) IndexFileError();
}

void TServerListForm::ServerListHttpCliDocData(THttpCli*, const char* data, int length) {
    const size_t n = strnlen(data, static_cast<size_t>(length));
    indexBytes_ += static_cast<long>(n);
    if (indexBytes_ > kMaxIndexBytes) {
        ServerListHttpCli.Abort();  // ends as a failed fetch
        return;
    }
    if (!indexFile_ || !indexFile_->write(data, n)) IndexFileError();
}

void TServerListForm::ServerListHttpCliRequestDone(THttpCli*, THttpRequest, int error) {
    std::unique_ptr<SavedFile> file = std::move(indexFile_);
    // A file error has already told the user and closed the dialog.
    if (Closed()) return;
    if (error != 0) {
        dialogs_.showMessage(Translate("TServerListForm", kIndexFetchFailed), Translate("TServerListForm", "Klaida!"),
                             TMsgIcon::Error);
        Close(mrCancel);
        return;
    }
    // An empty answer has no body to begin: it saves an empty list.
    if (!file) file = std::make_unique<SavedFile>(IndexPath());
    if (!file->commit()) {
        IndexFileError();
        return;
    }
    DataReadTimer.start();
}

void TServerListForm::IndexFileError() {
    if (Closed()) return;
    dialogs_.showMessage(Translate("TServerListForm", kIndexFileFailed),
                         Translate("TServerListForm", "Ivedimo/Isvedimo Klaida"), TMsgIcon::Error);
    ServerListHttpCli.Abort();
    Close(mrCancel);
}

void TServerListForm::DataReadTimerTimer() {
    DataReadTimer.stop();
    const std::optional<std::vector<ServerIndexRow>> rows = ReadServerIndex(IndexPath());
    if (!rows) {
        IndexFileError();
        return;
    }
    for (const ServerIndexRow& row : *rows) ServerListView.Add({row.name, {row.city, row.address, ""}});
    OfferPreferredFirst();
    ServerInfoTimer.start();
}

void TServerListForm::OfferPreferredFirst() {
    if (preferredAddress.empty()) return;
    for (int row = 0; row < ServerListView.Count(); ++row) {
        if (!SameTextNoCase(ServerListView.Item(row).subItem(kAddressColumn), preferredAddress)) continue;
        TListItem item = ServerListView.Item(row);
        ServerListView.Delete(row);
        ServerListView.Insert(0, std::move(item));
        ServerListView.setSelected(0);
        return;
    }
}

// ---- Probing ----

template <class Fn>
void TServerListForm::ForProbedRows(Fn fn) {
    const std::string& address = ServerInfoSocket.GetAddr();
    for (int row = 0; row < ServerListView.Count(); ++row)
        if (SameTextNoCase(ServerListView.Item(row).subItem(kAddressColumn), address)) fn(row);
}

// Every row of the probed address gets the result, so that a server listed
// twice is probed once rather than again and again.
void TServerListForm::SetProbeResult(const std::string& text, bool onlyIfEmpty) {
    ForProbedRows([&](int row) {
        if (!onlyIfEmpty || ServerListView.Item(row).subItem(kUsersColumn).empty())
            ServerListView.setSubItem(row, kUsersColumn, text);
    });
}

void TServerListForm::ServerInfoTimerTimer() {
    ++probeTicks;
    ServerInfoTimer.stop();
    if (probeTicks >= 21) {
        ServerInfoSocket.Close();
        ServerInfoTimer.start();
        return;
    }
    if (ServerInfoSocket.State() != wsClosed) {
        ServerInfoSocket.Close();
        ServerInfoTimer.start();
        return;
    }
    int next = -1;
    for (int row = 0; row < ServerListView.Count() && next < 0; ++row)
        if (ServerListView.Item(row).subItem(kUsersColumn).empty()) next = row;
    if (next < 0) {
        Label3.setText("");
        ProbeLimitTimer.stop();
        if (!probingOver) {
            probingOver = true;
            emit probingFinished();
        }
        return;
    }
    const std::string address = ServerListView.Item(next).subItem(kAddressColumn);
    ServerInfoSocket.Port = kProbePort;
    ServerInfoSocket.Addr = address;
    probeTicks = 0;
    probeReply_.clear();
    Label3.setText(Translate("TServerListForm", "Tikriname ") + address);
    ProbeLimitTimer.start();
    ServerInfoSocket.Connect();
}

// The probe's events enable the tick; one already counting keeps its time, so
// a server that keeps sending cannot hold the probing at its row.
void TServerListForm::EnableServerInfoTimer() {
    if (!ServerInfoTimer.isActive()) ServerInfoTimer.start();
}

void TServerListForm::ServerInfoSocketDataAvailable(TWSocket*, int) {
    char buffer[kProbeReadSize + 1];
    const int n = ServerInfoSocket.Receive(buffer, kProbeReadSize);
    if (n >= 1) {
        // The reply is the user count and a line end; it may come in pieces.
        const size_t room = kProbeReadSize - std::min<size_t>(probeReply_.size(), kProbeReadSize);
        probeReply_.append(buffer, std::min<size_t>(static_cast<size_t>(n), room));
        const std::string count = probeReply_.substr(0, probeReply_.find_first_of("\r\n"));
        if (!count.empty()) SetProbeResult(count, false);
    }
    EnableServerInfoTimer();
}

void TServerListForm::ServerInfoSocketSessionClosed(TWSocket*, int) {
    SetProbeResult(Translate("TServerListForm", kProbeFailed), true);
    EnableServerInfoTimer();
}

void TServerListForm::ServerInfoSocketDnsLookupDone(TWSocket*, int error) {
    if (error != 0) SetProbeResult(Translate("TServerListForm", kProbeFailed), false);
    EnableServerInfoTimer();
}

void TServerListForm::ServerInfoSocketError(TWSocket*) {
    SetProbeResult(Translate("TServerListForm", kProbeFailed), false);
    EnableServerInfoTimer();
}

void TServerListForm::ServerInfoSocketBgException(TWSocket*, const std::exception&, bool&) {
    SetProbeResult(Translate("TServerListForm", kProbeFailed), false);
    EnableServerInfoTimer();
}

void TServerListForm::ServerInfoSocketSocksError(TWSocket*, int, const std::string&) {
    SetProbeResult(Translate("TServerListForm", kProbeFailed), false);
    EnableServerInfoTimer();
}

void TServerListForm::ProbeLimitTimerTimer() {
    if (ServerInfoSocket.State() == wsClosed) return;
    SetProbeResult(Translate("TServerListForm", kProbeFailed), true);
    EnableServerInfoTimer();
}

// ---- Choosing ----

void TServerListForm::ButtonTimerTimer() {
    BitBtn1.setEnabled(ServerListView.HasSelection());
}

void TServerListForm::ServerListViewDblClick() {
    if (ServerListView.HasSelection()) BitBtn1Click();
}

void TServerListForm::BitBtn1Click() {
    // The button may still look enabled for a tick after the selection went.
    if (!ServerListView.HasSelection()) return;
    if (ServerInfoSocket.State() != wsClosed) ServerInfoSocket.Close();
    const TListItem& row = ServerListView.Item(ServerListView.Selected());
    chosen = true;
    chosenAddress = row.subItem(kAddressColumn);
    chosenName = row.caption;
    chosenCity = row.subItem(0);
    Close(mrOk);
}

// Once closed the dialog does nothing more: no probe, no fetch, no timer.
void TServerListForm::Shutdown() {
    ServerInfoSocket.Close();
    ServerListHttpCli.Abort();
    for (QTimer* t : {&WaitTimer, &DataReadTimer, &ButtonTimer, &ServerInfoTimer, &ProbeLimitTimer}) t->stop();
}
