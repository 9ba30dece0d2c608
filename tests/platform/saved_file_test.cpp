// Files saved whole: the new content replaces the old one entirely or not at all.

#include "platform/saved_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "support/file_size_limit.h"
#include "support/sandbox.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SavedFile, ReplacesTheOldFileWholeWithTheModeAskedForAndLeavesNothingBeside) {
    Sandbox sandbox;
    sandbox.write("Temp/person.txt", "old content that is longer than the new\n");
    ::chmod(sandbox.path("Temp/person.txt").c_str(), 0644);
    std::string why;
    ASSERT_TRUE(SavedFile::Save(sandbox.path("Temp/person.txt"), "new\n", why, 0600)) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(sandbox.read("Temp/person.txt"), "new\n");
    EXPECT_EQ(ModeOf(sandbox.path("Temp/person.txt")), 0600u);
    EXPECT_FALSE(sandbox.exists("Temp/person.txt.new"));
}

struct FailureCase {
    const char* name;
    const char* file;      // where the file is saved
    bool fullDisk;         // the write meets a file-size limit
    const char* inTheWay;  // a folder made where the new file would go
    const char* said;      // part of the error text
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SavedFileFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SavedFileFailure, KeepsTheOldFileAndSaysWhy) {
    const FailureCase& c = GetParam();
    Sandbox sandbox;
    const std::string old = "the old list\r\n";
    sandbox.write(c.file, old);
    if (c.inTheWay) sandbox.mkdir(c.inTheWay);
    std::string why;
    bool saved;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (c.fullDisk) limit = std::make_unique<FileSizeLimit>(8);
        saved = SavedFile::Save(sandbox.path(c.file), std::string(4096, 'x'), why);
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
    EXPECT_NE(why.find(sandbox.path(c.file)), std::string::npos) << why;
    EXPECT_EQ(sandbox.read(c.file), old);
    if (!c.inTheWay) {
        EXPECT_FALSE(sandbox.exists(std::string(c.file) + ".new"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedFileFailure,
                         ::testing::Values(FailureCase{"FullDisk", "Temp/downll.dat", true, nullptr, "File too large"},
                                           FailureCase{"NewFileBlocked", "Temp/options.dat", false,
                                                       "Temp/options.dat.new", "cannot create"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavedFile, AFileInAFolderThatIsAFileIsRefused) {
    Sandbox sandbox;
    std::string why;
    sandbox.write("Temp/plain", "x");
    EXPECT_FALSE(SavedFile::Save(sandbox.path("Temp/plain/options.dat"), "a", why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
}

TEST(SavedFile, ALinkPutWhereTheNewFileGoesIsNotFollowed) {
    Sandbox sandbox;
    sandbox.write("elsewhere.txt", "keep me");
    std::filesystem::create_symlink(sandbox.path("elsewhere.txt"), sandbox.path("Temp/mymp3.que.new"));
    std::string why;
    ASSERT_TRUE(SavedFile::Save(sandbox.path("Temp/mymp3.que"), "queue\r\n", why)) << why;
    EXPECT_EQ(sandbox.read("elsewhere.txt"), "keep me");
    EXPECT_EQ(sandbox.read("Temp/mymp3.que"), "queue\r\n");
}

TEST(SavedFile, PiecesWrittenInTurnMakeOneFileAndAnUncommittedFileChangesNothing) {
    Sandbox sandbox;
    sandbox.write("Temp/servlist.txt", "old\n");
    {
        SavedFile file(sandbox.path("Temp/servlist.txt"));
        ASSERT_TRUE(file.write("a\n") && file.write("b\n"));
        EXPECT_EQ(sandbox.read("Temp/servlist.txt"), "old\n");
    }  // dropped without commit
    EXPECT_EQ(sandbox.read("Temp/servlist.txt"), "old\n");
    EXPECT_FALSE(sandbox.exists("Temp/servlist.txt.new"));
    SavedFile file(sandbox.path("Temp/servlist.txt"));
    ASSERT_TRUE(file.write("a\n") && file.write("b\n") && file.commit()) << file.error();
    EXPECT_EQ(sandbox.read("Temp/servlist.txt"), "a\nb\n");
}

}  // namespace
