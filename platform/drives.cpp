#include "platform/drives.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// File systems that hold a user's files on a local disk.
const std::set<std::string> kDiskFileSystems = {
    "ext2", "ext3", "ext4", "xfs", "btrfs", "jfs", "reiserfs", "f2fs", "vfat", "exfat",
    "ntfs", "ntfs3", "fuseblk", "hfsplus", "zfs", "bcachefs", "nilfs2"};

// /proc/self/mounts escapes blanks in paths as octal sequences (\040).
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A block device is removable when sysfs says so (USB sticks, card readers,
// optical drives); a device without a sysfs entry counts as fixed.
bool IsRemovable(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
    std::ostringstream path;
    path << "/sys/dev/block/" << major(st.st_rdev) << ":" << minor(st.st_rdev);
    for (const char* rel : {"/removable", "/../removable"}) {
        std::ifstream f(path.str() + rel);
        int flag = 0;
        if (f >> flag) return flag != 0;
    }
    return false;
}

}  // namespace

std::vector<TDrive> ParseDriveSetting(const std::string& value) {
    std::vector<TDrive> drives;
    std::stringstream in(value);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        if (entry.size() < 3 || entry[1] != '=') continue;
        char letter = static_cast<char>(toupper(static_cast<unsigned char>(entry[0])));
        if (letter < 'A' || letter > 'Z') continue;
        std::string root = entry.substr(2);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        drives.push_back({letter, root});
    }
    return drives;
}

std::vector<TDrive> DrivesFromMounts(const std::string& mounts) {
    std::vector<TDrive> drives;
    std::set<std::string> seen;
    std::istringstream in(mounts);
    std::string line;
    char letter = 'C';
    while (std::getline(in, line) && letter <= 'Z') {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        if (!kDiskFileSystems.count(type) || device.rfind("/dev/", 0) != 0) continue;
        mountPoint = Unescape(mountPoint);
        if (!seen.insert(mountPoint).second || IsRemovable(device)) continue;
        drives.push_back({letter++, mountPoint});
    }
    return drives;
}

std::vector<TDrive> FixedDrives() {
    if (const char* setting = std::getenv("SONDREL_DRIVES")) return ParseDriveSetting(setting);
    std::ifstream f("/proc/self/mounts");
    std::stringstream text;
    text << f.rdbuf();
    return DrivesFromMounts(text.str());
}

std::string FixedDriveRoot(char letter) {
    for (const TDrive& d : FixedDrives())
        if (d.letter == letter) return d.root;
    return {};
}
