// The console's download and transfers commands.

#include "headless/console_commands.h"
#include "transfer_fixture.h"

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
