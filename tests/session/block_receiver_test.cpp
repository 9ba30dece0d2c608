#include "session/block_receiver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/block_codec.h"

namespace {

// A server-to-client block: the 210 argument and the text lines without their ends.
struct ServerBlock {
    std::string argument;
    std::vector<std::string> lines;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t cr = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, cr - pos));
        pos = cr + 2;
    }
    return lines;
}

ServerBlock BlockOf(const std::string& packed, size_t unpacked) {
    const std::string text = EncodeText(packed);
    return {std::to_string(unpacked) + ":" + std::to_string(packed.size()) + ":" + std::to_string(text.size()),
            Lines(text)};
}
ServerBlock BlockOf(const std::string& content) {
    return BlockOf(PackBlock(content), content.size());
}

class BlockReceiverTest : public ::testing::Test {
protected:
    std::vector<std::string> logged;
    BlockReceiver receiver{[this](const std::string& line) { logged.push_back(line); }};

    std::optional<std::string> receive(const ServerBlock& block) {
        receiver.begin(block.argument);
        for (const std::string& line : block.lines) receiver.addLine(line);
        return receiver.finish();
    }
};

TEST_F(BlockReceiverTest, DeliversWhatWasPacked) {
    std::mt19937 rng(1);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::string list;
    for (int i = 0; i < 3000; ++i)
        list += "C:\\Music\\Artist " + std::to_string(i % 40) + " - Song.mp3|128|4000000\r\n";
    for (const std::string& content : {std::string(), std::string("abc"), std::string(300, 'a'), noise, list}) {
        const ServerBlock block = BlockOf(content);
        receiver.begin(block.argument);
        EXPECT_TRUE(receiver.active());
        EXPECT_EQ(receiver.awaitingText(), !block.lines.empty());
        for (const std::string& line : block.lines) receiver.addLine(line);
        EXPECT_FALSE(receiver.awaitingText());
        EXPECT_EQ(receiver.textReceived, receiver.textSize);
        EXPECT_EQ(receiver.finish(), content);
        EXPECT_FALSE(receiver.active());
    }
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlockReceiverTest, ReadsTheHeaderSizes) {
    receiver.begin("17:9:15");
    EXPECT_EQ(receiver.unpackedSize, 17);
    EXPECT_EQ(receiver.packedSize, 9);
    EXPECT_EQ(receiver.textSize, 15);
    EXPECT_EQ(receiver.textReceived, 0);
    EXPECT_TRUE(receiver.awaitingText());
}

class BlockReceiverHeader : public BlockReceiverTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BlockReceiverHeader, RefusesHeadersNoBlockCanHave) {
    receiver.begin(GetParam());
    EXPECT_EQ(logged, std::vector<std::string>{"Error receiving data info"});
    EXPECT_FALSE(receiver.active());
    EXPECT_FALSE(receiver.awaitingText());
    for (const std::string& line : BlockOf("abc").lines) receiver.addLine(line);
    EXPECT_FALSE(receiver.finish());
    EXPECT_EQ(logged.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockReceiverHeader,
                         ::testing::Values("-1:4:11", "1:2", "", "999999999999:1:1", "3:7:999999999999", "a:b:c",
                                           "3x:7:15", "3:7:+15", "0:0:0",  // packed data has a 4-byte header
                                           "3:3:15",                       // so has this one
                                           "3:7:5",                        // 7 bytes need more than 5 characters
                                           "100:7:15",                     // 3 packed bytes cannot give 100
                                           "3:50000000:67108865",          // more text than one block may have
                                           "67108865:40000000:60000000")); // or more data

TEST_F(BlockReceiverTest, RefusesTextThatDisagreesWithTheHeader) {
    ServerBlock longer = BlockOf("abc");
    longer.lines.push_back(longer.lines[0]);
    ServerBlock shorter = BlockOf(std::string(300, 'a'));
    shorter.lines.pop_back();
    for (const ServerBlock& block : {longer, shorter}) {
        logged.clear();
        EXPECT_FALSE(receive(block));
        EXPECT_EQ(logged, std::vector<std::string>{"Error receiving data!"});
    }
}

TEST_F(BlockReceiverTest, RefusesSizesThatDisagreeWithTheData) {
    struct Case {
        ServerBlock block;
        std::string line;
    };
    const std::string abc = PackBlock("abc");
    // The second line announces 3 bytes but carries only 3 of their 4 characters.
    ServerBlock shortLine = BlockOf(abc, 3);
    shortLine.lines.push_back("#86)");
    shortLine.argument = "3:10:21";
    const std::vector<Case> cases = {
        {BlockOf(abc, 4), "CRC Error in received data! Unpacked data sizes don`t match. 3 : 4"},
        {{"3:8:15", BlockOf(abc, 3).lines}, "CRC Error in received data!. Packed binary sizes don`t match. 7 : 8"},
        // A copy item reaching before the start of the output.
        {BlockOf(std::string("\0\0\0\0\x02\0a\x0F\x02", 9), 17),
         "CRC Error in received data! Unpacked data sizes don`t match. 1 : 17"},
        {shortLine, "CRC Error in received data!. Packed binary sizes don`t match. 7 : 10"},
    };
    for (const Case& c : cases) {
        logged.clear();
        EXPECT_FALSE(receive(c.block)) << c.line;
        EXPECT_EQ(logged, std::vector<std::string>{c.line});
        EXPECT_FALSE(receiver.active());
    }
}

TEST_F(BlockReceiverTest, CountsShortLinesWithoutStoringThem) {
    ServerBlock block = BlockOf(std::string(300, 'a'));
    block.lines.insert(block.lines.begin() + 1, "xyz");
    block.lines.insert(block.lines.begin(), "");
    block.argument = "300:56:" + std::to_string(82 + 5 + 2);
    receiver.begin(block.argument);
    for (const std::string& line : block.lines) receiver.addLine(line);
    EXPECT_EQ(receiver.textReceived, 82 + 5 + 2);
    EXPECT_EQ(receiver.finish(), std::string(300, 'a'));
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlockReceiverTest, StoresTheStartOfOverlongLines) {
    // Characters after a line's groups are never read, so keeping the first
    // 253 of a long line loses nothing.
    ServerBlock block = BlockOf(std::string(300, 'a'));
    const size_t before = block.lines[0].size();
    block.lines[0] += std::string(400, '~');
    block.argument = "300:56:" + std::to_string(82 + 400);
    EXPECT_EQ(receive(block), std::string(300, 'a'));
    EXPECT_GT(block.lines[0].size(), before + 253);
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlockReceiverTest, ANewHeaderStartsOver) {
    const ServerBlock first = BlockOf(std::string(300, 'a')), second = BlockOf("abc");
    receiver.begin(first.argument);
    receiver.addLine(first.lines[0]);
    EXPECT_EQ(receive(second), "abc");
    EXPECT_TRUE(logged.empty());
}

TEST_F(BlockReceiverTest, ResetDropsTheBlockInProgress) {
    const ServerBlock block = BlockOf("abc");
    receiver.begin(block.argument);
    receiver.reset();
    EXPECT_FALSE(receiver.active());
    receiver.addLine(block.lines[0]);
    EXPECT_FALSE(receiver.finish());
    EXPECT_TRUE(logged.empty());
}

}  // namespace
