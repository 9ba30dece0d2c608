#include "transfers/ftp_login.h"

#include "platform/settings.h"

std::string TransferFtpPassword() {
    return Setting("SONDREL_FTP_PASSWORD", "wisp");
}
