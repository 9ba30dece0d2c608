// The SEARCH line the query panel sends, field by field.

#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

struct PanelCase {
    const char* name;
    std::string text;
    int artist, song, album, quality, size, result;
    const char* line;
};

class SearchLine : public SessionTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(SearchLine, CarriesThePanelFieldByField) {
    const PanelCase& c = GetParam();
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->searchBox.setText(c.text);
    form->artistBox.setItemIndex(c.artist);
    form->songBox.setItemIndex(c.song);
    form->albumBox.setItemIndex(c.album);
    form->qualityBox.setItemIndex(c.quality);
    form->sizeBox.setItemIndex(c.size);
    form->resultBox.setItemIndex(c.result);
    form->searchButtonClick();
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_EQ(form->statusLabel.Text(), "Vykdome paieska...");
    ASSERT_TRUE(form->FindTimer.isActive());
    EXPECT_EQ(form->FindTimer.interval(), 1000);
    form->FindTimerTimer();
    EXPECT_FALSE(form->FindTimer.isActive());
    ASSERT_TRUE(WaitUntil([&] { return !server->bytes(S::Search).empty(); }));
    EXPECT_EQ(server->bytes(S::Search), std::string(c.line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Panels, SearchLine,
    ::testing::Values(
        PanelCase{"Defaults", "", 0, 0, 0, 0, 0, 2, "230 SEARCH|NONE|NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|"},
        PanelCase{"Spaces", "   ", 0, 0, 0, 0, 0, 2, "230 SEARCH|   |NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|"},
        PanelCase{"PipeAsTyped", "a|b", 0, 0, 0, 0, 0, 0, "230 SEARCH|a|b|NONE|NONE|NONE|NONE|NONE|10|NONE|Jonas|"},
        PanelCase{"Letters", "Jazz", 1, 26, 36, 0, 0, 4, "230 SEARCH|Jazz|A|Z|9|NONE|NONE|200|NONE|Jonas|"},
        PanelCase{"DigitZero", "", 27, 0, 0, 0, 0, 1, "230 SEARCH|NONE|0|NONE|NONE|NONE|NONE|20|NONE|Jonas|"},
        PanelCase{"Quality96Size1", "", 0, 0, 0, 1, 1, 3, "230 SEARCH|NONE|NONE|NONE|NONE|96|1|100|NONE|Jonas|"},
        PanelCase{"Quality128", "", 0, 0, 0, 2, 5, 2, "230 SEARCH|NONE|NONE|NONE|NONE|128|5|50|NONE|Jonas|"},
        PanelCase{"Quality192", "", 0, 0, 0, 3, 0, 2, "230 SEARCH|NONE|NONE|NONE|NONE|192|NONE|50|NONE|Jonas|"},
        PanelCase{"Quality386Size10", "", 0, 0, 0, 4, 10, 2, "230 SEARCH|NONE|NONE|NONE|NONE|386|10|50|NONE|Jonas|"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, UserSearchAsksFor200OfThatUserThenAnOrdinarySearchAgain) {
    server->configure([](S::Script& s) { s.searchResult = "h1|Ona|A|S|Al|2001|128|100|NULL|a.mp3\r\n"; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->searchBox.setText("rock");
    form->qualityBox.setItemIndex(2);
    form->searchButtonClick();
    form->FindTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return form->foundMp3List.Count() == 1; }));

    form->Mp3ByUserButtonClick();  // no row selected: nothing happens
    EXPECT_FALSE(form->FindTimer.isActive());
    form->foundMp3List.setSelected(0);
    form->Mp3ByUserButtonClick();
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_EQ(form->searchUserName, "Ona");
    ASSERT_TRUE(form->FindTimer.isActive());
    form->FindTimerTimer();
    EXPECT_EQ(form->searchUserName, "");
    form->searchButtonClick();
    form->FindTimerTimer();
    ASSERT_TRUE(WaitUntil([&] { return server->lines(S::Search).size() == 3; }));
    EXPECT_EQ(server->lines(S::Search),
              (std::vector<std::string>{"230 SEARCH|rock|NONE|NONE|NONE|128|NONE|50|NONE|Jonas|",
                                        "230 SEARCH|rock|NONE|NONE|NONE|128|NONE|200|Ona|Jonas|",
                                        "230 SEARCH|rock|NONE|NONE|NONE|128|NONE|50|NONE|Jonas|"}));
}

TEST_F(SessionTest, EnterInTheSearchBoxSearchesOtherKeysDoNot) {
    form->searchBoxKeyDown(65);
    EXPECT_FALSE(form->FindTimer.isActive());
    form->searchBoxKeyDown(13);
    EXPECT_TRUE(form->FindTimer.isActive());
    form->searchBoxKeyDown(13);  // armed already: still one shot
    EXPECT_TRUE(form->FindTimer.isActive());
    EXPECT_EQ(form->statusLabel.Text(), "Vykdome paieska...");
}

TEST_F(SessionTest, ASecondPressWhileArmedKeepsTheFirstPressTimeAndSendsOneLine) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->searchBox.setText("rock");
    form->searchButtonClick();
    ASSERT_TRUE(WaitUntil([&] { return form->FindTimer.remainingTime() < 700; }));
    form->searchBoxKeyDown(13);
    form->searchButtonClick();
    EXPECT_LT(form->FindTimer.remainingTime(), 700);
    ASSERT_TRUE(WaitUntil([&] { return !form->FindTimer.isActive(); }));
    ASSERT_TRUE(WaitUntil([&] { return !server->lines(S::Search).empty(); }));
    RunEventsFor(200);
    EXPECT_EQ(server->lines(S::Search),
              (std::vector<std::string>{"230 SEARCH|rock|NONE|NONE|NONE|NONE|NONE|50|NONE|Jonas|"}));
}

TEST_F(SessionTest, WithoutAConnectionTheOldResultIsDeletedAndNothingSent) {
    sandbox.write("Temp/search.res", "old|x|x|x|x|x|x|x|x|x\r\n");
    form->searchButtonClick();
    form->FindTimerTimer();
    EXPECT_FALSE(sandbox.exists("Temp/search.res"));
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_FALSE(form->SendSearchLine("230 SEARCH|x|"));
}

TEST_F(SessionTest, CleanupResetsThePanelButNotTheResults) {
    form->searchBox.setText("x");
    for (TComboBox* box :
         {&form->artistBox, &form->songBox, &form->albumBox, &form->qualityBox, &form->sizeBox, &form->resultBox})
        box->setItemIndex(3);
    form->foundMp3List.Add({"Ona", {"A"}});
    form->CleanupQueryButtonClick();
    EXPECT_EQ(form->searchBox.Text(), "");
    for (TComboBox* box : {&form->artistBox, &form->songBox, &form->albumBox, &form->qualityBox, &form->sizeBox})
        EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(form->resultBox.Text(), "50");
    EXPECT_EQ(form->foundMp3List.Count(), 1);
}

TEST_F(SessionTest, SearchSocketEventsWriteTheirDebugLines) {
    form->SearchClientError(&form->SearchClient);
    form->SearchClientSocksError(&form->SearchClient, 1, "no proxy");
    bool canClose = true;
    form->SearchClientBgException(&form->SearchClient, std::runtime_error("bad"), canClose);
    EXPECT_TRUE(debugLogged("There was an error connecting to Search server"));
    EXPECT_TRUE(debugLogged("There was an error connecting to server. Socks error: no proxy"));
    EXPECT_TRUE(debugLogged("Search Socket exception:bad"));
}

TEST_F(SessionTest, SearchConnectionEndingEndsTheSession) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    server->drop(S::Search);
    ASSERT_TRUE(WaitUntil([&] { return closed(); }));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
    EXPECT_TRUE(form->ConnectTimer.isActive());
}

}  // namespace
