#include "session/line_reader.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/scripted_index_server.h"

namespace {

using Reply = std::pair<int, std::string>;

struct Reader {
    std::vector<Reply> replies;
    std::vector<std::string> logs;
    BlockReceiver block{[this](const std::string& line) { logs.push_back(line); }};
    std::vector<std::string> blocks;
    LineReader reader{block,
                      [this](int code, const std::string& argument) {
                          replies.emplace_back(code, argument);
                          if (code == 210) block.begin(argument);
                          if (code == 211)
                              if (auto data = block.finish()) blocks.push_back(*data);
                      },
                      [this](const std::string& line) { logs.push_back(line); }};
};

struct ReadCase {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<Reply> replies;
};

class LineReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineReading, HandsOnEachReplyOnceItsLineFeedHasArrived) {
    Reader r;
    for (const std::string& piece : GetParam().pieces) r.reader.feed(piece);
    EXPECT_EQ(r.replies, GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReading,
    ::testing::Values(ReadCase{"Greeting", {"201 Welcome to the server\n"}, {{201, "Welcome"}}},
                      ReadCase{"CrLfAndLfAlike", {"203 011\r\n", "203 011\n"}, {{203, "011"}, {203, "011"}}},
                      ReadCase{"InPieces", {"2", "01 Wel", "come\r", "\n"}, {{201, "Welcome"}}},
                      ReadCase{"NothingBeforeTheLineFeed", {"201 Welcome"}, {}},
                      ReadCase{"TwoRepliesInOneRead", {"401 a\n402 b\r\n40"}, {{401, "a"}, {402, "b"}}},
                      ReadCase{"FourDigitsIsNoReply", {"2010 x\n"}, {}}, ReadCase{"LettersAreNoReply", {"abc x\n"}, {}},
                      ReadCase{"LeadingDigitsCount", {"20a x\n"}, {{20, "x"}}},
                      ReadCase{"ZeroIsNoReply", {"000 x\n", "-01 x\n"}, {}},
                      ReadCase{
                          "OnlyTheSecondTokenIsTheArgument", {"404 Maintenance tonight\n"}, {{404, "Maintenance"}}},
                      ReadCase{"NoArgument", {"211\n"}, {{211, ""}}},
                      ReadCase{"EmptyLinesAreDropped", {"\n\r\n201 x\n"}, {{201, "x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, ReplyLikeLinesInsideABlockAreBlockText) {
    // A text line that reads "401 x" must not end the session while the block
    // still awaits its text.
    const std::string content = "first line\r\nsecond\r\n";
    std::string wire = ScriptedIndexServer::BlockBytes(content);
    Reader r;
    r.reader.feed(wire);
    ASSERT_EQ(r.blocks, std::vector<std::string>{content});

    Reader tricky;
    tricky.reader.feed("210 3:7:15\r\n");
    ASSERT_TRUE(tricky.block.awaitingText());
    tricky.reader.feed("401 xxxxxxxxx\r\n");  // fifteen characters with the line end: all the text
    EXPECT_EQ(tricky.replies.size(), 1u);
    EXPECT_FALSE(tricky.block.awaitingText());
    tricky.reader.feed("401 now\r\n");  // all text is in: a reply again
    ASSERT_EQ(tricky.replies.size(), 2u);
    EXPECT_EQ(tricky.replies[1], Reply(401, "now"));
}

TEST(LineReader, DropsALineTooLongForTheBufferAndGoesOn) {
    Reader r;
    r.reader.feed(std::string(1500, 'x'));
    r.reader.feed(std::string(1500, 'y'));
    EXPECT_LT(r.reader.buffered(), LineReader::kCapacity);
    r.reader.feed(std::string(100, 'z') + " 401 tail\n201 Welcome\n");
    EXPECT_EQ(r.replies, (std::vector<Reply>{{201, "Welcome"}}));
    ASSERT_FALSE(r.logs.empty());
}

TEST(LineReader, ResetForgetsBufferedBytesAndTheBlock) {
    Reader r;
    r.reader.feed("210 3:7:15\r\n201 hal");
    ASSERT_TRUE(r.block.active());
    r.reader.reset();
    EXPECT_FALSE(r.block.active());
    r.reader.feed("f\n201 Welcome\n");
    EXPECT_EQ(r.replies, (std::vector<Reply>{{210, "3:7:15"}, {201, "Welcome"}}));
}

}  // namespace
