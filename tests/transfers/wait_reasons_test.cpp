// Every waiting transfer says why it waits: its row's reason column, the
// console's transfers and status, with the status texts of old kept.

#include "headless/connect_retry.h"
#include "headless/console_commands.h"
#include "headless/session_commands.h"
#include "support/file_size_limit.h"
#include "support/scripted_ftp_server.h"
#include "transfer_fixture.h"
#include "transfers/transfer_row.h"

namespace {

class WaitReasons : public TransferTest {
public:
    // The real FTP server's address (it has no song.mp3).
    const std::string& ftpAddress() const { return address; }

protected:
    // The download's row once it waits (image 6 and a reason), or null.
    const TListItem* waitingRow(const std::string& file) {
        const bool waited = WaitUntil(
            [&] {
                const TListItem* row = rowOf(downloads(), file);
                return row && row->imageIndex == kImageWaiting && !TransferReason(*row).empty();
            },
            40000);  // a silent server takes the client's 15 s time-out
        return waited ? rowOf(downloads(), file) : nullptr;
    }
};

struct ReasonCase {
    const char* name;
    // Sets up the FTP server's side for `file`; returns the download's host.
    std::function<std::string(WaitReasons& test, std::unique_ptr<ScriptedFtpServer>& scripted)> serve;
    std::string reasonStart;  // what the reason column begins with; %h is the host
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadWaitReasons : public WaitReasons, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(DownloadWaitReasons, TheRowKeepsItsStatusAndSaysWhyItWaits) {
    std::unique_ptr<ScriptedFtpServer> scripted;
    const std::string host = GetParam().serve(*this, scripted);
    ASSERT_TRUE(form->downloadPool->AddDownload(host, "song.mp3", "5000", "jonas"));
    const TListItem* row = waitingRow("song.mp3");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subItem(kColumnStatus), "Queued");
    std::string expected = GetParam().reasonStart;
    if (const size_t at = expected.find("%h"); at != std::string::npos) expected.replace(at, 2, host);
    EXPECT_EQ(TransferReason(*row).substr(0, expected.size()), expected) << TransferReason(*row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadWaitReasons,
    ::testing::Values(ReasonCase{"ServerDown", [](WaitReasons&, auto&) { return TestLoopbackAddress(9); },
                                 "Laukia: nepavyksta prisijungti prie FTP serverio %h (Connection refused)"},
                      ReasonCase{
                          "PasswordRefused",
                          [](WaitReasons&, std::unique_ptr<ScriptedFtpServer>& scripted) {
                              const std::string host = TestLoopbackAddress(8);
                              scripted = std::make_unique<ScriptedFtpServer>(
                                  host,
                                  [](ScriptedFtpSession& s) {
                                      s.Send("220 Sondrel FTP\r\n");
                                      s.Answer("331 Password required");
                                      s.Answer("530 Authentication failed");
                                      s.Answer("221 Goodbye");  // the QUIT
                                      s.CloseControl();
                                  },
                                  1510);
                              return host;
                          },
                          "Laukia: FTP serveris nepriima prisijungimo, patikrinkite FTP slaptazodi (530 Authentication "
                          "failed)"},
                      ReasonCase{"NotOnTheServerYet", [](WaitReasons& t, auto&) { return t.ftpAddress(); },
                                 "Laukia, kol savininkas ikels byla i FTP serveri (550 "},
                      ReasonCase{"ServerSilent",
                                 [](WaitReasons&, std::unique_ptr<ScriptedFtpServer>& scripted) {
                                     const std::string host = TestLoopbackAddress(10);
                                     scripted = std::make_unique<ScriptedFtpServer>(
                                         host, [](ScriptedFtpSession& s) { s.WaitForClose(); }, 1510);
                                     return host;
                                 },
                                 "Laukia: FTP serveris %h neatsako (426 Timeout)"}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

TEST_F(WaitReasons, AFullDiskIsTheReasonUntilTheFileIsWhole) {
    const std::string content = RandomBytes(300000, 4);
    sandbox.write("ftp/song.mp3", content);
    {
        FileSizeLimit full(100000);
        ASSERT_TRUE(form->downloadPool->AddDownload(address, "song.mp3", std::to_string(content.size()), "jonas"));
        const TListItem* row = waitingRow("song.mp3");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->subItem(kColumnStatus), "Queued");
        EXPECT_EQ(TransferReason(*row), "Laukia: nepavyksta irasyti bylos i diska (File too large)");
    }
    form->Mp3ReceiveRetryTimerTimer();
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(TransferReason(*rowOf(downloads(), "song.mp3")), "");
}

TEST_F(WaitReasons, AnUploadWhoseFileIsGoneSaysSo) {
    sandbox.mkdir("music");
    const std::string folder = sandbox.path("music") + "/";
    ASSERT_TRUE(form->uploadPool->AddUpload(address, "gone.mp3", "100", folder, "ona"));
    ASSERT_TRUE(WaitUntil([&] {
        const TListItem* row = rowOf(uploads(), "gone.mp3");
        return row && row->subItem(kColumnStatus) == "Queued" && !TransferReason(*row).empty();
    }));
    EXPECT_EQ(TransferReason(*rowOf(uploads(), "gone.mp3")), "Laukia: siunciamos bylos " + folder + "gone.mp3 nebera");
}

TEST_F(WaitReasons, TheConsoleShowsTheReasonInTransfersAndStatus) {
    const std::string down = TestLoopbackAddress(9);
    ASSERT_TRUE(form->downloadPool->AddDownload(down, "song.mp3", "2048", "jonas"));
    ASSERT_NE(waitingRow("song.mp3"), nullptr);
    std::vector<std::string> out;
    const ConsoleReply reply{[&](const std::string& s) { out.push_back(s); },
                             [&](const std::string& s) { out.push_back(s); }, [] {}};
    const std::string reason = "Laukia: nepavyksta prisijungti prie FTP serverio " + down + " (Connection refused)";
    for (const ConsoleCommand& c : ConsoleCommands())
        if (c.name == "transfers") c.run(*form, "", reply);
    EXPECT_EQ(out, (std::vector<std::string>{"download|0|jonas|song.mp3|2 KB|0|0|00:00:00|0 Kb/s|Queued|" + reason}));

    out.clear();
    TConnectRetry retry(*form);
    for (const ConsoleCommand& c : SessionCommands(retry))
        if (c.name == "status") c.run(*form, "", reply);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "waiting: download 0 (song.mp3): " + reason);
}

}  // namespace
