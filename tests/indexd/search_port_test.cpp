// Shared-file batches on the session port, and what the search port answers.

#include "server_fixture.h"
#include "support/wait.h"

namespace {

using SearchPort = IndexServerTest;

std::string Line(const std::string& user, const std::string& artist, const std::string& song, const std::string& file,
                 const std::string& ftp = "ftp.example") {
    return PostLine(ftp, user, {artist, song, "", "1999", "128", "4000000", "", file, "/home/" + user + "/"});
}

std::string Query(const std::string& text, const std::string& own, const std::string& count = "50",
                  const std::string& user = "NONE") {
    return "230 SEARCH|" + text + "|NONE|NONE|NONE|NONE|NONE|" + count + "|" + user + "|" + own + "|";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(SearchPort, ResultLinesNameTheHostTheOwnerAndTheTenFields) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example", "ftp2.example"}; });
    auto jonas = loggedIn("jonas");
    EXPECT_EQ(post(*jonas, {Line("jonas", "Queen", "Innuendo", "innuendo.mp3"),
                            Line("jonas", "Antis", "Zuvedra", "zuvedra.mp3", "ftp2.example"),
                            // An FTP server this index server does not hand out is never named.
                            Line("jonas", "Foje", "Laikas", "laikas.mp3", "evil.example")}),
              "DATA OK");
    auto s = search();
    EXPECT_EQ(ask(*s, Query("NONE", "petras")),
              "ftp2.example|jonas|Antis|Zuvedra|NULL|1999|128|4000000|NULL|zuvedra.mp3|\r\n"
              "ftp.example|jonas|Foje|Laikas|NULL|1999|128|4000000|NULL|laikas.mp3|\r\n"
              "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|innuendo.mp3|\r\n");
    EXPECT_EQ(ask(*s, Query("innu", "petras")),
              "ftp.example|jonas|Queen|Innuendo|NULL|1999|128|4000000|NULL|innuendo.mp3|\r\n");
    // The asker's own files are not offered back.
    EXPECT_EQ(ask(*s, Query("NONE", "jonas")), "");
}

TEST_F(SearchPort, LetterCaseAndMarksAreIgnoredInEveryLanguageAndInEitherCodePage) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = loggedIn("jonas");
    // "Žalvarinis" in UTF-8 and, as an ID3v1 tag of the program's users
    // has it, in Windows-1257, and as typed without the caron.
    EXPECT_EQ(
        post(*jonas, {Line("jonas",
                           "\xC5\xBD"
                           "alvarinis",
                           "Ruduo", "a.mp3"),
                      Line("jonas", "Kiti",
                           "\xDE"
                           "alvarinis",
                           "b.mp3"),
                      Line("jonas", "Zalvarinis", "Be raidziu", "c.mp3"), Line("jonas", "Kita", "Daina", "d.mp3")}),
        "DATA OK");
    auto s = search();
    const std::string all =
        "ftp.example|jonas|Kiti|\xDE"
        "alvarinis|NULL|1999|128|4000000|NULL|b.mp3|\r\n"
        "ftp.example|jonas|Zalvarinis|Be raidziu|NULL|1999|128|4000000|NULL|c.mp3|\r\n"
        "ftp.example|jonas|\xC5\xBD"
        "alvarinis|Ruduo|NULL|1999|128|4000000|NULL|a.mp3|\r\n";
    for (const std::string typed : {"\xC5\xBE"
                                    "alvarinis",  // žalvarinis
                                    "\xC5\xBD"
                                    "ALVARIN",  // ŽALVARIN
                                    "\xFE"
                                    "alvarinis",  // žalvarinis typed in Windows-1257
                                    "zalvarinis", "ZALVARINIS"})
        EXPECT_EQ(ask(*s, Query(typed, "petras")), all) << typed;
    // The first letter too: Ž is Z.
    const std::string artists =
        "ftp.example|jonas|Zalvarinis|Be raidziu|NULL|1999|128|4000000|NULL|c.mp3|\r\n"
        "ftp.example|jonas|\xC5\xBD"
        "alvarinis|Ruduo|NULL|1999|128|4000000|NULL|a.mp3|\r\n";
    EXPECT_EQ(ask(*s, "230 SEARCH|NONE|\xC5\xBE|NONE|NONE|NONE|NONE|50|NONE|petras|"), artists);
    EXPECT_EQ(ask(*s, "230 SEARCH|NONE|z|NONE|NONE|NONE|NONE|50|NONE|petras|"), artists);
}

TEST_F(SearchPort, OnlyUsersOnlineAreFoundAndALoginStartsTheListAfresh) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = loggedIn("jonas");
    post(*jonas, {Line("jonas", "Queen", "One", "one.mp3"), Line("jonas", "Queen", "Two", "two.mp3")});
    post(*jonas, {Line("jonas", "Queen", "Three", "three.mp3")});
    auto s = search();
    EXPECT_EQ(Lines(ask(*s, Query("queen", "x"))).size(), 3u);
    jonas.reset();
    EXPECT_TRUE(WaitUntil([&] { return ask(*s, Query("queen", "x")).empty(); }));

    jonas = loggedIn("jonas");
    post(*jonas, {Line("jonas", "Queen", "Four", "four.mp3")});
    EXPECT_EQ(Lines(ask(*s, Query("queen", "x"))),
              (std::vector<std::string>{"ftp.example|jonas|Queen|Four|NULL|1999|128|4000000|NULL|four.mp3|"}));
}

TEST_F(SearchPort, NeverMoreResultsThanAskedAndAUserSearchListsThatUserOnly) {
    start([](ServerConfig& c) { c.ftpServers = {"ftp.example"}; });
    auto jonas = loggedIn("jonas");
    auto ona = loggedIn("ona");
    std::vector<std::string> many;
    for (int i = 0; i < 250; ++i)
        many.push_back(Line("jonas", "Artist", "Song " + std::to_string(i), std::to_string(i) + ".mp3"));
    // 50 lines a batch, as the client sends them.
    for (size_t i = 0; i < many.size(); i += 50)
        EXPECT_EQ(post(*jonas, std::vector<std::string>(many.begin() + i, many.begin() + i + 50)), "DATA OK");
    post(*ona, {Line("ona", "Artist", "Hers", "hers.mp3")});
    auto s = search();
    for (const char* count : {"10", "20", "50", "100", "200"})
        EXPECT_EQ(Lines(ask(*s, Query("NONE", "x", count))).size(), std::stoul(count)) << count;
    const auto hers = Lines(ask(*s, Query("NONE", "x", "200", "ona")));
    EXPECT_EQ(hers, (std::vector<std::string>{"ftp.example|ona|Artist|Hers|NULL|1999|128|4000000|NULL|hers.mp3|"}));
}

TEST_F(SearchPort, AQuietSearchConnectionLastsWhileItsHostIsLoggedIn) {
    start([](ServerConfig& c) { c.idleLimit = std::chrono::seconds(1); });
    // Two client machines: one logged in, one that never logged in.
    const std::string host1 = TestLoopbackAddress(1), host2 = TestLoopbackAddress(2);
    WireClient session(address, 1500, host1);
    ASSERT_EQ(session.logIn("jonas", "pw"), "USER OK");
    WireClient kept(address, 1600, host1);
    WireClient dropped(address, 1600, host2);
    // The session keeps talking, as a client's keep-alive does, while the
    // other host's quiet search connection runs out of time.
    bool timedOut = false;
    for (int round = 0; round < 100 && !timedOut; ++round) {
        session.sendLine("230 HELLO");
        ASSERT_TRUE(session.readBlock());
        timedOut = dropped.readLine(200) == "401 Request timed out";
    }
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(dropped.waitForClose());
    kept.sendLine(Query("NONE", "jonas"));
    EXPECT_EQ(kept.readBlock(), "");
}

TEST_F(SearchPort, AQuietSearchConnectionTimesOutOnceItsHostLogsOut) {
    start([](ServerConfig& c) { c.idleLimit = std::chrono::seconds(1); });
    const std::string host = TestLoopbackAddress(1);
    WireClient session(address, 1500, host);
    ASSERT_EQ(session.logIn("jonas", "pw"), "USER OK");
    WireClient search(address, 1600, host);
    search.sendLine(Query("NONE", "jonas"));
    ASSERT_TRUE(search.readBlock());
    session.close();
    EXPECT_EQ(search.readLine(), "401 Request timed out");
    EXPECT_TRUE(search.waitForClose());
    // The address comes back: its new search connection stays while it is logged in.
    WireClient again(address, 1500, host);
    ASSERT_EQ(again.logIn("jonas", "pw"), "USER OK");
    WireClient searchAgain(address, 1600, host);
    for (int round = 0; round < 3; ++round) {
        again.sendLine("230 HELLO");
        ASSERT_TRUE(again.readBlock());
        EXPECT_EQ(searchAgain.readLine(700), std::nullopt);
    }
    searchAgain.sendLine(Query("NONE", "jonas"));
    EXPECT_EQ(searchAgain.readBlock(), "");
}

}  // namespace
