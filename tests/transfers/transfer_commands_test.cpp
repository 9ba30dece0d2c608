// The console's download and transfers commands.

#include "headless/console_commands.h"
#include "transfer_fixture.h"
#include "transfers/transfer_row.h"

namespace {

class TransferCommands : public TransferTest {
protected:
    void run(const std::string& name, const std::string& argument) {
        for (const ConsoleCommand& c : ConsoleCommands())
            if (c.name == name) {
                c.run(*form, argument,
                      {[this](const std::string& s) { out.push_back(s); },
                       [this](const std::string& s) { err.push_back(s); }, [this] { ++answers; }});
                return;
            }
        FAIL() << "no command " << name;
    }
    std::vector<std::string> out, err;
    int answers = 0;  // answers ended by the command itself
};

TEST_F(TransferCommands, DownloadActsOnTheNumberedRowAndTransfersListsBothLists) {
    sandbox.write("Temp/search.res", address + "|jonas|A|S|Al|2001|128|100|NULL|a.mp3\r\n" + address +
                                         "|ona|A|S|Al|2001|128|2048|NULL|b.mp3\r\n");
    form->LoadSearchResults();
    for (const char* bad : {"0", "3", "x", ""}) run("download", bad);
    EXPECT_EQ(err, (std::vector<std::string>{"download: no result row 0", "download: no result row 3",
                                             "download: no result row x", "download: no result row "}));
    // As the window's button, only once a session has chosen its FTP server.
    run("download", "2");
    EXPECT_EQ(err.back(), "download: not connected to a server");
    run("transfers", "");
    EXPECT_EQ(out, (std::vector<std::string>{"no transfers"}));
    out.clear();

    form->SetSearchControlsEnabled(true);
    run("download", "2");
    ASSERT_TRUE(form->uploadPool->AddUpload(address, "c.mp3", "5", sandbox.folder() + "/", "vytas"));
    run("transfers", "");
    run("uploads", "");
    EXPECT_EQ(out, (std::vector<std::string>{"download: queued b.mp3 (2048 bytes) of ona as download 0",
                                             "download|0|ona|b.mp3|2 KB|0|0|00:00:00|0 Kb/s|Connecting",
                                             "upload|0|vytas|c.mp3|5|0|0|00:00:00|0 Kb/s|Connecting",
                                             "upload|0|vytas|c.mp3|5|0|0|00:00:00|0 Kb/s|Connecting"}));
    out.clear();
    err.clear();
    run("download", "2");  // the same file again
    EXPECT_EQ(err, (std::vector<std::string>{"download: b.mp3 is already in the transfer list as download 0"}));
}

}  // namespace

namespace {

TEST_F(TransferCommands, PauseResumeCancelAndClearActOnTheDownloadNamedByItsId) {
    sandbox.write("Temp/search.res", address + "|ona|A|S|Al|2001|128|2048|NULL|b.mp3\r\n");
    form->LoadSearchResults();
    form->SetSearchControlsEnabled(true);
    run("download", "1");
    ASSERT_EQ(form->downloadListView.Count(), 1);
    out.clear();

    run("pause", "0");  // running: it stops, and waits
    ASSERT_TRUE(WaitUntil([&] { return form->downloadListView.Item(0).imageIndex == kImageWaiting; }));
    run("pause", "0");
    run("resume", "0");
    run("cancel", "0");
    run("cancel", "0");
    run("pause", "7");
    EXPECT_EQ(form->downloadListView.Count(), 0);

    run("download", "1");
    ASSERT_TRUE(WaitUntil([&] { return form->downloadListView.Item(0).imageIndex == kImageWaiting; }));
    run("resume", "0");  // nothing on the FTP server yet: it waits again
    ASSERT_TRUE(WaitUntil([&] {
        const TListItem& row = form->downloadListView.Item(0);
        return row.imageIndex == kImageWaiting && row.subItem(7) != "Resuming...";
    }));
    form->downloadListView.setImageIndex(0, kImageFinished);  // as a download that has ended
    run("cancel", "0");
    run("clear", "");
    run("clear", "");
    EXPECT_EQ(form->downloadListView.Count(), 0);
    EXPECT_EQ(out, (std::vector<std::string>{"pause: paused download 0 (b.mp3)", "resume: resumed download 0 (b.mp3)",
                                             "cancel: cancelled download 0 (b.mp3)",
                                             "download: queued b.mp3 (2048 bytes) of ona as download 0",
                                             "resume: resumed download 0 (b.mp3)",
                                             "clear: removed 1 finished download", "clear: no finished downloads"}));
    EXPECT_EQ(err, (std::vector<std::string>{"pause: download 0 is not running", "cancel: no download 0",
                                             "pause: no download 7", "cancel: download 0 is finished"}));
}

}  // namespace
