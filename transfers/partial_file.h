#pragma once
// Where a download keeps its partial file, and the names a finished file may
// take in Downloaded.
//
// A partial belongs to one file: the owner's file of that name and that
// announced size. It lives in a folder of its own under Downloaded/Temp,
// named after the owner and the size ("jonas-2622440/song.mp3"), so a partial
// is only ever resumed by a download of the same file, and two downloads of
// files that share a name never write into one another.

#include <cstdint>
#include <string>

// The folder under Downloaded/Temp for the owner's file of `size` bytes: the
// owner's name with every byte outside [A-Za-z0-9._] written as %XX (a long
// name shortened and a hash of it added), "-", the size in decimal.
std::string PartialFolderName(const std::string& owner, std::int64_t size);

// The name of the `n`th candidate for `name` in Downloaded: the name itself
// for n = 1, else "Name (n).mp3" (the number before the extension).
std::string NumberedName(const std::string& name, int n);
