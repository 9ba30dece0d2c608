#pragma once
// The desktop's file associations as freedesktop.org describes them: the MIME
// type of a file name extension, the default applications of a MIME type and
// the desktop entries that describe those applications.

#include <string>
#include <vector>

// $XDG_DATA_HOME (default ~/.local/share) first, then each of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share).
std::vector<std::string> XdgDataDirs();
// $XDG_CONFIG_HOME (default ~/.config) first, then each of $XDG_CONFIG_DIRS
// (default /etc/xdg).
std::vector<std::string> XdgConfigDirs();

// The MIME type the shared MIME database gives files ending in `extension`
// (".mp3"), or an empty text when no glob names it.
std::string MimeTypeForExtension(const std::string& extension);

// The desktop ids of the applications to open `mimeType` with, best first:
// the defaults of mimeapps.list (then defaults.list), then the added
// associations, then the applications that declare the type.
std::vector<std::string> ApplicationsForMimeType(const std::string& mimeType);

// The file of the desktop entry `desktopId` ("vlc.desktop", "kde-foo.desktop"
// also as kde/foo.desktop), or an empty text when none is installed.
std::string FindDesktopEntry(const std::string& desktopId);

// The Exec= value of the entry's [Desktop Entry] group, with the escapes of a
// desktop-entry string resolved; empty when the file or the key is missing.
std::string ReadDesktopExec(const std::string& entryFile);
