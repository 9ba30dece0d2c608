// Result blocks on the search connection, the result loader and sorting.

#include "protocol/str_args.h"
#include "support/session_fixture.h"

namespace {

using S = ScriptedIndexServer;

const std::string kThreeResults =
    "h1|Ona|Artist A|Song A|Album A|2001|128|4096|NULL|a.mp3\r\n"
    "h2|null|Artist B|Song B|NULL|1999|192|10|Gera|b.mp3\n"
    "h3|Petras|Artist C|Song C|Album C|2020|96|9|Nice|c.mp3\r\n";

std::vector<std::string> Row(const TListItem& item) {
    std::vector<std::string> out{item.caption};
    out.insert(out.end(), item.subItems.begin(), item.subItems.end());
    return out;
}

class ResultsTest : public SessionTest {
protected:
    void search() {
        form->searchButtonClick();
        form->FindTimerTimer();
    }
};

TEST_F(ResultsTest, AResultBlockFillsTheListInFileOrder) {
    server->configure([](S::Script& s) { s.searchResult = kThreeResults; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    search();
    ASSERT_TRUE(WaitUntil([&] { return form->searchButton.Enabled(); }));
    EXPECT_EQ(form->statusLabel.Text(), "Paieska baigta. Rasta bylu: 3");
    EXPECT_EQ(sandbox.read("Temp/search.res"), kThreeResults);
    ASSERT_EQ(form->foundMp3List.Count(), 3);
    EXPECT_EQ(Row(form->foundMp3List.Item(0)),
              (std::vector<std::string>{"Ona", "Artist A", "Song A", "Album A", "2001", "128", "4096", "", "a.mp3"}));
    EXPECT_EQ(Row(form->foundMp3List.Item(1)),
              (std::vector<std::string>{"", "Artist B", "Song B", "", "1999", "192", "10", "Gera", "b.mp3"}));
    EXPECT_EQ(form->foundMp3List.Item(2).caption, "Petras");
    EXPECT_EQ(form->searchRecords.size(), 3u);
    EXPECT_EQ(form->searchRecords[1], "h2|null|Artist B|Song B|NULL|1999|192|10|Gera|b.mp3");
    EXPECT_TRUE(debugLogged("Received data from server"));
    const std::string log = protocolLog();
    EXPECT_NE(log.find("Search: 210 "), std::string::npos);
    EXPECT_NE(log.find("Search: 211 Data"), std::string::npos);
    EXPECT_FALSE(form->NextResultsButton.Enabled());
    EXPECT_FALSE(form->PrevResultsButton.Enabled());
}

struct BrokenCase {
    const char* name;
    int textSizeChange, packedSizeChange;
    const char* debugLine;
};

class BrokenBlock : public ResultsTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenBlock, LeavesTheListAndTheButtonAsTheyWere) {
    const BrokenCase& c = GetParam();
    server->configure([](S::Script& s) { s.searchResult = std::nullopt; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->foundMp3List.Add({"Old", {"row"}});
    search();
    ASSERT_TRUE(server->waitForLine(S::Search, "230 SEARCH.*"));
    // The same block with a header that does not match its text.
    std::string block = S::BlockBytes(kThreeResults);
    const size_t headerEnd = block.find("\r\n");
    StrArgs sizes(block.substr(4, headerEnd - 4), ":");
    const std::string header = "210 " + sizes.str(0) + ":" +
                               std::to_string(std::stoi(sizes.str(1)) + c.packedSizeChange) + ":" +
                               std::to_string(std::stoi(sizes.str(2)) + c.textSizeChange);
    server->send(S::Search, header + block.substr(headerEnd));
    ASSERT_TRUE(WaitUntil([&] { return debugLogged(c.debugLine); }));
    EXPECT_FALSE(sandbox.exists("Temp/search.res"));
    ASSERT_EQ(form->foundMp3List.Count(), 1);
    EXPECT_EQ(form->foundMp3List.Item(0).caption, "Old");
    EXPECT_FALSE(form->searchButton.Enabled());
    EXPECT_EQ(form->statusLabel.Text(), "Vykdome paieska...");
    EXPECT_EQ(form->MyClient.State(), wsConnected);
}

INSTANTIATE_TEST_SUITE_P(Headers, BrokenBlock,
                         ::testing::Values(BrokenCase{"TextSize", -2, 0, "Error receiving data!"},
                                           BrokenCase{"PackedSize", 0, 1,
                                                      "CRC Error in received data!. Packed binary sizes"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, ReplyLikeLinesInsideTheResultBlockAreText) {
    server->configure([](S::Script& s) { s.searchResult = std::nullopt; });
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    search();
    ASSERT_TRUE(server->waitForLine(S::Search, "230 SEARCH.*"));
    // Text lines of a block may read like replies ("401 ..."); pieces split anywhere.
    const std::string block = S::BlockBytes(kThreeResults);
    for (size_t i = 0; i < block.size(); i += 7) server->send(S::Search, block.substr(i, 7));
    ASSERT_TRUE(WaitUntil([&] { return form->searchButton.Enabled(); }));
    EXPECT_EQ(form->foundMp3List.Count(), 3);
    EXPECT_EQ(form->MyClient.State(), wsConnected);
}

class SearchRefusal : public ResultsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchRefusal, EndsTheSessionAndResetsThePage) {
    ASSERT_TRUE(ConnectAndLogIn(*form, *server));
    form->foundMp3List.Add({"Ona", {"A"}});
    form->searchBox.setText("jazz");
    server->sendLine(S::Search, GetParam());
    ASSERT_TRUE(WaitUntil([&] { return closed(); }));
    EXPECT_EQ(form->statusLabel.Text(), "Not Connected");
    EXPECT_EQ(form->requestState, 0);
    EXPECT_EQ(form->foundMp3List.Count(), 0);
    EXPECT_EQ(form->searchBox.Text(), "");
    EXPECT_FALSE(form->searchBox.Enabled());
    EXPECT_TRUE(form->ConnectTimer.isActive());
    EXPECT_NE(protocolLog().find(std::string("Search: ") + GetParam() + " \n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Codes, SearchRefusal, ::testing::Values("401", "402"));

struct LoaderCase {
    const char* name;
    std::string file;
    std::vector<std::vector<std::string>> rows;
};

class ResultLoader : public SessionTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(ResultLoader, ShowsCompleteLinesUpToTheFirstShortOne) {
    sandbox.write("Temp/search.res", GetParam().file);
    form->LoadSearchResults();
    std::vector<std::vector<std::string>> rows;
    for (const TListItem& item : form->foundMp3List.Items()) rows.push_back(Row(item));
    EXPECT_EQ(rows, GetParam().rows);
    EXPECT_EQ(form->statusLabel.Text(), "Paieska baigta. Rasta bylu: " + std::to_string(GetParam().rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ResultLoader,
    ::testing::Values(
        LoaderCase{"TenFields", "h|u|a|s|al|y|q|z|c|f\n", {{"u", "a", "s", "al", "y", "q", "z", "c", "f"}}},
        LoaderCase{
            "ExtraFieldsIgnored", "h|u|a|s|al|y|q|z|c|f|extra\n", {{"u", "a", "s", "al", "y", "q", "z", "c", "f"}}},
        LoaderCase{"PlaceholdersInAnyCase",
                   "h|NULL|null|NuLl|al|y|q|z|c|f\r\n",
                   {{"", "", "", "al", "y", "q", "z", "c", "f"}}},
        LoaderCase{"NineFieldsStopTheList",
                   "h|u1|a|s|al|y|q|z|c|f\nh|u2|a|s|al|y|q|z|c\nh|u3|a|s|al|y|q|z|c|f\n",
                   {{"u1", "a", "s", "al", "y", "q", "z", "c", "f"}}},
        LoaderCase{"EmptyFieldsVanish", "h|u||s|al|y|q|z|c|f\n", {}},
        LoaderCase{"CarriageReturnAlone",
                   "h|u1|a|s|al|y|q|z|c|f\rh|u2|a|s|al|y|q|z|c|f",
                   {{"u1", "a", "s", "al", "y", "q", "z", "c", "f"}, {"u2", "a", "s", "al", "y", "q", "z", "c", "f"}}},
        LoaderCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, LoaderKeepsEveryLineAsARecord) {
    sandbox.write("Temp/search.res", "h|u1|a|s|al|y|q|z|c|f\nshort|line\nh|u3|a|s|al|y|q|z|c|f\n");
    form->LoadSearchResults();
    EXPECT_EQ(form->foundMp3List.Count(), 1);
    EXPECT_EQ(form->searchRecords,
              (std::vector<std::string>{"h|u1|a|s|al|y|q|z|c|f", "short|line", "h|u3|a|s|al|y|q|z|c|f"}));
}

TEST_F(SessionTest, LoaderWithoutAFileKeepsTheListAndShowsItsCount) {
    form->foundMp3List.Add({"Ona", {"A"}});
    form->foundMp3List.Add({"Jonas", {"B"}});
    form->searchRecords = {"kept"};
    form->LoadSearchResults();
    EXPECT_EQ(form->foundMp3List.Count(), 2);
    EXPECT_EQ(form->searchRecords, std::vector<std::string>{"kept"});
    EXPECT_EQ(form->statusLabel.Text(), "Paieska baigta. Rasta bylu: 2");
}

TEST_F(SessionTest, ColumnClickSortsAsTextWithoutCaseAndMovesTheMark) {
    sandbox.write("Temp/search.res",
                  "h|ona|A|S|Al|2001|128|9|c|f\n"
                  "h|Jonas|B|S|Al|2001|128|10|c|f\n"
                  "h|PETRAS|C|S|Al|2001|128|100|c|f\n");
    form->LoadSearchResults();
    EXPECT_EQ(form->foundMp3List.Columns()[1].imageIndex, 2);  // the mark at start

    form->foundMp3ListColumnClick(6);  // "Dydis"
    std::vector<std::string> sizes;
    for (const TListItem& item : form->foundMp3List.Items()) sizes.push_back(item.subItem(5));
    EXPECT_EQ(sizes, (std::vector<std::string>{"10", "100", "9"}));
    EXPECT_EQ(form->foundMp3List.Columns()[6].imageIndex, 2);
    EXPECT_EQ(form->foundMp3List.Columns()[1].imageIndex, -1);

    form->foundMp3ListColumnClick(0);
    std::vector<std::string> users;
    for (const TListItem& item : form->foundMp3List.Items()) users.push_back(item.caption);
    EXPECT_EQ(users, (std::vector<std::string>{"Jonas", "ona", "PETRAS"}));
    EXPECT_EQ(form->foundMp3List.Columns()[0].imageIndex, 2);
    EXPECT_EQ(form->foundMp3List.Columns()[6].imageIndex, -1);

    // A new load shows the file's order, whatever column was chosen.
    form->LoadSearchResults();
    EXPECT_EQ(form->foundMp3List.Item(0).caption, "ona");
}

TEST_F(SessionTest, CompareFoldsOnlyAsciiLetters) {
    form->foundSortColumn = 0;
    EXPECT_EQ(form->foundMp3ListCompare({"abc", {}}, {"ABC", {}}), 0);
    EXPECT_LT(form->foundMp3ListCompare({"ab", {}}, {"ABC", {}}), 0);
    EXPECT_NE(form->foundMp3ListCompare({"\xe0", {}}, {"\xc0", {}}), 0);  // not ASCII: not folded
    form->foundSortColumn = 3;
    EXPECT_GT(form->foundMp3ListCompare({"", {"x", "y", "b"}}, {"", {"x", "y", "A"}}), 0);
}

}  // namespace
