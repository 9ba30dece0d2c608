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

std::vector<std::pair<char, std::string>> Table(const std::vector<TDrive>& drives) {
    std::vector<std::pair<char, std::string>> table;
    for (const TDrive& d : drives) table.emplace_back(d.letter, d.root);
    return table;
}

TEST(DriveTable, HomeIsCThenOneLetterPerFurtherLocalDiskFileSystemOutsideTheSystemsTrees) {
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:20 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "24 22 0:21 / /sys rw - sysfs sysfs rw\n"
        "25 22 0:22 / /run rw - tmpfs tmpfs rw,mode=755\n"
        "26 22 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"     // holds the home folder
        "27 22 8:17 / /srv/my\\040music rw - xfs /dev/sdb1 rw\n"  // D:
        "28 22 8:17 /sub /mnt/bound rw - xfs /dev/sdb1 rw\n"      // bind mount of D:
        "29 22 8:33 / /var/lib/docker rw - ext4 /dev/sdc1 rw\n"   // the system's tree
        "30 22 0:40 / /tank/data rw - zfs tank/data rw,xattr\n"   // E:, a dataset
        "31 22 0:41 / /mnt/nfs rw - nfs4 server:/export rw\n"     // network
        "32 22 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"    // optical
        "33 22 8:1 /srv /data rw - ext4 /dev/sda1 rw\n"           // bind mount of the root
        "34 22 8:49 / /tmp rw - ext4 /dev/sdd1 rw\n"
        "35 22 8:5 / /boot/efi rw - vfat /dev/sda5 rw\n"
        "36 22 0:42 / /tank rw - zfs tank rw\n"  // F:, another dataset
        "37 22 0:43 / /mnt/ram rw - tmpfs tmpfs rw\n";
    EXPECT_EQ(Table(DrivesFromMountInfo(mountinfo, "/home/jonas")),
              (std::vector<std::pair<char, std::string>>{
                  {'C', "/home/jonas"}, {'D', "/srv/my music"}, {'E', "/tank/data"}, {'F', "/tank"}}));
    // Without a home folder C: stays free; the root file system still gets no letter.
    EXPECT_EQ(Table(DrivesFromMountInfo("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                        "26 22 8:2 / /home rw - ext4 /dev/sda2 rw\n",
                                        "")),
              (std::vector<std::pair<char, std::string>>{{'D', "/home"}}));
}

TEST(DriveTable, WithoutTheSettingCIsTheHomeFolder) {
    Sandbox sandbox;
    unsetenv("SONDREL_DRIVES");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (sandbox.folder() + "/").c_str(), 1);
    EXPECT_EQ(HomeFolder(), sandbox.folder());
    EXPECT_EQ(FixedDriveRoot('C'), sandbox.folder());
    for (const TDrive& d : FixedDrives()) EXPECT_NE(d.root, "/") << d.letter;
    setenv("HOME", "/", 1);
    EXPECT_EQ(HomeFolder(), "");
    EXPECT_EQ(FixedDriveRoot('C'), "");
    setenv("HOME", oldHome.c_str(), 1);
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
