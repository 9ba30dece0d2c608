#pragma once
// The FTP server's folder, when it is on this machine (--ftp-root): a file
// that no open request names any more has been delivered (or given up) and
// is removed, so the folder does not keep every song that passed through.

#include <string>

// Removes `file` (a bare name, as the clients store it) from `root`; only a
// name without "/" that is not "." or ".." is ever removed, and a symbolic
// link is removed itself, never followed. False and why when it is not.
bool RemoveFromFtpFolder(const std::string& root, const std::string& file, std::string& why);
