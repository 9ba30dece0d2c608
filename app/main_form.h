#pragma once
// TMainForm: the program's one long-lived window, as a model. It owns every
// control, timer, socket, list and engine for the life of the program; each
// activity is a chain of its timer ticks and socket events. Its handlers are
// defined in the folder of the subsystem they serve (session/, library/ ...).

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "components/combo_box.h"
#include "components/component.h"
#include "components/list_box.h"
#include "components/list_view.h"
#include "components/status_bar.h"
#include "components/web_browser.h"
#include "library/list_batch.h"
#include "net/tw_socket.h"
#include "platform/user_text.h"
#include "profile/profile_prompt.h"
#include "search/search_answer_watch.h"
#include "session/block_receiver.h"
#include "session/line_reader.h"
#include "transfers/request_in_flight.h"

class TDialogs;
class TPerson;
class FsNode;
class TMyDownloadPool;
class TMyUploadPool;

// The one main-window pointer: the protocol log finds the program folder here.
class TMainForm;
extern TMainForm* MainForm;

void LogProtocol(const char* text);

class TMainForm : public QObject {
    Q_OBJECT
public:
    explicit TMainForm(TDialogs& dialogs, QObject* parent = nullptr);
    ~TMainForm() override;  // FormDestroy

    static constexpr const char* kCaption = QT_TRANSLATE_NOOP("TMainForm", "Sondrel ver. 1.0 Beta Build ( 11 )");

    TDialogs& dialogs;

    // A text of this form in the user's language.
    static std::string Tr(const char* source) { return Translate("TMainForm", source); }

    // ---- Application core: start-up, shutdown, logs (app/) ----
    void FormCreate();
    bool FormCloseQuery();
    void FormDestroy();
    void ExitButtonClick();
    void Baigti1Click();
    void Apie1Click();
    void VersionTimerTimer() {}
    void LogDebug(const std::string& message);
    void ApplicationEvents1Exception(const std::exception& e);

    std::string programFolder;
    std::unique_ptr<TPerson> person;
    // The program folder followed by "/" and a path below it.
    std::string Path(const std::string& rest) const;

    // ---- Tool bar and status bar ----
    TButton ExitButton{"", Tr("Baigti Darba")};
    TButton ConnectButton{"", Tr("Prisijungti")};
    TButton DisconnectButton{"", Tr("Atsijungti")};
    TButton UserButton;
    TButton ToolButton2;
    TStatusBar StatusBar1{4};

    // ---- Page "Online MP3 Biblioteka" ----
    TComboBox artistBox, songBox, albumBox, qualityBox, sizeBox, resultBox;
    TEdit searchBox;
    TButton searchButton{Tr("Vykdyti Paieska")};
    TButton CleanupQueryButton{"", Tr("Isvalyti paieskos parametrus")};
    TListView foundMp3List;
    TButton downloadButton{Tr("Atsisiusti")};
    TButton Mp3ByUserButton{Tr("Sio vartotojo siulomos bylos")};
    TLabel statusLabel{Tr("Not Connected")};
    TButton NextResultsButton{">>>", Tr("Sekantys rezultatai")};
    TButton PrevResultsButton{"<<<", Tr("Grizti prie buvusiu rezultatu")};

    // ---- Page "Mano MP3" ----
    TListView MyMp3Files;
    TLabel FindLabel{FillArgs(Tr("Viso siulomu bylu: %1"), {"0"})};
    TButton listenToMyMp3{Tr("Klausytis")};
    TButton SearchMyMp3Button{Tr("Surasti")};
    TImage SearchImage{0};  // the scanning icon, 16 px high while a scan runs
    TImage BoxImage{16};

    // ---- Page "Bylu siuntimai" ----
    TListView downloadListView;
    TListView UploadListView;
    TButton CancelDownloadButton{Tr("Nutraukti")};
    TButton ResumeDownloadButton{Tr("Testi")};
    TButton PauseDownloadButton{Tr("Sustabdyti")};
    TButton SpeedButton1{Tr("Isvalyti atsiustas")};
    TButton SpeedButton2{Tr("Priimtos bylos")};
    TLabel downloadLabel{Tr("Not Connected")};

    // ---- Page "Vartotoju pokalbiai" ----
    TWebBrowser ChatBrowser;

    // ---- Page "Debug Page" ----
    TListBox debugListBox;

    // ---- Timers ----
    QTimer ConnectTimer, ButtonTimer, BannerRefresh, Mp3RefreshTimer, NextDriveSearch, SendMp3Timer, Mp3ListRefresh,
        FindTimer, Mp3ReceiveRetryTimer, SendMp3Request, UploadListRefresh, VersionTimer;

    // ---- Sockets ----
    TWSocket MyClient;
    TWSocket SearchClient;

    // ---- Session with the index server (session/) ----
    void ConnectTimerTimer();
    void ConnectButtonClick();
    void DisconnectButtonClick();
    void BannerRefreshTimer();
    void ButtonTimerTimer();
    void MyClientSessionConnected(TWSocket* sender, int error);
    void MyClientDataAvailable(TWSocket* sender, int error);
    void MyClientSessionClosed(TWSocket* sender, int error);
    void MyClientError(TWSocket* sender);
    void MyClientSocksError(TWSocket* sender, int error, const std::string& message);
    void MyClientBgException(TWSocket* sender, const std::exception& e, bool& canClose);
    void HandleReply(int code, const std::string& argument);
    bool SendLine(const std::string& text);
    void SendFileBlock(const std::string& path);
    void SetSearchControlsEnabled(bool flag);

    // The one outstanding exchange on the session connection; every timer that
    // wants to send waits for rsIdle.
    enum RequestState : int {
        rsIdle = -1,
        rsBanner = 0,  // also the value at start and after a session: nothing is sent before a login
        rsListPost = 1,
        rsLogin = 3,
        rsVersion = 4,
        rsServerList = 5,
        rsFileRequest = 6,
        rsDownloadList = 7,
        rsUploadList = 8,
    };
    std::string serverAddress, serverName, serverCity;
    int requestState = rsBanner;
    BlockReceiver sessionBlock;
    // The bytes of MyClient not yet consumed as lines (in place of a fixed
    // line buffer and its length).
    LineReader sessionLines{sessionBlock,
                            [this](int code, const std::string& argument) { HandleReply(code, argument); },
                            [this](const std::string& line) { LogDebug(line); }};
    std::vector<std::string> ftpServerList;
    std::string ftpServer;

    // Helpers of the session.
    void HandleSessionBlock(const std::string& data);
    void HandleServerListBlock(const std::string& data);
    void HandleListPostBlock(const std::string& data);
    // A fatal answer: forget the server (no reconnect), close both sockets,
    // show `status`, go idle and tell the user `message`.
    void AbandonServer(const std::string& status, const std::string& message);

    // ---- Music library (library/) ----
    void SearchMyMp3ButtonClick();
    void StartMp3Scan();
    void NextDriveSearchTimer();
    void AddMp3File(const std::string& fileName, const std::string& folder);
    void SaveMp3Archive();
    void Mp3RefreshTimerTimer();
    void Mp3ListRefreshTimer();
    void PrepareMp3Queue();
    void SendMp3TimerTimer();
    void MyMp3FilesColumnClick(int column);
    int MyMp3FilesCompare(const TListItem& a, const TListItem& b) const;
    void MyMp3FilesDblClick();

    std::vector<std::string> queueList, archiveList;
    // The batch on its way: written again for the session's FTP server and
    // user when it was made before them, given back when it does not go.
    ListBatch listBatch;
    int sortColumn = 0;
    int lastSortColumn = 0;
    char scanDrive = 0;
    std::unique_ptr<FsNode> scanRoot;
    // A finished row goes where setting its artist would sort it; a row whose
    // artist is not set is appended and leaves the list unsorted until the
    // next artist set or sort.
    void InsertMp3Row(TListItem item, bool artistSet = true);
    void FinishMp3Scan();
    bool myMp3Unsorted = false;
    // Files of the running scan left out because their name cannot travel
    // in the list lines (library/offered_names.h); shown at its end.
    int unofferedFiles = 0;

    // ---- Search (search/) ----
    void searchButtonClick();
    void searchBoxKeyDown(int key);
    void Mp3ByUserButtonClick();
    void CleanupQueryButtonClick();
    void FindTimerTimer();
    void ArmFindTimer();
    bool SendSearchLine(const std::string& line);
    void SearchClientDataAvailable(TWSocket* sender, int error);
    void SearchClientSessionClosed(TWSocket* sender, int error);
    void SearchClientError(TWSocket* sender);
    void SearchClientSocksError(TWSocket* sender, int error, const std::string& message);
    void SearchClientBgException(TWSocket* sender, const std::exception& e, bool& canClose);
    void HandleSearchReply(int code, const std::string& argument);
    void LoadSearchResults();
    void foundMp3ListColumnClick(int column);
    int foundMp3ListCompare(const TListItem& a, const TListItem& b) const;
    void foundMp3ListDblClick();

    BlockReceiver searchBlock;
    // The bytes of SearchClient not yet consumed as lines.
    LineReader searchLines{searchBlock,
                           [this](int code, const std::string& argument) { HandleSearchReply(code, argument); },
                           [this](const std::string& line) { LogDebug(line); }};
    std::vector<std::string> searchRecords;
    // Gives up an answer that overruns or does not end in time.
    TSearchAnswerWatch searchAnswer{*this};
    std::string searchUserName;
    int foundSortColumn = 0;
    int foundMarkedColumn = 1;

    // ---- Transfers (transfers/) ----
    void downloadButton1Click();
    void SendMp3RequestTimer();
    void UploadListRefreshTimer();
    void Mp3ReceiveRetryTimerTimer();
    void LoadDownloadList();
    void LoadUploadList();
    void PauseDownloadButtonClick();
    void ResumeDownloadButtonClick();
    void CancelDownloadButtonClick();
    void SpeedButton1Click();
    // Discards both engines (every transfer stops), empties both lists and
    // puts fresh, empty engines in their place.
    void ReplaceTransferEngines();

    std::vector<std::string> requestQueue;
    // The line sent from the queue and not answered yet.
    TRequestInFlight requestInFlight;
    std::unique_ptr<TMyDownloadPool> downloadPool;
    std::unique_ptr<TMyUploadPool> uploadPool;

    // ---- Profile and settings (profile/) ----
    void UserButtonClick();
    void ToolButton2Click();
    // At most one profile dialog at a time.
    ProfilePrompt profilePrompt{this};

    // ---- Desktop integration (desktop/) ----
    void listenToMyMp3Click();
    void SpeedButton2Click();
    // Opens the chat page for the profile's name in ChatBrowser.
    void OpenChatPage();

signals:
    // Every debug-log line, as written (the console front end echoes them).
    void debugLogged(const std::string& line);
    // The window should close (tool button, menu).
    void closeRequested();
    // A fatal answer made the form forget its server (AbandonServer), with
    // the status text and the message shown.
    void serverAbandoned(const std::string& status, const std::string& message);

private:
    void createComponents();
    void connectHandlers();
};
