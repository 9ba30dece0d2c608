#pragma once
// What the files of TFtpClient share among themselves: the guards of a
// request and the codes its failures report. Not for other users.

#include <QEventLoop>
#include <string>
#include <utility>

#include "net/ftp_client.h"

class TWSocket;

namespace ftp_client_detail {

constexpr int kUnableToConnectCode = 425;  // FTP's "can't open data connection"
constexpr int kLocalFileCode = 426;
constexpr int kConnectionLostCode = 421;
constexpr int kTimeoutCode = 426;
constexpr int kAbortCode = 426;
constexpr int kBadCommandCode = 501;
constexpr int kLoginCode = 530;

inline std::string ErrorNumber(const std::string& text, int error) {
    return text + std::to_string(error);
}

// Starts `socket`'s connection to its Addr and Port: 0, or the error that
// ended it at once. The socket's own events may already have run.
int StartConnect(TWSocket& socket);

}  // namespace ftp_client_detail

struct TFtpClient::Shared {
    bool alive = true;  // false once the client is destroyed
};

struct TFtpClient::Call {
    QEventLoop loop;
    bool done = false;
    bool ok = false;
};

template <class Fn, class... Args>
bool TFtpClient::Emit(const Fn& fn, Args&&... args) {
    if (!fn) return true;
    auto shared = shared_;
    Fn copy = fn;  // the handler may reassign the event or delete the client
    copy(this, std::forward<Args>(args)...);
    return shared->alive;
}
