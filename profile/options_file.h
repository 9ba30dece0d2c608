#pragma once
// Temp/options.dat: lines of key ";" value; the one key is "DOWNLOADDIR",
// the folder for received MP3 files.

#include <string>

// The folder the file names (a later line wins), or empty when it names none
// or cannot be read.
std::string ReadDownloadDir(const std::string& optionsPath);
