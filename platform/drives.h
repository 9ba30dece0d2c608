#pragma once
// The drive table, standing where the original platform's fixed drives
// stood: the user's own storage. C: is the user's home folder; D: onwards one
// letter per further local disk file system mounted outside the system's own
// trees (/usr, /var, /etc, /proc, /sys, /dev, /run, /boot, /tmp), in mount
// order. The root file system gets no letter (its user data is the home
// folder), nor does a removable disk, a network or memory file system, or a
// bind mount of a file system already listed.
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
// Builds the table from the text of /proc/self/mountinfo and the home folder
// (none when empty); exposed for the tests.
std::vector<TDrive> DrivesFromMountInfo(const std::string& mountinfo, const std::string& home);
// $HOME, else the password database's entry; empty when there is none, or
// when it is "/".
std::string HomeFolder();
