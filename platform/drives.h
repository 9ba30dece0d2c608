#pragma once
// The drive table: the letters C: onwards, one per local disk file system,
// standing where the original platform's fixed drives stood.
//
// SONDREL_DRIVES="C=/srv/music;D=/data" replaces the table.

#include <string>
#include <vector>

struct TDrive {
    char letter = 0;    // 'C' ...
    std::string root;   // mount point or chosen folder, no trailing slash ("/" stays)
};

std::vector<TDrive> FixedDrives();

// The root folder of a fixed drive letter (upper case), or empty when the
// letter names no fixed drive.
std::string FixedDriveRoot(char letter);

// Parses a SONDREL_DRIVES value; exposed for the tests.
std::vector<TDrive> ParseDriveSetting(const std::string& value);
// Builds the table from the text of /proc/self/mounts; exposed for the tests.
std::vector<TDrive> DrivesFromMounts(const std::string& mounts);
