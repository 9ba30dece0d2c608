#pragma once
// Why a waiting transfer waits, in words for the user: the last failure of
// its FTP attempt ("Laukia: ..."), shown in the row's reason column and by
// the console. The FTP server's own words follow in brackets where they help.

#include <string>

enum class TransferKind { Download, Upload };

// An attempt that ended with `error` (the client's code) and `ftpMessage`
// (its ErrorMessage()), against FTP server `host`, on `localFile`.
std::string FailureReason(TransferKind kind, int error, const std::string& ftpMessage, const std::string& host,
                          const std::string& localFile);
// A session that closed without a failure before the whole file had moved.
std::string ShortSessionReason(TransferKind kind);
// An upload whose shared file is gone from its folder.
std::string MissingUploadReason(const std::string& localFile);
// A download whose restart point the FTP server ignored (it sent the file
// from its start); `offset` is the restart point in bytes.
std::string RestartIgnoredReason(const std::string& offset);
// A whole download that could not be moved out of Downloaded/Temp.
std::string UndeliveredReason(const std::string& systemError);
