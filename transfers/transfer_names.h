#pragma once
// What a transfer takes from the index server's lines: the file name and the
// size text, checked before anything is written or asked for.

#include <cstdint>
#include <optional>
#include <string>

// The name on the FTP server: a double quote becomes an apostrophe.
std::string RemoteName(const std::string& fileName);
// The name on the local disk: a double quote becomes a tilde.
std::string LocalName(const std::string& fileName);

// A bare file name that stays inside the folder it is put in: not empty, not
// "." or "..", no "/" and no NUL; no line ends either, which would split the
// FTP command that carries it.
bool IsSafeFileName(const std::string& fileName);
// The size text as a count of bytes: decimal digits only, nothing else.
std::optional<std::int64_t> ParseSize(const std::string& size);

// Why a transfer of this file cannot be set up (a debug line), or empty.
std::string TransferRefusal(const std::string& fileName, const std::string& size);
