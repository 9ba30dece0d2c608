// The received-files folder set in the configuration dialog is where finished
// downloads go: when it exists and can be written, else Downloaded with a line
// saying why; never over a file there, on this file system or another.

#include "desktop/received_folder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "transfer_fixture.h"

namespace {

namespace fs = std::filesystem;

class ReceivedFolderDownloads : public TransferTest {
protected:
    void TearDown() override {
        std::error_code ignored;
        if (!elsewhere.empty()) fs::remove_all(elsewhere, ignored);
        TransferTest::TearDown();
    }
    void SetFolder(const std::string& folder) { sandbox.write("Temp/options.dat", "DOWNLOADDIR;" + folder + "\n"); }
    std::string Download(const std::string& name, int seed) {
        const std::string content = RandomBytes(70000, seed);
        sandbox.write("ftp/" + name, content);
        EXPECT_TRUE(form->downloadPool->AddDownload(address, name, std::to_string(content.size()), "jonas"));
        return content;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A folder on another file system than the sandbox's, when the machine has one.
    std::string OtherFileSystemFolder() {
        if (!fs::is_directory("/dev/shm")) return {};
        std::string pattern = "/dev/shm/sondrel-received-XXXXXX";
        if (!::mkdtemp(pattern.data())) return {};
        elsewhere = pattern;
        return elsewhere;
    }
    std::string elsewhere;
};

TEST_F(ReceivedFolderDownloads, AFinishedFileGoesToTheConfiguredFolderBesideAFileOfItsName) {
    sandbox.mkdir("Muzika");
    sandbox.write("Muzika/song.mp3", "mine");
    SetFolder(sandbox.path("Muzika"));
    const std::string content = Download("song.mp3", 21);
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done: song (2).mp3"));
    EXPECT_EQ(sandbox.read("Muzika/song.mp3"), "mine");
    EXPECT_EQ(sandbox.read("Muzika/song (2).mp3"), content);
    EXPECT_FALSE(sandbox.exists("Downloaded/song.mp3"));
    EXPECT_FALSE(sandbox.exists(partial("jonas", "song.mp3", content.size())));
    EXPECT_EQ(debugCount(sandbox.path("Muzika") + "/song.mp3 already exists: the done file is " +
                         sandbox.path("Muzika") + "/song (2).mp3"),
              1);
}

TEST_F(ReceivedFolderDownloads, AFolderOnAnotherFileSystemGetsTheWholeFileAndThePartialGoes) {
    const std::string folder = OtherFileSystemFolder();
    if (folder.empty()) GTEST_SKIP() << "no second file system here";
    SetFolder(folder);
    const std::string content = Download("far.mp3", 22);
    ASSERT_TRUE(waitForStatus(downloads(), "far.mp3", "Done"));
    EXPECT_EQ(Read(folder + "/far.mp3"), content);
    EXPECT_FALSE(sandbox.exists(partial("jonas", "far.mp3", content.size())));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no copy left over
}

struct FallbackCase {
    const char* name;
    const char* folder;  // under the sandbox; "" for the empty setting
    bool makeFile;       // a plain file stands at that name
    const char* said;    // what the line says; "" for no line
};

class ReceivedFolderFallback : public ReceivedFolderDownloads, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ReceivedFolderFallback, AFolderThatCannotBeUsedSendsTheFileToDownloadedAndSaysWhy) {
    const FallbackCase& c = GetParam();
    if (c.makeFile) sandbox.write(c.folder, "not a folder");
    const std::string folder = *c.folder ? sandbox.path(c.folder) : "";
    SetFolder(folder);
    const std::string content = Download("song.mp3", 23);
    ASSERT_TRUE(waitForStatus(downloads(), "song.mp3", "Done"));
    EXPECT_EQ(sandbox.read("Downloaded/song.mp3"), content);
    if (*c.said)
        EXPECT_EQ(debugCount("The received-files folder " + folder + " " + c.said + ": the file goes to " +
                             sandbox.path("Downloaded")),
                  1);
    else
        EXPECT_EQ(debugCount("The received-files folder"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceivedFolderFallback,
                         ::testing::Values(FallbackCase{"Missing", "Nera", false, "does not exist"},
                                           FallbackCase{"AFile", "byla.txt", true, "is not a folder"},
                                           FallbackCase{"NoneSet", "", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReceivedFolder, AFolderThatCannotBeWrittenIsToldApart) {
    Sandbox sandbox;
    sandbox.mkdir("ok");
    EXPECT_EQ(ReceivedFolder::Check(sandbox.path("ok")), ReceivedFolder::State::Usable);
    EXPECT_TRUE(fs::is_empty(sandbox.path("ok")));  // the trial file is gone again
    // Root may write into any folder of a disk; not into the kernel's.
    const std::string unwritable = ::geteuid() == 0 ? "/sys" : sandbox.path("locked");
    if (::geteuid() != 0) {
        sandbox.mkdir("locked");
        fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(ReceivedFolder::Check(unwritable), ReceivedFolder::State::NotWritable);
    if (::geteuid() != 0) fs::permissions(unwritable, fs::perms::owner_all);
    EXPECT_EQ(ReceivedFolder::Check(sandbox.path("none")), ReceivedFolder::State::Missing);
}

}  // namespace
