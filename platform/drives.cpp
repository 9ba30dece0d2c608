#include "platform/drives.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// File systems that hold a user's files on a local disk.
const std::set<std::string> kDiskFileSystems = {
    "ext2", "ext3", "ext4", "xfs", "btrfs", "jfs", "reiserfs", "f2fs", "vfat", "exfat",
    "ntfs", "ntfs3", "fuseblk", "hfsplus", "zfs", "bcachefs", "nilfs2"};
// Of those, the ones whose source names a pool's dataset instead of a device.
const std::set<std::string> kPoolFileSystems = {"zfs"};

// The system's own trees: what lies there is the system's, not the user's.
const char* const kSystemTrees[] = {"/usr", "/var", "/etc", "/proc", "/sys", "/dev", "/run", "/boot", "/tmp"};

// /proc/self/mountinfo escapes blanks in paths as octal sequences (\040).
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

// `path` is `folder` or lies below it.
bool IsWithin(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool InSystemTree(const std::string& mountPoint) {
    for (const char* tree : kSystemTrees)
        if (IsWithin(mountPoint, tree)) return true;
    return false;
}

// A block device is removable when sysfs says so (USB sticks, card readers,
// optical drives); a device without a sysfs entry counts as fixed.
bool IsRemovable(const std::string& device) {
    const std::string path = "/sys/dev/block/" + device;
    for (const char* rel : {"/removable", "/../removable"}) {
        std::ifstream f(path + rel);
        int flag = 0;
        if (f >> flag) return flag != 0;
    }
    return false;
}

struct Mount {
    std::string device;  // "major:minor": the same for every mount of one file system
    std::string mountPoint;
    std::string type;
    std::string source;
};

std::vector<Mount> ParseMountInfo(const std::string& mountinfo) {
    std::vector<Mount> mounts;
    std::istringstream in(mountinfo);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) continue;
        while (fields >> field && field != "-") {
        }
        Mount m{device, Unescape(mountPoint), "", ""};
        if (!(fields >> m.type >> m.source)) continue;
        mounts.push_back(std::move(m));
    }
    return mounts;
}

// The file system a folder is on: the last mount whose mount point holds it
// most closely (a later mount on the same point hides the earlier one).
std::string DeviceOf(const std::vector<Mount>& mounts, const std::string& folder) {
    std::string device;
    size_t best = 0;
    for (const Mount& m : mounts)
        if (IsWithin(folder, m.mountPoint) && m.mountPoint.size() >= best) {
            best = m.mountPoint.size();
            device = m.device;
        }
    return device;
}

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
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
        drives.push_back({letter, TrimSlashes(entry.substr(2))});
    }
    return drives;
}

std::vector<TDrive> DrivesFromMountInfo(const std::string& mountinfo, const std::string& home) {
    const std::vector<Mount> mounts = ParseMountInfo(mountinfo);
    std::vector<TDrive> drives;
    // The root file system and the one holding the home folder get no letter
    // of their own: their user data is the home folder, C:.
    std::set<std::string> listed = {DeviceOf(mounts, "/")};
    if (!home.empty()) {
        drives.push_back({'C', home});
        listed.insert(DeviceOf(mounts, home));
    }
    char letter = 'D';
    for (const Mount& m : mounts) {
        if (letter > 'Z') break;
        if (!kDiskFileSystems.count(m.type) || InSystemTree(m.mountPoint)) continue;
        const bool pool = kPoolFileSystems.count(m.type) > 0;
        if (!pool && m.source.rfind("/dev/", 0) != 0) continue;
        // A bind mount shows a file system already listed once more.
        if (listed.count(m.device) || (!pool && IsRemovable(m.device))) continue;
        listed.insert(m.device);
        drives.push_back({letter++, m.mountPoint});
    }
    return drives;
}

std::string HomeFolder() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env == '/') {
        home = env;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    home = TrimSlashes(home);
    // A home of "/" would share the whole system: such a user has no home drive.
    return home == "/" ? std::string() : home;
}

std::vector<TDrive> FixedDrives() {
    if (const char* setting = std::getenv("SONDREL_DRIVES")) return ParseDriveSetting(setting);
    std::ifstream f("/proc/self/mountinfo");
    std::stringstream text;
    text << f.rdbuf();
    return DrivesFromMountInfo(text.str(), HomeFolder());
}

std::string FixedDriveRoot(char letter) {
    for (const TDrive& d : FixedDrives())
        if (d.letter == letter) return d.root;
    return {};
}
