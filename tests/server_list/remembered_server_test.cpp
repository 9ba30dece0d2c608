// The last chosen server: offered first in the list, taken at once at the
// next start when the user said so, remembered per program folder.

#include "server_list/server_list_fixture.h"
#include "session/remembering_dialogs.h"
#include "session/server_memory.h"

namespace {

TEST_F(ServerListTest, TheRememberedServerIsOfferedFirstAndSelected) {
    const std::string index = IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""},
                                       {"Varnel", "Vilnius", TestLoopbackAddress(2), ""},
                                       {"Tylus", "Siauliai", TestLoopbackAddress(3), ""}});
    ServeIndex(index);
    TServerListForm& f = Open();
    f.preferredAddress = TestLoopbackAddress(2);
    ASSERT_TRUE(WaitForProbing());
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Rows()[0].name, "Varnel");
    EXPECT_EQ(Rows()[1].name, "Pelkor");
    EXPECT_EQ(Rows()[2].name, "Tylus");
    EXPECT_EQ(f.ServerListView.Selected(), 0);
    ASSERT_TRUE(WaitUntil([&] { return f.BitBtn1.Enabled(); }));
    f.BitBtn1Click();
    EXPECT_EQ(f.chosenAddress, TestLoopbackAddress(2));
    // The index file keeps the server index's own order.
    EXPECT_EQ(sandbox.read("Temp/servlist.txt"), index);
}

TEST_F(ServerListTest, AServerNoLongerListedLeavesTheListAsItIs) {
    ServeIndex(
        IndexOf({{"Pelkor", "Kaunas", TestLoopbackAddress(1), ""}, {"Varnel", "Vilnius", TestLoopbackAddress(2), ""}}));
    TServerListForm& f = Open();
    f.preferredAddress = TestLoopbackAddress(9);
    ASSERT_TRUE(WaitForProbing());
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0].name, "Pelkor");
    EXPECT_EQ(f.ServerListView.Selected(), -1);
}

class RememberedServerTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SONDREL_SERVER_INDEX_URL", "http://127.0.0.1:9/pelkor/servlist.txt", 1); }
    void TearDown() override { unsetenv("SONDREL_SERVER_INDEX_URL"); }

    // One choice as the form's Connect makes it, through a fresh run's dialogs.
    struct Choice {
        bool listShown;
        std::string offered;  // the list's preferred address
        bool checkShown;
        std::string chosenAddress;
    };
    Choice Choose(TRememberingDialogs& remembering, const std::string& pick, bool atOnce) {
        const int before = inner.serverListShown;
        std::string offered;
        bool check = false;
        inner.onServerList = [&](TServerListForm& form) {
            offered = form.preferredAddress;
            check = form.RememberCheck.Checked();
            form.RememberCheck.setChecked(atOnce);
            form.chosen = true;
            form.chosenAddress = pick;
            form.chosenName = "Pelkor";
            form.chosenCity = "Kaunas";
            form.Close(mrOk);
        };
        TServerListForm form(remembering, sandbox.folder());
        remembering.chooseServer(form);
        EXPECT_TRUE(form.chosen);
        return {inner.serverListShown > before, offered, check, form.chosenAddress};
    }

    Sandbox sandbox;
    ScriptedDialogs inner;
    std::string settings = sandbox.path("config/sondrel/window.conf");
};

TEST_F(RememberedServerTest, TheChoiceCarriesOverAndIsTakenAtOnceWhenTheUserSaidSo) {
    const std::string pelkor = TestLoopbackAddress(1), varnel = TestLoopbackAddress(2);
    {
        TServerMemory memory(settings, "/home/jonas/Sondrel");
        TRememberingDialogs run(inner, memory);
        const Choice first = Choose(run, pelkor, false);
        EXPECT_TRUE(first.listShown);
        EXPECT_EQ(first.offered, "");
    }
    {
        // The next start offers it first; the user now asks for it at once.
        TServerMemory memory(settings, "/home/jonas/Sondrel");
        TRememberingDialogs run(inner, memory);
        const Choice second = Choose(run, pelkor, true);
        EXPECT_TRUE(second.listShown);
        EXPECT_EQ(second.offered, pelkor);
        EXPECT_FALSE(second.checkShown);
    }
    {
        // At the start after that no list shows; pressing Connect later shows
        // it again, with the box ticked, and a new choice is remembered.
        TServerMemory memory(settings, "/home/jonas/Sondrel");
        TRememberingDialogs run(inner, memory);
        const Choice atStart = Choose(run, varnel, false);
        EXPECT_FALSE(atStart.listShown);
        EXPECT_EQ(atStart.chosenAddress, pelkor);
        const Choice later = Choose(run, varnel, false);
        EXPECT_TRUE(later.listShown);
        EXPECT_EQ(later.offered, pelkor);
        EXPECT_TRUE(later.checkShown);
        EXPECT_EQ(later.chosenAddress, varnel);
    }
    {
        TServerMemory memory(settings, "/home/jonas/Sondrel");
        ASSERT_TRUE(memory.last().has_value());
        EXPECT_EQ(memory.last()->address, varnel);
        EXPECT_FALSE(memory.last()->atOnce);
        // Another program folder is another user: nothing remembered there.
        TServerMemory other(settings, "/home/ona/Sondrel");
        EXPECT_FALSE(other.last().has_value());
    }
}

TEST_F(RememberedServerTest, ACancelledListRemembersNothing) {
    TServerMemory memory(settings, sandbox.folder());
    TRememberingDialogs run(inner, memory);
    TServerListForm form(run, sandbox.folder());
    run.chooseServer(form);  // the script's default: nothing chosen
    EXPECT_EQ(inner.serverListShown, 1);
    EXPECT_FALSE(memory.last().has_value());
}

}  // namespace
