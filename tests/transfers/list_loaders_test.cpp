// The download and upload lists from the index server, loaded into the
// engines. Every transfer points at an address where no FTP server listens.

#include "transfer_fixture.h"

namespace {

class ListLoaders : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(dialogs);
        form->FormCreate();
        QuietTimers(*form);
        form->SendMp3Request.stop();
        form->person->name = "petras";
    }
    void TearDown() override { form.reset(); }

    std::vector<std::string> column(const TListView& list, int sub) {
        std::vector<std::string> values;
        for (const TListItem& item : list.Items()) values.push_back(item.subItem(sub));
        return values;
    }
    int debugCount(const std::string& line) const {
        int n = 0;
        for (int i = 0; i < form->debugListBox.Count(); ++i) {
            const std::string& logged = form->debugListBox.Line(i);  // after its time stamp
            n += logged.size() > line.size() && logged.compare(logged.size() - line.size(), line.size(), line) == 0 &&
                 logged[logged.size() - line.size() - 1] == ' ';
        }
        return n;
    }
    void share(const std::string& name, const std::string& folder, const std::string& size = "3") {
        TListItem row;
        row.caption = "Artist";
        row.subItems = {"Song", "Album", "2001", "128", size, "", name, folder};
        form->MyMp3Files.Add(row);
    }

    Sandbox sandbox;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    const std::string nowhere = TestLoopbackAddress(7);
};

TEST_F(ListLoaders, MissingListFilesAreReported) {
    form->LoadDownloadList();
    EXPECT_EQ(debugCount("Unable to locate download list file"), 1);
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");
    form->downloadLabel.setText("");
    form->LoadUploadList();
    EXPECT_EQ(debugCount("Unable to locate upload list file"), 1);
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");
    EXPECT_EQ(debugCount("Loading download list"), 2);  // the upload list says the same
}

TEST_F(ListLoaders, TheDownloadListLoadsUpToTheFirstShortLine) {
    const std::string& h = nowhere;
    sandbox.write("Temp/downll.dat", h + ":one.mp3:100:jonas\r" + h + ":two.mp3:2048:ona:more:fields\r\n" + h +
                                         "::three.mp3:100\n" + h + ":four.mp3:100:jonas\n");
    form->LoadDownloadList();
    EXPECT_EQ(column(form->downloadListView, 1), (std::vector<std::string>{"one.mp3", "two.mp3"}));
    EXPECT_EQ(column(form->downloadListView, 0), (std::vector<std::string>{"jonas", "ona"}));
    EXPECT_EQ(column(form->downloadListView, 2), (std::vector<std::string>{"100", "2 KB"}));
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");

    sandbox.write("Temp/downll.dat", "\n" + h + ":five.mp3:100:jonas\n");  // an empty line ends it too
    form->LoadDownloadList();
    EXPECT_EQ(form->downloadListView.Count(), 2);
}

TEST_F(ListLoaders, SixtyDownloadsFillFiftySlotsAndTheRestGetTheLimitMessage) {
    std::string list;
    for (int i = 0; i < 60; ++i) list += nowhere + ":f" + std::to_string(i) + ".mp3:100:jonas\r\n";
    sandbox.write("Temp/downll.dat", list);
    form->LoadDownloadList();
    EXPECT_EQ(form->downloadListView.Count(), 50);
    ASSERT_EQ(dialogs.messages.size(), 10u);
    EXPECT_EQ(dialogs.messages[9].text, "Priimamu bylu limitas pasiektas");
    EXPECT_EQ(form->downloadListView.Item(49).subItem(1), "f49.mp3");
}

TEST_F(ListLoaders, TheUploadListFindsEachFileInTheSharedList) {
    share("song.mp3", "/music/a/");
    share("it's.mp3", "/music/b/");
    share("empty.mp3", "");
    const std::string& h = nowhere;
    sandbox.write("Temp/upll.dat", h + ":song.mp3:3:ona\r\n" + h + ":song.mp3:3:ona\r\n" + h + ":song.mp3:3:vytas\r\n" +
                                       h + ":it\"s.mp3:3:ona\r\n" + h + ":nothere.mp3:3:ona\r\n" + h +
                                       ":empty.mp3:3:ona\r\n");
    form->LoadUploadList();
    EXPECT_EQ(column(form->UploadListView, 1), (std::vector<std::string>{"song.mp3", "song.mp3", "it\"s.mp3"}));
    EXPECT_EQ(column(form->UploadListView, 0), (std::vector<std::string>{"ona", "vytas", "ona"}));
    EXPECT_EQ(debugCount("Upload request failed. File already on upload list"), 1);
    EXPECT_EQ(debugCount("Upload request failed. Unable to locate file directory"), 2);
    EXPECT_EQ(form->uploadPool->transferSlots[2]->folder, "/music/b/");
    EXPECT_EQ(form->uploadPool->transferSlots[2]->LocalFile(), "/music/b/it's.mp3");
    EXPECT_EQ(form->downloadLabel.Text(), "Priimamu bylu sarasas atstatytas");

    // The next refresh lists them again: only what is not there yet is added.
    sandbox.write("Temp/upll.dat", h + ":song.mp3:3:ona\r\n" + h + ":song.mp3:3:jonas\r\n");
    form->LoadUploadList();
    EXPECT_EQ(form->UploadListView.Count(), 4);
    EXPECT_EQ(debugCount("Upload request failed. File already on upload list"), 2);
}

TEST_F(ListLoaders, AnUploadRequestFindsTheSharedFileOfThatNameAndSize) {
    // Every album has its "Track01.mp3"; a Linux name may hold a double quote.
    sandbox.write("music/a/Track01.mp3", "aaa");
    sandbox.write("music/b/Track01.mp3", "bbbbb");
    sandbox.write("music/c/it\"s.mp3", "qqq");
    sandbox.write("music/d/it's.mp3", "ppp");
    sandbox.write("music/e/Changed.mp3", "grown since the scan");
    for (const char* folder : {"a", "b"})
        share("Track01.mp3", sandbox.path(std::string("music/") + folder) + "/", folder[0] == 'a' ? "3" : "5");
    share("it's.mp3", sandbox.path("music/d") + "/");
    share("it\"s.mp3", sandbox.path("music/c") + "/");
    share("Changed.mp3", sandbox.path("music/e") + "/");
    const std::string& h = nowhere;
    sandbox.write("Temp/upll.dat", h + ":Track01.mp3:5:ona\r\n" + h + ":it\"s.mp3:3:ona\r\n" + h +
                                       ":Track01.mp3:7:vytas\r\n" + h + ":Changed.mp3:3:ona\r\n");
    form->LoadUploadList();
    ASSERT_EQ(form->UploadListView.Count(), 2);
    EXPECT_EQ(form->uploadPool->transferSlots[0]->LocalFile(), sandbox.path("music/b/Track01.mp3"));
    EXPECT_EQ(form->uploadPool->transferSlots[1]->LocalFile(), sandbox.path("music/c/it\"s.mp3"));
    EXPECT_EQ(debugCount("Upload request failed. No shared file Track01.mp3 of 7 bytes"), 1);
    EXPECT_EQ(debugCount("Upload request failed. " + sandbox.path("music/e/Changed.mp3") +
                         " has changed since the scan (20 bytes, 3 requested)"),
              1);
}

}  // namespace
