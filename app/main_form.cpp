#include "app/main_form.h"

#include "library/fs_node.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/program_folder.h"
#include "profile/person.h"
#include "transfers/download_pool.h"
#include "transfers/transfer_row.h"
#include "transfers/upload_pool.h"

TMainForm* MainForm = nullptr;

namespace {

std::vector<std::string> PickListItems() {
    std::vector<std::string> items{TMainForm::Tr("< pasirinkite >")};
    for (char c = 'A'; c <= 'Z'; ++c) items.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) items.emplace_back(1, c);
    return items;
}

void SetUpTimer(QTimer& timer, int interval, bool running) {
    timer.setInterval(interval);
    if (running) timer.start();
}

}  // namespace

TMainForm::TMainForm(TDialogs& dialogs_, QObject* parent)
    : QObject(parent),
      dialogs(dialogs_),
      artistBox(PickListItems()),
      songBox(PickListItems()),
      albumBox(PickListItems()),
      qualityBox({Tr("<visi>"), "< 96 kbit", "< 128 kbit", "< 192 kbit", "< 386 kbit"}),
      sizeBox({Tr("<visi>"), "< 1 MB", "< 2 MB", "< 3 MB", "< 4 MB", "< 5 MB", "< 6 MB", "< 7 MB", "< 8 MB", "< 9 MB",
               "< 10 MB"}),
      resultBox({"10", "20", "50", "100", "200"}),
      foundMp3List({{Tr("Vartotojas"), 120},
                    {Tr("Atlikejas"), 180, TListColumn::Left, 2},
                    {Tr("Daina"), 190},
                    {Tr("Albumas"), 170},
                    {Tr("Metai"), 70},
                    {Tr("Kokybe"), 80},
                    {Tr("Dydis"), 80},
                    {Tr("Komentaras"), 200},
                    {Tr("Bylos pavadinimas"), 250}}),
      MyMp3Files({{Tr("Atlikejas"), 150, TListColumn::Left, 2},
                  {Tr("Daina"), 150},
                  {Tr("Albumas"), 120},
                  {Tr("Metai"), 50},
                  {Tr("Kokybe"), 50},
                  {Tr("Dydis"), 70},
                  {Tr("Komentaras"), 120},
                  {Tr("Bylos pavadinimas"), 200},
                  {Tr("Bylos kelias"), 250}}),
      downloadListView(TransferColumns(Tr("Priimta"), TListColumn::Center)),
      UploadListView(TransferColumns(Tr("Nusiusta"), TListColumn::Left)),
      sessionBlock([this](const std::string& line) { LogDebug(line); }),
      searchBlock([this](const std::string& line) { LogDebug(line); }) {
    MainForm = this;
    NextResultsButton.setEnabled(false);
    PrevResultsButton.setEnabled(false);
    downloadPool = std::make_unique<TMyDownloadPool>(this);
    uploadPool = std::make_unique<TMyUploadPool>(this);
    createComponents();
    connectHandlers();
}

TMainForm::~TMainForm() {
    FormDestroy();
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::createComponents() {
    SetUpTimer(ConnectTimer, 10000, true);
    SetUpTimer(ButtonTimer, 100, true);
    SetUpTimer(BannerRefresh, 60000, true);
    SetUpTimer(Mp3RefreshTimer, 2000, true);
    SetUpTimer(NextDriveSearch, 200, false);
    SetUpTimer(SendMp3Timer, 100, false);
    SetUpTimer(Mp3ListRefresh, 2000, false);
    SetUpTimer(FindTimer, 1000, false);
    SetUpTimer(Mp3ReceiveRetryTimer, 5000, true);
    SetUpTimer(SendMp3Request, 1000, true);
    SetUpTimer(UploadListRefresh, 20000, false);
    SetUpTimer(VersionTimer, 1000, false);
}

void TMainForm::connectHandlers() {
    connect(&ConnectTimer, &QTimer::timeout, this, &TMainForm::ConnectTimerTimer);
    connect(&ButtonTimer, &QTimer::timeout, this, &TMainForm::ButtonTimerTimer);
    connect(&BannerRefresh, &QTimer::timeout, this, &TMainForm::BannerRefreshTimer);
    connect(&Mp3RefreshTimer, &QTimer::timeout, this, &TMainForm::Mp3RefreshTimerTimer);
    connect(&NextDriveSearch, &QTimer::timeout, this, &TMainForm::NextDriveSearchTimer);
    connect(&SendMp3Timer, &QTimer::timeout, this, &TMainForm::SendMp3TimerTimer);
    connect(&Mp3ListRefresh, &QTimer::timeout, this, &TMainForm::Mp3ListRefreshTimer);
    connect(&FindTimer, &QTimer::timeout, this, &TMainForm::FindTimerTimer);
    connect(&Mp3ReceiveRetryTimer, &QTimer::timeout, this, &TMainForm::Mp3ReceiveRetryTimerTimer);
    connect(&SendMp3Request, &QTimer::timeout, this, &TMainForm::SendMp3RequestTimer);
    connect(&UploadListRefresh, &QTimer::timeout, this, &TMainForm::UploadListRefreshTimer);
    connect(&VersionTimer, &QTimer::timeout, this, &TMainForm::VersionTimerTimer);

    using namespace std::placeholders;
    MyClient.OnSessionConnected = std::bind(&TMainForm::MyClientSessionConnected, this, _1, _2);
    MyClient.OnDataAvailable = std::bind(&TMainForm::MyClientDataAvailable, this, _1, _2);
    MyClient.OnSessionClosed = std::bind(&TMainForm::MyClientSessionClosed, this, _1, _2);
    MyClient.OnError = std::bind(&TMainForm::MyClientError, this, _1);
    MyClient.OnSocksError = std::bind(&TMainForm::MyClientSocksError, this, _1, _2, _3);
    MyClient.OnBgException = std::bind(&TMainForm::MyClientBgException, this, _1, _2, _3);

    SearchClient.OnDataAvailable = std::bind(&TMainForm::SearchClientDataAvailable, this, _1, _2);
    SearchClient.OnSessionClosed = std::bind(&TMainForm::SearchClientSessionClosed, this, _1, _2);
    SearchClient.OnError = std::bind(&TMainForm::SearchClientError, this, _1);
    SearchClient.OnSocksError = std::bind(&TMainForm::SearchClientSocksError, this, _1, _2, _3);
    SearchClient.OnBgException = std::bind(&TMainForm::SearchClientBgException, this, _1, _2, _3);
}

std::string TMainForm::Path(const std::string& rest) const {
    return ProgramPath(programFolder, rest);
}

void TMainForm::FormCreate() {
    programFolder = GetCurrentFolder();
    SetSearchControlsEnabled(false);
    // Information only: the scan makes its own choice of drives.
    for (const TDrive& drive : FixedDrives())
        if (drive.letter <= 'Y') LogDebug(std::string("found fixed drive ") + drive.letter);
    person = std::make_unique<TPerson>(programFolder);
    person->load();
    LogDebug("current directory is set to: " + programFolder);
    artistBox.setItemIndex(0);
    songBox.setItemIndex(0);
    albumBox.setItemIndex(0);
    qualityBox.setItemIndex(0);
    sizeBox.setItemIndex(0);
    resultBox.setItemIndex(2);
}

bool TMainForm::FormCloseQuery() {
    MyClient.Close();
    return true;
}

void TMainForm::FormDestroy() {
    // The engines go first: their FTP clients may still call back into the form.
    downloadPool.reset();
    uploadPool.reset();
    scanRoot.reset();
}

void TMainForm::ExitButtonClick() {
    emit closeRequested();
}

void TMainForm::Baigti1Click() {
    emit closeRequested();
}

void TMainForm::Apie1Click() {
    dialogs.showAbout();
}

void TMainForm::ApplicationEvents1Exception(const std::exception& e) {
    LogDebug(e.what());
}
