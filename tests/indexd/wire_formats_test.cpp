// The server's readers of what clients send, and its escaping for the web.

#include <gtest/gtest.h>

#include "indexd/catalogue/catalogue.h"
#include "indexd/ports/data_blocks.h"
#include "indexd/ports/session_handler.h"
#include "indexd/store/store.h"
#include "indexd/ports/text_escape.h"
#include "protocol/block_codec.h"
#include "wire_client.h"

namespace {

TEST(WireFormats, PostLinesAsTheClientWritesThem) {
    const auto full = ParsePostLine("230 POST|ftp.lt|jonas|Queen|Innuendo|NULL|1991|128|4000|nice|inn.mp3|/m/|");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "ftp.lt");
    EXPECT_EQ(full->artist, "Queen");
    EXPECT_EQ(full->album, "");  // NULL is the empty value
    EXPECT_EQ(full->year, "1991");
    EXPECT_EQ(*full->sizeBytes, 4000u);
    EXPECT_EQ(*full->bitRate, 128u);
    EXPECT_EQ(full->file, "inn.mp3");

    // Before the first login the FTP server is empty and its field vanishes.
    const auto noFtp = ParsePostLine("230 POST||jonas|Queen|Innuendo|NULL|1991|128|4000|NULL|inn.mp3|/m/|");
    ASSERT_TRUE(noFtp);
    EXPECT_EQ(noFtp->host, "");
    EXPECT_EQ(noFtp->artist, "Queen");
    EXPECT_EQ(noFtp->file, "inn.mp3");

    // A "|" inside the comment makes more fields; the file name is still found.
    const auto bar = ParsePostLine("230 POST|ftp.lt|jonas|Queen|Innuendo|NULL|1991|128|4000|a|b|inn.mp3|/m/|");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->comment, "a/b");
    EXPECT_EQ(bar->file, "inn.mp3");

    EXPECT_FALSE(ParsePostLine("230 POST|ftp.lt|jonas|short|"));
    EXPECT_FALSE(ParsePostLine("230 SEARCH|ftp.lt|jonas|Queen|Innuendo|NULL|1991|128|4000|NULL|inn.mp3|/m/|"));
}

TEST(WireFormats, UserDataKeepsEmptyFieldsAndColonsInThePassword) {
    std::string password;
    auto u = SessionHandler::ParseUserData("Jonas::::1", password);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, "Jonas");
    EXPECT_EQ(u->email, "");
    EXPECT_EQ(password, "");
    EXPECT_EQ(u->city, "");
    EXPECT_EQ(u->sex, "1");

    u = SessionHandler::ParseUserData("Ona:ona@x.lt:a:b:c:Kaunas:2", password);
    ASSERT_TRUE(u);
    EXPECT_EQ(password, "a:b:c");
    EXPECT_EQ(u->city, "Kaunas");
    EXPECT_EQ(u->sex, "2");

    EXPECT_FALSE(SessionHandler::ParseUserData("Jonas:x:y", password));
    for (const std::string& bad :
         {std::string(), std::string("NULL"), std::string("null"), std::string("a|b"), std::string(65, 'x')})
        EXPECT_NE(SessionHandler::NameFault(bad), "") << bad;
    EXPECT_EQ(SessionHandler::NameFault("Petras Petraitis"), "");
}

// Feeds a client block's lines as the session would.
std::optional<std::string> Read(ClientBlockReader& reader, const std::string& wire, bool& accepted) {
    size_t pos = wire.find('\n');
    accepted = reader.begin(wire.substr(4, pos - 4));
    for (size_t start = pos + 1; start < wire.size();) {
        size_t end = wire.find('\n', start);
        std::string line = wire.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (reader.addLine(line) == ClientBlockReader::Step::Done) return reader.content();
    }
    ADD_FAILURE() << "no end line taken";
    return std::nullopt;
}

TEST(WireFormats, ClientBlocksCheckTheirSizesAndRefusedOnesStayInStep) {
    ClientBlockReader reader;
    bool accepted = false;
    const std::string content(5000, 'q');
    EXPECT_EQ(Read(reader, WireClient::ClientBlock(content), accepted), content);
    EXPECT_TRUE(accepted);

    // The empty queue file the client may send.
    EXPECT_EQ(Read(reader, WireClient::ClientBlock(""), accepted), "");

    // Absurd sizes: refused at the header, and the end line still ends it.
    const std::string text = EncodeText(PackBlock("abc"));
    EXPECT_FALSE(Read(reader, "212 3:7:99999999999\n" + text + "213 Data End\n", accepted));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(Read(reader, "212 abc\n" + text + "213 Data End\n", accepted));
    EXPECT_FALSE(accepted);

    // Sizes that do not match the text.
    EXPECT_FALSE(Read(reader, "212 4:7:15\n" + text + "213 Data End\n", accepted));
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(Read(reader, "212 3:8:15\n" + text + "213 Data End\n", accepted));
    // A text line that looks like the end line is text while text is due.
    const std::string wire = WireClient::ClientBlock(std::string(300, 'a'));
    EXPECT_EQ(Read(reader, wire, accepted), std::string(300, 'a'));
}

TEST(WireFormats, ServerBlocksAreWhatTheClientDecodes) {
    const std::string wire = ServerBlock("abc");
    EXPECT_EQ(wire, "210 3:7:15\r\n" + EncodeText(PackBlock("abc")) + "211 Data End\r\n");
}

TEST(WireFormats, WebTextIsEscapedForItsPlace) {
    EXPECT_EQ(EscapeHtml("<b a=\"1\" b='2'>&</b>"), "&lt;b a=&quot;1&quot; b=&#39;2&#39;&gt;&amp;&lt;/b&gt;");
    EXPECT_EQ(JsonString("</script><!--\"\\\n"), "\"\\u003c/script\\u003e\\u003c!--\\\"\\\\\\u000a\"");
    EXPECT_EQ(JsonString("a\xE2\x80\xA8z"), "\"a\\u2028z\"");
    // Bytes that are no UTF-8 (a Windows-1257 letter) become U+FFFD, valid ones stay.
    EXPECT_EQ(JsonString("\xE0s \xC5\xA1"), "\"\xEF\xBF\xBDs \xC5\xA1\"");
    EXPECT_EQ(UrlDecode("a%20b+c%3C%zz"), "a b c<%zz");
    EXPECT_EQ(FormValue("nick=Jo%26nas&text=hi+there&x", "nick"), "Jo&nas");
    EXPECT_EQ(FormValue("nick=Jo%26nas&text=hi+there&x", "text"), "hi there");
    EXPECT_EQ(FormValue("nick=a", "text"), "");
}

}  // namespace
