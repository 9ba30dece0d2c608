#pragma once
// How both engines log in to the FTP servers the index server names.

#include <string>

inline constexpr const char* kTransferFtpPort = "1510";
inline constexpr const char* kTransferFtpUser = "anonymous";

// The FTP password: SONDREL_FTP_PASSWORD, by default the one the servers expect ("wisp").
std::string TransferFtpPassword();
