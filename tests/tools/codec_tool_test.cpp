#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "protocol/block_codec.h"
#include "support/program_process.h"
#include "support/sandbox.h"

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun Tool(const std::string& command, const std::string& input, const std::string& folder) {
    ProgramProcess tool(ProgramProcess::Built("sondrel-tool"), {command}, folder);
    tool.write(input);
    tool.closeInput();
    const int status = tool.waitForExit(60000);
    return {status, tool.out(), tool.err()};
}

TEST(CodecTool, RoundTripsAFileThroughTheFourSteps) {
    Sandbox sandbox;
    std::mt19937 rng(3);
    std::string content;
    for (int i = 0; i < 4000; ++i)
        content += "E:\\Muzika\\Grupe - Daina " + std::to_string(rng() % 500) + ".mp3|160\r\n";
    for (int i = 0; i < 20000; ++i) content += static_cast<char>(rng());
    sandbox.write("Temp/mymp3.que", content);

    const ToolRun packed = Tool("pack", sandbox.read("Temp/mymp3.que"), sandbox.folder());
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, PackBlock(content));
    const ToolRun text = Tool("encode", packed.out, sandbox.folder());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, EncodeText(packed.out));
    const ToolRun decoded = Tool("decode", text.out, sandbox.folder());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, packed.out);
    const ToolRun unpacked = Tool("unpack", decoded.out, sandbox.folder());
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out, content);
    EXPECT_TRUE(unpacked.err.empty());
}

TEST(CodecTool, ReadsAFileFromWhereItsInputStands) {
    // Standard input a file, already read a few bytes into (not at a page
    // boundary), as a script may hand it on; the output a file too.
    Sandbox sandbox;
    std::mt19937 rng(4);
    std::string content;
    for (int i = 0; i < 300000; ++i) content += "Daina " + std::to_string(rng() % 5000) + "\r\n";
    const std::string packed = PackBlock(content);
    sandbox.write("packed", "skip me" + packed);
    sandbox.write("plain", "skip me" + content);
    const std::string tool = ProgramProcess::Built("sondrel-tool");
    for (const auto& [command, input, expected] :
         {std::tuple{"unpack", "packed", content}, std::tuple{"pack", "plain", packed}}) {
        ProgramProcess shell("/bin/sh",
                             {"-c", std::string("{ dd bs=7 count=1 of=/dev/null 2>/dev/null; exec '") + tool + "' " +
                                        command + "; } < " + input + " > out"},
                             sandbox.folder());
        shell.closeInput();
        ASSERT_EQ(shell.waitForExit(60000), 0) << shell.err();
        EXPECT_EQ(sandbox.read("out"), expected) << command;
    }
}

TEST(CodecTool, PacksAndEncodesTheSmallestInputs) {
    Sandbox sandbox;
    EXPECT_EQ(Tool("pack", "abc", sandbox.folder()).out, std::string("\x01\0\0\0abc", 7));
    EXPECT_EQ(Tool("encode", std::string("\x01\0\0\0", 4), sandbox.folder()).out, "$`0``````\r\n");
}

TEST(CodecTool, RefusesGarbageWithStatusOneAndOneLine) {
    Sandbox sandbox;
    struct Case {
        const char* command;
        std::string input;
    };
    const Case cases[] = {
        {"unpack", std::string("\0\0\0\0\x01\0\x0F\x01", 8)},  // a copy before any output
        {"unpack", "ab"},                                      // no header
        {"decode", "M`0``\r\n"},                               // a line far shorter than it says
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.command, c.input, sandbox.folder());
        EXPECT_EQ(run.status, 1) << c.command;
        EXPECT_TRUE(run.out.empty());
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

}  // namespace
