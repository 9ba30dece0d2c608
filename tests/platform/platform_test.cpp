#include "platform/drives.h"
#include "platform/files.h"
#include "platform/program_folder.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(DriveTable, TheSettingNamesTheDrives) {
    const auto drives = ParseDriveSetting("C=/srv/music;d=/data/;X;Q=");
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].root, "/srv/music");
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].root, "/data");
}

TEST(DriveTable, OnlyLocalDiskFileSystemsBecomeDrivesInMountOrder) {
    const std::string mounts =
        "sysfs /sys sysfs rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/vda / ext4 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "server:/export /mnt/nfs nfs4 rw 0 0\n"
        "/dev/vdb1 /home/my\\040music xfs rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/vda / ext4 rw 0 0\n";
    const auto drives = DrivesFromMounts(mounts);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].root, "/");
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].root, "/home/my music");
}

TEST(DriveTable, TheEnvironmentReplacesTheTable) {
    setenv("SONDREL_DRIVES", "E=/e", 1);
    EXPECT_EQ(FixedDriveRoot('E'), "/e");
    EXPECT_EQ(FixedDriveRoot('C'), "");
    unsetenv("SONDREL_DRIVES");
}

TEST(ProgramFolder, IsTheCurrentDirectoryAndTheRootStaysASlash) {
    Sandbox sandbox;
    EXPECT_EQ(GetCurrentFolder(), sandbox.folder());
    EXPECT_EQ(ProgramPath("/", "Temp/person.txt"), "//Temp/person.txt");
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(GetCurrentFolder(), "/");
}

TEST(Files, RenameNeverReplacesAFile) {
    Sandbox sandbox;
    sandbox.write("a", "new");
    sandbox.write("b", "old");
    EXPECT_FALSE(RenameNoReplace(sandbox.path("a"), sandbox.path("b")));
    EXPECT_EQ(sandbox.read("b"), "old");
    EXPECT_TRUE(RenameNoReplace(sandbox.path("a"), sandbox.path("c")));
    EXPECT_EQ(sandbox.read("c"), "new");
    EXPECT_FALSE(sandbox.exists("a"));
}

TEST(Files, AnExclusiveOpenFailsWhileAnotherHolderLocksTheFile) {
    Sandbox sandbox;
    sandbox.write("song.mp3", "12345");
    int other = ::open(sandbox.path("song.mp3").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(OpenExclusive(sandbox.path("song.mp3")), -1);
    ::close(other);
    int fd = OpenExclusive(sandbox.path("song.mp3"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSizeOf(fd), 5);
    CloseExclusive(fd);
    EXPECT_EQ(OpenExclusive(sandbox.path("missing.mp3")), -1);
}

TEST(Files, TextLinesLoseTheirLineEndAndLongLinesComeInPieces) {
    Sandbox sandbox;
    sandbox.write("t", "one\r\ntwo\n" + std::string(10, 'x') + "\nlast");
    std::FILE* f = std::fopen(sandbox.path("t").c_str(), "r");
    std::string line;
    std::vector<std::string> lines;
    while (ReadTextLine(f, line, 4)) lines.push_back(line);
    std::fclose(f);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "xxxx", "xxxx", "xx", "last"}));
}

}  // namespace
