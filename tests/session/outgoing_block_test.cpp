#include "session/outgoing_block.h"

#include <gtest/gtest.h>

#include "protocol/block_codec.h"

namespace {

TEST(OutgoingBlock, FramesTheFileAsTheServerReadsIt) {
    struct Case {
        std::string content, header, text;
    };
    const Case cases[] = {
        {"abc", "212 3:7:15", "'`0```&%B8P``\r\n"},
        {"", "212 0:4:11", "$`0``````\r\n"},
        {std::string(17, 'a'), "212 17:9:15", ")``````(`80\\!\r\n"},
    };
    for (const Case& c : cases) {
        const OutgoingBlock block = MakeClientBlock(c.content);
        EXPECT_EQ(block.header, c.header);
        EXPECT_EQ(block.text, c.text);
        EXPECT_EQ(block.end, "213 Data End");
    }
}

TEST(OutgoingBlock, TextCarriesTheWholeFile) {
    std::string list;
    for (int i = 0; i < 2000; ++i) list += "D:\\mp3\\Band - Track " + std::to_string(i) + ".mp3|192|5123456\r\n";
    const OutgoingBlock block = MakeClientBlock(list);
    const auto packed = DecodeText(block.text);
    ASSERT_TRUE(packed);
    EXPECT_EQ(block.header, "212 " + std::to_string(list.size()) + ":" + std::to_string(packed->size()) + ":" +
                                std::to_string(block.text.size()));
    EXPECT_EQ(UnpackBlock(*packed), list);
}

}  // namespace
