#include "transfers/wait_reason.h"

#include <cstdlib>
#include <cstring>

#include "platform/user_text.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// "Unable to write local file, error #28 (No space left on device)" -> the
// system's own words in the brackets, else the whole message.
std::string SystemWords(const std::string& message) {
    const size_t open = message.rfind('(');
    const size_t close = message.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return message;
    return message.substr(open + 1, close - open - 1);
}

// "Unable to connect to host, error #111" -> "Connection refused".
std::string ConnectWords(int error, const std::string& message) {
    const size_t hash = message.rfind('#');
    const int code = hash == std::string::npos ? error : std::atoi(message.c_str() + hash + 1);
    return code > 0 ? std::strerror(code) : message;
}

}  // namespace

std::string FailureReason(TransferKind kind, int error, const std::string& ftpMessage, const std::string& host,
                          const std::string& localFile) {
    const std::string& m = ftpMessage;
    if (StartsWith(m, "Unable to resolve host name"))
        return FillArgs(Translate("TransferWait", "Laukia: FTP serverio adresas %1 nerastas"), {host});
    if (StartsWith(m, "Unable to connect to"))
        return FillArgs(Translate("TransferWait", "Laukia: nepavyksta prisijungti prie FTP serverio %1 (%2)"),
                        {host, ConnectWords(error, m)});
    if (error == 530 || StartsWith(m, "530") || Contains(m, "emtpy"))
        return FillArgs(
            Translate("TransferWait", "Laukia: FTP serveris nepriima prisijungimo, patikrinkite FTP slaptazodi (%1)"),
            {m});
    if (StartsWith(m, "! Abort requested")) return Translate("TransferWait", "Laukia: sustabdyta");
    if (Contains(m, "Timeout"))
        return FillArgs(Translate("TransferWait", "Laukia: FTP serveris %1 neatsako (%2)"), {host, m});
    if (Contains(m, "local file")) {
        if (kind == TransferKind::Download) {
            if (Contains(m, "open"))
                return FillArgs(Translate("TransferWait", "Laukia: nepavyksta sukurti bylos %1"), {localFile});
            return FillArgs(Translate("TransferWait", "Laukia: nepavyksta irasyti bylos i diska (%1)"),
                            {SystemWords(m)});
        }
        return FillArgs(Translate("TransferWait", "Laukia: nepavyksta perskaityti bylos %1 (%2)"),
                        {localFile, SystemWords(m)});
    }
    if (Contains(m, "data connection") || Contains(m, "PASV"))
        return FillArgs(Translate("TransferWait", "Laukia: nepavyksta atverti duomenu rysio su FTP serveriu (%1)"),
                        {m});
    if (Contains(m, "Connection closed"))
        return FillArgs(Translate("TransferWait", "Laukia: FTP serveris nutrauke rysi (%1)"), {m});
    if (error == 550 && kind == TransferKind::Download)
        return FillArgs(Translate("TransferWait", "Laukia, kol savininkas ikels byla i FTP serveri (%1)"), {m});
    if (error >= 400 && error < 600)
        return FillArgs(Translate("TransferWait", "Laukia: FTP serveris atsake klaida (%1)"), {m});
    return FillArgs(Translate("TransferWait", "Laukia: %1"), {m});
}

std::string ShortSessionReason(TransferKind kind) {
    if (kind == TransferKind::Download)
        return Translate("TransferWait", "Laukia: FTP serveryje kol kas tik dalis bylos");
    return Translate("TransferWait", "Laukia: rysys nutruko nespejus issiusti visos bylos");
}

std::string MissingUploadReason(const std::string& localFile) {
    return FillArgs(Translate("TransferWait", "Laukia: siunciamos bylos %1 nebera"), {localFile});
}

std::string RestartIgnoredReason(const std::string& offset) {
    return FillArgs(Translate("TransferWait", "Laukia: FTP serveris netesia nuo %1 baito, byla bus siunciama is naujo"),
                    {offset});
}

std::string UndeliveredReason(const std::string& systemError) {
    return FillArgs(Translate("TransferWait", "Laukia: nepavyksta perkelti bylos i Downloaded (%1)"), {systemError});
}
