#include "net/ftp_reply.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TFtpReply> ParseAll(TFtpReplyParser& parser) {
    std::vector<TFtpReply> replies;
    TFtpReply reply;
    while (parser.Next(reply)) replies.push_back(reply);
    return replies;
}

struct Expected {
    int code;
    std::string text;
};

struct StreamCase {
    const char* name;
    std::string bytes;
    std::vector<Expected> replies;
};

const std::vector<StreamCase> kStreams = {
    {"single line", "220 Ready\r\n", {{220, "220 Ready"}}},
    {"bare line feeds", "331 Password\n230 In\n", {{331, "331 Password"}, {230, "230 In"}}},
    {"code only", "200\r\n", {{200, "200"}}},
    {"multi-line", "220-Welcome\r\n220-Second\r\n220 Ready\r\n", {{220, "220-Welcome\r\n220-Second\r\n220 Ready"}}},
    // Inside a multi-line reply only the same code and a space ends it.
    {"multi-line with other codes inside",
     "230-Hello\r\n 230 indented\r\n331 other code\r\n230-still\r\n230 done\r\n150 next\r\n",
     {{230, "230-Hello\r\n 230 indented\r\n331 other code\r\n230-still\r\n230 done"}, {150, "150 next"}}},
    {"preliminary then final", "150 Opening\r\n226 Done\r\n", {{150, "150 Opening"}, {226, "226 Done"}}},
};

// Every way of cutting the stream in two, and byte by byte, gives the same replies.
TEST(FtpReplyParser, RepliesCutAnywhereParseTheSame) {
    for (const auto& c : kStreams) {
        std::vector<std::vector<size_t>> cuttings;
        for (size_t at = 0; at <= c.bytes.size(); ++at) cuttings.push_back({at});
        std::vector<size_t> everyByte;
        for (size_t at = 1; at < c.bytes.size(); ++at) everyByte.push_back(at);
        cuttings.push_back(everyByte);
        for (const auto& cuts : cuttings) {
            TFtpReplyParser parser;
            size_t from = 0;
            for (size_t cut : cuts) {
                ASSERT_TRUE(parser.Feed(c.bytes.data() + from, cut - from)) << c.name;
                from = cut;
            }
            ASSERT_TRUE(parser.Feed(c.bytes.data() + from, c.bytes.size() - from)) << c.name;
            const auto replies = ParseAll(parser);
            ASSERT_EQ(replies.size(), c.replies.size()) << c.name;
            for (size_t i = 0; i < replies.size(); ++i) {
                EXPECT_EQ(replies[i].code, c.replies[i].code) << c.name;
                EXPECT_EQ(replies[i].text, c.replies[i].text) << c.name;
            }
        }
    }
}

TEST(FtpReplyParser, IncompleteReplyWaitsForItsEnd) {
    TFtpReplyParser parser;
    ASSERT_TRUE(parser.Feed("220-Welcome\r\n220 Rea", 20));
    TFtpReply reply;
    EXPECT_FALSE(parser.Next(reply));
    ASSERT_TRUE(parser.Feed("dy\r\n", 4));
    ASSERT_TRUE(parser.Next(reply));
    EXPECT_EQ(reply.code, 220);
}

TEST(FtpReplyParser, StreamsThatAreNotFtpFail) {
    const std::vector<std::string> bad = {
        "HTTP/1.1 200 OK\r\n",
        "22 short\r\n",
        "2200 no separator\r\n",
        "620 first digit out of range\r\n",
        std::string(TFtpReplyParser::kMaxLine + 1, '2'),
    };
    for (const auto& bytes : bad) {
        TFtpReplyParser parser;
        EXPECT_FALSE(parser.Feed(bytes.data(), bytes.size())) << bytes.substr(0, 40);
        EXPECT_TRUE(parser.Failed());
        TFtpReply reply;
        EXPECT_FALSE(parser.Next(reply));
    }
}

TEST(FtpReplyParser, EndlessMultiLineReplyFails) {
    TFtpReplyParser parser;
    std::string line = "220-" + std::string(1000, 'x') + "\r\n";
    bool ok = true;
    for (int i = 0; i < 100 && ok; ++i) ok = parser.Feed(line.data(), line.size());
    EXPECT_FALSE(ok);
}

TEST(FtpReplyParser, ResetStartsAfresh) {
    TFtpReplyParser parser;
    parser.Feed("xx\r\n", 4);
    ASSERT_TRUE(parser.Failed());
    parser.Reset();
    ASSERT_TRUE(parser.Feed("221 Bye\r\n", 9));
    TFtpReply reply;
    ASSERT_TRUE(parser.Next(reply));
    EXPECT_EQ(reply.code, 221);
}

TEST(FtpPasvReply, PortFromTheLastTwoNumbers) {
    struct Case {
        std::string reply;
        bool ok;
        int port;
    };
    const std::vector<Case> cases = {
        {"227 Entering Passive Mode (127,0,0,1,4,10)", true, 4 * 256 + 10},
        {"227 Entering Passive Mode (10, 0, 0, 1, 255, 255)", true, 65535},
        {"227 Entering Passive Mode 127,0,0,1,0,21", true, 21},
        {"227 =127,0,0,1,200,1", true, 200 * 256 + 1},
        {"227 Entering Passive Mode (127,0,0,1,256,1)", false, 0},
        {"227 Entering Passive Mode (127,0,0,1,1,256)", false, 0},
        {"227 Entering Passive Mode (127,0,0,300,4,1)", false, 0},
        {"227 Entering Passive Mode (127,0,0,1,4)", false, 0},
        {"227 Entering Passive Mode (127,0,0,1,-4,1)", false, 0},
        {"227 Entering Passive Mode (127,0,0,1,0,0)", false, 0},
        {"227 Entering Passive Mode (127,0,0,1,0255,1)", false, 0},
        {"227 Entering Passive Mode", false, 0},
        {"200 PASV ok", false, 0},
    };
    for (const auto& c : cases) {
        int port = -1;
        EXPECT_EQ(ParsePasvPort(c.reply, port), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.reply;
        }
    }
}

}  // namespace
