// The chat page opens for the user's nickname, the nickname kept one query
// value whatever it holds.

#include "form_fixture.h"
#include "support/loopback.h"
#include "support/program_process.h"
#include "support/scripted_index_server.h"
#include "support/web_server.h"

namespace {

constexpr const char* kDefaultChat = "http://www.sondrel.lt/kelmo/index-js.html";

struct NickCase {
    const char* name;
    const char* query;
};

class ChatNickTable : public DesktopFormTest, public ::testing::WithParamInterface<NickCase> {};

TEST_P(ChatNickTable, NavigatesToTheChatPageWithTheEncodedNickname) {
    form->person->name = GetParam().name;
    form->OpenChatPage();
    EXPECT_EQ(form->ChatBrowser.LocationURL(), std::string(kDefaultChat) + "?nick=" + GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Nicknames, ChatNickTable,
                         ::testing::Values(NickCase{"Jonas", "Jonas"}, NickCase{"Jonas & Ona?", "Jonas%20%26%20Ona%3F"},
                                           NickCase{"a#b/c=d+e%f", "a%23b%2Fc%3Dd%2Be%25f"},
                                           NickCase{"Az-._~9", "Az-._~9"}, NickCase{"\xC0\xE8us", "%C0%E8us"},
                                           NickCase{"", ""}),
                         [](const ::testing::TestParamInfo<NickCase>& info) {
                             return "Nick" + std::to_string(info.index);
                         });

TEST_F(DesktopFormTest, SondrelChatUrlReplacesTheChatAddress) {
    setenv("SONDREL_CHAT_URL", "http://127.0.0.1:9/chat/page.html", 1);
    form->person->name = "Jonas & Ona?";
    form->OpenChatPage();
    EXPECT_EQ(form->ChatBrowser.LocationURL(), "http://127.0.0.1:9/chat/page.html?nick=Jonas%20%26%20Ona%3F");
}

TEST_F(DesktopFormTest, TheChatPageOpensOnceTheSessionHasItsFtpServer) {
    ScriptedIndexServer server(TestLoopbackAddress());
    ASSERT_TRUE(server.listening());
    form->person->name = "Ona";
    form->person->sex = "2";
    EXPECT_EQ(form->ChatBrowser.LocationURL(), "");
    ASSERT_TRUE(ConnectAndLogIn(*form, server));
    EXPECT_EQ(form->ChatBrowser.LocationURL(), std::string(kDefaultChat) + "?nick=Ona");
}

TEST(HeadlessChatPage, TheAddressGoesToTheLog) {
    DesktopEnv env;
    Sandbox sandbox;
    ScriptedIndexServer server(TestLoopbackAddress(1), true);
    ASSERT_TRUE(server.listening());
    sandbox.write("www/pelkor/servlist.txt", "Pelkor\nKaunas\n" + server.address() + "\n");
    WebServer web(TestLoopbackAddress(2), sandbox.path("www"));
    ASSERT_TRUE(web.running());
    sandbox.write("Temp/person.txt", "Jonas & Ona?\n\n\nKaunas\n1\n");
    ProgramProcess p(ProgramProcess::Built("sondrel"), {"--headless"}, sandbox.folder(),
                     {{"SONDREL_DRIVES", "C=" + sandbox.path("Downloaded")},
                      {"SONDREL_SERVER_INDEX_URL", web.url("/pelkor/servlist.txt")},
                      {"SONDREL_CHAT_URL", "http://127.0.0.1:9/kelmo/index-js.html"}});
    EXPECT_TRUE(p.waitForStderr("Chat page: http://127.0.0.1:9/kelmo/index-js.html?nick=Jonas%20%26%20Ona%3F\n", 60000))
        << p.err();
    p.write("quit\n");
    EXPECT_EQ(p.waitForExit(), 0);
}

}  // namespace
